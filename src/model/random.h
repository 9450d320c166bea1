// The program-wide pseudo-random generator.
//
// A four-tap shift-register generator on 32-bit words,
//   x_n = x_(n-471) ^ x_(n-1586) ^ x_(n-6988) ^ x_(n-9689),
// kept in a ring of 16384 words. Its table is filled once at start-up by a
// small auxiliary generator: a multiplicative congruential generator whose
// outputs are shuffled through a table addressed by a second congruential
// generator. A given non-zero seed reproduces the same sequence bit for bit.
#pragma once

#include <cstdint>

namespace partikum {

constexpr int RND_RING = 16384;        // words in the ring
constexpr unsigned RND_MASK = 16383;   // index mask of the ring

extern uint32_t ra[RND_RING];  // the ring of words
extern int nd;                 // index of the most recent word (mod 16384 when addressing ra)

// Working record of the auxiliary generator (only while seeding).
struct irndgen_s {
    int32_t lcg;   // state of the multiplicative generator
    int32_t ind;   // state of the index generator
    int32_t div;   // maps ind to a table slot
    int32_t* tab;  // shuffle table of count words
};

// State of the Gaussian generator: number of calls so far and the second
// value of the last Box-Muller pair. Code that inlines rndgauss uses these.
extern int phase;
extern double gauss2;

// Seeds the generator (seed 0: from the clock); count is the size of the
// shuffle table, clamped to 47 (count <= 0) ... 1023. Returns -1.
int rndinit(int count, int seed);
// (int)(seconds*10000 + microseconds/100) of the wall clock, 32-bit wrap-around.
int seed_from_time();
// One step of the auxiliary generator.
int initIrnd(irndgen_s* g);
// The next word of the shift register. (Inline with the uniform deviates
// below: the Monte Carlo sweep draws several per move.)
inline uint32_t Irnd() {
    unsigned n = static_cast<unsigned>(nd);
    uint32_t w = ra[(n - 470) & RND_MASK] ^ ra[(n - 1585) & RND_MASK] ^ ra[(n - 6987) & RND_MASK] ^
                 ra[(n - 9688) & RND_MASK];
    // taps 471, 1586, 6988, 9689 words back from the new index n+1
    nd = static_cast<int>((n + 1) & 0x7fffffffu);
    ra[(n + 1) & RND_MASK] = w;
    return w;
}
// Uniform integer in 0 .. n-1.
unsigned irnd(unsigned n);
// Uniform in [0, 1), from two words (64 random bits). The products by 2^-32
// are exact, so the value is the same whether a product and the sum are
// fused or not.
inline double rnd() {
    constexpr double TWO_M32 = 1.0 / 4294967296.0;  // 2^-32
    double w1 = Irnd();
    double w2 = Irnd();
    double x = (w1 * TWO_M32 + w2) * TWO_M32;
    return x < 1 ? x : 0.99999999999999989;  // 1 - 2^-53
}
// Uniform in [-1, 1).
inline double rndcos() { return 2 * rnd() - 1; }
// Standard normal (Box-Muller; values come in pairs).
double rndgauss();

}  // namespace partikum
