// What a front end reads as numbers (see app.h "state, particles, results"):
// the state, the particles, the command language's answers, a recording's
// results, checkpoints and exports by name. Thin calls into the core.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "cycle/frame.h"
#include "engine/methods.h"
#include "engine/threads.h"
#include "io/checkpoint.h"
#include "io/command.h"
#include "io/lammps.h"
#include "io/simfile.h"
#include "measure/blocks.h"
#include "measure/graphs.h"
#include "measure/heatcap.h"
#include "measure/measure.h"
#include "measure/profiles.h"
#include "measure/protocol.h"
#include "model/controls.h"
#include "model/outfile.h"
#include "model/speed.h"
#include "model/state.h"
#include "model/virial.h"
#include "prepare/colors.h"
#include "prepare/initcfg.h"

namespace partikum::app {

status_s status() {
    status_s s;
    s.N = N;
    s.L = L;
    s.t = t;
    s.dt = dt;
    s.bc = bc;
    s.method = method;
    s.mauto = mauto;
    s.block = block;
    s.show = Show;
    s.threads = partikum::threads;
    s.stride = speed.stride;
    s.walls = partikum::walls;
    s.measurement = files.num;
    return s;
}

const char* method_name(int k) { return k >= 0 && k < NMETHODS ? methodinfo[k] : ""; }
int particle_limit() { return Nlimit; }
const vector* velocities() { return v; }

int set_particles(int n, const vector* pos, const vector* vel, std::string* why) {
    char text[200] = "";
    const int rc = take_particles(n, pos, vel, text, sizeof text);
    if (rc && why) *why = text;
    return rc ? 1 : 0;
}

void prepare(int k) { initcfg(static_cast<cfg_t>(k)); }

bool query(const char* name, std::vector<std::pair<std::string, double>>* values) {
    char saved[PRINTCMD_SIZE];
    std::memcpy(saved, printcmd, sizeof saved);
    std::string work = name ? name : "";
    parse_cmd(&work[0]);
    std::memcpy(printcmd, saved, sizeof saved);
    printcmd0 = printcmd + std::strlen(printcmd);
    if (lastcmd.error) return false;
    if (values) {
        values->clear();
        for (int k = 0; k < lastcmd.n; k++) values->emplace_back(lastcmd.name[k], lastcmd.value[k]);
    }
    return true;
}

bool colour_is_index(int c) { return colorisindex(c); }
size_t protocol_name_max() { return PROTOCOL_NAME_MAX; }

int read_checkpoint(const char* path, std::string* why) { return partikum::read_checkpoint(path, why); }

int export_ff_as(const char* name) { return partikum::export_ff(name, comma_mode() ? ';' : ','); }
int export_lammps_as(const char* name) { return partikum::export_lammps(name); }

void observe_blocks(void (*observe)(const char*, double)) { addM_observer = observe; }

void discard_recording() {
    free_recording();
    buttons[BT_RECORD]->value(0);
    files.on = files.was = 0;
}

recording_summary_s recording_summary() {
    recording_summary_s r;
    for (const quantity_s* q = head; q; q = q->next) {
        const estimate_s e = estimate(q);
        r.stats.push_back({q->name, e.mean, e.has_se, e.se, e.msd, e.time});
    }
    for (const quantity_s* q = head; q; q = q->next) {
        if (!estimate(q).has_se) continue;
        const blocking_s b = corrected_estimate(q);
        if (b.valid) r.errors.push_back({q->name, b.mean, b.naive, b.corrected, b.s});
    }
    for (const cpline_s* c = CPhead; c; c = c->next) {
        // time, then the values in the reverse order of their entry, each
        // followed by a tab (the names of the block of the same number)
        std::string text;
        char item[40];
        std::snprintf(item, sizeof item, "%g\t", c->t);
        text += item;
        for (int k = c->n - 1; k >= 0; k--) {
            std::snprintf(item, sizeof item, "%g\t", c->v[k].value);
            text += item;
        }
        r.cp.push_back(text);
    }
    r.nblocks = recorded_blocks();
    r.block = block;
    r.stride = speed.stride;
    r.include = static_cast<int>(incl->value());
    if ((r.include & 2) && head) {
        r.x.resize(NBINS);
        r.value.resize(NBINS);
        r.cumul.resize(NBINS);
        if (profile_table(r.nblocks, r.x.data(), r.value.data(), r.cumul.data())) {
            r.has_distribution = true;
            r.tag = profile_tag();
            r.axis = Show == showYprofile ? "y" : Show == showSpeed ? "v" : "r";
        } else {
            r.x.clear();
            r.value.clear();
            r.cumul.clear();
        }
    }
    if (head && measureVar > 1) {
        r.variances.emplace_back("Var(V)", recording_variance(2));
        r.variances.emplace_back("Var(H)", recording_variance(3));
        r.variances.emplace_back("Var(Upot)", recording_variance(0));
        r.variances.emplace_back(isMC(method) ? "Var(Tbag)" : "Var(Ekin)", recording_variance(1));
    }
    double fv = 0;
    const char* fname = nullptr;
    if (head && fluctuation_variance(&fv, &fname)) {  // Var(Etot) of canonical MD, beside the protocol's
        const std::string key = std::string("Var(") + fname + ")";
        bool have = false;
        for (const auto& kv : r.variances) have = have || kv.first == key;
        if (!have) r.variances.emplace_back(key, fv);
    }
    if (head) {
        const heatcap_s h = heat_capacity();
        char text[200];
        heatcap_text(text, sizeof text, h);
        r.has_heatcap = true;
        r.heatcap_kind = h.kind == HC_CV ? 1 : h.kind == HC_CP ? 2 : 0;
        r.heatcap_value = h.value;
        r.heatcap_error = h.error;
        r.heatcap_text = text;
        r.text = partikum::recording_stats();
    }
    return r;
}

block_values_s last_block() {
    const blockresult_s& b = lastblock;
    block_values_s d;
    d.t = b.time;
    d.method = b.method;
    d.N = b.N;
    d.L = b.L;
    d.T = b.T;
    d.Tname = b.Tname ? b.Tname : "Tkin";
    d.Tshown = b.Tname && std::strcmp(b.Tname, "Tbag") == 0 ? b.Tbag : b.Tmean;
    d.Epot = b.Epot;
    d.Etot = b.Etot;
    d.Pvir = b.Pvir;
    d.Pxx = b.Pxx;
    d.Pyy = b.Pyy;
    d.V = b.V;
    d.rho = b.rho;
    d.H = b.H;
    d.Z = b.Z;
    d.acc = b.acc;
    return d;
}

}  // namespace partikum::app
