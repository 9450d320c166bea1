// The control panel in a real window: the widgets the core's control tables
// point at, the push-button callbacks, the highlight of the information panel
// and the pictures of the result panel, read back from the screen.
// gtest before FLTK: the X11 headers define None.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Valuator.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/resultmodel.h"
#include "cycle/frame.h"
#include "engine/methods.h"
#include "io/command.h"
#include "io/simfile.h"
#include "measure/blocks.h"
#include "measure/graphs.h"
#include "measure/heatcap.h"
#include "measure/measure.h"
#include "measure/profiles.h"
#include "measure/protocol.h"
#include "model/controls.h"
#include "model/frontend.h"
#include "io/reset.h"
#include "model/random.h"
#include "model/state.h"
#include "prepare/initcfg.h"
#include "ui/fltk_frontend.h"
#include "ui/infopanel.h"
#include "ui/menu.h"
#include "ui/panels.h"
#include "ui/resultpanel.h"

namespace partikum {
namespace {

// An RGB picture of a part of the window.
struct image_s {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* at(int x, int y) const { return &rgb[3 * (y * w + x)]; }
    int count(bool (*pred)(const unsigned char*)) const {
        int n = 0;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) n += pred(at(x, y));
        return n;
    }
    bool operator==(const image_s& o) const { return w == o.w && h == o.h && rgb == o.rgb; }
};

// Text is anti-aliased: a hue test instead of exact colours.
bool is_vermilion(const unsigned char* p) { return p[0] > 150 && p[1] > 40 && p[1] < 140 && p[2] < 60; }
bool is_black(const unsigned char* p) { return p[0] < 90 && p[1] < 90 && p[2] < 90; }

double width16(const char* s, int size) {
    fl_font(FL_HELVETICA, size);
    return fl_width(s);
}

class Panels : public ::testing::Test {
protected:
    void SetUp() override {
        app::reset();
        frontend.text_width = width16;
        win.reset(new Fl_Double_Window(1192, 736, "panels"));
        win->color(FL_WHITE);
        new Panel(712, 24, 480, 712);  // binds the control tables to its widgets
        win->end();
        win->show();
        // Mapping the window takes the X server a while on a loaded machine:
        // wait until the (white) print strip of the expert panel is on screen.
        for (int i = 0; i < 200; i++) {
            Fl::wait(0.02);
            if (!win->visible_r()) continue;
            const image_s px = grab(1175, 510, 1, 1);
            if (px.rgb[0] == 255 && px.rgb[1] == 255 && px.rgb[2] == 255) break;
        }
    }
    void TearDown() override {
        win->hide();
        win.reset();
        Fl::wait(0.01);
        app::reset();
    }
    // Draws what is damaged now and reads back a rectangle of the window.
    image_s grab(int x, int y, int w, int h) {
        Fl::flush();
        win->make_current();
        image_s im;
        im.w = w;
        im.h = h;
        im.rgb.resize(3 * w * h);
        fl_read_image(im.rgb.data(), x, y, w, h);
        return im;
    }
    // A finished block of one frame; block b has slightly different values.
    void one_frame_block(int b) {
        block = 1;
        iblock = 1;
        sum[0] = sum[1] = 0.5 + 0.01 * b;  // pressure tensor
        sum[2] = -500 - 7 * b;             // potential energy
        sum[3] = N + b;                    // kinetic energy
        sum[4] = 2 + 0.01 * b;             // kinetic temperature
        sum[5] = N / L2rho(L);             // volume
    }
    std::unique_ptr<Fl_Double_Window> win;
};

Fl_Widget* widget(Control* c) { return dynamic_cast<Fl_Widget*>(c); }

// The controls the core reads are the widgets of the standard layout, at
// their places, with their ranges (minimum at the top of a vertical slider)
// and initial values.
TEST_F(Panels, ControlTablesAreTheWidgetsOfTheLayout) {
    struct row_s {
        Control* c;
        int x, y, w, h;
        const char* label;
    };
    const row_s rows[] = {
        {sliders[SL_T], 722, 392, 20, 176, "T"},      {sliders[SL_TAU], 759, 392, 20, 176, "τ"},
        {sliders[SL_D], 759, 392, 20, 176, "d"},      {sliders[SL_C], 796, 392, 20, 176, "c"},
        {sliders[SL_G], 796, 392, 20, 176, "g"},      {sliders[SL_RHO], 833, 392, 20, 176, "ρ"},
        {sliders[SL_P], 833, 392, 20, 176, "P"},      {sliders[SL_N], 870, 392, 20, 176, "N"},
        {sliders[SL_SPEED], 716, 696, 226, 20, "simulation speed"},
        {sliders[SL_BLOCK], 955, 696, 232, 20, "measurement block"},
        {Parms[PA_NPLUS], 898, 392, 35, 20, "N+"},    {Parms[PA_GZERO], 898, 472, 35, 20, "g=0"},
        {Parms[PA_NMINUS], 898, 547, 35, 20, "N-"},
        {buttons[BT_TOP], 1037, 392, 70, 20, "   top"}, {buttons[BT_SHIFT_UP], 1033, 392, 75, 20, "shift up"},
        {buttons[BT_LEFT], 962, 418, 53, 20, " left"}, {buttons[BT_SHIFT_LEFT], 962, 418, 75, 20, "shift left"},
        {buttons[BT_RIGHT], 1124, 418, 54, 20, "right"},
        {buttons[BT_SHIFT_RIGHT], 1104, 418, 75, 20, "shift right"},
        {buttons[BT_BOTTOM], 1037, 444, 70, 20, "bottom"},
        {buttons[BT_SHIFT_DOWN], 1031, 444, 77, 20, "shift down"},
        {buttons[BT_INVERT], 1042, 417, 61, 20, "invert"},
        {buttons[BT_CMD], 1000, 531, 179, 24, "cmd:"}, {incl, 1021, 561, 158, 25, "include:"},
        {buttons[BT_RECORD], 962, 593, 68, 20, "record"}, {buttons[BT_CSV], 1042, 593, 50, 20, "CSV"},
        {buttons[BT_COMMA], 1103, 593, 73, 20, "comma"},
        {molsize, 826, 602, 115, 25, "molecule size:"}, {drawmode, 826, 632, 115, 25, "draw mode:"},
        {colormode, 826, 662, 115, 25, "color mode:"}, {setd, 960, 662, 118, 25, "set MC moves"},
        {run, 1131, 662, 48, 25, "run"},
    };
    for (const row_s& r : rows) {
        Fl_Widget* w = widget(r.c);
        ASSERT_NE(w, nullptr) << r.label;
        EXPECT_EQ(w->window(), win.get()) << r.label;
        EXPECT_EQ(w->parent(), win.get()) << r.label << ": a direct child of the window";
        EXPECT_EQ(std::string(w->label()), r.label);
        EXPECT_EQ(w->x(), r.x) << r.label;
        EXPECT_EQ(w->y(), r.y) << r.label;
        EXPECT_EQ(w->w(), r.w) << r.label;
        EXPECT_EQ(w->h(), r.h) << r.label;
        EXPECT_NE(w->tooltip(), nullptr) << r.label;
    }
    EXPECT_EQ(resetview->x(), 960);
    EXPECT_EQ(resetgraph->x(), 1082);

    struct range_s {
        int i;
        double min, max, value;
    };
    const range_s ranges[] = {
        {SL_T, std::log(5.0), std::log(0.1), 0}, {SL_TAU, std::log(10.0), std::log(0.1), 0},
        {SL_D, 0, -1, -0.5}, {SL_C, 6, 2, 0}, {SL_G, 0.2, -0.2, 0},
        {SL_RHO, std::log(1.13), std::log(0.01), std::log(L2rho(L))}, {SL_P, 2, 0.001, P},
        {SL_N, 10, std::cbrt(2.0), 0}, {SL_SPEED, -5, 11.5, 3.5}, {SL_BLOCK, 0, 2, 1},
    };
    for (const range_s& r : ranges) {
        auto* s = dynamic_cast<Fl_Valuator*>(sliders[r.i]);
        ASSERT_NE(s, nullptr);
        EXPECT_DOUBLE_EQ(s->minimum(), r.min) << r.i;
        EXPECT_DOUBLE_EQ(s->maximum(), r.max) << r.i;
        EXPECT_DOUBLE_EQ(sliders[r.i]->value(), r.value) << r.i;
    }
    // light buttons start as "record" off, CSV, "set MC moves" and run on
    EXPECT_EQ(buttons[BT_RECORD]->value(), 0);
    EXPECT_EQ(buttons[BT_CSV]->value(), 1);
    EXPECT_EQ(buttons[BT_COMMA]->value(), 0);
    EXPECT_EQ(setd->value(), 1);
    EXPECT_EQ(run->value(), 1);
    // the button panel set the speed from its slider: stride 3 at 60 fps
    EXPECT_EQ(speed.stride, 3);
    EXPECT_STREQ(widget(sliders[SL_T])->tooltip(),
                 "THERMOSTAT TEMPERATURE T\n\nT in [0.1, 5]\nOutside this range, use cmd: T=<value>.");
}

// The core's visibility rules reach the widgets: periodic Vicsek shows the
// cutoff slider in place of gravity and the shifts in place of the walls.
TEST_F(Panels, VisibilityOfTheControlsIsTheWidgets) {
    bc = BC_PERIODIC;
    method = MD_VICSEK;
    update_visibility();
    EXPECT_TRUE(widget(sliders[SL_C])->visible());
    EXPECT_FALSE(widget(sliders[SL_G])->visible());
    EXPECT_FALSE(widget(buttons[BT_LEFT])->visible());
    EXPECT_TRUE(widget(buttons[BT_SHIFT_UP])->visible());
    bc = BC_BOX;
    method = MC_NPT;
    update_visibility();
    EXPECT_FALSE(widget(sliders[SL_C])->visible());
    EXPECT_TRUE(widget(sliders[SL_P])->visible());
    EXPECT_FALSE(widget(sliders[SL_RHO])->visible());
    EXPECT_TRUE(widget(setd)->visible());
    EXPECT_FALSE(widget(sliders[SL_D])->visible()) << "set MC moves is on";
}

// N+ and N- move the N slider (which holds N^(1/3)) by exactly one particle;
// g=0 zeroes gravity; reset view returns to Movie, Black, Real; a choice
// ignores an index outside its menu.
TEST_F(Panels, PushButtonsChangeTheirControls) {
    sliders[SL_N]->value(std::cbrt(300.0));
    cb_plus(nullptr, nullptr);
    EXPECT_NEAR(std::pow(sliders[SL_N]->value(), 3), 301, 1e-9);
    sliders[SL_N]->value(std::cbrt(300.0));
    cb_minus(nullptr, nullptr);
    EXPECT_NEAR(std::pow(sliders[SL_N]->value(), 3), 299, 1e-9);
    sliders[SL_G]->value(-0.1);
    cb_gzero(nullptr, nullptr);
    EXPECT_EQ(sliders[SL_G]->value(), 0);
    drawmode->value(2);
    colormode->value(6);
    molsize->value(3);
    cb_resetview(nullptr, nullptr);
    EXPECT_EQ(drawmode->value(), 0);
    EXPECT_EQ(colormode->value(), 0);
    EXPECT_EQ(molsize->value(), 0);
    colormode->value(7);  // past "&Keep"
    EXPECT_EQ(colormode->value(), 0);
    lastShow = showEnergy;
    cb_resetgraph(nullptr, nullptr);
    EXPECT_EQ(lastShow, 11);
}

// The shifts move the configuration periodically, down and right by L/8, up
// and left by L/13, so two shifts down and two up do not cancel.
TEST_F(Panels, ShiftsArePeriodicWithTwoSteps) {
    N = 2;
    L = 26;
    v[0] = {0.5, -0.5};
    r[0] = {1, 25};
    r[1] = {20, 1};
    cb_shift_down(nullptr, nullptr);
    EXPECT_DOUBLE_EQ(r[0].y, 25 + 26.0 / 8 - 26);
    EXPECT_DOUBLE_EQ(r[1].y, 1 + 26.0 / 8);
    cb_shift_down(nullptr, nullptr);
    cb_shift_up(nullptr, nullptr);
    cb_shift_up(nullptr, nullptr);
    EXPECT_NEAR(r[1].y, 1 + 2 * 26.0 / 8 - 2 * 2.0, 1e-12);
    cb_shift_left(nullptr, nullptr);
    EXPECT_DOUBLE_EQ(r[0].x, 1 - 2.0 + 26);
    cb_shift_right(nullptr, nullptr);
    EXPECT_DOUBLE_EQ(r[1].x, 20 - 2.0 + 26.0 / 8);
    EXPECT_EQ(v[0].x, 0.5) << "velocities stay";
}

// A changed temperature turns line 2 of the information panel vermilion for
// the draw that sees the change and the nine after it; the tenth is black.
TEST_F(Panels, ChangedTemperatureIsHighlightedForTenDraws) {
    method = MD_BUSSI;
    auto line2 = [&] {
        panel->info->redraw();
        return grab(712 + 4, 24 + 28, 300, 20);
    };
    for (int k = 0; k < 11; k++) line2();  // the start-up values have been seen
    ASSERT_EQ(line2().count(is_vermilion), 0) << "unchanged values are black";
    T = 0.5;
    for (int k = 0; k < 10; k++) {
        const image_s im = line2();
        EXPECT_GT(im.count(is_vermilion), 20) << "draw " << k;
        EXPECT_EQ(im.count(is_black), 0) << "draw " << k;
    }
    const image_s im = line2();
    EXPECT_EQ(im.count(is_vermilion), 0);
    EXPECT_GT(im.count(is_black), 20);
}

// Only the user's changes are highlighted: under "set MC moves" the move
// size d changes at every frame by itself and line 2 stays black; with the
// automatic adjustment off, a changed d is the user's and turns it vermilion.
TEST_F(Panels, AutomaticMoveSizeIsNotHighlighted) {
    method = MC_NVT;
    auto line2 = [&] {
        panel->info->redraw();
        return grab(712 + 4, 24 + 28, 300, 20);
    };
    setd->value(1);
    for (int k = 0; k < 11; k++) line2();  // the start-up values have been seen
    for (int k = 0; k < 12; k++) {
        d *= 1.01;  // the adjustment of the sweeps
        const image_s im = line2();
        EXPECT_EQ(im.count(is_vermilion), 0) << "draw " << k;
        EXPECT_GT(im.count(is_black), 20) << "draw " << k;
    }
    setd->value(0);
    d = 0.05;  // the slider or the command d=
    EXPECT_GT(line2().count(is_vermilion), 20);
}

// Monte Carlo has no velocities: the Show entries of the speed distribution
// and of the speed colours are grey under it and active under MD.
TEST_F(Panels, SpeedEntriesGreyUnderMonteCarlo) {
    auto entry = [](const char* label) -> const Fl_Menu_Item* {
        // the table ends with two empty entries (the last submenu's end and its own)
        for (const Fl_Menu_Item* item = menu_items(); item->text || item[1].text; item++)
            if (item->text && std::strcmp(item->text, label) == 0) return item;
        return nullptr;
    };
    for (const char* label : {"&Speed distribution (MD)", "C&olor mode: Speed (MD)"}) {
        SCOPED_TRACE(label);
        ASSERT_NE(entry(label), nullptr);
        method = MC_NVT;
        update_menu_state();
        EXPECT_FALSE(entry(label)->active());
        method = MD_BUSSI;
        update_menu_state();
        EXPECT_TRUE(entry(label)->active());
    }
}

// The expert panel shows the print line of the cmd: field in its white strip.
TEST_F(Panels, ExpertPanelShowsThePrintLine) {
    auto strip = [&] {
        panel->buttonpanel->expert->redraw();
        return grab(962, 500, 216, 23);
    };
    printcmd[0] = 0;
    EXPECT_EQ(strip().count(is_black), 0);
    std::snprintf(printcmd, sizeof printcmd, "T=0.5 ");
    EXPECT_GT(strip().count(is_black), 20);
}

// The result panel draws only a finished block; a quantity that the method
// does not have is reported in vermilion instead of a graph; every other
// choice of Show draws something different from the Quantities text (the
// vertical profile with its ideal-gas curve in vermilion).
TEST_F(Panels, ResultPanelDrawsEachShowChoice) {
    method = MD_BUSSI;
    En.Nf = 2 * N - 2;
    ResultPanel* rp = panel->result;
    auto picture = [&](int show, int blocks) {
        Show = show;
        for (int b = 0; b < blocks; b++) {
            one_frame_block(b);
            for (int k = 0; k < NBINS; k++) hist[k] = (k * 37) % 11;  // some histogram
            rp->redraw();
            Fl::flush();
        }
        return grab(712, 116, 480, 250);
    };
    const image_s quantities = picture(showQuantities, 1);
    EXPECT_GT(quantities.count([](const unsigned char* p) { return p[2] > 100 && p[0] < 60; }), 100)
        << "the text lines in blue";
    // between blocks the picture stays
    rp->redraw();
    EXPECT_TRUE(grab(712, 116, 480, 250) == quantities);

    const image_s volume = picture(showVolume, 1);
    EXPECT_GT(volume.count(is_vermilion), 50) << "\"is not available\" for V in NVT";
    EXPECT_EQ(quantities.count(is_vermilion), 0);

    for (int show : {showEnergy, showTemperature, showPressure, showRDF, showYprofile, showRprofile,
                     showCprofile}) {
        // a convergence graph restarts over two blocks before it shows
        const image_s im = picture(show, 5);
        EXPECT_FALSE(im == quantities) << Showinfo[show];
        if (show == showYprofile)  // the ideal gas in the same field, a vermilion curve
            EXPECT_GT(im.count(is_vermilion), 400) << Showinfo[show];
        else
            EXPECT_EQ(im.count(is_vermilion), 0) << Showinfo[show];
    }
}

// Pictures for a review by eye or by a comparison of two builds (nothing is
// checked here): with GUI_PANEL_PICTURES naming a folder, the result panel of every
// graph choice on every prepared system after a few blocks of a fixed seed,
// and the first three lines of the information panel (the fourth has the
// measured frame time), as PPM files <system>-<show>.ppm and <system>-info.ppm.
TEST_F(Panels, PicturesForReview) {
    const char* dir = std::getenv("GUI_PANEL_PICTURES");
    if (!dir || !*dir) GTEST_SKIP() << "GUI_PANEL_PICTURES not set";
    auto save = [&](const image_s& im, const std::string& name) {
        const std::string path = std::string(dir) + "/" + name + ".ppm";
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr) << path;
        std::fprintf(f, "P6\n%d %d\n255\n", im.w, im.h);
        std::fwrite(im.rgb.data(), 1, im.rgb.size(), f);
        std::fclose(f);
    };
    ResultPanel* rp = panel->result;
    for (int sys = 0; sys <= CFG_VICSEK; sys++) {
        rndinit(0, 7);
        initcfg(static_cast<cfg_t>(sys));
        for (int show : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, static_cast<int>(showSpeed)}) {
            Show = show;
            const long before = blocks_evaluated;
            for (int k = 0; k < 400 && blocks_evaluated < before + 3; k++) app::tick();
            rp->redraw();
            char name[40];
            std::snprintf(name, sizeof name, "%02d-%02d", sys, show);
            save(grab(712, 116, 480, 250), name);
        }
        panel->info->redraw();
        char name[40];
        std::snprintf(name, sizeof name, "%02d-info", sys);
        save(grab(712, 24, 480, 66), name);
    }
}

// The letters after "&" of the entries of one menu (the titles of the menu
// bar count as one menu); each submenu is checked on its own. Returns the
// item after the menu's terminating empty item.
const Fl_Menu_Item* check_mnemonics(const Fl_Menu_Item* m, const std::string& where) {
    std::string seen;
    for (; m->text; m++) {
        const char* amp = std::strchr(m->text, '&');
        if (amp && amp[1] && amp[1] != '&') {
            const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(amp[1])));
            EXPECT_EQ(seen.find(letter), std::string::npos)
                << where << ": \"" << m->text << "\" repeats the shortcut letter " << letter;
            seen += letter;
        }
        if (m->flags & FL_SUBMENU) m = check_mnemonics(m + 1, where + " > " + m->text) - 1;
    }
    return m + 1;
}

// Within every menu, the menu bar's and each choice's, no two entries share
// their underlined shortcut letter: the letter must choose one entry.
TEST_F(Panels, ShortcutLettersAreUniqueInEveryMenu) {
    check_mnemonics(menu_items(), "menu bar");
    for (Control* c : {molsize, drawmode, colormode, incl}) {
        auto* ch = dynamic_cast<Fl_Choice*>(c);
        ASSERT_NE(ch, nullptr);
        check_mnemonics(ch->menu(), ch->label());
    }
}

// Answers the first message box that shows up with the key `escape_key`
// (typed as a person would, through the X server), after a screenshot of the
// screen to $GUI_SHOTS/overwrite-question.png when that is set.
const char* escape_key = "Escape";
bool escape_sent = false;
void escape_the_dialog(void*) {
    // the box shown, mapped and drawn (seen twice in a row, flushed to the server)
    static int seen = 0;
    Fl_Window* dialog = Fl::modal();
    seen = dialog && dialog->shown() && dialog->visible() && !dialog->damage() ? seen + 1 : 0;
    if (seen < 2) {
        Fl::flush();
        XSync(fl_display, False);
        Fl::repeat_timeout(0.05, escape_the_dialog);
        return;
    }
    seen = 0;
    char cmd[600];
    if (const char* shots = std::getenv("GUI_SHOTS")) {
        std::snprintf(cmd, sizeof cmd, "mkdir -p '%s' && import -window root '%s/overwrite-question.png'", shots,
                      shots);
        if (std::system(cmd) != 0) std::fputs("no screenshot of the question\n", stderr);
    }
    std::snprintf(cmd, sizeof cmd, "xdotool windowfocus --sync %lu key --clearmodifiers %s",
                  static_cast<unsigned long>(fl_xid(dialog)), escape_key);
    escape_sent = std::system(cmd) == 0;
}

// Save configuration as... onto an existing file: the question "File ...
// exists. Overwrite?" answered with Escape means No, and the file stays
// byte for byte as it was.
TEST_F(Panels, EscapeInTheOverwriteQuestionKeepsTheFile) {
    char dir[] = "/tmp/partikum-overwrite-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    char old_cwd[4096];
    ASSERT_NE(getcwd(old_cwd, sizeof old_cwd), nullptr);
    ASSERT_EQ(chdir(dir), 0);
    const std::string before = "a configuration saved earlier\n";
    if (FILE* f = std::fopen("old.sim", "w")) {
        std::fputs(before.c_str(), f);
        std::fclose(f);
    }
    install_fltk_frontend();
    const auto saved_file_box = file_box;
    file_box = [](const char*, const char*, const char*, bool) { return "old"; };
    escape_sent = false;
    Fl::add_timeout(0.05, escape_the_dialog);
    app::menu("file.save");  // posts the question for a name
    show_questions();        // the chooser's answer asks "Overwrite?", whose own event loop runs the timeout
    Fl::remove_timeout(escape_the_dialog);
    file_box = saved_file_box;
    EXPECT_FALSE(app::question_pending());
    EXPECT_TRUE(escape_sent);
    std::string after;
    if (FILE* f = std::fopen("old.sim", "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, f)) after += buf;
        std::fclose(f);
    }
    EXPECT_EQ(after, before);
    EXPECT_EQ(chdir(old_cwd), 0);
    std::system((std::string("rm -rf ") + dir).c_str());
}

// The window's close button is Quit: with recorded blocks unsaved it asks,
// and "cancel" keeps the window; Escape as a shortcut never closes it; with
// nothing unsaved the close button ends at once.
TEST_F(Panels, CloseButtonAsksWhileBlocksAreUnsaved) {
    static int answer = 0, asked = 0;
    const auto saved_choice_box = choice_box;
    choice_box = [](const char*, const char*, const char*, const char*) {
        asked++;
        return answer;
    };
    win->callback(cb_close);
    rndinit(0, 5);
    N = 40;
    initcfg(CFG_GAS);
    buttons[BT_RECORD]->value(1);
    for (int k = 0; k < 25; k++) headless_tick();  // two blocks of 10 frames recorded
    ASSERT_NE(head, nullptr);

    Fl::e_keysym = FL_Escape;  // Escape that no widget took
    Fl::handle(FL_SHORTCUT, win.get());
    EXPECT_TRUE(win->shown());
    EXPECT_EQ(asked, 0) << "Escape is no question";
    answer = 0;  // "cancel"
    Fl::handle(FL_CLOSE, win.get());
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(win->shown());
    EXPECT_NE(head, nullptr);
    answer = 2;  // "discard (data lost) and quit"
    Fl::handle(FL_CLOSE, win.get());
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(win->shown());
    EXPECT_EQ(head, nullptr);
    buttons[BT_RECORD]->value(0);
    choice_box = saved_choice_box;
}

// While recording, line 3 of the information panel gives Cv/N only once the
// fluctuation estimate has converged: a short recording of a liquid says
// "recording too short (<n> frames)" in dark green, a long one the value
// (a much shorter text). The drawn text is measured by its green pixels.
TEST_F(Panels, HeatCapacityShownOnlyOnceConverged) {
    auto green = [](const unsigned char* p) { return p[1] > 90 && p[0] < 90 && p[2] < 90; };
    // the width of the green text in line 3, in pixels (0: none)
    auto drawn_width = [&] {
        panel->info->redraw();
        const image_s im = grab(712, 24 + 48, 480, 22);
        int lo = im.w, hi = -1;
        for (int y = 0; y < im.h; y++)
            for (int x = 0; x < im.w; x++)
                if (green(im.at(x, y))) {
                    lo = std::min(lo, x);
                    hi = std::max(hi, x);
                }
        return hi < lo ? 0 : hi - lo + 1;
    };
    auto recorded_liquid = [&](int frames) {
        free_recording();
        buttons[BT_RECORD]->value(0);
        headless_tick();
        EXPECT_EQ(drawn_width(), 0) << "nothing while not recording";
        buttons[BT_RECORD]->value(1);
        for (int k = 0; k < frames; k++) headless_tick();
        return heat_capacity();
    };
    rndinit(0, 21);
    N = 64;
    initcfg(CFG_PERIODICLIQUID);
    run_commands("rho=0.73,T=0.7,tau=0.05");  // a fast thermostat: the energy decorrelates quickly
    for (int k = 0; k < 300; k++) headless_tick();
    method_callback(MD_BUSSI)(nullptr, nullptr);
    mauto = 0;
    run_commands("rho=0.73,T=0.7,tau=0.05");
    for (int k = 0; k < 100; k++) headless_tick();

    const heatcap_s short_run = recorded_liquid(150);
    ASSERT_EQ(short_run.kind, HC_SHORT);
    char text[64];
    heatcap_brief(text, sizeof text, short_run);
    EXPECT_STREQ(text, "Cv/N: recording too short (150 frames)");
    EXPECT_NEAR(drawn_width(), width16(text, 16), 4) << text;

    const heatcap_s long_run = recorded_liquid(6000);
    ASSERT_EQ(long_run.kind, HC_CV);
    heatcap_brief(text, sizeof text, long_run);
    EXPECT_EQ(std::string(text).rfind("Cv/N=", 0), 0u) << text;
    EXPECT_NEAR(drawn_width(), width16(text, 16), 4) << text;
    EXPECT_LT(width16(text, 16) + 40, width16("Cv/N: recording too short (150 frames)", 16));
    buttons[BT_RECORD]->value(0);
    free_recording();
}

// The seam's shorten: a line too wide for the panel loses "N/<V>=" and is abbreviated
// until it fits, first occurrences only; a line that fits stays as it is.
TEST_F(Panels, ShortenFitsTheLineToThePanel) {
    frontend.text_width = [](const char* s, int) { return 10.0 * std::strlen(s); };  // 10 px a byte
    char fits[64] = "Tkin=1.000  dt->0.0200";
    app::shorten(fits);
    EXPECT_STREQ(fits, "Tkin=1.000  dt->0.0200");

    // 51 bytes: dropping "N/<V>=" and two letters of "acc.r." gives 43 < 46.6
    char npt[64] = "Tbag=1.000  acc.r.=0.5000 (V 0.1000)  r=N/<V>=0.75";
    app::shorten(npt);
    EXPECT_STREQ(npt, "Tbag=1.000  a.r.=0.5000 (V 0.1000)  r=0.75");

    // far too long: every pass abbreviates once more, at most 8 passes
    char lng[64] = "Tbag=1.0  acc.r.=0.1  Z=1e-05 Pvir=1e+05  P=-0.5 Q=0.7  W=0.25";
    app::shorten(lng);
    EXPECT_LT(std::strlen(lng), std::strlen("Tbag=1.0  acc.r.=0.1  Z=1e-05 Pvir=1e+05  P=-0.5 Q=0.7  W=0.25"));
    EXPECT_EQ(std::strstr(lng, "acc.r."), nullptr);
    EXPECT_NE(std::strstr(lng, "Tbg"), nullptr);
    EXPECT_NE(std::strstr(lng, "e-5"), nullptr);
    EXPECT_NE(std::strstr(lng, "e+5"), nullptr);
}

}  // namespace
}  // namespace partikum
