// Hand-over to LAMMPS: the exported files, run by the real LAMMPS binary,
// must give the same physics as the program.
//
// The pair and wall functions are set up here from their defining formulas
// (8-4 Lennard-Jones with the spline cutoff, penetrable disks, the
// half-plane walls), so that these tests do not depend on the code that
// builds them in the program.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "io/lammps.h"
#include "model/frontend.h"
#include "model/reset.h"
#include "model/state.h"

using namespace partikum;

namespace {

// ---- the potentials, from their definitions ----
double lj_full(double rr) { return 4 * (1 / (rr * rr * rr * rr) - 1 / (rr * rr)); }
double lj_ffull(double rr) { return (32 / (rr * rr) - 16) / (rr * rr * rr); }
double lj_u(double rr) {
    if (rr > ss.cq) return 0;
    return rr < ss.r0q ? lj_full(rr) : ss.A * (rr - ss.cq) * (rr - ss.cq);
}
double lj_f(double rr) {
    if (rr > ss.cq) return 0;
    return rr < ss.r0q ? lj_ffull(rr) : ss.B * (rr - ss.cq);
}
double pd_u(double rr) { return rr > ss.cq ? 0 : ss.A * (rr - ss.cq) * (rr - ss.cq); }
double pd_f(double rr) { return rr > ss.cq ? 0 : ss.B * (ss.cq - rr); }
double wca_u(double rr) { return rr > 1.414213562373095 ? 0 : lj_full(rr) + 1; }
double wca_f(double rr) { return rr > 1.414213562373095 ? 0 : lj_ffull(rr); }

// 8-4 Lennard-Jones with a spline A (rr - c^2)^2 from r0 to c, continuous in
// energy and force at r0: r0 solves c^2/r0^2 = 4 u(r0)/(r0 F(r0)) + 1.
void use_lj(double c) {
    ss.ff = FF_LJ;
    ss.c = c;
    double r0 = 0.7 * c;
    for (int k = 0; k < 2000; k++) {
        double g = lj_ffull(r0 * r0) * r0 * r0;
        double m = 4 * lj_full(r0 * r0) / g + 1;
        double r1 = c / std::sqrt(m);
        if (std::fabs(1 - r1 / r0) < 1e-15) break;
        r0 = r1;
    }
    ss.r0 = r0;
    ss.r0q = r0 * r0;
    ss.cq = c * c;
    ss.A = lj_full(ss.r0q) / ((ss.cq - ss.r0q) * (ss.cq - ss.r0q));
    ss.B = -lj_ffull(ss.r0q) / (ss.cq - ss.r0q);
    u = lj_u;
    f = lj_f;
    ufull = lj_full;
    ffull = lj_ffull;
}
void use_pd(double a, double c) {
    ss.ff = FF_PD;
    ss.a = a;
    ss.c = c;
    ss.cq = c * c;
    ss.A = a / ss.cq;
    ss.B = 4 * a / ss.cq;
    u = ufull = pd_u;
    f = ffull = pd_f;
}
void use_wca() {
    ss.ff = FF_WCALJ;
    ss.c = 1.189207115002721;
    ss.cq = 1.414213562373095;
    u = ufull = wca_u;
    f = ffull = wca_f;
}

double wa_u(double x) { return x <= 0 ? -1e30 * x : walldens * (5 / (24 * std::pow(x, 6)) - 1 / (x * x)); }
double wa_f(double x) { return walldens * (1.25 / std::pow(x, 7) - 2 / (x * x * x)); }
double wr_u(double x) { return x <= 0 ? -1e30 * x : walldens * 5 / (24 * std::pow(x, 6)); }
double wr_f(double x) { return 1.25 * walldens / std::pow(x, 7); }
void use_walls(int bits) {
    walls = bits;
    uwallx = bits & WALL_X0 ? wa_u : wr_u;
    fwallx = bits & WALL_X0 ? wa_f : wr_f;
    uwallxL = bits & WALL_XL ? wa_u : wr_u;
    fwallxL = bits & WALL_XL ? wa_f : wr_f;
    uwally = bits & WALL_Y0 ? wa_u : wr_u;
    fwally = bits & WALL_Y0 ? wa_f : wr_f;
    uwallyL = bits & WALL_YL ? wa_u : wr_u;
    fwallyL = bits & WALL_YL ? wa_f : wr_f;
}

// Random positions at least dmin apart (inside the walls where there are some).
void random_configuration(int n, double side, double dmin, unsigned seed) {
    N = n;
    L = side;
    Lh = side / 2;
    std::srand(seed);
    double lo = bc == BC_PERIODIC ? 0 : 0.8, hi = bc == BC_PERIODIC ? side : side - 0.8;
    for (int i = 0; i < n;) {
        double x = lo + (hi - lo) * std::rand() / RAND_MAX;
        double y = lo + (hi - lo) * std::rand() / RAND_MAX;
        if (bc == BC_SLIT) x = side * std::rand() / RAND_MAX;
        bool ok = true;
        for (int j = 0; j < i && ok; j++) {
            double dx = x - r[j].x, dy = y - r[j].y;
            if (bc != BC_BOX) dx = ni(dx);
            if (bc == BC_PERIODIC) dy = ni(dy);
            ok = dx * dx + dy * dy >= dmin * dmin;
        }
        if (!ok) continue;
        r[i] = {x, y};
        v[i] = {0, 0};
        i++;
    }
}

// Reference values of the program's definitions: Epot (pairs over all
// images within the cutoff, walls, gravity) and the pair virial sum.
struct ref_s {
    double epot, vir;
};
ref_s direct_sums() {
    ref_s s{0, 0};
    int kmax = 0, lmax = 0;
    if (ss.c > Lh) {
        int n = static_cast<int>(ss.c / L + 1);
        if (bc != BC_BOX) kmax = n;
        if (bc == BC_PERIODIC) lmax = n;
    }
    for (int i = 0; i < N; i++)
        for (int j = i + 1; j < N; j++) {
            double dx = r[i].x - r[j].x, dy = r[i].y - r[j].y;
            if (bc != BC_BOX) dx = ni(dx);
            if (bc == BC_PERIODIC) dy = ni(dy);
            for (int k = -kmax; k <= kmax; k++)
                for (int l = -lmax; l <= lmax; l++) {
                    double ex = dx + k * L, ey = dy + l * L, rr = ex * ex + ey * ey;
                    s.epot += u(rr);
                    s.vir += f(rr) * rr;
                }
        }
    for (int i = 0; i < N && bc != BC_PERIODIC; i++) {
        double x = r[i].x, y = r[i].y;
        s.epot += gravity * y + uwally(y) + uwallyL(L - y);
        if (bc == BC_BOX) s.epot += uwallx(x) + uwallxL(L - x);
    }
    return s;
}

// ---- running LAMMPS ----
std::string lammps_binary() {
    for (const char* name : {"lmp", "lmp_serial", "lmp_mpi"}) {
        std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
        if (std::system(cmd.c_str()) == 0) return name;
    }
    return "";
}

struct LammpsExport : ::testing::Test {
    std::string lmp, dir;
    void SetUp() override {
        reset_state();
        lmp = lammps_binary();
        if (lmp.empty()) GTEST_SKIP() << "no LAMMPS binary (lmp, lmp_serial, lmp_mpi) on PATH";
        char tmpl[] = "/tmp/partikum-lammps-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        if (!dir.empty() && !getenv("KEEP")) std::system(("rm -rf '" + dir + "'").c_str());
    }
    // Runs <dir>/<name>-lammps.in with extra options, returns the screen output.
    std::string run(const std::string& name, const std::string& opts, const std::string& extra_in = "") {
        std::string in = name + "-lammps.in";
        if (!extra_in.empty()) {
            std::ifstream src(dir + "/" + in);
            std::stringstream all;
            all << src.rdbuf();
            std::string text = all.str();
            size_t at = text.rfind("run ${nsteps}");
            text.insert(at, extra_in);
            in = name + "-extra.in";
            std::ofstream(dir + "/" + in) << text;
        }
        std::string cmd = "cd '" + dir + "' && " + lmp + " -nocite -log none -echo none " + opts + " -in '" + in +
                          "' > screen.txt 2>&1";
        int rc = std::system(cmd.c_str());
        std::ifstream screen(dir + "/screen.txt");
        std::stringstream out;
        out << screen.rdbuf();
        EXPECT_EQ(rc, 0) << out.str();
        return out.str();
    }
    // Thermo rows (step time temp pe etotal press c_pvir) of a run.
    static std::vector<std::vector<double>> thermo(const std::string& screen) {
        std::vector<std::vector<double>> rows;
        std::istringstream in(screen);
        std::string line;
        bool on = false;
        while (std::getline(in, line)) {
            if (line.find("Step") != std::string::npos && line.find("PotEng") != std::string::npos) {
                on = true;
                continue;
            }
            if (!on) continue;
            std::istringstream w(line);
            std::vector<double> row;
            double x;
            while (w >> x) row.push_back(x);
            if (row.size() != 7) {
                on = false;
                continue;
            }
            rows.push_back(row);
        }
        return rows;
    }
    std::string name() const { return dir + "/sys"; }
};

double rel(double a, double b) { return std::fabs(a - b) / std::fmax(std::fabs(b), 1.0); }

// The same configuration has the same potential energy per particle and the
// same virial pressure sum(f rr)/(2 L^2) in LAMMPS as by the program's
// definitions: liquids under periodic boundaries (also with a cutoff beyond
// half the box, where several images count), walls of both kinds and gravity.
TEST_F(LammpsExport, ZeroStepEnergyAndVirialAgree) {
    struct {
        int bc, n;
        double side, g;
        int walls;
        int ff;
    } cases[] = {
        {BC_PERIODIC, 200, 20, 0, 0, FF_LJ},   // liquid, rho = 0.5
        {BC_PERIODIC, 24, 6.5, 0, 0, FF_LJ},   // c = 4 > L/2: images
        {BC_SLIT, 150, 18, -0.3, WALL_Y0, FF_LJ},
        {BC_BOX, 120, 16, 0.2, WALL_X0 | WALL_YL, FF_LJ},
        {BC_PERIODIC, 150, 14, 0, 0, FF_PD},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("bc=" + std::to_string(c.bc) + " N=" + std::to_string(c.n));
        reset_state();
        bc = c.bc;
        gravity = c.g;
        use_walls(c.walls);
        if (c.ff == FF_LJ) use_lj(4);
        else use_pd(1, 2);
        random_configuration(c.n, c.side, c.ff == FF_PD ? 0.2 : 0.95, 7);
        method = MD_BUSSI;
        ASSERT_EQ(export_lammps(name().c_str()), 0);
        auto rows = thermo(run("sys", "-var nsteps 0"));
        ASSERT_EQ(rows.size(), 1u);
        ref_s ref = direct_sums();
        EXPECT_LT(rel(rows[0][3], ref.epot / N), 1e-5) << rows[0][3] << " vs " << ref.epot / N;
        if (bc == BC_PERIODIC) {
            double pvir = ref.vir / (2 * L * L);
            EXPECT_LT(std::fabs(rows[0][6] - pvir) / std::fmax(std::fabs(pvir), 1e-3), 1e-5)
                << rows[0][6] << " vs " << pvir;
        }
    }
}

// LAMMPS' own evaluation of the exported table (pair_write, between the
// nodes) reproduces energy and force of the program's pair functions to
// 1e-6 relative (floor 1 where they cross zero), for every force field form.
TEST_F(LammpsExport, TableReproducesPairFunctions) {
    for (int ff : {FF_LJ, FF_WCALJ, FF_PD}) {
        SCOPED_TRACE("ff=" + std::to_string(ff));
        reset_state();
        bc = BC_PERIODIC;
        if (ff == FF_LJ) use_lj(4);
        else if (ff == FF_WCALJ) use_wca();
        else use_pd(1, 2);
        random_configuration(30, 12, 1.0, 3);
        ASSERT_EQ(export_lammps(name().c_str()), 0);
        lammps_table_s g = lammps_table_grid(1.0);
        char cmd[200];
        // 9973 points uniform in r: never on the r^2 grid except by chance
        std::snprintf(cmd, sizeof cmd, "pair_write 1 1 9973 r %.17g %.17g pw.txt CHECK\n", g.rlo * 1.0001,
                      g.rhi * 0.9999);
        std::remove((dir + "/pw.txt").c_str());  // pair_write appends
        run("sys", "-var nsteps 0", cmd);
        std::ifstream pw(dir + "/pw.txt");
        std::string line;
        int count = 0;
        double worst = 0;
        while (std::getline(pw, line)) {
            int i;
            double rr, e, force;
            if (std::sscanf(line.c_str(), "%d %lg %lg %lg", &i, &rr, &e, &force) != 4) continue;
            double s = rr * rr;
            worst = std::fmax(worst, rel(e, u(s)));
            worst = std::fmax(worst, rel(force / rr, f(s)));
            count++;
        }
        std::printf("table: %d points from r=%g\n", g.n, g.rlo);
        EXPECT_EQ(count, 9973);
        EXPECT_LT(worst, 1e-6);
    }
}

// A directory that does not exist: a clear message, a nonzero result and no
// file left behind, also none of the files that could have been written.
TEST_F(LammpsExport, UnwritablePlaceWritesNothing) {
    use_lj(4);
    bc = BC_PERIODIC;
    random_configuration(20, 10, 1.0, 1);
    static std::string last;
    frontend.alert = [](const char* s) { last = s; };
    last.clear();
    std::string bad = dir + "/missing/sys";
    EXPECT_NE(export_lammps(bad.c_str()), 0);
    EXPECT_NE(last.find("cannot write"), std::string::npos) << last;
    // a read-only directory
    std::string ro = dir + "/ro";
    ASSERT_EQ(mkdir(ro.c_str(), 0555), 0);
    if (access(ro.c_str(), W_OK) == 0) return;  // rights that ignore read-only directories (root)
    last.clear();
    EXPECT_NE(export_lammps((ro + "/sys").c_str()), 0);
    EXPECT_NE(last.find("cannot write"), std::string::npos);
    std::string listing = dir + "/ls.txt";
    std::system(("ls -A '" + ro + "' > '" + listing + "'").c_str());
    std::ifstream ls(listing);
    std::string any;
    EXPECT_FALSE(std::getline(ls, any)) << "left behind: " << any;
}

}  // namespace
