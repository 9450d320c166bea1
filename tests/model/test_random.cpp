// The shift-register generator, bit for bit, and its distributions.
#include <gtest/gtest.h>
#include <sys/time.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "model/random.h"
#include "io/reset.h"

using namespace partikum;

class Random : public ::testing::Test {
protected:
    void SetUp() override { reset_state(); }
};

static std::vector<uint32_t> words(int count, int seed, int n) {
    rndinit(count, seed);
    std::vector<uint32_t> w;
    for (int i = 0; i < n; i++) w.push_back(Irnd());
    return w;
}

// Reference words from an independent python transcription of the seeding
// (congruential generator shuffled through a table, three xor passes) and of
// the four-tap register (taps 471, 1586, 6988, 9689): rng_reference.py here.
TEST_F(Random, SequenceOfASeedIsReproduced) {
    struct Case { int count, seed; uint32_t w[5]; };
    const Case cases[] = {
        {0, 12345, {0x764e9b8d, 0x23376824, 0x20a8f83e, 0x2eab12eb, 0xfec6f998}},
        {1023, 12345, {0x31a8f4a5, 0x44dbde61, 0x1a6d4a92, 0x68715342, 0x81df97ca}},
        {0, -7, {0xe7b989c3, 0x4ceeb46c, 0xe0a7a5e5, 0x8a3154d5, 0x491f6bfd}},
        {46, 12345, {0xe4cb6c54, 0x202a85a8, 0xc980c6ce, 0x4e2498e6, 0x03c91622}},
    };
    for (const Case& k : cases) {
        std::vector<uint32_t> w = words(k.count, k.seed, 5);
        for (int i = 0; i < 5; i++) EXPECT_EQ(w[i], k.w[i]) << "count " << k.count << " seed " << k.seed;
    }
    // far into the sequence, after the ring has been overwritten
    std::vector<uint32_t> w = words(0, 12345, 10005);
    const uint32_t late[5] = {0x9f486702, 0xf63d4d29, 0x3df6eeb6, 0x33b18154, 0x30927841};
    for (int i = 0; i < 5; i++) EXPECT_EQ(w[10000 + i], late[i]);
    EXPECT_EQ(nd, 16384 + 10005);
}

// Table sizes 47, 47, 1023, 1023 for counts 0, -5, 1023, 5000: equal tables
// give equal sequences, and a size of 46 or 1022 gives a different one.
TEST_F(Random, TableSizeIsClamped) {
    const int seed = 2024;
    std::vector<uint32_t> t47 = words(47, seed, 50), t1023 = words(1023, seed, 50);
    EXPECT_EQ(words(0, seed, 50), t47);
    EXPECT_EQ(words(-5, seed, 50), t47);
    EXPECT_EQ(words(5000, seed, 50), t1023);
    EXPECT_NE(words(46, seed, 50), t47);
    EXPECT_NE(words(1022, seed, 50), t1023);
    EXPECT_NE(t47, t1023);
}

// Seeds s and s+1 (s even) share the congruential start (seed OR 1) but not
// the index generator, so the sequences differ.
TEST_F(Random, NeighbouringSeedsDiffer) {
    EXPECT_NE(words(0, 100, 20), words(0, 101, 20));
    EXPECT_EQ(rndinit(0, 5), -1);
}

// rnd() < 1 and rndcos() < 1 even for the two largest words, where the sum
// w1 2^-32 + w2 rounds to 2^32; both words zero give exactly 0 and -1.
TEST_F(Random, UniformsStayBelowOne) {
    rndinit(0, 77);
    auto force_next_two = [](uint32_t w1, uint32_t w2) {
        for (uint32_t& x : ra) x = 0;
        unsigned n = static_cast<unsigned>(nd);
        ra[(n - 470) & RND_MASK] = w1;      // first tap of the next word
        ra[(n + 1 - 470) & RND_MASK] = w2;  // first tap of the word after
    };
    force_next_two(0xffffffffu, 0xffffffffu);
    EXPECT_LT(rnd(), 1.0);
    force_next_two(0xffffffffu, 0xffffffffu);
    EXPECT_LT(rndcos(), 1.0);
    force_next_two(0, 0);
    EXPECT_EQ(rnd(), 0.0);
    force_next_two(0, 0);
    EXPECT_EQ(rndcos(), -1.0);
    // the weight of each word: w2 is the high part
    force_next_two(0, 0x80000000u);
    EXPECT_EQ(rnd(), 0.5);
    force_next_two(0x80000000u, 0);
    EXPECT_EQ(rnd(), std::ldexp(1.0, -33));
}

// irnd(n) is the high word of w n: uniform in 0..n-1; rnd is uniform on
// [0,1) with mean 1/2 and variance 1/12 (statistical, 2e5 draws: the
// tolerances are 5 standard errors).
TEST_F(Random, UniformDistributions) {
    rndinit(0, 31415);
    const int n = 200000;
    double s = 0, s2 = 0;
    int hist[7] = {};
    for (int i = 0; i < n; i++) {
        double x = rnd();
        ASSERT_GE(x, 0.0);
        ASSERT_LT(x, 1.0);
        s += x;
        s2 += x * x;
        unsigned k = irnd(7);
        ASSERT_LT(k, 7u);
        hist[k]++;
    }
    EXPECT_NEAR(s / n, 0.5, 5 * std::sqrt(1.0 / 12 / n));
    EXPECT_NEAR(s2 / n - (s / n) * (s / n), 1.0 / 12, 5 * std::sqrt(1.0 / 180 / n));
    for (int k = 0; k < 7; k++) EXPECT_NEAR(hist[k], n / 7.0, 5 * std::sqrt(n / 7.0));
    // irnd consumes one word, rnd two
    rndinit(0, 9);
    int before = nd;
    irnd(10);
    EXPECT_EQ(nd, before + 1);
    rnd();
    EXPECT_EQ(nd, before + 3);
}

// Box-Muller pairs: the first call of a pair draws rndcos then rnd (two
// words each) and returns rho cos(phi), the second returns rho sin(phi)
// without drawing. Mean 0, variance 1 (statistical, 5 standard errors).
TEST_F(Random, GaussianPairs) {
    rndinit(0, 4242);
    double phi = M_PI * rndcos();
    double rho = std::sqrt(-2 * std::log(rnd()));
    rndinit(0, 4242);
    int before = nd;
    EXPECT_EQ(rndgauss(), rho * std::cos(phi));
    EXPECT_EQ(rndgauss(), rho * std::sin(phi));
    EXPECT_EQ(nd, before + 4);
    const int n = 200000;
    double s = 0, s2 = 0, s4 = 0;
    for (int i = 0; i < n; i++) {
        double x = rndgauss();
        ASSERT_TRUE(std::isfinite(x));
        s += x;
        s2 += x * x;
        s4 += x * x * x * x;
    }
    EXPECT_NEAR(s / n, 0, 5 / std::sqrt(n));
    EXPECT_NEAR(s2 / n, 1, 5 * std::sqrt(2.0 / n));
    EXPECT_NEAR(s4 / n, 3, 5 * std::sqrt(96.0 / n));
}

// ln 0 is never taken: a zero uniform for the radius is drawn again.
TEST_F(Random, GaussianNeverInfinite) {
    rndinit(0, 3);
    unsigned n = static_cast<unsigned>(nd);
    for (uint32_t& x : ra) x = 0;
    // words 1, 2 (rndcos) and 3, 4 (rnd) are zero; word 6 makes the redraw 0.5
    ra[(n + 5 - 470) & RND_MASK] = 0x80000000u;
    double g = rndgauss();
    EXPECT_TRUE(std::isfinite(g));
    EXPECT_NEAR(g, -std::sqrt(-2 * std::log(0.5)), 1e-15);  // phi = -pi
}

// The clock seed counts units of 100 microseconds (seconds*10000 plus
// microseconds/100, 32-bit wrap-around): two readings a few milliseconds
// apart differ by about that many units.
TEST_F(Random, SeedFromClock) {
    timeval before;
    gettimeofday(&before, nullptr);
    uint32_t expect = static_cast<uint32_t>(before.tv_sec) * 10000u + static_cast<uint32_t>(before.tv_usec / 100);
    uint32_t got = static_cast<uint32_t>(seed_from_time());
    EXPECT_LT(got - expect, 10000u);  // within a second, modulo 2^32
}
