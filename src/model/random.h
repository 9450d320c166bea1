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
// The next word of the shift register.
uint32_t Irnd();
// Uniform integer in 0 .. n-1.
unsigned irnd(unsigned n);
// Uniform in [0, 1), from two words (64 random bits).
double rnd();
// Uniform in [-1, 1).
double rndcos();
// Standard normal (Box-Muller; values come in pairs).
double rndgauss();

}  // namespace partikum
