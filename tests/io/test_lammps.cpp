// Hand-over to LAMMPS: the exported files, run by the real LAMMPS binary,
// must give the same physics as the program.
//
// The program's side is its own code: setss/setwalls for the force field,
// the measurement pass for Epot and the pressure, MDstep for the dynamics.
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

#include "cycle/frame.h"
#include "engine/mdstep.h"
#include "engine/methods.h"
#include "io/lammps.h"
#include "measure/measure.h"
#include "model/frontend.h"
#include "model/potentials.h"
#include "model/random.h"
#include "io/reset.h"
#include "model/state.h"
#include "model/walls.h"
#include "prepare/initcfg.h"

using namespace partikum;

namespace {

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

// The program's measurement of the configuration: Epot and the pair virial
// part of (Pxx + Pyy)/2 (velocities zero, so no kinetic term; no walls).
struct ref_s {
    double epot, pvir;
};
ref_s program_values() {
    for (int i = 0; i < N; i++) v[i] = zero;
    En.Kxx = En.Kyy = 0;
    nimg = static_cast<int>(ss.c / L + 1);
    measurement_pass();
    return {En.Epot, (En.Pxx + En.Pyy) / 2};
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
    // Runs the exported inputs <dir>/<name>-lammps.in of all names one after
    // another in one LAMMPS process (separated by `clear`), with `extra_in`
    // inserted before each final run command; returns the screen output.
    std::string run(const std::vector<std::string>& names, const std::string& opts,
                    const std::string& extra_in = "") {
        std::string script;
        for (const auto& n : names) {
            std::ifstream src(dir + "/" + n + "-lammps.in");
            std::stringstream all;
            all << src.rdbuf();
            std::string text = all.str();
            size_t at = text.rfind("run ${nsteps}");
            EXPECT_NE(at, std::string::npos);
            text.insert(at, extra_in);
            if (!script.empty()) script += "clear\n";
            script += text;
        }
        std::ofstream(dir + "/all.in") << script;
        std::string cmd = "cd '" + dir + "' && " + lmp + " -nocite -log none -echo none " + opts +
                          " -in all.in > screen.txt 2>&1";
        // Open MPI's start-up of a single process can fail on a loaded
        // machine before LAMMPS reads a line; only that is tried again (a
        // failure before LAMMPS printed its banner, or one naming MPI_Init).
        int rc = 0;
        std::string text;
        for (int attempt = 0; attempt < 3; attempt++) {
            rc = std::system(cmd.c_str());
            std::ifstream screen(dir + "/screen.txt");
            std::stringstream out;
            out << screen.rdbuf();
            text = out.str();
            const bool started = text.find("LAMMPS (") != std::string::npos;
            if (rc == 0 || (started && text.find("MPI_Init") == std::string::npos)) break;
        }
        EXPECT_EQ(rc, 0) << text;
        return text;
    }
    std::string run(const std::string& n, const std::string& opts, const std::string& extra_in = "") {
        return run(std::vector<std::string>{n}, opts, extra_in);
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
    std::string name(const std::string& n = "sys") const { return dir + "/" + n; }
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
    std::vector<std::string> names;
    std::vector<ref_s> refs;
    std::vector<int> bcs, ns;
    for (const auto& c : cases) {
        reset_state();
        bc = c.bc;
        gravity = c.g;
        walls = c.walls;
        setwalls();
        if (c.ff == FF_PD) ss.a = 1;
        setss(c.ff, c.ff == FF_PD ? 2 : 4);
        random_configuration(c.n, c.side, c.ff == FF_PD ? 0.2 : 0.95, 7);
        method = MD_BUSSI;
        names.push_back("case" + std::to_string(names.size()));
        ASSERT_EQ(export_lammps(name(names.back()).c_str()), 0);
        refs.push_back(program_values());
        bcs.push_back(c.bc);
        ns.push_back(c.n);
    }
    auto rows = thermo(run(names, "-var nsteps 0"));
    ASSERT_EQ(rows.size(), names.size());
    // the liquid replicated 3 x 2 times: the same energy per particle
    auto big = thermo(run(names[0], "-var nsteps 0", "replicate 3 2 1\n"));
    ASSERT_EQ(big.size(), 1u);
    EXPECT_LT(rel(big[0][3], rows[0][3]), 1e-9);
    for (size_t k = 0; k < names.size(); k++) {
        SCOPED_TRACE(names[k]);
        EXPECT_LT(rel(rows[k][3], refs[k].epot / ns[k]), 1e-5) << rows[k][3] << " vs " << refs[k].epot / ns[k];
        if (bcs[k] == BC_PERIODIC) {
            double pvir = refs[k].pvir;
            EXPECT_LT(std::fabs(rows[k][6] - pvir) / std::fmax(std::fabs(pvir), 1e-3), 1e-5)
                << rows[k][6] << " vs " << pvir;
        }
    }
}

// Prepared systems as the menu builds them, one of each kind of boundary,
// walls and gravity (box with gravity, slab in a slit, droplets, capillary
// with attractive walls, periodic crystal, active matter), after a few frames
// of their Monte Carlo start: the potential energy per particle of LAMMPS
// equals the program's measurement to 1e-5.
TEST_F(LammpsExport, PreparedSystemsHaveTheirEnergy) {
    std::vector<std::string> names;
    std::vector<double> epot;
    for (int cfg : {CFG_GRAVITY, CFG_SLAB, CFG_TWODROPS, CFG_CAPILLARY, CFG_PERIODICCRYSTAL, CFG_VICSEK}) {
        reset_state();
        rndinit(0, 100 + cfg);
        initcfg(static_cast<cfg_t>(cfg));
        for (int k = 0; k < 20; k++) frame();  // the Monte Carlo start removes overlaps
        names.push_back("cfg" + std::to_string(cfg));
        ASSERT_EQ(export_lammps(name(names.back()).c_str()), 0) << cfg;
        nimg = static_cast<int>(ss.c / L + 1);
        measurement_pass();
        epot.push_back(En.Epot / N);
    }
    auto rows = thermo(run(names, "-var nsteps 0"));
    ASSERT_EQ(rows.size(), names.size());
    for (size_t k = 0; k < names.size(); k++)
        EXPECT_LT(rel(rows[k][3], epot[k]), 1e-5) << names[k] << ": " << rows[k][3] << " vs " << epot[k];
}

// LAMMPS' own evaluation of the exported table (pair_write, between the
// nodes) reproduces energy and force of the program's pair functions to
// 1e-6 relative (floor 1 where they cross zero), for every force field form.
TEST_F(LammpsExport, TableReproducesPairFunctions) {
    for (int ff : {FF_LJ, FF_WCALJ, FF_PD, FF_DW}) {
        SCOPED_TRACE("ff=" + std::to_string(ff));
        reset_state();
        bc = BC_PERIODIC;
        if (ff == FF_PD) ss.a = 1;
        if (ff == FF_DW) ss.a = 1.25, ss.b = 1.4;
        setss(ff, ff == FF_LJ ? 4 : ff == FF_WCALJ ? 1 : 2);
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

// States LAMMPS could not start from: two Lennard-Jones disks deep inside
// each other (energy > 4000), a particle beyond a wall. Each gets a message
// naming the problem, a nonzero result and no file.
TEST_F(LammpsExport, RefusesStatesLammpsCannotStart) {
    static std::string last;
    frontend.alert = [](const char* s) { last = s; };
    struct {
        int bc;
        double x, y;
        const char* says;
    } cases[] = {
        {BC_PERIODIC, 5.3, 5.0, "overlap"},  // particle 1 at distance 0.3 from particle 0
        {BC_SLIT, 5.0, -0.1, "outside the walls"},
        {BC_BOX, 10.2, 5.0, "outside the walls"},
    };
    for (const auto& c : cases) {
        reset_state();
        frontend.alert = [](const char* s) { last = s; };
        bc = c.bc;
        setwalls();
        setss(FF_LJ, 4);
        random_configuration(10, 10, 1.2, 2);
        r[0] = {5.0, 5.0};
        r[1] = {c.x, c.y};
        last.clear();
        EXPECT_NE(export_lammps(name().c_str()), 0);
        EXPECT_NE(last.find(c.says), std::string::npos) << last;
        std::ifstream in(name() + "-lammps.in");
        EXPECT_FALSE(in.good());
    }
}

// A directory that does not exist: a clear message, a nonzero result and no
// file left behind, also none of the files that could have been written.
TEST_F(LammpsExport, UnwritablePlaceWritesNothing) {
    setss(FF_LJ, 4);
    bc = BC_PERIODIC;
    random_configuration(20, 10, 1.0, 1);
    static std::string last;
    frontend.alert = [](const char* s) { last = s; };
    last.clear();
    std::string bad = dir + "/missing/sys";
    EXPECT_NE(export_lammps(bad.c_str()), 0);
    EXPECT_NE(last.find("cannot write sys-lammps.data\nin the folder "), std::string::npos) << last;
    EXPECT_NE(last.find("/missing:\n"), std::string::npos) << last;
    // where it can write, it names the three files
    std::string written;
    ASSERT_EQ(export_lammps((dir + "/sys").c_str(), &written), 0);
    EXPECT_EQ(written, dir + "/sys-lammps.data, " + dir + "/sys-lammps.table, " + dir + "/sys-lammps.in");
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

namespace {

// Wraps the coordinates into the box, as the frame does after its steps.
void wrap() {
    for (int i = 0; i < N; i++) {
        r[i].x -= L * std::floor(r[i].x / L);
        r[i].y -= L * std::floor(r[i].y / L);
    }
}

// A periodic 8-4 Lennard-Jones liquid of 100 particles at density 0.5 and
// temperature temp, after `steps` steps of method m in the program.
void md_liquid(method_e m, double temp, int seed, int steps) {
    rndinit(0, seed);
    bc = BC_PERIODIC;
    setss(FF_LJ, 4);
    T = temp;
    random_configuration(100, std::sqrt(100 / 0.5), 0.95, seed);
    MDreset(m);
    for (int k = 0; k < steps; k++) {
        MDstep(0);
        wrap();
    }
}

// Mean and standard error of the mean from nb block averages.
struct stat_s {
    double mean, se;
};
stat_s block_stats(const std::vector<double>& x, int nb) {
    int len = static_cast<int>(x.size()) / nb;
    std::vector<double> b(nb, 0);
    for (int k = 0; k < nb; k++) {
        for (int i = 0; i < len; i++) b[k] += x[k * len + i];
        b[k] /= len;
    }
    double m = 0, q = 0;
    for (double y : b) m += y;
    m /= nb;
    for (double y : b) q += (y - m) * (y - m);
    return {m, std::sqrt(q / (nb - 1) / nb)};
}

// Statistical: the canonical ensemble does not depend on who integrates it.
// The program's Bussi run and LAMMPS' run from the exported state (Nose-Hoover
// chain where temp/csvr is missing) agree on the mean potential energy per
// particle of a periodic LJ liquid within three combined standard errors of
// 20 block averages each.
TEST_F(LammpsExport, CanonicalRunAgreesOnMeanEnergy) {
    md_liquid(MD_BUSSI, 2, 11, 1000);  // equilibrated
    ASSERT_EQ(method, MD_BUSSI);
    ASSERT_EQ(export_lammps(name().c_str()), 0);
    const int steps = 12000, every = 10;
    std::vector<double> mine;
    for (int k = 1; k <= steps; k++) {
        MDstep(0);
        wrap();
        if (k % every == 0) {
            nimg = static_cast<int>(ss.c / L + 1);
            measurement_pass();
            mine.push_back(En.Epot / N);
        }
    }
    auto rows = thermo(run("sys", "-var nsteps " + std::to_string(steps) + " -var seed 777",
                           "thermo " + std::to_string(every) + "\n"));
    ASSERT_EQ(rows.size(), static_cast<size_t>(steps / every + 1));
    std::vector<double> theirs;
    for (size_t i = 1; i < rows.size(); i++) theirs.push_back(rows[i][3]);
    stat_s a = block_stats(mine, 20), b = block_stats(theirs, 20);
    double tol = 3 * std::sqrt(a.se * a.se + b.se * b.se);
    std::printf("Epot/N: program %.5f +- %.5f, LAMMPS %.5f +- %.5f\n", a.mean, a.se, b.mean, b.se);
    EXPECT_LT(std::fabs(a.mean - b.mean), tol);
}

// The hand-over keeps the total energy. The program's leap-frog kinetic
// energy at the exported positions, (v-^2 + v+^2)/4 with v+ = v- + a dt,
// exceeds the full-step one (v- + a dt/2)^2/2 that LAMMPS starts from by
// exactly a^2 dt^2/8 per particle; with that the energies agree to 1e-5.
// LAMMPS then conserves it over 4000 steps with the tabulated potential: no
// drift, fluctuations of velocity Verlet of the same O(dt^2) size.
TEST_F(LammpsExport, NveHandOverKeepsTotalEnergy) {
    md_liquid(MD_NVE, 1.5, 4, 500);
    ASSERT_EQ(export_lammps(name().c_str()), 0);
    nimg = static_cast<int>(ss.c / L + 1);
    measurement_pass();
    double epot = En.Epot;
    MDstep(0);  // forces at the exported positions, leap-frog energy around them
    double a2 = 0;
    for (int i = 0; i < N; i++) a2 += a[i].x * a[i].x + a[i].y * a[i].y;
    double shift = a2 * dt * dt / 8 / N;
    double etot = (epot + En.Ekin) / N - shift;
    auto rows = thermo(run("sys", "-var nsteps 4000", "thermo 100\n"));
    ASSERT_EQ(rows.size(), 41u);
    EXPECT_LT(rel(rows[0][4], etot), 1e-5) << rows[0][4] << " vs " << etot;
    double lo = rows[0][4], hi = lo;
    for (const auto& row : rows) {
        lo = std::fmin(lo, row[4]);
        hi = std::fmax(hi, row[4]);
    }
    EXPECT_LT(hi - lo, 2 * shift) << "total energy per particle from " << lo << " to " << hi;
}

// Every method of the program becomes an input LAMMPS accepts and runs, under
// every boundary condition (walls and gravity included).
TEST_F(LammpsExport, EveryMethodRuns) {
    std::vector<std::string> names;
    for (int m = MC_CREUTZ; m < NMETHODS; m++) {
        reset_state();
        rndinit(0, 5);
        bc = isNPT(m) ? (m == MD_NPT_MTK ? BC_SLIT : BC_PERIODIC) : m % 3;  // MTK: the walled fallback
        gravity = bc == BC_PERIODIC ? 0 : -0.1;
        walls = m & 15;
        setwalls();
        ss.a = 1;
        setss(FF_PD, 2);
        random_configuration(40, 10, 0.3, m);
        if (isMD(m)) MDreset(static_cast<method_e>(m));
        else MCreset(static_cast<method_e>(m));
        if (m == MC_NVT) mauto = MD_NOSE_HOOVER;  // the automatic start's pending method
        names.push_back("method" + std::to_string(m));
        ASSERT_EQ(export_lammps(name(names.back()).c_str()), 0);
    }
    auto rows = thermo(run(names, "-var nsteps 20", "thermo 10\n"));
    EXPECT_EQ(rows.size(), 3 * names.size());
}

}  // namespace
