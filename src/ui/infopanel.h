// The information panel: the white box at the top of the control panel.
//
// What it says comes from the seam (app/infomodel.h): four lines with the
// method, N and the force field, the method's parameters, the box, gravity,
// stride*block and the frame timing, a changed value in vermilion for ten
// draws. The panel is drawn before the view in every tick, so it shows the
// state left by the previous frame; each draw is one showing of the model.
#pragma once

#include <FL/Fl_Box.H>

namespace partikum {

class InfoPanel : public Fl_Box {
public:
    InfoPanel(int x, int y, int w, int h);
    void draw() override;
};

}  // namespace partikum
