// The menu bar: the entries of the seam's menu table (app/app.h), whose
// actions only set a value or call a core function; the next frame picks the
// change up.
#pragma once

#include <FL/Fl_Help_Dialog.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Menu_Item.H>

namespace partikum {

// The menu bar's items, built once from the seam's table.
Fl_Menu_Item* menu_items();
extern Fl_Menu_Bar* menu;      // the menu bar of the main window
extern Fl_Help_Dialog* help;   // the manual viewer, created by main

// Greys the entries that the current method cannot serve (the speed
// distribution and the speed colours under Monte Carlo, which has no
// velocities); called every tick.
void update_menu_state();

// Help, Manual: the first manual found (io/manual.h) in the viewer, else an
// alert that names every place tried.
void cb_help(Fl_Widget*, void*);
void cb_about(Fl_Widget*, void*);
void cb_exit(Fl_Widget*, void*);   // Quit: asks first while blocks are unsaved
void cb_close(Fl_Widget*, void*);  // the main window: close button = Quit, Escape ignored

}  // namespace partikum
