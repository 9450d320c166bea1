// The control panel: geometry, initial values, tooltips and push-button
// callbacks. The rules for which controls are shown (update_visibility) and
// the copy of the state into the controls (put_data) are core code; here the
// widgets are only built and bound to the control tables of the seam
// (app/app.h re-exports them), and the push buttons call the seam's actions.
#include "ui/panels.h"

#include <FL/fl_draw.H>

#include <cmath>

#include "app/app.h"
#include "ui/infopanel.h"
#include "ui/resultpanel.h"
#include "ui/simloop.h"
#include "ui/widgets.h"

namespace partikum {

// Null until the Panel constructor's last statement sets it, so code that goes through this
// pointer must run after the panel is built.
Panel* panel;
// Both are created by the ButtonPanel constructor and are null before it runs.
Fl_Button *resetview, *resetgraph;

namespace {

// Tooltips of the controls.
const char* const tt_T =
    "THERMOSTAT TEMPERATURE T\n\nT in [0.1, 5]\nOutside this range, use cmd: T=<value>.";
const char* const tt_tau =
    "THERMOSTAT COUPLING TIME τ\n\nτ in [0.1, 10].\nLong τ means that the system is well insulated\nfrom the thermostat. The system temperature\napproaches the predefined value T slowly.\nShort τ means poor insulation and fast change of T.\nOutside the slider range, use cmd: tau=<value>.";
const char* const tt_d =
    "MONTE CARLO TRIAL DISPLACEMENT d\n\nThe range depends on N.\nSee also button [set d] for automatic adjustment.\nApplies also to volume-change in NPT.\nMaximum displacement = L/2.";
const char* const tt_c =
    "CUTOFF c\n\nDefines the range for determining neighbors\nin the Vicsek model of active matter as well\nas the underlying penetrable disk radius.\nEquivalent to variable c in [cmd:]; however,\nwith a narrower allowed range.\nThis slider is not active for other models\nto prevent accidental change.";
const char* const tt_g =
    "GRAVITY g";
const char* const tt_rho =
    "NUMBER DENSITY ρ=N/Area\n\nN is kept constant, therefore increasing ρ shrinks\nthe box size L, and vice versa.\nThe simulation box is displayed in the same size\nso that the particle diameters are rescaled instead.";
const char* const tt_P =
    "PRESSURE P\n\nfor Method = MD/NPT (Berendsen) only.\nThe barostat time constant is derived from\nτ for thermostat and estimated compressibility.\nN is kept constant, therefore increasing density\nshrinks the box size L, and vice versa.\nThe simulation box is displayed in the same size\nso that the particle diameters are rescaled instead.";
const char* const tt_N =
    "NUMBER OF PARTICLES N\n\n• decrease N: randomly selected particles are removed\n• increase N: particles are inserted at random places\n\nThe box is rescaled to keep constant density.\nMD may fail and will be temporarily replaced by MC.";
const char* const tt_Nplus =
    "INSERT PARTICLE\n\nOne particle is inserted: N:=N+1.\nUseful if the N-slider does not have\nsufficient resolution.";
const char* const tt_gzero =
    "ZERO GRAVITY\n\nSet the gravity to zero, g:=0.";
const char* const tt_Nminus =
    "REMOVE PARTICLE\n\nOne particle is removed: N:=N-1.\nUseful if the N-slider does not have\nsufficient resolution.";
const char* const tt_wall =
    "toggle attractive (green)\nand repulsive (red) walls";
const char* const tt_shift =
    "shift the configuration\nperiodically";
const char* const tt_invert =
    "INVERT WALLS\n\nChange attractive (green) walls\nto repulsive (red) and vice versa.";
const char* const tt_cmd =
    "PARAMETERS\n\nEnter/print parameter:\n  VARIABLE                   (print the value)\n  VARIABLE=NUMBER (assign)\nBoth . and , allowed as dec. separator in NUMBER.\nSelected available VARIABLEs are:\n  block = measurement block\n  d = trial displacement size (MC), in L/2\n  dt = h = MD timestep; 0 = based on T,τ\n  dV = relative trial volume change (NPT MC)\n  g = gravity\n  L = box size (ρ recalculated)\n  N = number of atoms (L recalculated)\n  P = pressure (NPT only)\n  qtau, qτ = for MD/NPT: tauP=qtau*tau\n  rho, ρ = number density (L recalculated)\n  T = temperature (not NVE)\n  tau, τ = thermostat time constant (MD)\n  wall = wall number density\nMore VARIABLEs (see the manual):\n  a b bc c circle ff fps method nbr\n  ncell show speed trace v\nExample:\n  ρ=0.01\nValues out of slider range may be accepted.";
const char* const tt_incl =
    "WHAT TO MEASURE AND EXPORT\n\nNothing = only statistics of basic quantities\nConvergence profile = also convergence profiles\n  of basic quantities\nDensity profile = also the active distribution function\n  as selected in menu Show and shown in the graph:\n  RDF, y-profile, droplet or cavity, radial profiles\nBoth = also both above profiles\n• If CSV is selected, there is a separate CSV file for each output\n• In no CSV, the output goes to the TXT-file";
const char* const tt_record =
    "RECORDING\n\nStart/stop recording of measured data.\nWhen recording stops, averages with estimated\nstandard errors and optional graphs/convergence\nprofiles are printed to a file.\nUse menu [Show] to select quantites/graphs\nUse menu [File] to change file name\nNB: [Show]->Minimum is changed to Quantities.";
const char* const tt_csv =
    "OUTPUT FORMAT\n\nAffects convergence profiles and distribution functions.\n• If selected, the outputs are exported\n   in the CSV format (.csv).\n   If also comma [,] is selected, semicolon [;]\n   is used as the separator.\n• If deselected, the outputs are in the protocol (.txt),\n   separated by tabulators.";
const char* const tt_comma =
    "DECIMAL POINT=COMMA\n\nIf selected, comma (,) will replace period (.)\nin the recorded files. Also, the separator\nin CSV files is changed into semicolon (;).\nIn the cmd: field, both . and , are accepted.";
const char* const tt_molsize =
    "MOLECULE SIZE\n\nReal = real molecule size (collision diameter) is shown\nSmall = half the real size\nDot = 5 pixels\nPixel = 1 pixel";
const char* const tt_drawmode =
    "DRAW MODE\n\nMovie = show moving molecules\nTraces = draw trajectories gradually fading out\n         change length by variable trace (from cmd:)\nLines = draw trajectories (best with Dot or Pixel)\nNothing = do not draw (use to speed up)";
const char* const tt_resetview =
    "RESET VIEW\n\nReset molecule size, draw mode,\nand color to the defaults.\n";
const char* const tt_resetgraph =
    "RESET GRAPH\n\nErase the convergence profile data\nin the green/yellow graph above\nand set the min-max range anew.\n";
const char* const tt_colormode =
    "COLOR MODE\n\nBlack = All atoms are black\nOne = One atom black, the rest orange\ny-split = Top half of the configuration is blue,\n    bottom half red, and these colors are kept\nNeighbors = Colorize atoms by the number of\n    neighbors, the color code is shown top right\nRandom = Colorize atoms randomly (and keep)\nArt = Cycle through rainbow colors, best with\n    draw mode=Line or Trace.\n    Change length by variable trace (from cmd:)\nKeep = Keep the colors (e.g., after Neighbors)\n(Colors by speed: menu Show)";
const char* const tt_setd =
    "AUTOMATIC DETERMINATION OF MC MOVE SIZE\n\nShould be off for productive runs!\n\nchecked (green) = the MC move size d is automatically\n   determined to reach acceptance ratio about 0.3\n   • microreversibility is slightly violated\nunchecked = the last value of d applies\n   • exactly microreversible\nIn NPT MC, the same rules apply to volume change dV.\nMove length d can be also set by slider \"d\" or by\n\"d=number\" (in units of L/2) from input field cmd:.\nThe value of dV (max relative change of L in a step)\ncan be set from cmd:, but not from a slider.";
const char* const tt_run =
    "RUN CONTROL\n\nchecked (green) = simulation is running\nunchecked = simulation is temporarily stopped\nUseful to change parameters if the current setup\nkeeps launching errors.";
const char* const tt_speed =
    "SIMULATION SPEED\n\n• leftmost: very slow (FPS decreased)\n• left: every frame shown with the selected FPS\n• center: every 3rd frame shown with the selected FPS\n• right: every 10th frame shown with the selected FPS\n• rightmost: max speed: as above, no delays; the picture\n   is painted at most FPS times a second, the frames\n   between only simulate\n   watch stride*block and delay in the 4th line\n";
// The limits 1 and 100 belong to slider positions 0 and 2 in ButtonPanel; a new range has to be
// changed in both places.
const char* const tt_block =
    "MEASUREMENT BLOCKING\n\nblock in [1, 100]\nMeasurements (of kinetic temperature Tkin,\npressure P, RDF, etc.) are averaged in blocks\nand shown/exported after a block has completed.";

// One plain entry of a choice menu: no shortcut key, callback or flags.
Fl_Menu_Item item(const char* label) { return {label, 0, nullptr, nullptr, 0, 0, 0, 0, 0}; }

// In this and the next three tables the position of an entry is the value its choice reports, so
// reordering or inserting entries changes the meaning of that number. The entry with a null label
// ends the table; without it FLTK would read past the array. The ampersand marks the letter that
// picks the entry while the list is open, so letters should stay distinct within one table.
Fl_Menu_Item molsizeitems[] = {
    item("&Real"), item("&Small"), item("&Dot"), item("&Pixel"), item(nullptr)};
Fl_Menu_Item drawmodeitems[] = {
    item("&Movie"), item("&Traces"), item("&Lines"), item("&Nothing"), item(nullptr)};
// The tooltip tt_colormode explains these entries in the same order. Entry 0 is also what
// cb_resetview goes back to.
Fl_Menu_Item colormodeitems[] = {
    item("&Black"), item("&One"), item("&y-split"), item("&Neighbors"), item("&Random"), item("&Art"), item("&Keep"), item(nullptr)};
Fl_Menu_Item inclitems[] = {
    item("&Nothing"), item("&Convergence profile"), item("&Density profile"), item("&Both"), item(nullptr)};

const Fl_Color slidercolor = 40;  // dark grey of the colour map

// Light colour of every light button: bluish green, as the attractive walls.
Fl_Color lightcolor() { return fl_rgb_color(0, 158, 115); }

// A slider of the core's control table: its ends and its first value come
// from there, so every front end offers the same range. A vertical slider
// shows its FLTK minimum at the top: larger values up.
FillSlider* slider(int x, int y, int w, int h, const char* id, const char* label, const char* tip, bool vertical) {
    const app::control_info_s* c = app::control_info(id);
    FillSlider* s = new FillSlider(x, y, w, h, label);
    s->type(vertical ? FL_VERT_FILL_SLIDER : FL_HOR_FILL_SLIDER);
    if (vertical) s->bounds(c->max, c->min);
    else s->bounds(c->min, c->max);
    s->Fl_Valuator::value(app::initial_value(id));
    s->color(slidercolor);
    s->tooltip(tip);
    return s;
}

LightButton* light(int x, int y, int w, int h, const char* label, bool on, const char* tip) {
    LightButton* b = new LightButton(x, y, w, h, label);
    b->selection_color(lightcolor());
    // Sets the starting state through FLTK's own setter, again without running a callback.
    b->Fl_Button::value(on);
    b->tooltip(tip);
    return b;
}

// The callbacks passed in from this file ignore both of their arguments and work on shared state,
// so they do not depend on which widget triggers them.
PushButton* push(int x, int y, int w, int h, const char* label, Fl_Callback* cb, const char* tip) {
    PushButton* b = new PushButton(x, y, w, h, label);
    b->callback(cb);
    b->tooltip(tip);
    return b;
}

Choice* choice(int x, int y, int w, int h, const char* label, Fl_Menu_Item* items, const char* tip) {
    Choice* c = new Choice(x, y, w, h, label);
    // FLTK keeps a pointer to the table and does not copy it, so the table must be static. It has
    // to be attached before an entry is selected, because the index in the next call is looked up
    // in it.
    c->menu(items);
    c->Fl_Choice::value(0);
    c->tooltip(tip);
    return c;
}

// Thin adapters from FLTK's callback signature to the seam.
void cb_invert(Fl_Widget*, void*) { app::press("invert"); }
void cb_command(Fl_Widget*, void*) { app::command_field(); }

}  // namespace

// ---- parameter sliders -----------------------------------------------------

ParameterPanel::ParameterPanel(int x, int y, int w, int h, const char* l) : Fl_Box(x, y, w, h, l) {
    box(FL_UP_BOX);
    color(FL_BACKGROUND_COLOR);
    align(FL_ALIGN_TOP);
    const int sh = h - 26, sy = y + 6, s = (w - 35) / 5;  // slider height, top, column spacing
    const int c0 = x + 6, c1 = c0 + s, c2 = c1 + s, c3 = c2 + s, c4 = c3 + s;
    sliders[SL_T] = slider(c0, sy, 20, sh, "T", "T", tt_T, true);
    sliders[SL_TAU] = slider(c1, sy, 20, sh, "tau", "\xcf\x84", tt_tau, true);
    sliders[SL_D] = slider(c1, sy, 20, sh, "d", "d", tt_d, true);
    sliders[SL_C] = slider(c2, sy, 20, sh, "c", "c", tt_c, true);
    sliders[SL_G] = slider(c2, sy, 20, sh, "g", "g", tt_g, true);
    sliders[SL_RHO] = slider(c3, sy, 20, sh, "rho", "\xcf\x81", tt_rho, true);
    sliders[SL_P] = slider(c3, sy, 20, sh, "P", "P", tt_P, true);
    sliders[SL_N] = slider(c4, sy, 20, sh, "N", "N", tt_N, true);
    const int bx = x + w - 42;
    Parms[PA_NPLUS] = push(bx, sy, 35, 20, "N+", cb_plus, tt_Nplus);
    Parms[PA_GZERO] = push(bx, y + sh / 2 - 2, 35, 20, "g=0", cb_gzero, tt_gzero);
    Parms[PA_NMINUS] = push(bx, y + sh - 15, 35, 20, "N-", cb_minus, tt_Nminus);
}

// ---- walls and shifts ------------------------------------------------------

WallPanel::WallPanel(int x, int y, int w, int h, const char* l) : Fl_Box(x, y, w, h, l) {
    box(FL_UP_BOX);
    color(FL_BACKGROUND_COLOR);
    align(FL_ALIGN_TOP);
    const int m = x + w / 2 + 6;
    buttons[BT_TOP] = light(m - 39, y + 6, 70, 20, "   top", false, tt_wall);
    // Each shift button covers the place of the wall light for the same side. Only one of the two
    // can be usable at a time, which is left to the visibility rules.
    buttons[BT_SHIFT_UP] = push(m - 43, y + 6, 75, 20, "shift up", cb_shift_up, tt_shift);
    buttons[BT_LEFT] = light(x + 6, y + 32, 53, 20, " left", false, tt_wall);
    buttons[BT_SHIFT_LEFT] = push(x + 6, y + 32, 75, 20, "shift left", cb_shift_left, tt_shift);
    buttons[BT_RIGHT] = light(x + w - 60, y + 32, 54, 20, "right", false, tt_wall);
    buttons[BT_SHIFT_RIGHT] = push(x + w - 80, y + 32, 75, 20, "shift right", cb_shift_right, tt_shift);
    buttons[BT_BOTTOM] = light(m - 39, y + 58, 70, 20, "bottom", false, tt_wall);
    buttons[BT_SHIFT_DOWN] = push(m - 45, y + 58, 77, 20, "shift down", cb_shift_down, tt_shift);
    buttons[BT_INVERT] = push(m - 34, y + 31, 61, 20, "invert", cb_invert, tt_invert);
}

// ---- expert controls -------------------------------------------------------

ExpertPanel::ExpertPanel(int x, int y, int w, int h, const char* l) : Fl_Box(x, y, w, h, l) {
    box(FL_UP_BOX);
    color(FL_BACKGROUND_COLOR);
    align(FL_ALIGN_TOP);
    Input* cmd = new Input(x + 44, y + 37, w - 49, 24, "cmd:");
    cmd->callback(cb_command);
    cmd->when(FL_WHEN_ENTER_KEY);  // a command runs on Enter; the field keeps the focus
    cmd->tooltip(tt_cmd);
    // The input field is stored in the same array as the buttons, so code that walks the array
    // must not assume that each element is a button.
    buttons[BT_CMD] = cmd;
    incl = choice(x + 65, y + 67, w - 70, 25, "include:", inclitems, tt_incl);
    buttons[BT_RECORD] = light(x + 6, y + 99, 68, 20, "record", false, tt_record);
    buttons[BT_CSV] = light(x + 6 + w / 2 - 34, y + 99, 50, 20, "CSV", true, tt_csv);
    buttons[BT_COMMA] = light(x + 6 + w - 87, y + 99, 73, 20, "comma", false, tt_comma);
}

// The print line of the cmd: field in a white strip at the top of the panel.
void ExpertPanel::draw() {
    fl_frame("XXAA", x(), y(), w(), h());
    fl_font(FL_HELVETICA, 16);
    fl_draw_box(FL_FLAT_BOX, x() + 6, y() + 6, 216, 23, FL_WHITE);
    fl_color(FL_BLACK);
    fl_draw(shown_printline(), x() + 7, y() + 23);
}

// ---- the button panel ------------------------------------------------------

ButtonPanel::ButtonPanel(int x, int y, int w, int h) : Fl_Box(x, y, w, h) {
    box(FL_NO_BOX);
    const int h2 = w / 2, top = y + (2 * h) / 3, cx = x + 4 + h2;
    new ParameterPanel(x + 4, y + 20, h2 - 16, 3 * h / 5 - 20, "Parameters");
    new WallPanel(x + h2 + 4, y + 20, h2 - 12, h / 4 - 9, "Walls + shifts");
    expert = new ExpertPanel(cx, y + h / 4 + 36, h2 - 12, h / 4 + 33, "Expert");
    molsize = choice(cx - 130, top - 10, w / 4 - 5, 25, "molecule size:", molsizeitems, tt_molsize);
    drawmode = choice(cx - 130, top + 20, w / 4 - 5, 25, "draw mode:", drawmodeitems, tt_drawmode);
    resetview = push(cx + 4, top + 20, 88, 25, "reset view", cb_resetview, tt_resetview);
    resetgraph = push(x + 4 + w - 114, top + 20, 97, 25, "reset graph", cb_resetgraph, tt_resetgraph);
    colormode = choice(cx - 130, top + 50, w / 4 - 5, 25, "color mode:", colormodeitems, tt_colormode);
    setd = light(cx + 4, top + 50, 118, 25, "set MC moves", true, tt_setd);
    run = light(x + 4 + w - 65, top + 50, 48, 25, "run", true, tt_run);
    sliders[SL_SPEED] = slider(x + 4, y + h - 40, h2 - 14, 20, "speed", "simulation speed", tt_speed, false);
    app::speed_from_slider();
    sliders[SL_BLOCK] = slider(x + 243, y + h - 40, 232, 20, "block", "measurement block", tt_block, false);
}

// ---- the whole panel -------------------------------------------------------

Panel::Panel(int x, int y, int w, int h) : Fl_Box(x, y, w, h) {
    box(FL_UP_BOX);
    color(FL_BACKGROUND_COLOR);
    // The three parts are stacked without gaps: 92, 250 and 370 pixels, 712 in all. Changing one
    // height means moving the parts below it.
    info = new InfoPanel(x, y, w, 92);
    result = new ResultPanel(x, y + 92, w, 250);
    buttonpanel = new ButtonPanel(x, y + 342, w, 370);
    panel = this;
}

void Panel::request_redraws() {
    info->redraw();
    // The result panel's own mark: it evaluates the block at every tick but
    // paints only a new block (or after other damage), see ResultPanel::draw.
    result->damage(FL_DAMAGE_USER1);
    if (shown_printline()[0]) buttonpanel->expert->redraw();
}

// ---- push-button callbacks: the seam's actions ------------------------------

void cb_plus(Fl_Widget*, void*) { app::press("N+"); }
void cb_minus(Fl_Widget*, void*) { app::press("N-"); }
void cb_gzero(Fl_Widget*, void*) { app::press("g=0"); }
void cb_shift_down(Fl_Widget*, void*) { app::press("shift_down"); }
void cb_shift_up(Fl_Widget*, void*) { app::press("shift_up"); }
void cb_shift_right(Fl_Widget*, void*) { app::press("shift_right"); }
void cb_shift_left(Fl_Widget*, void*) { app::press("shift_left"); }
void cb_resetview(Fl_Widget*, void*) { app::press("reset_view"); }
void cb_resetgraph(Fl_Widget*, void*) { app::press("reset_graph"); }

}  // namespace partikum
