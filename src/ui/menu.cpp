// The menu bar: built from the menu table of the seam (app/app.h), which
// every front end shares. Each entry's callback hands its identifier to the
// seam and then shows what the action asked (a file name, a question) in the
// window's own dialogs; the manual viewer and the About box are the window's.
#include "ui/menu.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/fl_utf8.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "ui/fltk_frontend.h"
#include "ui/simloop.h"

namespace partikum {

Fl_Menu_Bar* menu = nullptr;
Fl_Help_Dialog* help = nullptr;

namespace {

// Where the manual comes from when none of the places holds it: there is no
// download address to send anyone to, but the package installs the manual
// with the program.
const char* const MANUAL_SOURCE =
    "the PARTIKUM package, which installs it\nas share/partikum/partikum.html beside the program's folder";

// Every entry: its identifier is the user data.
void cb_entry(Fl_Widget*, void* data) {
    const char* id = static_cast<const char*>(data);
    if (std::strcmp(id, "help.manual") == 0) cb_help(nullptr, nullptr);
    else if (std::strcmp(id, "help.about") == 0) cb_about(nullptr, nullptr);
    else if (std::strcmp(id, "file.quit") == 0) cb_exit(nullptr, nullptr);
    else act_menu(id);
}

std::vector<Fl_Menu_Item> build_items() {
    std::vector<Fl_Menu_Item> items;
    for (const app::menu_entry_s& e : app::menu_entries()) {
        Fl_Menu_Item m = {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0};
        if (e.kind == app::MENU_SUBMENU) {
            m.text = e.label;
            m.shortcut_ = FL_ALT + e.alt;
            m.flags = FL_SUBMENU;
        } else if (e.kind == app::MENU_ITEM) {
            m.text = e.label;
            m.callback_ = cb_entry;
            m.user_data_ = const_cast<char*>(e.id);
            m.flags = e.divider ? FL_MENU_DIVIDER : 0;
        }
        items.push_back(m);
    }
    items.push_back(Fl_Menu_Item{nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0});
    return items;
}

std::vector<Fl_Menu_Item>& items() {
    static std::vector<Fl_Menu_Item> table = build_items();
    return table;
}

}  // namespace

Fl_Menu_Item* menu_items() { return items().data(); }

void cb_help(Fl_Widget*, void*) {
    const std::vector<std::string> places = app::manual_places();
    for (const std::string& path : places) {
        FILE* f = fl_fopen(path.c_str(), "rt");
        if (!f) continue;
        std::fclose(f);
        help->load(path.c_str());  // a second Manual reloads and raises the same dialog
        help->show();
        return;
    }
    fl_alert("%s", app::missing_manual(places, MANUAL_SOURCE).c_str());
}

void cb_about(Fl_Widget*, void*) { fl_message("%s", app::about_text()); }

// Hides every window once Quit is granted; Fl::run() then returns and the
// program ends. Recorded blocks that are not saved yet are never lost on the
// way: the seam asks whether to save them, discard them or stay, and nothing
// moves while the question is open.
void cb_exit(Fl_Widget*, void*) { act_menu("file.quit"); }

// FLTK calls the main window's callback for Escape (a shortcut nobody took,
// also from the cmd: field) and for the window's close button. Escape is no
// way to end a lesson's program; the close button is Quit.
void cb_close(Fl_Widget*, void*) {
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
    cb_exit(nullptr, nullptr);
}

void update_menu_state() {
    for (Fl_Menu_Item& item : items()) {
        if (item.callback_ != cb_entry || !item.user_data_) continue;
        const char* id = static_cast<const char*>(item.user_data_);
        if (shown_menu_active(id)) item.activate();
        else item.deactivate();
        const int on = shown_menu_switch(id);  // a check box that follows the setting
        if (on >= 0) {
            item.flags |= FL_MENU_TOGGLE;
            if (on) item.set();
            else item.clear();
        }
    }
}

}  // namespace partikum
