// Plain controls, the visibility rules and put_data.
#include "model/controls.h"

#include <cmath>
#include <memory>

#include "model/arith.h"
#include "model/defaults.h"
#include "model/state.h"
#include "model/walls.h"

namespace partikum {

int Show = showQuantities;
int lastShow = 11;

Control* sliders[NSLIDERS];
Control* buttons[NBUTTONS];
Control* Parms[NPARMS];
Control *molsize, *drawmode, *colormode, *incl, *run, *setd;

namespace {
// Owner of the headless controls; replaced wholesale on every install.
std::unique_ptr<ValueControl> store[NSLIDERS + NBUTTONS + NPARMS + 6];
// Replacing the slot destroys the control that was in it, so a pointer kept from an earlier
// install dangles; the global pointers own nothing and must be reassigned in the same pass.
Control* make(int k, double v) {
    store[k] = std::make_unique<ValueControl>(v);
    return store[k].get();
}
}  // namespace

void install_value_controls() {
    int k = 0;
    const double slider0[NSLIDERS] = {0, 0, -0.5, 0, 0, xlog(L2rho(L)), P, 0, defaults::speed, defaults::block_slider};
    for (int i = 0; i < NSLIDERS; i++) sliders[i] = make(k++, slider0[i]);
    for (int i = 0; i < NBUTTONS; i++) buttons[i] = make(k++, i == BT_CSV ? 1 : 0);
    for (int i = 0; i < NPARMS; i++) Parms[i] = make(k++, 0);
    molsize = make(k++, 0);
    drawmode = make(k++, 0);
    colormode = make(k++, 0);
    incl = make(k++, 0);
    run = make(k++, 1);
    setd = make(k++, 1);
}

void update_visibility() {
    const bool npt = isNPT(method);
    sliders[SL_T]->visible(method != MC_CREUTZ && method != MD_NVE);
    // Relies on the numeric order of the method constants: tau is shown from MD_BERENDSEN upwards.
    sliders[SL_TAU]->visible(method >= MD_BERENDSEN);
    sliders[SL_D]->visible(isMC(method) && setd->value() == 0);
    setd->visible(isMC(method));
    sliders[SL_P]->visible(npt);
    sliders[SL_RHO]->visible(!npt);

    // Walls act only in the directions that are not periodic; shifts move the
    // configuration only along periodic directions.
    struct bcview {
        bool xwalls, xshifts, ywalls, yshifts, gravity;
    };
    // Indexed directly by bc, so the rows must keep the order of the BC_ constants; the range test
    // below guards the lookup.
    static const bcview views[3] = {
        {true, false, true, false, true},   // box
        {false, true, true, false, true},   // slit: x periodic
        {false, true, false, true, false},  // periodic
    };
    if (bc >= BC_BOX && bc <= BC_PERIODIC) {
        const bcview& w = views[bc];
        buttons[BT_LEFT]->visible(w.xwalls);
        buttons[BT_RIGHT]->visible(w.xwalls);
        buttons[BT_SHIFT_LEFT]->visible(w.xshifts);
        buttons[BT_SHIFT_RIGHT]->visible(w.xshifts);
        buttons[BT_TOP]->visible(w.ywalls);
        buttons[BT_BOTTOM]->visible(w.ywalls);
        buttons[BT_INVERT]->visible(w.ywalls);
        buttons[BT_SHIFT_UP]->visible(w.yshifts);
        buttons[BT_SHIFT_DOWN]->visible(w.yshifts);
        // Zeroed as well as hidden, so that no earlier setting stays behind in a slider the user
        // cannot see.
        if (!w.gravity) sliders[SL_G]->value(0);
        sliders[SL_G]->visible(w.gravity);
        // the cutoff slider serves the Vicsek model only, in periodic boundaries
        sliders[SL_C]->visible(bc == BC_PERIODIC && method == MD_VICSEK);
    }
    if (std::fabs(sliders[SL_G]->value()) < 0.0017) sliders[SL_G]->value(0);
}

void put_data() {
    if (bc == BC_PERIODIC) gravity = 0;
    sliders[SL_G]->value(gravity);
    sliders[SL_D]->value(xlog(d) / 7);
    sliders[SL_RHO]->value(xlog(L2rho(L)));
    sliders[SL_P]->value(P);
    sliders[SL_TAU]->value(xlog(tau));
    sliders[SL_T]->value(xlog(T));
    sliders[SL_N]->value(xcbrt(static_cast<double>(N)));
    walls_to_buttons(walls);
}

}  // namespace partikum
