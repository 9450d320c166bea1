// Particle colouring: the colour modes and the colours of the prepared systems.
#include "prepare/colors.h"

#include <cmath>
#include <cstdio>

#include "engine/linkcell.h"
#include "engine/pairs.h"
#include "model/controls.h"
#include "model/random.h"
#include "model/state.h"

namespace partikum {

const int nbrcol[8] = {
    rgbcolor(230, 159, 0),    // 0 orange
    rgbcolor(86, 180, 233),   // 1 sky blue
    rgbcolor(0, 158, 115),    // 2 bluish green
    rgbcolor(204, 121, 167),  // 3 reddish purple
    rgbcolor(0, 114, 178),    // 4 blue
    rgbcolor(213, 94, 0),     // 5 vermilion
    COL_FOREGROUND,           // 6: the perfect hexagonal environment, black
    rgbcolor(240, 228, 66),   // 7 and more: yellow
};

int shownbrs = 0;
int speedmode = 0;
int showspeeds = 0;
double speedscale = 1;
int nbrcount[NCAP];
double trace = 64;
int circle[2] = {2, 2};

void molblack() {
    for (int i = 0; i < N; i++) molcol[i] = COL_BLACK;
}

void randomcolors() {
    // A random 24-bit number gives the three colour bytes.
    for (int i = 0; i < N; i++) molcol[i] = static_cast<int>(irnd(16777216u) * 256u);
}

void y_split() {
    // Bisection for the median height: find a level with half or half + 1
    // particles below it in the view (y > level). When several particles
    // share the median height no such level may exist; the search then stops
    // as soon as halving the step no longer moves the level.
    double level = Lh, step = Lh;
    const int half = N / 2;
    int c;
    for (;;) {
        c = 0;
        for (int i = 0; i < N; i++)
            if (r[i].y > level) c++;
        double next;
        if (c < half) {
            step /= 2;
            next = level - step;
        } else if (c > half + 1) {
            step /= 2;
            next = level + step;
        } else {
            break;
        }
        if (next == level) break;  // the step is below the resolution of the level
        level = next;
    }
    if (debug) std::printf("%d red  %d blue  N=%d  ymedian/L=%g\n", c, N - c, N, level / L);
    for (int i = 0; i < N; i++) molcol[i] = r[i].y > level ? COL_VERMILION : COL_BLUE;
}

namespace {

using namespace lcgrid;

struct NeighbourOp {
    static constexpr bool twoatonce = false;
    double cut = ss.nbrq;
    void operator()(int k, double, double, double rr) const {
        if (rr < cut) {
            nbrcount[lsloc.i]++;
            nbrcount[packsite[k]->i]++;
        }
    }
};


#ifdef PARTIKUM_LJ4
// The neighbour counts four candidates at a time:
// the partners of a span follow each other in the packed mirror, so their
// counts (packcount, in packed order) take one vector addition per four; the
// particle's own count takes the sum.
int packcount[NCAP + 3];

__attribute__((target("avx2"))) void widenbrspan(int k, int k1) {
    const __m256d xi = _mm256_set1_pd(lsloc.r.x), yi = _mm256_set1_pd(lsloc.r.y);
    const __m256d cut = _mm256_set1_pd(ss.nbrq);
    const __m256i end = _mm256_set1_epi64x(k1), step = _mm256_set1_epi64x(4);
    const __m256i low = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);  // low halves of the 64-bit lanes
    __m256i idx = _mm256_setr_epi64x(k, k + 1, k + 2, k + 3);
    int own = 0;
    for (; k < k1; k += 4, idx = _mm256_add_epi64(idx, step)) {
        const __m256d valid = _mm256_castsi256_pd(_mm256_cmpgt_epi64(end, idx));
        const __m256d dx = _mm256_sub_pd(xi, _mm256_loadu_pd(packx + k));
        const __m256d dy = _mm256_sub_pd(yi, _mm256_loadu_pd(packy + k));
        const __m256d rr = _mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy));
        const __m256d in = _mm256_and_pd(_mm256_cmp_pd(rr, cut, _CMP_LT_OQ), valid);  // -1 where a neighbour
        own += __builtin_popcount(static_cast<unsigned>(_mm256_movemask_pd(in)));
        const __m128i minus = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(_mm256_castpd_si256(in), low));
        __m128i* c = reinterpret_cast<__m128i*>(packcount + k);
        _mm_storeu_si128(c, _mm_sub_epi32(_mm_loadu_si128(c), minus));
    }
    packcount[packpos[lsloc.i]] += own;
}

struct WideNeighbourOp {};

// The pair operation on each partner of the span: the four-wide loop.
inline void span(int k, int k1, const WideNeighbourOp&) {
    if (k < k1) widenbrspan(k, k1);
}

// The scan of the colouring with the wide kernel, then the counts from
// packed order into nbrcount.
void neighbours_wide(linklist_s** cell) {
    std::fill(packcount, packcount + N + 3, 0);
    scan(cell, SpanVisit<WideNeighbourOp>{ss.ncell});
    for (int k = 0; k < N; k++) nbrcount[packsite[k]->i] += packcount[k];
}


#endif

// The neighbour counts through the cells (R = ss.rlc = ss.nbr): for every
// pair closer than ss.nbr one neighbour more for each particle in nbrcount
// (cleared by the caller).
void neighbours_cells() {
    linklist_s** cell = linklist();
#ifdef PARTIKUM_LJ4
    if (linkcell_wide_on()) {
        neighbours_wide(cell);
        return;
    }
#endif
    scan(cell, SpanVisit<NeighbourOp>{ss.ncell});
}

}  // namespace

void neighbors() {
    // Coordination number: the other particles closer than ss.nbr, with the
    // nearest image in the periodic directions, each pair once: through the
    // linked cells when ss.nbr fits in half the box, else the plain pair loop.
    static int count[NCAP];
    const int* n = count;
    if (pair_path(FOR_NEIGHBOURS, ss.nbr) == PATH_CELLS) {
        for (int i = 0; i < N; i++) nbrcount[i] = 0;
        ss.rlc = ss.nbr;
        neighbours_cells();
        n = nbrcount;
    } else {
        const bool px = bc != BC_BOX, py = bc == BC_PERIODIC;
        for (int i = 0; i < N; i++) count[i] = 0;
        for (int i = 0; i < N; i++)
            for (int j = i + 1; j < N; j++) {
                double dx = std::fabs(r[i].x - r[j].x), dy = std::fabs(r[i].y - r[j].y);
                if (px) dx = nidist(dx);
                if (py) dy = nidist(dy);
                if (dx * dx + dy * dy < ss.nbrq) {
                    count[i]++;
                    count[j]++;
                }
            }
    }
    for (int i = 0; i < N; i++) molcol[i] = nbrcol[n[i] < 7 ? n[i] : 7];
}

void art() {
    // The phase grows from one particle to the next by 2 pi i / N and the
    // whole pattern turns once per `trace` sweeps (MC) or steps (MD).
    const double twopi = 6.283185307179586;
    double phi = t / trace;
    if (isMD(method)) phi /= dt;
    if (!std::isfinite(phi)) phi = 0;  // no time step yet: start the pattern at phase 0
    for (int i = 0; i < N; i++) {
        phi = std::fmod(phi + twopi * i / N, twopi);
        const int red = static_cast<int>(std::floor(127.9999 * std::cos(phi) + 128));
        const int green = static_cast<int>(std::floor(127.9999 * std::cos(phi + 2.0943951023931953) + 128));
        const int blue = static_cast<int>(std::floor(127.9999 * std::cos(phi + 4.1887902047863905) + 128));
        molcol[i] = rgbcolor(red, green, blue);
    }
}

int speedcolor(double v) {
    // five stops of a blue-green-yellow map, linearly between them
    static const int stop[5][3] = {{68, 1, 84}, {59, 82, 139}, {33, 145, 140}, {94, 201, 98}, {253, 231, 37}};
    double s = speedscale > 0 ? v / speedscale : 0;
    s = s < 0 ? 0 : s > 1 ? 1 : s;
    const double p = s * 4;
    const int k = p >= 4 ? 3 : static_cast<int>(p);
    const double f = p - k;
    auto mix = [&](int c) { return static_cast<int>(stop[k][c] + f * (stop[k + 1][c] - stop[k][c]) + 0.5); };
    return rgbcolor(mix(0), mix(1), mix(2));
}

void speedcolors() {
    speedscale = 3 * std::sqrt(T);  // beyond it only 1e-2 of Maxwell-Boltzmann
    for (int i = 0; i < N; i++) {
        const double s = isMD(method) ? std::sqrt(v[i].x * v[i].x + v[i].y * v[i].y) : 0;
        molcol[i] = speedcolor(s);
    }
}

void apply_colormode() {
    shownbrs = 0;
    showspeeds = 0;
    switch (static_cast<int>(colormode->value())) {
        case CM_BLACK:
            molblack();
            colormode->value(CM_KEEP);
            break;
        case CM_ONE:
            for (int i = 1; i < N; i++) molcol[i] = COL_ORANGE;
            molcol[0] = COL_FOREGROUND;  // the one particle to follow
            colormode->value(CM_KEEP);
            break;
        case CM_YSPLIT:
            y_split();
            colormode->value(CM_KEEP);
            break;
        case CM_NEIGHBORS:
            shownbrs = 1;
            neighbors();
            break;

        case CM_RANDOM:
            randomcolors();
            colormode->value(CM_KEEP);
            break;
        case CM_ART:
            art();
            break;
        default:  // Keep, or the Speed mode
            if (speedmode) {
                showspeeds = 1;
                speedcolors();
            }
            return;
    }
    speedmode = 0;  // another colour mode was chosen
}

void start_speedcolors() {
    speedmode = 1;
    colormode->value(CM_KEEP);
}

}  // namespace partikum
