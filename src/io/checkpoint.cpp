// Exact checkpoints (checkpoint.h): the archive of every layer's state in one
// fixed order, with a text head and a CRC-32.
#include "io/checkpoint.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <algorithm>
#include <cstring>

#include "cycle/frame.h"
#include "engine/mccells.h"
#include "engine/methods.h"
#include "engine/thermostats.h"
#include "engine/verlet.h"
#include "io/reset.h"
#include "measure/blocks.h"
#include "measure/graphs.h"
#include "measure/heatcap.h"
#include "measure/measure.h"
#include "measure/msd.h"
#include "measure/profiles.h"
#include "measure/protocol.h"
#include "model/archive.h"
#include "model/controls.h"
#include "model/outfile.h"
#include "model/potentials.h"
#include "model/random.h"
#include "model/speed.h"
#include "model/state.h"
#include "model/walls.h"
#include "partikum_version.h"
#include "prepare/colors.h"
#include "prepare/hands.h"
#include "prepare/initcfg.h"

namespace partikum {

namespace {

constexpr int FORMAT = 1;
constexpr const char* MAGIC = "PARTIKUM checkpoint";
constexpr size_t MAX_BYTES = size_t(1) << 31;  // far beyond any state (3000 disks, 2^23 frames)

uint32_t crc32(const std::string& s) {
    static uint32_t table[256];
    if (!table[1])
        for (uint32_t k = 0; k < 256; k++) {
            uint32_t c = k;
            for (int j = 0; j < 8; j++) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[k] = c;
        }
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char ch : s) c = table[(c ^ ch) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// What the data's layout depends on: the sizes of the records and tables
// copied as bytes, and the byte order of a double. Another build or
// processor gives another number, and its checkpoints are refused.
uint64_t layout() {
    const double probe = 1.0 / 3.0;
    unsigned char b[sizeof probe];
    std::memcpy(b, &probe, sizeof b);
    const uint64_t parts[] = {sizeof(En_s), sizeof(ss_s), sizeof(speed_s), sizeof(blockresult_s),
                              sizeof(vector), sizeof(void*), NMAX, NCAP, RND_RING, NBINS, NRING, NSUM,
                              NSLIDERS, NBUTTONS, NPARMS, b[0], b[7]};
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (uint64_t p : parts) {
        for (int k = 0; k < 8; k++) {
            h ^= (p >> (8 * k)) & 0xFF;
            h *= 1099511628211ull;
        }
    }
    return h;
}

// The controls: every slider, button and choice, value and visibility.
void controls_archive(archive_s& a) {
    auto one = [&a](Control* c) {
        double x = c->value();
        bool shown = c->visible();
        a.pod(x);
        a.pod(shown);
        if (a.saving) return;
        c->value(x);
        c->visible(shown);
    };
    for (Control* c : sliders) one(c);
    for (Control* c : buttons) one(c);
    for (Control* c : Parms) one(c);
    for (Control* c : {molsize, drawmode, colormode, incl, run, setd}) one(c);
}

// The force field's numbers (its functions are set up again from ff and c;
// the pair function of the cell loops goes as which of them it is).
void ss_archive(archive_s& a, ss_s& s, int& which, unsigned long& gen) {
    for (double* x : {&s.r0, &s.c, &s.r0q, &s.cq, &s.A, &s.B, &s.a, &s.aq, &s.b, &s.bq, &s.nbr, &s.nbrq, &s.B2,
                      &s.rlc, &s.rrscale, &s.dU})
        a.pod(*x);
    a.array(s.dwf, 5);
    a.bounded(s.ff, 0, FF_NONE);
    a.bounded(s.ncell, 0, 1000);
    a.pod(s.lcauto);
    const pairfn known[] = {nullptr, u, f, ufull, ffull};
    which = 0;
    for (int k = 0; k < 5; k++)
        if (s.lcf == known[k]) which = k;
    a.bounded(which, 0, 4);
    gen = ssgen;
    a.pod(gen);
}

// The simulation state of the model layer, and what the layers above keep
// in plain program-wide variables.
void model_archive(archive_s& a, ss_s& s, int& lcf_which, unsigned long& gen) {
    // The particle arrays as far as the window's range reaches or N goes
    // beyond it: entries past N matter too (a disk inserted later takes
    // some of its values from there).
    constexpr int capacity = static_cast<int>(sizeof r / sizeof r[0]);
    a.bounded(N, 1, capacity);
    int extent = N > NMAX ? N : NMAX;
    a.bounded(extent, N, capacity);
    const size_t n = static_cast<size_t>(extent);
    for (vector* p : {r, v, ::partikum::a, r0, rpbc, vlast, vllast}) a.array(p, n);
    a.array(wnbrs, n);
    a.array(molcol, n);
    a.array(pinned, n);
    a.bounded(npinned, 0, N);
    a.pod(handwork);
    for (double* x : {&L, &Lh, &T, &P, &tau, &qtau, &dt, &dtadj, &dtfixed, &d, &dV, &acc, &walldens, &gravity, &t,
                      &Tk, &bag, &Econserved, &dropvel, &xi, &xiv, &xivlast, &xivllast, &xivpred, &lambdav,
                      &lambdavlast, &lambdavllast, &lambdavpred})
        a.pod(*x);
    a.bounded(method, 0, NMETHODS - 1);
    a.bounded(mauto, 0, NMETHODS - 1);
    a.pod(mcstart);
    a.bounded(bc, BC_BOX, BC_PERIODIC);
    a.bounded(walls, 0, 15);
    for (int* k : {&accepted, &Vaccepted, &nimg, &justreset, &errmessage, &lasterrmessage, &wasMDerror}) a.pod(*k);
    a.bytes(&En, offsetof(En_s, Nf));  // the doubles; the count apart (no padding bytes in the file)
    a.pod(En.Nf);
    ss_archive(a, s, lcf_which, gen);
    // the random generator
    a.array(ra, RND_RING);
    a.pod(nd);
    a.pod(phase);
    a.pod(gauss2);
    // timing of the frames, the controls and the view's settings
    a.pod(speed);
    controls_archive(a);
    a.pod(Show);
    a.pod(lastShow);
    a.pod(trace);
    a.array(circle, 2);
    for (int* k : {&shownbrs, &speedmode, &showspeeds}) a.pod(*k);
    a.pod(speedscale);
    a.pod(dragwork);
    int cfg = lastcfg;
    a.bounded(cfg, 0, CFG_NONE);
    lastcfg = static_cast<cfg_t>(cfg);
    // distributions and displacements of the measurement
    a.array(hist, NBINS + 1);
    a.array(rhosum, NBINS);
    a.pod(shift);
    a.pod(spd_dv);
    a.pod(MSDskip);
    // the recording's switch and the protocol's name and number
    a.pod(files.on);
    a.pod(files.was);
    a.pod(files.num);
    a.pod(files.sep);
    int len = static_cast<int>(std::strlen(files.name));
    a.bounded(len, 0, static_cast<int>(sizeof files.name) - 1);
    a.bytes(files.name, static_cast<size_t>(len));
    if (!a.saving) files.name[len] = 0;
}

// Every layer, in one order; the force field is set up between the model
// and the engine, so that the lists built for it are recognised as current.
void state_archive(archive_s& a) {
    ss_s s = ss;
    int which = 0;
    unsigned long gen = 0;
    model_archive(a, s, which, gen);
    if (!a.saving && !a.failed) {
        // the pair functions of this process for the force field, then the
        // numbers as they were, the cell loops' function among them, and the
        // generation the lists were built under
        setss(s.ff == FF_NONE ? FF_LJ : s.ff, s.c);
        const pairfn known[] = {nullptr, u, f, ufull, ffull};
        s.lcf = known[which];
        ss = s;
        ssgen = gen;
        setwalls();
        files.ext = files.name + std::strlen(files.name);
    }
    verlet_archive(a);
    mcgrid_archive(a);
    thermostats_archive(a);
    recoveries_archive(a);
    measure_archive(a);
    protocol_archive(a);
    blocks_archive(a);
    heatcap_archive(a);
    graphs_archive(a);
    frame_archive(a);
}

// A state the frames can run with (the checks of the .sim loader that a
// file with a valid CRC could still break: only a made-up one would).
bool runnable() {
    auto finite = [](double x) { return std::isfinite(x); };
    if (!(finite(L) && L > 0 && finite(T) && T > 0 && finite(dt) && dt > 0 && finite(t))) return false;
    for (int i = 0; i < N; i++) {
        if (!finite(r[i].x) || !finite(r[i].y) || !finite(v[i].x) || !finite(v[i].y)) return false;
        if (r[i].x < -L || r[i].x > 2 * L || r[i].y < -L || r[i].y > 2 * L) return false;
    }
    for (Control* c : sliders)
        if (!finite(c->value())) return false;
    return speed.stride >= 0 && speed.stride <= 10;
}

}  // namespace

int write_checkpoint(const char* path, std::string* why) {
    archive_s a;
    a.saving = true;
    state_archive(a);
    char head[200];
    std::snprintf(head, sizeof head, "%s %d\nprogram %s\nlayout %016" PRIx64 "\nbytes %zu\ncrc32 %08" PRIx32 "\n\n",
                  MAGIC, FORMAT, PARTIKUM_VERSION, layout(), a.data.size(), crc32(a.data));
    outfile_s o;
    errno = 0;
    if (!out_open(o, path)) {
        if (why) *why = out_reason(o);
        return o.err ? o.err : EIO;
    }
    std::fputs(head, o.fp);
    std::fwrite(a.data.data(), 1, a.data.size(), o.fp);
    if (!out_commit(o)) {
        if (why) *why = out_reason(o);
        return o.err ? o.err : EIO;
    }
    return 0;
}

int read_checkpoint(const char* path, std::string* why) {
    auto refuse = [why](const std::string& text) {
        if (why) *why = text;
        return 1;
    };
    std::FILE* in = std::fopen(path, "rb");
    if (!in) return refuse(std::string("cannot read \"") + path + "\": " + std::strerror(errno));
    char line[5][128];
    for (auto& l : line) {
        if (!std::fgets(l, sizeof l, in)) l[0] = 0;
    }
    int format = 0;
    char program[64] = "";
    uint64_t lay = 0;
    size_t n = 0;
    uint32_t crc = 0;
    const std::string name = std::string("\"") + path + "\"";
    char magic[64];
    std::snprintf(magic, sizeof magic, "%s %%d\n", MAGIC);
    if (std::sscanf(line[0], magic, &format) != 1) {
        std::fclose(in);
        return refuse(name + " is no PARTIKUM checkpoint");
    }
    if (format != FORMAT) {
        std::fclose(in);
        return refuse(name + " is a checkpoint of format " + std::to_string(format) + ", this program reads format " +
                      std::to_string(FORMAT));
    }
    if (std::sscanf(line[1], "program %63s", program) != 1 || std::sscanf(line[2], "layout %" SCNx64, &lay) != 1 ||
        std::sscanf(line[3], "bytes %zu", &n) != 1 || std::sscanf(line[4], "crc32 %" SCNx32, &crc) != 1 ||
        std::fgetc(in) != '\n') {
        std::fclose(in);
        return refuse(name + ": the head of the checkpoint is damaged");
    }
    if (std::strcmp(program, PARTIKUM_VERSION) != 0 || lay != layout()) {
        std::fclose(in);
        return refuse(name + " was written by another build of the program (" + program +
                      "): a checkpoint continues a run only in the build that wrote it");
    }
    if (n > MAX_BYTES) {
        std::fclose(in);
        return refuse(name + ": the checkpoint's size is damaged");
    }
    archive_s a;
    a.saving = false;
    a.data.resize(n);
    const size_t got = n ? std::fread(&a.data[0], 1, n, in) : 0;
    const bool extra = std::fgetc(in) != EOF;
    std::fclose(in);
    if (got != n || extra) return refuse(name + ": the checkpoint is cut or has trailing bytes");
    if (crc32(a.data) != crc) return refuse(name + ": the checkpoint's data is damaged (CRC mismatch)");
    state_archive(a);
    if (a.failed || a.pos != a.data.size() || !runnable()) {
        reset_state();
        return refuse(name + ": the checkpoint's data does not fit this program");
    }
    return 0;
}

}  // namespace partikum
