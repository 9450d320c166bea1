// The program's own transcendental functions (see rmath.h).
//
// Each function reduces its argument to a small interval exactly (or in
// double-double), sums a Taylor series there and adds the leading terms in
// double-double, so that only the last addition rounds noticeably. The
// coefficients are 1/n! and 1/n written as quotients of exactly
// representable numbers, which every compiler rounds correctly; the other
// constants are the doubles nearest to pi/2, ln 2 ... and their remainders,
// written in hexadecimal so that no decimal conversion stands between.
#include "model/rmath.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace partikum {
namespace rmath {

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// A double-double: the value hi + lo with |lo| at most half a unit of hi.
struct dd {
    double hi, lo;
};

// a + b exactly, for any a and b.
inline dd two_sum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}
// a + b exactly, for |a| >= |b| (or a = 0).
inline dd fast_two_sum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}
// a * b exactly (for |a|, |b| below 2^995): the halves of 26 bits of each
// factor multiply without rounding.
inline void halves(double a, double& h, double& l) {
    const double c = 134217729.0 * a;  // 2^27 + 1
    h = c - (c - a);
    l = a - h;
}
inline dd two_prod(double a, double b) {
    const double p = a * b;
    double ah, al, bh, bl;
    halves(a, ah, al);
    halves(b, bh, bl);
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}
inline dd add(dd a, dd b) {
    const dd s = two_sum(a.hi, b.hi);
    return fast_two_sum(s.hi, (s.lo + a.lo) + b.lo);
}
inline dd mul(dd a, dd b) {
    const dd p = two_prod(a.hi, b.hi);
    return fast_two_sum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}
inline dd neg(dd a) { return {-a.hi, -a.lo}; }

inline std::uint64_t bits(double x) {
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}
inline double from_bits(std::uint64_t b) {
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}
inline bool negative(double x) { return (bits(x) >> 63) != 0; }
inline double magnitude(double x) { return from_bits(bits(x) & 0x7fffffffffffffffULL); }
inline bool finite(double x) { return ((bits(x) >> 52) & 0x7ff) != 0x7ff; }

// The integer nearest to v (ties to even), for |v| < 2^51.
inline double nearest(double v) {
    constexpr double big = 6755399441055744.0;  // 1.5 * 2^52
    return (v + big) - big;
}
// 2^k for -1022 <= k <= 1023.
inline double pow2(int k) { return from_bits(static_cast<std::uint64_t>(k + 1023) << 52); }
// y 2^k with at most one rounding (into the subnormal range or to infinity),
// for 0.5 <= y < 2 and -1100 < k < 1100.
inline double scale(double y, int k) {
    if (k > 1023) return y * pow2(1023) * pow2(k - 1023);
    if (k < -1022) return y * pow2(k + 1000) * pow2(-1000);
    return y * pow2(k);
}

// The exponent e and the mantissa m in [1, 2) of a positive finite x = m 2^e.
inline double mantissa(double x, int& e) {
    e = 0;
    if ((bits(x) >> 52) == 0) {  // subnormal: made normal exactly
        x *= 0x1p54;
        e = -54;
    }
    const std::uint64_t b = bits(x);
    e += static_cast<int>(b >> 52) - 1023;
    return from_bits((b & 0x000fffffffffffffULL) | 0x3ff0000000000000ULL);
}

// ln 2 as the nearest double of 42 bits (so that k ln2 is exact for |k| < 2^11)
// plus the remainder, and as a double-double; 1/ln 2.
constexpr double LN2_42 = 0x1.62e42fefa3800p-1, LN2_42LO = 0x1.ef35793c76730p-45;
constexpr dd LN2 = {0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56};
constexpr double INVLN2 = 0x1.71547652b82fep+0;
constexpr dd INVLN10 = {0x1.bcb7b1526e50ep-2, 0x1.95355baaafad3p-57};
constexpr double SQRT2 = 0x1.6a09e667f3bcdp+0;
// pi/2 in three pieces (the first two of 33 bits, so k times each is exact
// for |k| < 2^20), and pi, pi/2, pi/4 as double-doubles; 2/pi.
constexpr double PIO2_1 = 0x1.921fb54400000p+0, PIO2_2 = 0x1.0b4611a600000p-34, PIO2_3 = 0x1.3198a2e037073p-69;
constexpr dd PI = {0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53};
constexpr dd PIO2 = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};
constexpr dd PIO4 = {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55};
constexpr double INVPIO2 = 0x1.45f306dc9c883p-1;
// tan(pi/8) as a double and the arc tangent of exactly that double.
constexpr double TAN_PIO8 = 0x1.a827999fcef32p-2;
constexpr dd ATAN_TAN_PIO8 = {0x1.921fb54442d18p-2, 0x1.c398861b78b55p-59};

// Horner's rule, the highest coefficient last in c.
template <int n>
inline double horner(const double (&c)[n], double z) {
    double p = c[n - 1];
    for (int k = n - 2; k >= 0; k--) p = p * z + c[k];
    return p;
}

// e^(zh + zl) for -746 < zh < 710, |zl| <= ulp(zh): z = k ln2 + r with |r|
// <= ln2/2, e^r = 1 + r + r^2/2 + r^3 (1/3! + r/4! + ... + r^12/15!), the
// first three terms in double-double (the series' remainder is below 2^-68).
double exp_dd(double zh, double zl) {
    static constexpr double c[] = {1.0 / 6,           1.0 / 24,           1.0 / 120,         1.0 / 720,
                                   1.0 / 5040,        1.0 / 40320,        1.0 / 362880,      1.0 / 3628800,
                                   1.0 / 39916800,    1.0 / 479001600,    1.0 / 6227020800., 1.0 / 87178291200.,
                                   1.0 / 1307674368000.};
    const double kd = nearest(zh * INVLN2);
    const double t = zh - kd * LN2_42;  // exact
    dd r = two_sum(t, -(kd * LN2_42LO));
    r = two_sum(r.hi, r.lo + zl);
    const double h = r.hi;
    const dd one = two_sum(1.0, h);
    dd sq = two_prod(h, h);
    sq.hi *= 0.5;
    sq.lo *= 0.5;
    const dd s = two_sum(one.hi, sq.hi);
    const double lo = ((((one.lo + s.lo) + sq.lo) + r.lo) + r.lo * h) + h * h * h * horner(c, h);
    return scale(s.hi + lo, static_cast<int>(kd));
}

// ln x as a double-double for positive finite x: x = 2^e m with m in
// [sqrt(1/2), sqrt(2)], ln m = 2 atanh(s) with s = (m - 1)/(m + 1),
// |s| <= 0.172, = 2s + 2s^3/3 + s^5 (2/5 + 2s^2/7 + ... + 2s^20/25)
// (remainder below 2^-68 of the result); s, 2s^3/3 and e ln2 in double-double.
dd log_dd(double x) {
    static constexpr double c[] = {2.0 / 5,  2.0 / 7,  2.0 / 9,  2.0 / 11, 2.0 / 13, 2.0 / 15,
                                   2.0 / 17, 2.0 / 19, 2.0 / 21, 2.0 / 23, 2.0 / 25};
    int e;
    double m = mantissa(x, e);
    if (m > SQRT2) {
        m *= 0.5;
        e += 1;
    }
    const double f = m - 1.0;  // exact
    const dd d = two_sum(m, 1.0);
    const double s = f / d.hi;
    const dd sd = two_prod(s, d.hi);
    const double sl = (((f - sd.hi) - sd.lo) - s * d.lo) / d.hi;
    // 2s^3/3 = t + tl in double-double as well (its rounding would be
    // 2^-60 of ln m, too much for pow), with s = s + sl in it to first order
    const dd s2 = two_prod(s, s);
    dd s3 = two_prod(s2.hi, s);
    s3.lo += s2.lo * s;
    const double t = (2 * s3.hi) / 3;
    const dd t3 = two_prod(t, 3.0);
    const double tl = ((((2 * s3.hi - t3.hi) - t3.lo) + 2 * s3.lo) / 3) + 2 * s2.hi * sl;
    const double z = s2.hi;
    const double tail = s * z * z * horner(c, z);
    const double ed = static_cast<double>(e);
    const dd a = two_prod(ed, LN2.hi);  // zero for e = 0
    const dd b = two_sum(a.hi, 2 * s);
    const dd bt = two_sum(b.hi, t);
    const double lo = (((((bt.lo + b.lo) + a.lo) + ed * LN2.lo) + 2 * sl) + tl) + tail;
    return two_sum(bt.hi, lo);
}

// x = k pi/2 + r with |r| <= pi/4 (a little more far out), r as a
// double-double; returns k mod 4. Exact reduction (Cody and Waite) for
// |x| < 1.5e6; beyond, x is first taken modulo the double nearest 2 pi
// (exact, but that double is not 2 pi: accuracy is lost there).
int reduce(double x, dd& r) {
    if (magnitude(x) >= 1.5e6) x = std::fmod(x, 2 * PI.hi);
    const double kd = nearest(x * INVPIO2);
    const double t = x - kd * PIO2_1;  // exact
    const dd a = two_sum(t, -(kd * PIO2_2));
    const dd b = two_sum(a.hi, -(kd * PIO2_3));
    r = two_sum(b.hi, b.lo + a.lo);
    return static_cast<int>(static_cast<long long>(kd) & 3);
}

// sin r for |r| <= pi/4 + small: r - r^3/6 in double-double, then
// r^5 (1/5! - r^2/7! + ... - r^14/19!) (remainder below 2^-72 of r).
double sin_k(dd r) {
    static constexpr double c[] = {1.0 / 120,
                                   -1.0 / 5040,
                                   1.0 / 362880,
                                   -1.0 / 39916800,
                                   1.0 / 6227020800.,
                                   -1.0 / 1307674368000.,
                                   1.0 / 355687428096000.,
                                   -1.0 / 121645100408832000.};
    const double h = r.hi, z = h * h;
    const dd h2 = two_prod(h, h);
    dd h3 = two_prod(h2.hi, h);
    h3.lo += h2.lo * h;
    const double q = h3.hi / 6;  // h^3/6 = q + ql
    const dd q6 = two_prod(q, 6.0);
    const double ql = (((h3.hi - q6.hi) - q6.lo) + h3.lo) / 6;
    const dd a = two_sum(h, -q);
    const double lo = (((a.lo - ql) + r.lo) - r.lo * z * 0.5) + h * z * z * horner(c, z);
    return a.hi + lo;
}

// cos r for |r| <= pi/4 + small: 1 - r^2/2 in double-double, then
// r^4 (1/4! - r^2/6! + ... + r^16/20!) (remainder below 2^-76).
double cos_k(dd r) {
    static constexpr double c[] = {1.0 / 24,
                                   -1.0 / 720,
                                   1.0 / 40320,
                                   -1.0 / 3628800,
                                   1.0 / 479001600,
                                   -1.0 / 87178291200.,
                                   1.0 / 20922789888000.,
                                   -1.0 / 6402373705728000.,
                                   1.0 / 2432902008176640000.};
    const double h = r.hi, z = h * h;
    dd h2 = two_prod(h, h);
    h2.lo += 2 * h * r.lo;
    const double half = h2.hi * 0.5, halflo = h2.lo * 0.5;  // exact
    const dd w = two_sum(1.0, -half);
    return w.hi + ((w.lo - halflo) + z * z * horner(c, z));
}

// atan q for q = qh + ql in [0, 1], as a double-double: q is moved to
// u = (q - c)/(1 + q c), |u| <= tan(pi/16) = 0.199, with c = 0, tan(pi/8)
// or 1, atan q = atan c + atan u, atan u = u - u^3/3 + ... + u^25/25
// (remainder below 2^-65 of u).
dd atan_dd(double qh, double ql) {
    static constexpr double c[] = {-1.0 / 3,  1.0 / 5,  -1.0 / 7,  1.0 / 9,  -1.0 / 11, 1.0 / 13,
                                   -1.0 / 15, 1.0 / 17, -1.0 / 19, 1.0 / 21, -1.0 / 23, 1.0 / 25};
    dd base = {0, 0};
    double uh = qh, ul = ql;
    if (qh >= 0.1989) {
        const double k = qh < 0.6682 ? TAN_PIO8 : 1.0;
        base = qh < 0.6682 ? ATAN_TAN_PIO8 : PIO4;
        const dd num = two_sum(qh, -k);
        const dd qk = two_prod(qh, k);
        const dd den = two_sum(1.0, qk.hi);
        const double denlo = (den.lo + qk.lo) + ql * k;
        uh = num.hi / den.hi;
        const dd p = two_prod(uh, den.hi);
        ul = ((((num.hi - p.hi) - p.lo) + (num.lo + ql)) - uh * denlo) / den.hi;
    }
    const double z = uh * uh;
    const dd s = two_sum(base.hi, uh);
    const double lo = ((s.lo + base.lo) + ul / (1 + z)) + uh * z * horner(c, z);
    return two_sum(s.hi, lo);
}

// atan(num/den) as a double-double for 0 < num <= den, both finite.
dd atan_ratio(double num, double den) {
    const double q = num / den;
    if (q < 0x1p-28) return {q, 0};  // atan q = q (1 - q^2/3): q^2/3 below 2^-57
    // both scaled to den in [1, 2) (exact: num is within 2^28 of den), for the remainder of q
    int e;
    mantissa(den, e);
    const double sc = scale(1.0, -e);
    const double n = num * sc, d = den * sc;
    const double qh = n / d;
    const dd p = two_prod(qh, d);
    return atan_dd(qh, ((n - p.hi) - p.lo) / d);
}

}  // namespace

double exp(double x) {
    if (x != x) return x + x;
    if (x > 709.79) return INF;
    if (x < -745.2) return 0.0;
    return exp_dd(x, 0.0);
}

double log(double x) {
    if (x != x) return x + x;
    if (x < 0) return NaN;
    if (x == 0) return -INF;
    if (x == INF) return x;
    const dd l = log_dd(x);
    return l.hi + l.lo;
}

double log10(double x) {
    if (x != x) return x + x;
    if (x < 0) return NaN;
    if (x == 0) return -INF;
    if (x == INF) return x;
    const dd l = mul(log_dd(x), INVLN10);
    return l.hi + l.lo;
}

double pow(double x, double y) {
    if (y == 0 || x == 1.0) return 1.0;
    if (x != x || y != y) return x + y;
    const double ay = magnitude(y);
    // 0: y is no integer, 1: an odd one, 2: an even one
    int kind = 0;
    if (ay >= 0x1p53) {
        kind = finite(y) ? 2 : 0;
    } else {
        const long long iy = static_cast<long long>(ay);
        if (static_cast<double>(iy) == ay) kind = (iy & 1) ? 1 : 2;
    }
    const double ax = magnitude(x);
    if (!finite(y)) {
        if (ax == 1.0) return 1.0;  // (-1)^(+-inf)
        return (ax < 1) == (y < 0) ? INF : 0.0;
    }
    const bool odd = kind == 1 && negative(x);
    if (x == 0) {
        if (y < 0) return odd ? -INF : INF;
        return odd ? -0.0 : 0.0;
    }
    if (!finite(x)) {
        const double v = y > 0 ? INF : 0.0;
        return odd ? -v : v;
    }
    if (x < 0 && kind == 0) return NaN;
    const dd l = log_dd(ax);
    const double z = y * l.hi;
    double v;
    if (z > 709.79) {
        v = INF;
    } else if (z < -745.2) {
        v = 0.0;
    } else {
        const dd p = two_prod(y, l.hi);
        const dd zz = two_sum(p.hi, p.lo + y * l.lo);
        v = exp_dd(zz.hi, zz.lo);
    }
    return odd ? -v : v;
}

double sin(double x) {
    if (!finite(x)) return x - x;
    if (magnitude(x) < 0x1p-26) return x;  // x^3/6 below half a unit of x
    dd r;
    switch (reduce(x, r)) {
        case 0: return sin_k(r);
        case 1: return cos_k(r);
        case 2: return -sin_k(r);
        default: return -cos_k(r);
    }
}

double cos(double x) {
    if (!finite(x)) return x - x;
    if (magnitude(x) < 0x1p-27) return 1.0;  // x^2/2 below half a unit of 1
    dd r;
    switch (reduce(x, r)) {
        case 0: return cos_k(r);
        case 1: return -sin_k(r);
        case 2: return -cos_k(r);
        default: return sin_k(r);
    }
}

double atan2(double y, double x) {
    if (x != x || y != y) return x + y;
    const double ax = magnitude(x), ay = magnitude(y);
    const bool left = negative(x);  // also for x = -0
    dd a;                           // the angle for y >= 0
    if (ay == 0) {
        a = left ? PI : dd{0, 0};
    } else if (!finite(ax) && !finite(ay)) {
        a = left ? add(PIO2, PIO4) : PIO4;
    } else if (!finite(ax)) {
        a = left ? PI : dd{0, 0};
    } else if (!finite(ay) || ax == 0) {
        a = PIO2;
    } else {
        a = ay <= ax ? atan_ratio(ay, ax) : add(PIO2, neg(atan_ratio(ax, ay)));
        if (left) a = add(PI, neg(a));
    }
    const double v = a.hi + a.lo;
    return negative(y) ? -v : v;
}

double cbrt(double x) {
    if (x == 0 || !finite(x)) return x + x;
    int e;
    const double m = mantissa(magnitude(x), e);
    // x = a 2^(3k) with a in [1, 8)
    const int k = e >= 0 ? e / 3 : -((2 - e) / 3);
    const double a = m * pow2(e - 3 * k);
    // Newton's steps from the chord (at most 11 % low), then one more
    // with the residual a - y^3 in double-double
    double y = 1.0 + (a - 1.0) / 7;
    for (int i = 0; i < 6; i++) y = (2 * y + a / (y * y)) / 3;
    const dd y2 = two_prod(y, y);
    dd y3 = two_prod(y2.hi, y);
    y3.lo += y2.lo * y;
    y += ((a - y3.hi) - y3.lo) / (3 * y2.hi);
    const double v = y * pow2(k);
    return negative(x) ? -v : v;
}

}  // namespace rmath
}  // namespace partikum
