// FLTK widgets that the simulation core can read and write.
//
// The core knows its controls only as partikum::Control (the seam, app/app.h):
// a value, a text and a visibility. Each class here is the FLTK widget itself
// with that interface added, so the control tables sliders[], buttons[],
// Parms[] and the single controls can point straight at the widgets of the
// panel. Light buttons hold 0 or 1, choices the index of their item, the
// input field its text; a push button has no value of its own (0).
#pragma once

#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Fill_Slider.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Light_Button.H>

#include "app/app.h"  // Control

namespace partikum {

// Shows or hides a widget only when that changes anything: hiding a child of
// the window damages the whole window, which would redraw (and so advance)
// the view on every tick.
void show_widget(Fl_Widget* w, bool on);

class FillSlider : public Fl_Fill_Slider, public Control {
public:
    FillSlider(int x, int y, int w, int h, const char* l = nullptr) : Fl_Fill_Slider(x, y, w, h, l) {}
    double value() const override { return Fl_Valuator::value(); }
    void value(double v) override { Fl_Valuator::value(v); }
    bool visible() const override { return Fl_Widget::visible() != 0; }
    void visible(bool on) override { show_widget(this, on); }
};

class LightButton : public Fl_Light_Button, public Control {
public:
    LightButton(int x, int y, int w, int h, const char* l = nullptr) : Fl_Light_Button(x, y, w, h, l) {}
    double value() const override { return Fl_Button::value() ? 1 : 0; }
    void value(double v) override { Fl_Button::value(v != 0); }
    bool visible() const override { return Fl_Widget::visible() != 0; }
    void visible(bool on) override { show_widget(this, on); }
};

class PushButton : public Fl_Button, public Control {
public:
    PushButton(int x, int y, int w, int h, const char* l = nullptr) : Fl_Button(x, y, w, h, l) {}
    double value() const override { return 0; }
    void value(double) override {}
    bool visible() const override { return Fl_Widget::visible() != 0; }
    void visible(bool on) override { show_widget(this, on); }
};

class Choice : public Fl_Choice, public Control {
public:
    Choice(int x, int y, int w, int h, const char* l = nullptr) : Fl_Choice(x, y, w, h, l) {}
    ~Choice() override;
    double value() const override { return Fl_Choice::value(); }
    // An index outside the menu leaves the choice as it is; the choice is
    // redrawn when its item changes, also when that happens inside a draw.
    void value(double v) override;
    bool visible() const override { return Fl_Widget::visible() != 0; }
    void visible(bool on) override { show_widget(this, on); }
};

class Input : public Fl_Input, public Control {
public:
    Input(int x, int y, int w, int h, const char* l = nullptr) : Fl_Input(x, y, w, h, l) {}
    double value() const override { return 0; }
    void value(double) override {}
    const char* text() const override;
    void text(const char* s) override;
    bool visible() const override { return Fl_Widget::visible() != 0; }
    void visible(bool on) override { show_widget(this, on); }
};

}  // namespace partikum
