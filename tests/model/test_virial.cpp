// Second virial coefficient, the Gauss rule and the force-field table.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "alert_recorder.h"
#include "model/controls.h"
#include "model/potentials.h"
#include "io/reset.h"
#include "model/state.h"
#include "model/virial.h"

using namespace partikum;
using partikum_test::alerts;

class Virial : public ::testing::Test {
protected:
    void SetUp() override {
        reset_state();
        partikum_test::install_alert_recorder();
    }
};

static double cube(double x) { return x * x * x; }
static double cubic(double x) { return 2 * x * x * x - 3 * x * x + x - 5; }
static double quartic(double x) { return x * x * x * x; }

// Two Gauss points per subinterval integrate cubics exactly:
// int_0^1 x^3 = 1/4; int_-1^2 (2x^3 - 3x^2 + x - 5) = 7.5 - 9 + 1.5 - 15 = -15.
// A quartic is not exact with one subinterval: the nodes 1/2 +- 1/(2 sqrt 3)
// give 7/36 instead of 1/5.
TEST_F(Virial, Gauss4ExactForCubics) {
    EXPECT_DOUBLE_EQ(Gauss4(cube, 0, 1, 1), 0.25);
    EXPECT_NEAR(Gauss4(cubic, -1, 2, 1), -15, 1e-13);
    EXPECT_NEAR(Gauss4(cubic, -1, 2, 7), -15, 1e-13);
    EXPECT_NEAR(Gauss4(quartic, 0, 1, 1), 7.0 / 36, 1e-15);
    EXPECT_EQ(Gauss4(cube, 0, 1, 0), 0);
}

// B2 = -pi int (exp(-u/T) - 1) r dr in two dimensions. Ideal gas: exactly 0.
// Penetrable disks of height a c^2 -> infinity are hard disks of diameter 2:
// B2 -> pi 2^2 / 2 = 2 pi. For a = 1000, T = 3 the Mayer function is -1 except
// where a (c^2 - r^2)^2 / c^2 < ~T, a sliver of width ~0.06 near r = 2.
TEST_F(Virial, LimitsOfPenetrableDisks) {
    ss.a = 0;
    setss(FF_PD, 2);
    EXPECT_EQ(ss.B2, 0);
    ss.a = 1000;
    setss(FF_PD, 2);
    EXPECT_NEAR(ss.B2, 2 * M_PI, 0.05 * 2 * M_PI);
    EXPECT_LT(ss.B2, 2 * M_PI);
    ss.a = 1e8;
    setss(FF_PD, 2);
    EXPECT_NEAR(ss.B2, 2 * M_PI, 0.002 * 2 * M_PI);
}

// For LJ at c = 4 the two Gauss sums agree with a fine trapezoidal sum of the
// same integrand (the integrand is smooth: exp(-u/T) -> 0 at the core);
// at high T the attraction hardly matters, at low T B2 < 0.
TEST_F(Virial, LennardJonesAgainstTrapezoid) {
    for (double temp : {0.5, 1.0, 3.0, 50.0}) {
        T = temp;
        setss(FF_LJ, 4);
        const int n = 400000;
        double h = 4.0 / n, s = 0;
        for (int i = 1; i < n; i++) {
            double r = i * h;
            s += (std::exp(-u(r * r) / T) - 1) * r;
        }
        EXPECT_NEAR(ss.B2, -M_PI * s * h, 1e-6 * std::max(1.0, std::fabs(ss.B2))) << "T=" << temp;
    }
    T = 0.5;
    setss(FF_LJ, 4);
    EXPECT_LT(ss.B2, 0);
}

namespace {
std::string slurp(const char* name) {
    std::ifstream in(name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
std::vector<std::vector<double>> rows_of(const std::string& text, char sep) {
    std::vector<std::vector<double>> rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<double> row;
        std::istringstream ls(line);
        std::string field;
        while (std::getline(ls, field, sep)) row.push_back(std::stod(field));
        rows.push_back(row);
    }
    return rows;
}
// Runs in a fresh temporary directory so exported files do not collide.
struct TempDir {
    char path[64] = "/tmp/partikum_ffXXXXXX";
    char old[4096];
    TempDir() {
        EXPECT_NE(getcwd(old, sizeof old), nullptr);
        EXPECT_NE(mkdtemp(path), nullptr);
        EXPECT_EQ(chdir(path), 0);
    }
    ~TempDir() {
        EXPECT_EQ(chdir(old), 0);
        std::string cmd = std::string("rm -rf ") + path;
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
};
}  // namespace

// The table of LJ at c = 4: rows r = 0.29 ... 4.09 (u(0.28^2) = 1.2e5 is
// the first above the 1e5 limit); the force columns agree with the central
// difference of the energy; beyond c only the uncut columns are non-zero.
TEST_F(Virial, ExportLennardJonesTable) {
    TempDir dir;
    setss(FF_LJ, 4);
    std::string written;
    ASSERT_EQ(export_ff("partikum", ',', &written), 0);
    EXPECT_EQ(written, "partikum-ff.csv");
    EXPECT_TRUE(alerts().empty());
    std::string text = slurp("partikum-ff.csv");
    EXPECT_EQ(text.rfind("#r,ufull(r),u(r),ffull(r),f(r),-du(r)/dr_numeric\n", 0), 0u);
    EXPECT_NE(text.find("\n#params:,a,b,c\n#,1.25,1.4,4\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 13), "#,1.25,1.4,4\n");
    auto rows = rows_of(text, ',');
    ASSERT_EQ(rows.size(), 410u - 29u);
    EXPECT_DOUBLE_EQ(rows.front()[0], 0.29);
    EXPECT_DOUBLE_EQ(rows.back()[0], 4.09);
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 6u);
        double rv = row[0];
        EXPECT_NEAR(row[4], row[5], 1e-4 * std::max(1.0, std::fabs(row[4]))) << "r=" << rv;
        if (rv < 2.8) {  // below r0 the uncut force is the force
            EXPECT_NEAR(row[3], row[5], 1e-4 * std::max(1.0, std::fabs(row[3]))) << "r=" << rv;
        }
        if (rv > 4) {
            EXPECT_EQ(row[2], 0);
            EXPECT_EQ(row[4], 0);
            EXPECT_EQ(row[5], 0);
            EXPECT_NE(row[1], 0);
            EXPECT_NE(row[3], 0);
        }
    }
}

// Without CSV the table is tab-separated in <name>-ff.txt; with the decimal
// comma every '.' becomes ',', and the CSV separator decides what separates.
TEST_F(Virial, ExportFormats) {
    TempDir dir;
    setss(FF_LJ, 4);
    buttons[BT_CSV]->value(0);
    buttons[BT_COMMA]->value(1);
    ASSERT_EQ(export_ff("run1", ';'), 0);
    std::string txt = slurp("run1-ff.txt");
    EXPECT_EQ(txt.rfind("#r\tufull(r)\tu(r)\tffull(r)\tf(r)\t-du(r)/dr_numeric\n", 0), 0u);
    EXPECT_NE(txt.find("\n0,29\t"), std::string::npos);
    EXPECT_NE(txt.find("#\t1,25\t1,4\t4\n"), std::string::npos);
    EXPECT_EQ(txt.find('.'), std::string::npos);
    buttons[BT_CSV]->value(1);
    ASSERT_EQ(export_ff("run1", ';'), 0);
    std::string csv = slurp("run1-ff.csv");
    EXPECT_NE(csv.find("\n0,29;"), std::string::npos);
    EXPECT_EQ(csv.find('.'), std::string::npos);
}

// A file that cannot be opened: nothing is written, the user is told, and
// the result says so.
TEST_F(Virial, ExportUnwritable) {
    TempDir dir;
    setss(FF_LJ, 4);
    ASSERT_EQ(export_ff("no/such/dir/partikum", ','), 1);
    ASSERT_EQ(alerts().size(), 1u);
    // the file, its folder in full and the reason
    EXPECT_EQ(alerts()[0].rfind("Cannot write the force field to \"partikum-ff.csv\"\nin the folder /", 0), 0u)
        << alerts()[0];
    EXPECT_NE(alerts()[0].find("/no/such/dir:\nNo such file or directory"), std::string::npos) << alerts()[0];
    EXPECT_EQ(std::system("test -z \"$(ls -A .)\""), 0);  // the directory stays empty
}
