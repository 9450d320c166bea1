// The files of the headless runner as a teacher hands them out: read by
// Python's csv module and by pandas (Debian's /usr/bin/python3), every row
// has its header's length and every column holds what its header names.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "batch/batch_run.h"

namespace {

#define READER "/usr/bin/python3 " PARTIKUM_SOURCE_DIR "/tests/batch/csv_reader.py"

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string s; std::getline(in, s);) v.push_back(s);
    return v;
}

// Column 8 of the per-block lines on standard output: Epot.
std::vector<double> printed_epot(const std::string& out) {
    std::vector<double> e;
    for (const std::string& s : lines_of(out)) {
        if (s.empty() || s[0] == '#') continue;
        std::istringstream in(s);
        std::string f[8];
        for (auto& x : f) in >> x;
        if (f[5] != "Tkin" && f[5] != "Tbag") break;  // the statistics follow the blocks
        e.push_back(std::atof(f[7].c_str()));
    }
    return e;
}

class Files : public Batch {
protected:
    // One column of a CSV file as read by the csv module ("" = empty field).
    std::vector<std::string> column(const std::string& file, const char* name, char sep) {
        EXPECT_EQ(shell(READER " '" + std::string(1, sep) + "' " + file + " --column '" + name + "'"), 0) << out << err;
        return lines_of(out);
    }
};

// A recording through the automatic Monte Carlo -> MD switch of a prepared
// system (Tkin and H appear, Tbag ends), the same recording after an
// equilibration past the switch, a recording whose quantities never change,
// and comma mode: every CSV file reads into rows of its header's length, and
// the "Epot" column of the profile holds the potential energies printed for
// the recorded blocks.
TEST_F(Files, ColumnsMatchTheirHeaders) {
    struct Case {
        const char* args;
        char sep;
        bool switch_inside;  // the recording holds Monte Carlo and MD blocks
        bool has_tkin;       // MD blocks recorded
    } cases[] = {
        {"-Z7 -I10 --frames=300 --record --include=both", ',', true, true},
        {"-Z7 -I10 --equilibrate=105 --frames=300 --record --include=both", ',', false, true},
        {"-Z3 -N60 -Pmethod=2,show=7 --frames=200 --record --include=both", ',', false, false},
        {"-Z7 -I10 --frames=200 --record --include=both --comma", ';', true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        shell("rm -f partikum*");
        ASSERT_EQ(batch(c.args), 0) << err;
        const std::vector<double> epot = printed_epot(out);
        const std::string sep(1, c.sep);
        ASSERT_EQ(shell(READER " '" + sep + "' partikum.csv partikum-CP1.csv partikum-RDF1.csv"), 0) << out;
        auto cp = column("partikum-CP1.csv", "Epot", c.sep);
        ASSERT_FALSE(cp.empty());
        ASSERT_GE(epot.size(), cp.size());
        // the recorded blocks are the last ones printed (after an equilibration)
        for (size_t k = 0; k < cp.size(); k++) {
            double printed = epot[epot.size() - cp.size() + k];
            std::string v = cp[k];
            for (char& ch : v)
                if (ch == ',') ch = '.';
            EXPECT_NEAR(std::atof(v.c_str()), printed, 1e-5 * std::fmax(1, std::fabs(printed))) << k;
        }
        // header and lines split alike: the separator, never the other one
        std::string hdr = read(dir + "/partikum.csv").substr(0, 40);
        EXPECT_EQ(hdr.rfind("#" + sep + "N" + sep + "bc" + sep, 0), 0u) << hdr;
        EXPECT_EQ(read(dir + "/partikum-RDF1.csv").rfind("#r" + sep + "RDF" + sep + "cumul\n", 0), 0u);

        std::string cphdr = lines_of(read(dir + "/partikum-CP1.csv"))[0];
        if (!c.has_tkin) {
            EXPECT_EQ(cphdr.find("Tkin"), std::string::npos);
            continue;
        }
        auto tkin = column("partikum-CP1.csv", "Tkin", c.sep);
        EXPECT_EQ(tkin.back().empty(), false);
        EXPECT_EQ(tkin.front().empty(), c.switch_inside);  // no Tkin in the Monte Carlo block
        EXPECT_EQ(cphdr.find(sep + "Tbag") != std::string::npos, c.switch_inside);
        if (!c.switch_inside) {
            // the first recorded block holds only frames after the start:
            // it ends as long after the start as the next block after it
            auto t = column("partikum-CP1.csv", "#t", c.sep);
            ASSERT_GE(t.size(), 2u);
            double t1 = std::atof(t[0].c_str()), t2 = std::atof(t[1].c_str());
            EXPECT_NEAR(t1, t2 - t1, 1e-3 * t1);
        }
    }
}

// --append continues a protocol: two more runs give measurements 1, 2, 3 in
// one protocol (one version line), three summary rows under one header and
// the profiles CP1 ... CP3; the five-point temperature scan of the README
// reads with pandas into five rows with named columns.
TEST_F(Files, AppendContinuesTheProtocol) {
    const std::string run = " -Z1 -N40 --frames=40 --record --include=cp";
    ASSERT_EQ(batch("-PT=1" + run), 0) << err;
    ASSERT_EQ(batch("-PT=1.5 --append" + run), 0) << err;
    ASSERT_EQ(batch("-PT=2 --append" + run), 0) << err;
    const std::string txt = read(dir + "/partikum.txt");
    EXPECT_EQ(txt.rfind("PARTIKUM VERSION"), 0u);
    for (int k = 1; k <= 3; k++)
        EXPECT_NE(txt.find("=========== MEASUREMENT =========== # " + std::to_string(k) + " ="), std::string::npos)
            << k;
    EXPECT_EQ(txt.find("# 4 ="), std::string::npos);
    ASSERT_EQ(shell(READER " , partikum.csv partikum-CP1.csv partikum-CP2.csv partikum-CP3.csv"), 0) << out;
    EXPECT_NE(out.find("partikum.csv: 3 rows of 60 fields"), std::string::npos) << out;
    EXPECT_EQ(column("partikum.csv", "#", ','), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(column("partikum.csv", "T", ','), (std::vector<std::string>{"1", "1.5", "2"}));

    // the scan of the README, shortened: the first run begins the protocol
    for (const char* T : {"0.45", "0.5", "0.55", "0.6", "0.65"})
        ASSERT_EQ(batch(std::string("-Z1 -I10 -N100 -Oscan -PT=") + T + " --equilibrate=30 --frames=40 --record --append"),
                  0)
            << err;
    ASSERT_EQ(shell(READER " , scan.csv --pandas"), 0) << err;
    auto p = lines_of(out);
    ASSERT_GE(p.size(), 57u);
    EXPECT_EQ(p[0], "5");  // rows
    EXPECT_EQ(p[1], "#");
    EXPECT_EQ(p[5], "T");
    EXPECT_EQ(p[25], "Epot");
    EXPECT_EQ(p[31], "Pvir");
}

// The per-block line is never cut: two disks 1e-5 apart have a potential
// energy of 4e40, printed with all its digits, and the line keeps every
// column to Pvir.
TEST_F(Files, BlockLineIsWhole) {
    std::ofstream(dir + "/two.sim") << "2 2 0 1 10 0.75 0.005 0.1 2 1 0.1 1 5 0 1.25 1.4 4 "
                                       "# N bc walls T L wall dt d method P dV tau qtau g a b c\n"
                                       "#  x y vx vy\n5 5 0 0\n5.00001 5 0 0\n";
    ASSERT_EQ(batch("two.sim -Z1 -Pblock=1,speed=1 --frames=2"), 0) << err;
    auto v = lines_of(out);
    ASSERT_GE(v.size(), 2u);
    EXPECT_GT(v[1].size(), 200u);
    std::istringstream in(v[1]);
    std::vector<std::string> f;
    for (std::string x; in >> x;) f.push_back(x);
    ASSERT_EQ(f.size(), 10u) << v[1];
    EXPECT_NEAR(std::atof(f[7].c_str()), 4e40, 1e36);  // Epot
    EXPECT_GT(std::atof(f[9].c_str()), 1e39);          // Pvir
}

}  // namespace
