// The command language of the "cmd:" field and of option -P.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "cycle/frame.h"
#include "engine/methods.h"
#include "measure/graphs.h"
#include "prepare/colors.h"
#include "io/command.h"
#include "io_test_util.h"
#include "measure/measure.h"
#include "model/controls.h"
#include "model/potentials.h"
#include "io/reset.h"
#include "model/state.h"

using namespace partikum;
using namespace partikum_test;

class Command : public ::testing::Test {
protected:
    void SetUp() override {
        reset_state();
        install_recorders();
        setss(FF_LJ, 4);  // as at start-up, before -P
    }
};

static void cmd(const char* text) {
    std::string s = text;
    parse_cmd(&s[0]);
}

// One row per edge case: the command, the print line it leaves on an empty
// line, and what it must have done.
TEST_F(Command, EdgeCases) {
    struct Case {
        const char* text;
        const char* printed;
        std::function<bool()> done;
    };
    const Case cases[] = {
        {"t=2", "T=2 ", [] { return std::fabs(sliders[SL_T]->value() - std::log(2.0)) < 1e-15; }},
        {" T = 0.5 ", "T=0.5 ", [] { return std::fabs(sliders[SL_T]->value() - std::log(0.5)) < 1e-15; }},
        {"T=", "T=1e-09 ", [] { return std::fabs(sliders[SL_T]->value() - std::log(1e-9)) < 1e-12; }},
        {"T=1000", "T=100 ", [] { return true; }},
        {"T", "T=1 ", [] { return sliders[SL_T]->value() == 0; }},  // query: slider 0 = ln 1
        {"T=abc", "Error:syntax ", [] { return sliders[SL_T]->value() == 0; }},
        {"T=-nan", "Error:syntax ", [] { return sliders[SL_T]->value() == 0; }},
        {"T=1e999", "Error:syntax ", [] { return sliders[SL_T]->value() == 0; }},  // inf is no number either
        {"b=-inf", "Error:syntax ", [] { return ss.b == 1.4; }},
        {"a=1e300", "a=1e+06 ", [] { return ss.a == 1e6 && std::isfinite(ss.aq); }},  // a² must stay finite
        {"b=-1e300", "b=-1e+06 ", [] { return ss.b == -1e6 && std::isfinite(ss.bq); }},
        {"X=1", "Error:variable ", [] { return true; }},
        {"", "Error:variable ", [] { return true; }},
        {"D=0.5", "d=0.5 ", [] { return std::fabs(sliders[SL_D]->value() - std::log(0.5) / 7) < 1e-15; }},
        {"d=5", "d=1 ", [] { return sliders[SL_D]->value() == 0; }},
        {"tau=0.001", "τ=0.01 ", [] { return std::fabs(sliders[SL_TAU]->value() - std::log(0.01)) < 1e-15; }},
        {"τ=2", "τ=2 ", [] { return std::fabs(sliders[SL_TAU]->value() - std::log(2.0)) < 1e-15; }},
        {"g=-20", "g=-10 ", [] { return sliders[SL_G]->value() == -10; }},
        {"RHO=3", "ρ=2 ", [] { return std::fabs(sliders[SL_RHO]->value() - std::log(2.0)) < 1e-15; }},
        {"ρ=0.5", "ρ=0.5 ", [] { return true; }},
        {"p=200", "P=100 ", [] { return sliders[SL_P]->value() == 100; }},
        {"N=5000", "N=3000 ", [] { return true; }},
        {"N=-3", "N=1 ", [] { return sliders[SL_N]->value() == 1; }},
        {"block=5000", "block=1000 ", [] { return block == 1000 && std::fabs(sliders[SL_BLOCK]->value() - 3) < 1e-15; }},
        {"dV=1", "dV=0.25 ", [] { return dV == 0.25; }},
        {"qτ=0.1", "qτ=0.5 ", [] { return qtau == 0.5; }},
        {"QTAU=9", "qτ=9 ", [] { return qtau == 9; }},
        {"wall=100", "wall=9 ", [] { return std::fabs(walldens - 9 * M_PI) < 1e-13; }},
        {"fps=1000", "FPS=240 ", [] { return speed.fps == 240; }},
        {"ff=2.7", "ff=2 ", [] { return ss.ff == FF_PD && u == &uPD; }},
        {"ff", "ff=0 ", [] { return ss.ff == FF_LJ; }},
        {"c=3", "c=3 ", [] { return ss.cq == 9 && alerts().empty(); }},
        {"c=1", "c=2.232 ", [] { return alerts().size() == 1u; }},  // LJ's own rule
        {"a=2", "a=2 ", [] { return ss.a == 2; }},
        {"b=1.5", "b=1.5 ", [] { return ss.b == 1.5 && ss.bq == 2.25; }},
        {"nbr=0", "nbr=1.55 ", [] { return ss.nbr == 1.55; }},
        {"nbr=7", "nbr=4 ", [] { return ss.nbr == 4 && ss.nbrq == 16; }},
        {"ncell=50", "ncell=34 ", [] { return ss.ncell == 34 && ss.lcauto == 0; }},
        {"ncell=0", "ncell=6 ", [] { return ss.ncell == 6 && ss.lcauto == 1; }},  // (int)(sqrt(300)/3 + 0.5)
        {"v=20", "v=10 ", [] { return dropvel == 10; }},
        {"circle=4", "circle=1 ", [] { return circle[0] == 1; }},
        {"circle=-1", "circle=2 ", [] { return circle[0] == 2; }},  // a method 0..2 also for i < 0
        {"bc=7", "bc=0 ", [] { return bc == BC_BOX; }},
        {"bc=2", "bc=2 ", [] { return bc == BC_PERIODIC; }},
        {"H=0.01", "dt=0.01 ", [] { return dtfixed == 0.01; }},
        {"dt=1", "dt=0.1 ", [] { return dtfixed == 0.1; }},
        {"dt=0", "dt=0 ", [] { return dtfixed == 0; }},  // automatic step again
        {"trace=1", "trace=4 ", [] { return trace == 4; }},
        {"method=0", "method=2 ", [] { return method == MC_NVT && mauto == MD_BUSSI && mcstart == 60; }},
        {"method=99", "method=2 ", [] { return method == MC_NVT && mauto == MD_BUSSI; }},
        // Metropolis counts 2N degrees of freedom from the switch on
        {"method=2", "method=2 ", [] { return method == MC_NVT && mauto == 0 && En.Nf == 600; }},
        {"show=7", "Show=7 ", [] { return Show == 7; }},
        {"show=11", "Show=0 ", [] { return Show == 0; }},
        {"L=30", "L=30 ", [] { return std::fabs(sliders[SL_RHO]->value() - std::log(300 / (28.8 * 28.8))) < 1e-14; }},
    };
    for (const Case& k : cases) {
        reset_state();
        install_recorders();
        setss(FF_LJ, 4);
        cmd(k.text);
        EXPECT_STREQ(printcmd, k.printed) << k.text;
        EXPECT_EQ(printcmd0, printcmd + std::strlen(printcmd)) << k.text;
        EXPECT_TRUE(k.done()) << k.text;
        EXPECT_STREQ(buttons[BT_CMD]->text(), "") << k.text;
    }
}

// method=4 switches to NVE without a reset: the velocities and the demon
// stay as they are.
TEST_F(Command, MethodWithoutReset) {
    v[0] = {0.3, -0.7};
    bag = 1.25;
    mauto = MD_LANGEVIN;
    cmd("method=4");
    EXPECT_EQ(method, MD_NVE);
    EXPECT_EQ(mauto, 0);
    EXPECT_EQ(v[0].x, 0.3);
    EXPECT_EQ(v[0].y, -0.7);
    EXPECT_EQ(bag, 1.25);
    EXPECT_STREQ(printcmd, "method=4 ");
}

// dt=0 hands the step back to the automatic choice.
TEST_F(Command, AutomaticTimeStep) {
    cmd("dt=0.003");
    dtadjset();
    EXPECT_EQ(dtadj, 0.003);
    cmd("dt=0");
    EXPECT_EQ(dtfixed, 0);
    EXPECT_NE(dtadj, 0.003);
}

// L=5 with N = 300 under periodic boundaries asks for rho = 12, which is
// clamped to 2: the box becomes sqrt(300/2); the particles are not moved.
TEST_F(Command, BoxSideIsClampedThroughTheDensity) {
    bc = BC_PERIODIC;
    r[0] = {17, 3};
    cmd("L=5");
    EXPECT_DOUBLE_EQ(L, std::sqrt(150.0));
    EXPECT_DOUBLE_EQ(sliders[SL_RHO]->value(), std::log(2.0));
    EXPECT_EQ(r[0].x, 17);
    EXPECT_STREQ(printcmd, "L=12.2474 ");
}

// The speed command sets the slider and reports the stride and timer it gives.
TEST_F(Command, Speed) {
    cmd("speed=5");
    EXPECT_EQ(sliders[SL_SPEED]->value(), 5);
    char want[64];
    std::snprintf(want, sizeof want, "stride=%d timer=%g ", speed.stride, 1000 * speed.timer);
    EXPECT_STREQ(printcmd, want);
}

// The decimal comma: in the field "T=1,5" is T = 1.5; in the -P list the
// comma separates the commands T=1 and 5 (an unknown variable).
TEST_F(Command, DecimalCommaInFieldNotInList) {
    buttons[BT_CMD]->text("T=1,5");
    cb_cmd();
    EXPECT_NEAR(std::exp(sliders[SL_T]->value()), 1.5, 1e-14);
    EXPECT_STREQ(buttons[BT_CMD]->text(), "");
    reset_state();
    setss(FF_LJ, 4);
    run_commands("T=1,5");
    EXPECT_NEAR(std::exp(sliders[SL_T]->value()), 1, 1e-14);
    EXPECT_STREQ(printcmd, "T=1 Error:variable ");
    reset_state();
    setss(FF_LJ, 4);
    run_commands("g=-0.02,tau=0.5");
    EXPECT_EQ(sliders[SL_G]->value(), -0.02);
    EXPECT_NEAR(sliders[SL_TAU]->value(), std::log(0.5), 1e-15);
}

// The print line keeps the latest results within 220 pixels (here 0.55 x 16
// pixels a character: 25 characters) and never more than 63 bytes, whatever
// is typed.
TEST_F(Command, PrintLineNeverOverflows) {
    for (int k = 0; k < 40; k++) {
        cmd("g=0.0123456");
        cmd(std::string(300, 'Z').c_str());
        cmd("tau=1e-300");
        ASSERT_LE(fe_width(printcmd, 16), 220);
    }
    EXPECT_STREQ(printcmd, "Error:variable τ=0.01 ");
    // with a width hook that measures nothing, the 64-byte buffer is the limit
    frontend.text_width = [](const char*, int) { return 0.0; };
    reset_command_state();
    for (int k = 0; k < 100; k++) {
        append("Error:variable", -1e100);
        append("g", -1.23456e-300);
        ASSERT_LT(std::strlen(printcmd), sizeof printcmd);
        ASSERT_EQ(printcmd0, printcmd + std::strlen(printcmd));
    }
    EXPECT_EQ(std::string(printcmd).substr(std::strlen(printcmd) - 16), "g=-1.23456e-300 ");
    // a single word wider than the line is cut from the front one character at a time
    frontend.text_width = [](const char* s, int) { return 10.0 * std::strlen(s); };
    reset_command_state();
    append("Error:variable", -1e100);
    append("Error:syntax", -1e100);
    EXPECT_STREQ(printcmd, "Error:syntax ");
}

// Names match without regard to ASCII case; UTF-8 bytes compare as they are.
TEST_F(Command, NoCaseCompare) {
    EXPECT_EQ(nocasecmp("tau", "TAU"), 0);
    EXPECT_EQ(nocasecmp("qτ", "Qτ"), 0);
    EXPECT_LT(nocasecmp("a", "B"), 0);
    EXPECT_EQ(nocasecmp("ab", "a"), 'B');
    EXPECT_EQ(nocasecmp("", ""), 0);
}

// The command reverse turns the motion round (time reversal of leap-frog,
// engine/mdstep.h) and says when; it is no error in an option list.
TEST(CommandReverse, TurnsTheMotionRound) {
    partikum::reset_state();
    partikum::N = 3;
    partikum::method = partikum::MC_NVT;  // no forces needed: the velocities are negated
    partikum::v[1] = {0.5, -0.25};
    partikum::t = 2.5;
    std::string refused;
    EXPECT_EQ(partikum::run_commands("reverse", &refused), 0) << refused;
    EXPECT_EQ(partikum::v[1].x, -0.5);
    EXPECT_EQ(partikum::v[1].y, 0.25);
    EXPECT_NE(std::string(partikum::printcmd).find("reversed at t=2.5"), std::string::npos) << partikum::printcmd;
    // the menu entry (Tinker, Reverse velocities) does and says the same
    partikum::reset_command_state();
    partikum::t = 4;
    partikum::reverse_command();
    EXPECT_EQ(partikum::v[1].x, 0.5);
    EXPECT_STREQ(partikum::printcmd, "reversed at t=4 ");
}
