// The result panel: block averages as text and one graph chosen by Show.
//
// Every `block` frames the panel's draw has the block evaluated (through the
// seam: averages, recording, the ring of convergence values, the normalised
// and smoothed histogram) and paints the picture model of that block
// (app/resultmodel.h): a few text lines, the neighbour legend, and either the
// convergence graph of one quantity over the last 429 blocks or a
// distribution. Between blocks the panel shows the picture of the last block.
//
// Layout: x, y the panel's corner; the graph area starts at (x + 41, y + 106)
// and is 429 pixels wide (one column per block or bin), 100 high (102 for
// the convergence graph). All text is FL_HELVETICA 16.
#pragma once

#include <FL/Fl_Box.H>

namespace partikum {

class ResultPanel : public Fl_Box {
public:
    ResultPanel(int x, int y, int w, int h);
    void draw() override;
};

}  // namespace partikum
