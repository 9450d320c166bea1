// The window's answers to the core's front-end hooks (model/frontend.h):
// FLTK's message boxes, text width and native file chooser.
#pragma once

namespace partikum {

// Installs the FLTK hooks into `frontend`. Call once the toolkit is usable
// (before the first window is shown is fine: the boxes open their own).
void install_fltk_frontend();

}  // namespace partikum
