// The program's own transcendental functions against MPFR at 200 bits, over
// the ranges the simulation feeds them (and well beyond), with the largest
// error in units in the last place; and the special values of C99.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "model/rmath.h"

namespace rm = partikum::rmath;

namespace {

// A fixed generator of test points (the tests are the same on every run).
struct points {
    std::uint64_t s = 0x9e3779b97f4a7c15ULL;
    double uniform() {  // [0, 1)
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return static_cast<double>(s >> 11) * 0x1p-53;
    }
    double in(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    double logscale(double lo, double hi) { return std::exp(std::log(lo) + (std::log(hi) - std::log(lo)) * uniform()); }
};

// |got - exact| in units of the last place of the exact value (of the
// smallest normal number below it).
double ulps(double got, const mpfr_t exact) {
    mpfr_t diff;
    mpfr_init2(diff, 200);
    mpfr_set_d(diff, got, MPFR_RNDN);
    mpfr_sub(diff, diff, exact, MPFR_RNDN);
    mpfr_abs(diff, diff, MPFR_RNDN);
    const long e = mpfr_zero_p(exact) ? -1074 : std::max<long>(mpfr_get_exp(exact) - 53, -1074);
    mpfr_mul_2si(diff, diff, -e, MPFR_RNDN);
    const double u = mpfr_get_d(diff, MPFR_RNDN);
    mpfr_clear(diff);
    return u;
}

typedef int (*mpfr1)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
typedef int (*mpfr2)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);

// The largest error of f against g over the arguments.
double worst1(double (*f)(double), mpfr1 g, const std::vector<double>& xs, double* at = nullptr) {
    mpfr_t x, y;
    mpfr_inits2(200, x, y, static_cast<mpfr_ptr>(nullptr));
    double w = 0;
    for (double v : xs) {
        mpfr_set_d(x, v, MPFR_RNDN);
        g(y, x, MPFR_RNDN);
        const double e = ulps(f(v), y);
        if (!(e <= w)) {
            w = e;
            if (at) *at = v;
        }
    }
    mpfr_clears(x, y, static_cast<mpfr_ptr>(nullptr));
    return w;
}
double worst2(double (*f)(double, double), mpfr2 g, const std::vector<std::pair<double, double>>& as) {
    mpfr_t x, y, z;
    mpfr_inits2(200, x, y, z, static_cast<mpfr_ptr>(nullptr));
    double w = 0;
    for (const auto& a : as) {
        mpfr_set_d(x, a.first, MPFR_RNDN);
        mpfr_set_d(y, a.second, MPFR_RNDN);
        g(z, x, y, MPFR_RNDN);
        const double e = ulps(f(a.first, a.second), z);
        if (!(e <= w)) w = e;
    }
    mpfr_clears(x, y, z, static_cast<mpfr_ptr>(nullptr));
    return w;
}

std::vector<double> sample(int n, const std::function<double(points&)>& draw) {
    points p;
    std::vector<double> xs;
    for (int k = 0; k < n; k++) xs.push_back(draw(p));
    return xs;
}

constexpr int M = 20000;
// The bound every function keeps: a little more than the half unit of the
// last rounding (the largest error measured is said in the test's output).
constexpr double BOUND = 0.6;

void report(const char* name, double w) {
    std::printf("[ ulps     ] %-44s %.3f\n", name, w);
    EXPECT_LT(w, BOUND) << name;
}

}  // namespace

TEST(RMath, ExpOverItsRanges) {
    // the Boltzmann factors and thermostat factors; the sliders' e^x; the whole range
    report("exp [-50, 10] (acceptance, thermostats)", worst1(rm::exp, mpfr_exp, sample(M, [](points& p) { return p.in(-50, 10); })));
    report("exp [-21, 5] (sliders)", worst1(rm::exp, mpfr_exp, sample(M, [](points& p) { return p.in(-21, 5); })));
    report("exp [-708, 709.7] (normal results)", worst1(rm::exp, mpfr_exp, sample(M, [](points& p) { return p.in(-708, 709.7); })));
    report("exp [-1e-6, 1e-6]", worst1(rm::exp, mpfr_exp, sample(M, [](points& p) { return p.in(-1e-6, 1e-6); })));
}

TEST(RMath, LogOverItsRanges) {
    report("log (0, 1) (random numbers)", worst1(rm::log, mpfr_log, sample(M, [](points& p) { return p.uniform() + 0x1p-60; })));
    report("log [0.5, 2]", worst1(rm::log, mpfr_log, sample(M, [](points& p) { return p.in(0.5, 2); })));
    report("log [1e-9, 1e9] (sliders)", worst1(rm::log, mpfr_log, sample(M, [](points& p) { return p.logscale(1e-9, 1e9); })));
    report("log [1e-307, 1e307]", worst1(rm::log, mpfr_log, sample(M, [](points& p) { return p.logscale(1e-307, 1e307); })));
    report("log subnormal", worst1(rm::log, mpfr_log, sample(2000, [](points& p) { return p.logscale(5e-324, 2e-308); })));
}

TEST(RMath, Log10OverItsRanges) {
    std::vector<double> blocks;
    for (int b = 1; b <= 1000; b++) blocks.push_back(b);
    report("log10 1 ... 1000 (block slider)", worst1(rm::log10, mpfr_log10, blocks));
    report("log10 [1e-300, 1e300]", worst1(rm::log10, mpfr_log10, sample(M, [](points& p) { return p.logscale(1e-300, 1e300); })));
    for (int k = 0; k <= 22; k++) EXPECT_EQ(rm::log10(std::pow(10.0, k)), k) << k;  // exact powers of ten
}

TEST(RMath, PowOverItsRanges) {
    std::vector<std::pair<double, double>> tens, powers, randoms, any;
    points p;
    for (int k = 0; k < M; k++) tens.push_back({10.0, p.in(0, 3)});  // the block slider
    for (int k = 0; k < M; k++) powers.push_back({p.in(1, 1e4), static_cast<double>(static_cast<int>(p.in(-3, 8)))});
    for (int k = 0; k < M; k++) randoms.push_back({p.uniform() + 0x1p-60, 0.7});  // the densities of a prepared system
    for (int k = 0; k < M; k++) any.push_back({p.logscale(1e-10, 1e10), p.in(-30, 30)});
    report("pow(10, [0, 3]) (block slider)", worst2(rm::pow, mpfr_pow, tens));
    report("pow([1, 1e4], -3 ... 7) (double-well norm)", worst2(rm::pow, mpfr_pow, powers));
    report("pow((0, 1), 0.7)", worst2(rm::pow, mpfr_pow, randoms));
    report("pow([1e-10, 1e10], [-30, 30])", worst2(rm::pow, mpfr_pow, any));
    for (int k = -20; k <= 20; k++) EXPECT_EQ(rm::pow(10.0, k), std::pow(10.0, k)) << k;  // exact where they are exact
    EXPECT_EQ(rm::pow(-2.0, 3), -8.0);
    EXPECT_EQ(rm::pow(2.0, 0.5), std::sqrt(2.0));
}

TEST(RMath, SinCosOverTheirRanges) {
    // Box-Muller draws phi in [-pi, pi); the profiles' centre kappa x in [0, 2 pi)
    for (auto [name, lo, hi] : {std::tuple<const char*, double, double>{"[-pi, pi] (Gaussian numbers)", -M_PI, M_PI},
                                {"[0, 2 pi] (profile centre)", 0, 2 * M_PI},
                                {"[-1e-3, 1e-3]", -1e-3, 1e-3},
                                {"[-100, 100]", -100, 100},
                                {"[-1e6, 1e6]", -1e6, 1e6}}) {
        const std::vector<double> xs = sample(M, [lo = lo, hi = hi](points& p) { return p.in(lo, hi); });
        report((std::string("sin ") + name).c_str(), worst1(rm::sin, mpfr_sin, xs));
        report((std::string("cos ") + name).c_str(), worst1(rm::cos, mpfr_cos, xs));
    }
    // near the multiples of pi/2, where the reduction cancels
    std::vector<double> near;
    for (int k = -40; k <= 40; k++)
        for (int j = -3; j <= 3; j++) near.push_back(std::nextafter(k * M_PI_2, j * 1e300) + j * 1e-15);
    report("sin near k pi/2", worst1(rm::sin, mpfr_sin, near));
    report("cos near k pi/2", worst1(rm::cos, mpfr_cos, near));
}

TEST(RMath, Atan2OverItsRange) {
    std::vector<std::pair<double, double>> sums, any, steep;
    points p;
    // sums of sines and cosines of N particles (the profile centre)
    for (int k = 0; k < M; k++) sums.push_back({p.in(-3000, 3000), p.in(-3000, 3000)});
    for (int k = 0; k < M; k++) any.push_back({(p.uniform() < 0.5 ? -1 : 1) * p.logscale(1e-200, 1e200),
                                               (p.uniform() < 0.5 ? -1 : 1) * p.logscale(1e-200, 1e200)});
    for (int k = 0; k < M; k++) steep.push_back({p.in(-1, 1), p.in(-1, 1) * 1e-6});
    report("atan2 [-3000, 3000]^2 (profile centre)", worst2(rm::atan2, mpfr_atan2, sums));
    report("atan2 +-[1e-200, 1e200]^2", worst2(rm::atan2, mpfr_atan2, any));
    report("atan2 near the y axis", worst2(rm::atan2, mpfr_atan2, steep));
}

TEST(RMath, CbrtOverItsRanges) {
    std::vector<double> counts;
    for (int n = 1; n <= 3000; n++) counts.push_back(n);
    report("cbrt 1 ... 3000 (N slider)", worst1(rm::cbrt, mpfr_cbrt, counts));
    report("cbrt +-[1e-300, 1e300]", worst1(rm::cbrt, mpfr_cbrt, sample(M, [](points& p) {
        return (p.uniform() < 0.5 ? -1 : 1) * p.logscale(1e-300, 1e300);
    })));
    report("cbrt subnormal", worst1(rm::cbrt, mpfr_cbrt, sample(2000, [](points& p) { return p.logscale(5e-324, 2e-308); })));
    for (int n = 1; n <= 100; n++) EXPECT_EQ(rm::cbrt(n * n * n), n) << n;  // exact cubes stay exact
}

// The values C99 defines exactly: the same as the system's library gives.
TEST(RMath, SpecialValuesAsC99) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    auto same = [](double a, double b) {
        return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
    };
    const double xs[] = {0.0, -0.0, 1.0, -1.0, 0.5, -0.5, 2.0, -2.0, 3.0, -3.0, inf, -inf, nan, 1e-310, 800, -800, 1e300};
    for (double x : xs) {
        if (!std::isfinite(x) || x == 0 || std::fabs(x) >= 800) {
            EXPECT_TRUE(same(rm::exp(x), std::exp(x))) << "exp " << x;
        }
        if (!std::isfinite(x) || x <= 0 || x == 1) {
            EXPECT_TRUE(same(rm::log(x), std::log(x))) << "log " << x;
        }
        if (!std::isfinite(x) || x == 0) {
            EXPECT_TRUE(same(rm::cbrt(x), std::cbrt(x))) << "cbrt " << x;
        }
        if (!std::isfinite(x) || x == 0) {
            EXPECT_TRUE(same(rm::sin(x), std::sin(x))) << "sin " << x;
            EXPECT_TRUE(same(rm::cos(x), std::cos(x))) << "cos " << x;
            EXPECT_TRUE(same(rm::log10(x), std::log10(x))) << "log10 " << x;
        }
        for (double y : xs) {
            const bool exact_case = !std::isfinite(x) || !std::isfinite(y) || x == 0 || y == 0 ||
                                    x == 1 || (x < 0 && y != std::floor(y));
            if (exact_case) {
                EXPECT_TRUE(same(rm::pow(x, y), std::pow(x, y))) << "pow " << x << " " << y;
            }
            const bool axis = !std::isfinite(x) || !std::isfinite(y) || x == 0 || y == 0;
            if (axis) {
                EXPECT_TRUE(same(rm::atan2(y, x), std::atan2(y, x))) << "atan2 " << y << " " << x;
            }
        }
    }
}
