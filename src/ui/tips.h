// Tooltips that never cover a control.
//
// The toolkit shows a tooltip just below its widget, at the mouse: the long
// tips of the control panel then lie over the neighbouring controls (the
// record tip over the run button), and a click meant for them lands on the
// tip. Here every tip appears beside the control panel instead, over the
// simulation view, its right edge a few pixels left of the panel and its top
// level with the control (moved up where it would leave the window). The
// texts stay the widgets' own tooltip() texts; the delay and colours are the
// toolkit's (Fl_Tooltip).
#pragma once

namespace partikum {

// Takes over the toolkit's tooltip hooks. `panel_left` is the left edge of
// the control panel in window coordinates. Call it after the last widget
// with a tooltip has been made: setting a tooltip gives the hooks back to
// the toolkit.
void place_tips_left_of(int panel_left);

}  // namespace partikum
