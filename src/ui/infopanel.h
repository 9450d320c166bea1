// The information panel: the white box at the top of the control panel.
//
// Four lines: the method (or a short failure notice) with N and the force
// field; the method's parameters; the box size with density and wall
// strength; gravity, stride*block and the measured frame timing. A value that
// has just changed is written in vermilion for ten draws, so the user sees
// what a slider or a command did. The panel is drawn before the view in every
// tick, so it shows the state left by the previous frame.
#pragma once

#include <FL/Fl_Box.H>

namespace partikum {

class InfoPanel : public Fl_Box {
public:
    InfoPanel(int x, int y, int w, int h);
    void draw() override;
    // The next draw takes the values as they are, highlighting nothing: the
    // start-up configuration is no change the user made (the window may have
    // been drawn with the defaults before it was built).
    static void take_values();
};

}  // namespace partikum
