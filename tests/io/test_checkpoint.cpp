// Exact checkpoints in the core: a state written and read back continues as
// the run that never stopped (its next checkpoint byte for byte), also
// during a recording; a damaged file is refused whole, the state untouched.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "cycle/frame.h"
#include "engine/methods.h"
#include "io/checkpoint.h"
#include "io/reset.h"
#include "io/startup.h"
#include "io_test_util.h"
#include "measure/blocks.h"
#include "model/controls.h"
#include "model/state.h"

using namespace partikum;
using partikum_test::TempDir;

namespace {

std::string bytes_of(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void start(int init, int n, int menu) {
    reset_state();
    startup_s s;
    s.init = init;
    s.N = n;
    s.N_set = true;
    s.seed = 11;
    ASSERT_EQ(start_headless(s), START_OK);
    run_equilibrated(60, 0, false);  // past the prepared Monte Carlo start
    method_callback(menu)(nullptr, nullptr);
}

// init, N, Method-menu entry, recording: the cell grid of MC, the Verlet
// list of MD (N = 400 uses both paths), the thermostats' and the
// barostat's variables, the random ring, a recording's sums
struct Case {
    int init, n, menu;
    bool record;
};
const Case CASES[] = {{10, 400, MC_NVT, false}, {10, 400, MC_NPT, true}, {10, 400, MD_NVE, false},
                      {10, 400, MD_NOSE_HOOVER, true}, {10, 400, MD_BUSSI, false}, {15, 300, MD_NPT_MTK, true},
                      {0, 200, MD_LANGEVIN, true}, {16, 200, MD_VICSEK, false}, {1, 200, MC_CREUTZ, true}};

// CRC-32 (IEEE), to make a checkpoint whose data is intact but made up.
uint32_t crc32(const std::string& s) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char ch : s) {
        c ^= ch;
        for (int k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

}  // namespace

TEST(Checkpoint, ContinuesBitForBit) {
    TempDir dir;
    for (const Case& c : CASES) {
        SCOPED_TRACE("init " + std::to_string(c.init) + ", method " + std::to_string(c.menu));
        start(c.init, c.n, c.menu);
        run_equilibrated(0, 25, c.record);
        ASSERT_EQ(write_checkpoint("middle.ck"), 0);
        run_equilibrated(0, 35, c.record);
        ASSERT_EQ(write_checkpoint("straight.ck"), 0);
        EXPECT_EQ(head != nullptr, c.record);

        reset_state();
        std::string why;
        ASSERT_EQ(read_checkpoint("middle.ck", &why), 0) << why;
        run_equilibrated(0, 35, c.record);
        ASSERT_EQ(write_checkpoint("resumed.ck"), 0);
        EXPECT_TRUE(bytes_of("straight.ck") == bytes_of("resumed.ck"));
    }
    reset_state();
}

TEST(Checkpoint, DamagedFilesAreRefusedWhole) {
    TempDir dir;
    start(10, 100, MD_BUSSI);
    ASSERT_EQ(write_checkpoint("good.ck"), 0);
    const std::string good = bytes_of("good.ck");
    const size_t body = good.find("\n\n") + 2;
    std::string flipped = good;
    flipped[body + 1000] ^= 1;
    const std::string cases[] = {"", "PARTIKUM checkpoint 1\n", good.substr(0, good.size() - 1), good + "x", flipped,
                                 "PARTIKUM checkpoint 2\n" + good.substr(good.find('\n') + 1)};
    for (const std::string& data : cases) {
        std::ofstream("bad.ck", std::ios::binary) << data;
        reset_state();
        L = 77;  // a refused file is refused before the state is touched
        std::string why;
        EXPECT_EQ(read_checkpoint("bad.ck", &why), 1);
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(L, 77);
    }
    {  // a NaN position under a correct CRC: read, found unrunnable, the state reset
        const size_t crcat = good.find("crc32 ");
        std::string data = good.substr(body);
        const double nan = std::nan("");
        data.replace(0, sizeof nan, reinterpret_cast<const char*>(&nan), sizeof nan);  // r[0].x
        char crc[16];
        std::snprintf(crc, sizeof crc, "%08x", crc32(data));
        std::ofstream("made.ck", std::ios::binary) << good.substr(0, crcat + 6) << crc << "\n\n" << data;
        reset_state();
        L = 77;
        std::string why;
        EXPECT_EQ(read_checkpoint("made.ck", &why), 1);
        EXPECT_NE(why.find("does not fit"), std::string::npos) << why;
        EXPECT_NE(L, 77);  // reset to the defaults
    }
    std::string why;
    EXPECT_NE(read_checkpoint("no/such.ck", &why), 0);
    EXPECT_NE(why.find("cannot read"), std::string::npos);
    reset_state();
    EXPECT_EQ(read_checkpoint("good.ck", &why), 0) << why;
    EXPECT_EQ(N, 100);
    reset_state();
}
