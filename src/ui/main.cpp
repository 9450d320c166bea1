// partikum: the window.
//
// Prolog: options, random numbers, the window with its menu bar, control
// panel and view (the view last, so that it draws after the panels), the
// manual viewer, the first configuration and the force field. Loop: the
// FLTK event loop, which paints the frames that the simulation thread runs
// (ui/simloop.h) and posts the user's actions to it. Epilog: the loop ends
// when no window is shown any more (File, Quit), then the thread.
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Help_Dialog.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_PNG_Image.H>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/infomodel.h"
#include "ui/fltk_frontend.h"
#include "ui/menu.h"
#include "ui/panels.h"
#include "ui/simloop.h"
#include "ui/simulate.h"
#include "ui/tips.h"

namespace {

using namespace partikum;

constexpr int WIN_W = 1192, WIN_H = 736;

// The drawing of the desktop entry for every window of the program (the
// taskbar shows it); without one found the system's default stays.
void set_window_icon() {
    for (const std::string& path : app::icon_places()) {
        Fl_PNG_Image png(path.c_str());
        if (png.w() <= 0 || png.h() <= 0 || png.d() <= 0) continue;
        Fl_Window::default_icon(&png);  // copied
        return;
    }
}

// --help: the usage text of -H (with the default delay), and the two long options.
void window_help(FILE* out) {
    app::print_usage(out, startup_s().delay);
    std::fputs("Also:\n", out);
    app::print_help_version_options(out);
}

}  // namespace

int main(int argc, char** argv) {
    // --help and --version answer before anything is built (no display needed).
    const int answered = app::help_or_version(argc, argv, "partikum", window_help);
    if (answered >= 0) return answered;

    startup_s s;
    const int status = app::parse_options(argc, argv, s, stderr);
    if (status >= 0) return status;

    // debug, frame rate and delays, N, protocol name, then the seed: before
    // the widgets, since the speed slider's default needs the frame rate
    app::apply_options(s);
    install_fltk_frontend();

    // The window class the desktop entry names (StartupWMClass): docks and
    // task bars group the program's windows by it. Every window of the
    // program, message boxes and the manual included, carries it.
    Fl_Window::default_xclass("partikum");
    set_window_icon();
    // The widgets in creation order: the main window draws its children in
    // this order, and the view's error banner must come after the panels.
    Fl_Double_Window* window = new Fl_Double_Window(WIN_W, WIN_H, app::title());
    window->color(FL_WHITE);
    window->xclass("partikum");
    window->callback(cb_close);  // Escape keeps the window; closing it is Quit
    if (app::debug_level()) std::fprintf(stderr, "geometry:\n  -g %dx%d\n", WIN_W, WIN_H);
    menu = new Fl_Menu_Bar(0, 0, WIN_W, 24);
    menu->menu(menu_items());
    // The control panel binds the core's control tables to its widgets; its
    // speed slider's default sets the timer period, which the view's timer needs.
    panel = new Panel(712, 24, 480, 712);
    Simulate* view = new Simulate(0, 24, 712, 712);
    view->hold(true);  // no frame before the first configuration exists
    window->end();

    // The manual viewer, a window of its own (Help, Manual loads the file).
    help = new Fl_Help_Dialog();
    help->textsize(16);
    help->resize(0, 0, 800, 600);
    // Tips beside the control panel, never over a control; after the last
    // widget with a tooltip (the viewer's buttons have theirs).
    place_tips_left_of(panel->x());

    // Shown with the toolkit's own options (program path first); an unknown
    // one makes FLTK list those it knows, and the program still starts.
    Fl::visual(FL_DOUBLE | FL_INDEX);
    std::vector<char*> fltk_argv;
    for (const std::string& a : s.fltk_args) fltk_argv.push_back(const_cast<char*>(a.c_str()));
    const int fltk_argc = static_cast<int>(fltk_argv.size());
    fltk_argv.push_back(nullptr);
    if (fltk_argc >= 2) std::fputs("FLTK ", stderr);  // FLTK's complaints follow on this line
    if (fltk_argc > 0)
        window->show(fltk_argc, fltk_argv.data());
    else
        window->show();
    for (int i = 1; i < fltk_argc; i++)
        if (std::strncmp(fltk_argv[i], "-h", 2) == 0) {
            std::fputs("Use option -H to get partikum options\n", stderr);
            return 0;
        }

    // A .sim file or the prepared system, the force field, the -P commands:
    // once the widgets exist, since put_data writes the state into them. An
    // alert would run the event loop over a half-made state (no force field
    // yet, every control shown): the alerts of this step are kept back.
    defer_alerts(true);
    app::start_configuration(s);
    // The window as it will run: the controls of the method and the
    // boundaries (the first half of a tick: nothing is recording yet), the
    // information panel without highlights, the first frame painted; every
    // alert comes over that.
    app::tick_begin();
    app::reset_info_state();
    view->hold(false);
    // From here on the simulation runs on its own thread, which finishes
    // this first tick and paints its frame before the window is drawn.
    start_simulation_thread(true);
    window->redraw();
    Fl::flush();
    defer_alerts(false);  // the kept alerts now
    // An option that could not be taken: said on standard error already, and
    // in an alert over the shown window; the program goes on with the
    // default of that setting.
    for (const startup_s::problem_s& p : s.problems) {
        std::fprintf(stderr, "partikum: %s; %s\n", p.what.c_str(), p.fallback.c_str());
        app::alert(p.what + ";\n" + p.fallback + ".");
    }

    const int ret = Fl::run();
    stop_simulation_thread();
    delete window;
    // A stop of the core closed the windows: its status is the program's.
    return app::stopped() ? app::stop_status() : ret;
}
