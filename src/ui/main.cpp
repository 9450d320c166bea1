// partikum: the window.
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>

int main(int argc, char** argv) {
    Fl_Double_Window win(1192, 736, "PARTIKUM 09/2025");
    win.color(FL_WHITE);
    win.end();
    win.show(argc, argv);
    return Fl::run();
}
