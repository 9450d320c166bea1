// partikum._core: the simulation core for Python.
//
// Thin functions over the same program-wide core the window and
// partikum-batch run: the start of partikum-batch, the headless tick, the
// command language, the recording and its writers, the .sim files and the
// exports. The package partikum (python/partikum/__init__.py) builds the
// documented interface on top; nothing here is meant to be called directly.
//
// The core's state is program-wide and its loops are not reentrant: every
// function runs with the interpreter lock held, so two Python threads never
// run the core at once.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "app/infomodel.h"
#include "app/resultmodel.h"
#include "cycle/frame.h"
#include "engine/methods.h"
#include "engine/threads.h"
#include "io/checkpoint.h"
#include "io/command.h"
#include "io/lammps.h"
#include "io/simfile.h"
#include "io/startup.h"
#include "measure/blocks.h"
#include "measure/graphs.h"
#include "measure/heatcap.h"
#include "measure/measure.h"
#include "measure/profiles.h"
#include "measure/protocol.h"
#include "model/arith.h"
#include "model/controls.h"
#include "model/frontend.h"
#include "model/outfile.h"
#include "io/reset.h"
#include "model/state.h"
#include "model/virial.h"
#include "model/walls.h"
#include "partikum_version.h"
#include "prepare/colors.h"
#include "prepare/initcfg.h"

namespace py = pybind11;
using namespace partikum;

namespace {

// ---- the front end: messages for Python --------------------------------
// Alerts and messages of the core are kept until the package collects them
// (as warnings, or as the text of an exception). Choices answer as the
// headless runner's do; only the window's own dialogs ask any.
std::vector<std::string> alerts;
void py_alert(const char* text) { alerts.emplace_back(text); }

// A failure of molecular dynamics and its recovery: a warning with when,
// what failed and what runs instead (the runner's line on standard error).
void py_recovery(const recovery_s& e) {
    char line[320];
    std::snprintf(line, sizeof line, "t=%g: %s: %s", e.t, methodinfo[e.failed], e.what);
    alerts.emplace_back(line);
}

void install_frontend() {
    install_headless_frontend();
    frontend.alert = py_alert;
    frontend.message = py_alert;
    on_clamp = py_alert;  // a value not taken as given: a warning naming both
    recovery_hook = py_recovery;
}

py::list take_alerts() {
    py::list out;
    for (const std::string& s : alerts) out.append(py::str(s));
    alerts.clear();
    return out;
}

// ---- every block value of a recording ----------------------------------
struct blockrow_s {
    std::vector<std::pair<const char*, double>> values;  // in the order addM enters them
    double t = 0;
};
std::vector<blockrow_s> rows;
blockrow_s row;

void observe(const char* name, double value) {
    if (name) {
        row.values.emplace_back(name, value);
        return;
    }
    row.t = value;
    rows.push_back(std::move(row));
    row = blockrow_s();
}

void clear_rows() {
    rows.clear();
    row = blockrow_s();
}

// ---- start and end -----------------------------------------------------

// The start of partikum-batch with these options: -I<init> or a .sim file,
// -N, -Z, -O, -P and --reproducible. Returns the start's status (start_status_e) and the
// -P command it refused, if any.
py::tuple start(int init, const std::string& file, int n, int seed, const std::string& name, py::object commands,
                bool reproducible) {
    app::reset();
    if (reproducible) app::set_arithmetic(true, true);  // --reproducible: before the first configuration
    install_frontend();
    alerts.clear();
    clear_rows();
    startup_s s;
    s.init = init;
    s.file = file;
    s.N = n;
    s.N_set = true;
    s.seed = seed;
    s.protocol = name;
    if (!commands.is_none()) {
        s.have_commands = true;
        s.commands = commands.cast<std::string>();
    }
    std::string refused;
    int rc = start_headless(s, &refused);
    return py::make_tuple(rc, refused);
}

// The state of a checkpoint in place of the present one: (0, "") or (1, why),
// the state then reset to the defaults.
py::tuple resume(const std::string& path) {
    app::reset();
    install_frontend();
    alerts.clear();
    clear_rows();
    std::string why;
    int rc = read_checkpoint(path.c_str(), &why);
    if (rc) install_frontend();  // the failed read reset the state
    return py::make_tuple(rc, why);
}

// Back to the state of a freshly started program.
void reset() {
    app::reset();
    install_frontend();
    clear_rows();
}

// ---- the cycle ---------------------------------------------------------

// After every evaluated block of a run: the interpreter may take a pending
// signal (Ctrl-C). The run then stops there, between two frames, with the
// frames done so far kept, and the exception rises.
void check_signals() {
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
}

// A stop of the core on a condition it cannot go on from rises as
// RuntimeError with the core's text (the core never ends the process).
void raise_on_core_stop() {
    if (core_stopped() && core_stop_status() != 0) throw std::runtime_error(core_stop_text());
}

// The ticks of run_equilibrated (cycle/frame.h), with the front end's
// hooks: progress(frames done) after every frame, callback() after every
// evaluated block (lastblock holds it), a pending signal checked after
// every block and every 64 frames; a stop of the core ends them and rises.
void run_ticks(long equilibrate, long frames, bool record, py::object progress, py::object callback) {
    const long total = equilibrate + frames;
    for (long k = 0; k < total && !core_stopped(); k++) {
        if (k == equilibrate && record) buttons[BT_RECORD]->value(1);
        int evaluated = 0;
        headless_tick(&evaluated);
        if (evaluated && !callback.is_none()) callback();
        if (!progress.is_none()) progress(k + 1);
        if (evaluated || (k & 63) == 63) check_signals();
    }
    if (total > 0 && !core_stopped() && evaluate_block() && !callback.is_none()) callback();
}

// Runs `frames` timer ticks as partikum-batch --frames does (the block
// completed by the last frame evaluated at the end, as the next tick would).
void run_frames(long frames, py::object progress, py::object callback) {
    run_ticks(0, frames, false, progress, callback);
    raise_on_core_stop();
}

// The "include:" choice; every block value of the recording is kept from
// here on.
void begin_record(int include) {
    incl->value(include);
    clear_rows();
    addM_observer = observe;
}

// equilibrate frames, then the record button on for `frames` frames, as
// partikum-batch --equilibrate --frames --record runs them.
void record_frames(long equilibrate, long frames, py::object progress, py::object callback) {
    run_ticks(equilibrate, frames, true, progress, callback);
    raise_on_core_stop();
}

double nan_unless(bool has, double x) { return has ? x : std::numeric_limits<double>::quiet_NaN(); }

// Everything the recording holds after its frames; the registry stays
// until save_record() or discard_record().
py::dict end_record() {
    addM_observer = nullptr;
    py::dict out;
    py::list stats;  // (name, mean, standard error, "MSD" time), head first as in the protocol
    py::list names;
    for (const quantity_s* q = head; q; q = q->next) {
        estimate_s e = estimate(q);
        stats.append(py::make_tuple(q->name, e.mean, nan_unless(e.has_se, e.se), nan_unless(e.msd, e.time)));
        names.append(q->name);
    }
    out["stats"] = stats;
    out["names"] = names;
    py::list errors;  // (name, mean, error, corrected error, s) of the blocking analysis
    for (const quantity_s* q = head; q; q = q->next) {
        if (!estimate(q).has_se) continue;
        const blocking_s b = corrected_estimate(q);
        if (b.valid) errors.append(py::make_tuple(q->name, b.mean, b.naive, b.corrected, b.s));
    }
    out["errors"] = errors;
    py::list blocks;
    for (const blockrow_s& b : rows) {
        py::dict d;
        d["t"] = b.t;
        for (const auto& nv : b.values) d[py::str(nv.first)] = nv.second;
        blocks.append(d);
    }
    out["blocks"] = blocks;
    clear_rows();
    py::list cp;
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
        cp.append(py::str(text));
    }
    out["cp"] = cp;
    const int nb = recorded_blocks();
    out["nblocks"] = nb;
    out["block"] = block;
    out["stride"] = speed.stride;
    out["include"] = static_cast<int>(incl->value());
    out["distribution"] = py::none();
    if ((static_cast<int>(incl->value()) & 2) && head) {
        py::array_t<double> x(NBINS), value(NBINS), cumul(NBINS);
        if (profile_table(nb, x.mutable_data(), value.mutable_data(), cumul.mutable_data()))
            out["distribution"] =
                py::make_tuple(profile_tag(), Show == showYprofile ? "y" : Show == showSpeed ? "v" : "r", x, value,
                               cumul);
    }
    py::dict var;
    if (head && measureVar > 1) {
        var["Var(V)"] = recording_variance(2);
        var["Var(H)"] = recording_variance(3);
        var["Var(Upot)"] = recording_variance(0);
        var[isMC(method) ? "Var(Tbag)" : "Var(Ekin)"] = recording_variance(1);
    }
    double fv = 0;
    const char* fname = nullptr;
    if (head && fluctuation_variance(&fv, &fname)) {  // Var(Etot) of canonical MD, beside the protocol's
        const py::str key(std::string("Var(") + fname + ")");
        if (!var.contains(key)) var[key] = fv;
    }
    out["variances"] = var;
    // the protocol's heat capacity: ("Cv/N" or "Cp/N", value, error), or
    // (None, the protocol's sentence why there is none)
    if (head) {
        const heatcap_s h = heat_capacity();
        char text[200];
        heatcap_text(text, sizeof text, h);
        if (h.kind == HC_CV || h.kind == HC_CP)
            out["heatcap"] = py::make_tuple(h.kind == HC_CV ? "Cv/N" : "Cp/N", h.value, h.error, py::str(text));
        else
            out["heatcap"] = py::make_tuple(py::none(), nan_unless(false, 0), nan_unless(false, 0), py::str(text));
    } else {
        out["heatcap"] = py::none();
    }
    out["text"] = head ? py::str(recording_stats()) : py::str("");
    return out;
}

// Ends the recording without saving (the "clear" answer): the next tick
// starts clean.
void discard_record() {
    addM_observer = nullptr;
    clear_rows();
    free_recording();
    buttons[BT_RECORD]->value(0);
    files.on = files.was = 0;
}

// Saves the recording exactly as partikum-batch --record does; 0 when saved
// (the recording has then ended), 1 when the protocol could not be written,
// 2 when another run is writing into the folder (the recording stays,
// nothing is lost, in both).
int save_record() {
    int rc = save_recording();
    if (rc == 0) discard_record();
    return rc;
}

// ---- the command language ----------------------------------------------

// A comma list of commands as option -P performs them, stopping at the
// first that the language rejects. Returns the print line and the rejected
// command (None when all were performed).
py::tuple command(const std::string& text) {
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(',', start);
        std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        std::string work = item;
        parse_cmd(&work[0]);
        raise_on_core_stop();
        if (lastcmd.error) return py::make_tuple(py::str(printcmd), py::str(item));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return py::make_tuple(py::str(printcmd), py::none());
}

// The values a query of `name` reports, at full precision, as a list of
// (name, value); None for a name the language does not know. The print line
// is left as it was.
py::object query(const std::string& name) {
    char saved[PRINTCMD_SIZE];
    std::memcpy(saved, printcmd, sizeof saved);
    std::string work = name;
    parse_cmd(&work[0]);
    std::memcpy(printcmd, saved, sizeof saved);
    printcmd0 = printcmd + std::strlen(printcmd);
    if (lastcmd.error) return py::none();
    py::list out;
    for (int k = 0; k < lastcmd.n; k++) out.append(py::make_tuple(lastcmd.name[k], lastcmd.value[k]));
    return out;
}

// ---- particles ---------------------------------------------------------

py::array_t<double> particle_array(const vector* p) {
    py::array_t<double> out({N, 2});
    double* o = out.mutable_data();
    for (int i = 0; i < N; i++) {
        o[2 * i] = p[i].x;
        o[2 * i + 1] = p[i].y;
    }
    return out;
}

using carray = py::array_t<double, py::array::c_style | py::array::forcecast>;
static_assert(sizeof(vector) == 2 * sizeof(double), "a row (x, y) of an (N, 2) array is one vector");

// Positions (and velocities) as a .sim load takes them (take_particles);
// ValueError with the reason when a check fails, nothing changed then.
void set_particles(carray rr, py::object vv) {
    if (rr.ndim() != 2 || rr.shape(1) != 2) throw py::value_error("positions must be an array of shape (N, 2)");
    const long n = rr.shape(0);
    if (n < 1 || n > Nlimit)
        throw py::value_error("positions must hold 1 ... " + std::to_string(Nlimit) + " particles, not " +
                              std::to_string(n));
    std::vector<vector> pos(n), vel;
    std::memcpy(pos.data(), rr.data(), sizeof(vector) * n);
    if (!vv.is_none()) {
        carray va = vv.cast<carray>();
        if (va.ndim() != 2 || va.shape(0) != n || va.shape(1) != 2)
            throw py::value_error("velocities must have the shape of the positions");
        vel.resize(n);
        std::memcpy(vel.data(), va.data(), sizeof(vector) * n);
    }
    char why[200];
    if (take_particles(static_cast<int>(n), pos.data(), vel.empty() ? nullptr : vel.data(), why, sizeof why))
        throw py::value_error(why);
}

// ---- the view ----------------------------------------------------------

// What the live view paints, after its colour-mode action: the colours as
// RGB in 0 ... 1 (colour-map indices: 255 white, every other one the
// foreground black), the molecule size and the walls.
py::dict view() {
    apply_colormode();
    py::array_t<double> rgb({N, 3});
    double* c = rgb.mutable_data();
    for (int i = 0; i < N; i++) {
        const int m = molcol[i];
        double red = 0, green = 0, blue = 0;
        if (!colorisindex(m)) {
            red = colorred(m) / 255.0;
            green = colorgreen(m) / 255.0;
            blue = colorblue(m) / 255.0;
        } else if (m == COL_WHITE) {
            red = green = blue = 1;
        }
        c[3 * i] = red;
        c[3 * i + 1] = green;
        c[3 * i + 2] = blue;
    }
    py::dict out;
    out["colors"] = rgb;
    out["molsize"] = static_cast<int>(molsize->value());
    out["L"] = L;
    out["bc"] = bc;
    out["walls"] = walls;
    return out;
}

// ---- state -------------------------------------------------------------

py::dict last_block() {
    const blockresult_s& b = lastblock;
    py::dict d;
    d["t"] = b.time;
    d["method"] = b.method;
    d["N"] = b.N;
    d["L"] = b.L;
    d["T"] = b.T;
    d[b.Tname ? b.Tname : "Tkin"] = b.Tname && std::strcmp(b.Tname, "Tbag") == 0 ? b.Tbag : b.Tmean;
    d["Epot"] = b.Epot;
    d["Etot"] = b.Etot;
    d["Pvir"] = b.Pvir;
    d["Pxx"] = b.Pxx;
    d["Pyy"] = b.Pyy;
    d["V"] = b.V;
    d["rho"] = b.rho;
    d["H"] = b.H;
    d["Z"] = b.Z;
    d["acc"] = b.acc;
    return d;
}

// ---- the seam: questions, menu, panels -----------------------------------

// The pending question: None, or its id, kind ("choice", "open", "save"),
// text, buttons, safe button and default path.
py::object question() {
    if (!app::question_pending()) return py::none();
    const question_s& q = app::question();
    py::dict d;
    d["id"] = q.id;
    d["kind"] = q.kind == QUESTION_CHOICE ? "choice" : q.kind == QUESTION_OPEN_PATH ? "open" : "save";
    d["text"] = q.text;
    py::list b;
    for (int i = 0; i < q.nbuttons; i++) b.append(py::str(q.button[i]));
    d["buttons"] = b;
    d["safe"] = q.safe;
    d["default"] = q.preset;
    return d;
}

// The result panel's picture of the last block (app/resultmodel.h), as meaning.
py::dict result_panel() {
    const app::result_model_s& m = app::result_model(480, 250);
    py::dict d;
    d["valid"] = m.valid;
    d["show"] = m.show;
    d["lines"] = m.lines;
    d["title"] = m.title;
    d["ylabel"] = m.ylabel;
    d["xlabel"] = m.xlabel;
    py::list ticks;
    for (const app::result_model_s::tick_s& k : m.xticks) ticks.append(py::make_tuple(k.column, k.label));
    d["xticks"] = ticks;
    d["notice"] = m.notice;
    d["history"] = m.history;
    d["range"] = py::make_tuple(m.vmin, m.vmax);
    d["stdev"] = m.stdev;
    d["bars"] = m.bars;
    d["top"] = m.top;
    d["reference"] = m.reference;
    d["reference_label"] = m.reference_label;
    d["bin_width"] = m.bin_width;
    return d;
}

// The information panel's lines: (row, text, highlighted, 0xRRGGBB) per span.
py::list info_panel() {
    py::list out;
    for (const app::info_span_s& s : app::info_model(480, 92).spans)
        out.append(py::make_tuple(s.row, s.text, s.highlight, app::colour_rgb(s.colour)));
    return out;
}

int errno_of(int rc) { return rc == 0 ? 0 : (errno != 0 ? errno : EIO); }

}  // namespace

PYBIND11_MODULE(_core, m) {
    m.doc() = "The compiled PARTIKUM core behind the partikum package (use partikum, not this).";
    install_frontend();
    Nlimit = NCAP;  // no window: systems up to NCAP particles

    m.def("take_alerts", &take_alerts, "Alerts and messages of the core since the last call.");
    m.def("start", &start, "The start of partikum-batch: -I, .sim file, -N, -Z, -O, -P, --reproducible.");
    m.attr("START_BAD_FILE") = static_cast<int>(START_BAD_FILE);
    m.attr("START_BAD_OPTION") = static_cast<int>(START_BAD_OPTION);
    m.def("reset", &reset, "Back to the state of a freshly started program.");
    m.def("resume", &resume, "The state of a checkpoint file.");
    m.def("checkpoint", [](const std::string& path) {
        std::string why;
        errno = 0;
        int err = write_checkpoint(path.c_str(), &why);
        return py::make_tuple(err, why);
    });
    m.def("run", &run_frames, "Runs frames timer ticks.", py::arg("frames"), py::arg("progress") = py::none(),
          py::arg("callback") = py::none());
    m.def("begin_record", &begin_record);
    m.def("record_frames", &record_frames, py::arg("equilibrate"), py::arg("frames"),
          py::arg("progress") = py::none(), py::arg("callback") = py::none());
    m.def("stride", []() { return speed.stride; });
    m.def("end_record", &end_record);
    m.def("discard_record", &discard_record);
    m.def("save_record", &save_record);
    // A save into a folder another run is writing (SAVE_BUSY): the core
    // does not wait; the package tries again (its own layer may sleep).
    m.attr("SAVE_BUSY") = 2;
    m.attr("SAVE_WAIT_LIMIT") = app::save_wait_limit;
    m.def("busy_alert", [](double waited) { app::busy_alert(waited); });
    m.def("save_waiting", []() { return app::save_waiting(); });
    m.def("save_waited", []() { return app::save_waited(); });
    m.def("retry_save", []() { return app::retry_save(); });
    m.def("give_up_save", []() { app::give_up_save(); });
    m.def("recording", []() { return head != nullptr; });
    m.def("measurement_number", []() { return files.num; });
    m.def("command", &command);
    m.def("query", &query);
    m.def("printline", []() { return std::string(printcmd); });

    m.def("positions", []() { return particle_array(r); });
    m.def("velocities", []() { return particle_array(v); });
    m.def("set_particles", &set_particles, py::arg("positions"), py::arg("velocities") = py::none());

    m.def("loadsim", [](const std::string& path) { return loadsim(path.c_str()); });
    m.def("savesim", [](const std::string& path) {
        errno = 0;
        return errno_of(savesim(path.c_str()));
    });
    m.def("export_lammps", [](const std::string& name) { return export_lammps(name.c_str()); });
    // The separator of the table follows the comma toggle, as in every other
    // file: a decimal comma beside a comma separator could not be read back.
    m.def("export_ff", [](const std::string& name) { return export_ff(name.c_str(), comma_mode() ? ';' : ','); });

    m.def("method_menu", [](int k) { method_callback(k)(nullptr, nullptr); });
    m.def("prepare", [](int k) { initcfg(static_cast<cfg_t>(k)); });
    m.def("view", &view);
    m.def("last_block", &last_block);

    m.def("set_threads", [](int k) { set_threads(k); });
    m.def("threads", []() { return threads; });
    m.attr("THREADS_MAX") = THREADS_MAX;
    m.def("N", []() { return N; });
    m.def("L", []() { return L; });
    m.def("t", []() { return t; });
    m.def("dt", []() { return dt; });
    m.def("bc", []() { return bc; });
    m.def("method", []() { return method; });
    m.def("mauto", []() { return mauto; });
    m.def("block", []() { return block; });
    m.def("show", []() { return Show; });
    m.def("walls", []() { return walls_from_buttons(); });
    m.def("set_walls", [](int mask) { walls_to_buttons(mask); });
    // The view's choices: 0 molecule size, 1 colour mode.
    m.def("choice", [](int k) { return static_cast<int>((k == 0 ? molsize : colormode)->value()); });
    m.def("set_choice", [](int k, int item) { (k == 0 ? molsize : colormode)->value(item); });
    m.def("button", [](int k) { return buttons[k]->value() != 0; });
    m.def("set_button", [](int k, bool on) { buttons[k]->value(on ? 1 : 0); });
    m.def("protocol_name", []() {
        if (files.ext) *files.ext = 0;
        return std::string(files.name);
    });
    m.def("set_protocol_name", [](const std::string& name) { return set_protocol_name(name.c_str()); });

    m.def("question", &question, "The pending question, or None.");
    m.def("answer", [](int button) { return app::answer(button); });
    m.def("answer_path", [](const std::string& path) { return app::answer_path(path.c_str()); });
    m.def("menu", [](const std::string& id) { return app::menu(id.c_str()); });
    m.def("quit_requested", []() { return app::quit_requested(); });
    m.def("result_panel", &result_panel);
    m.def("info_panel", &info_panel);

    py::list methods;
    for (const char* s : methodinfo) methods.append(py::str(s));
    m.attr("METHODS") = methods;
    m.attr("VERSION") = PARTIKUM_VERSION;
    m.attr("NMAX") = NCAP;
    m.attr("PROTOCOL_NAME_MAX") = PROTOCOL_NAME_MAX;
    m.attr("BT_CSV") = static_cast<int>(BT_CSV);
    m.attr("BT_COMMA") = static_cast<int>(BT_COMMA);
}
