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

namespace py = pybind11;
using namespace partikum;
namespace app = partikum::app;

namespace {

// ---- the front end: messages for Python --------------------------------
// Alerts and messages of the core are kept until the package collects them
// (as warnings, or as the text of an exception). Choices answer as the
// headless runner's do; only the window's own dialogs ask any.
std::vector<std::string> alerts;
void py_alert(const char* text) { alerts.emplace_back(text); }

void install_frontend() {
    app::set_messages(py_alert, py_alert);
    app::set_clamp_reporter(py_alert);  // a value not taken as given: a warning naming both
    // a failure of molecular dynamics and its recovery: a warning with when,
    // what failed and what runs instead (the runner's line on standard error)
    app::set_recovery_reporter(py_alert);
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
    int rc = app::start_headless(s, &refused);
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
    int rc = app::read_checkpoint(path.c_str(), &why);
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
    if (app::stopped() && app::stop_status() != 0) throw std::runtime_error(app::stop_text());
}

// The ticks of a run (app::run_frames), with the front end's hooks:
// progress(frames done) after every frame, callback() after every evaluated
// block (last_block holds it), a pending signal checked after every block
// and every 64 frames; a stop of the core ends them and rises.
void run_ticks(long equilibrate, long frames, bool record, py::object progress, py::object callback) {
    const long total = equilibrate + frames;
    for (long k = 0; k < total && !app::stopped(); k++) {
        if (k == equilibrate && record) app::set_control("record", 1);
        const bool evaluated = app::tick().block;
        if (evaluated && !callback.is_none()) callback();
        if (!progress.is_none()) progress(k + 1);
        if (evaluated || (k & 63) == 63) check_signals();
    }
    if (total > 0 && !app::stopped() && app::evaluate() && !callback.is_none()) callback();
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
    app::set_control("incl", include);
    clear_rows();
    app::observe_blocks(observe);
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
    app::observe_blocks(nullptr);
    const app::recording_summary_s r = app::recording_summary();
    py::dict out;
    py::list stats;  // (name, mean, standard error, "MSD" time), head first as in the protocol
    py::list names;
    for (const auto& q : r.stats) {
        stats.append(py::make_tuple(q.name, q.mean, nan_unless(q.has_se, q.se), nan_unless(q.msd, q.time)));
        names.append(q.name);
    }
    out["stats"] = stats;
    out["names"] = names;
    py::list errors;  // (name, mean, error, corrected error, s) of the blocking analysis
    for (const auto& e : r.errors) errors.append(py::make_tuple(e.name, e.mean, e.naive, e.corrected, e.s));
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
    for (const std::string& line : r.cp) cp.append(py::str(line));
    out["cp"] = cp;
    out["nblocks"] = r.nblocks;
    out["block"] = r.block;
    out["stride"] = r.stride;
    out["include"] = r.include;
    out["distribution"] = py::none();
    if (r.has_distribution) {
        auto array = [](const std::vector<double>& v) {
            py::array_t<double> a(static_cast<py::ssize_t>(v.size()));
            std::copy(v.begin(), v.end(), a.mutable_data());
            return a;
        };
        out["distribution"] = py::make_tuple(r.tag, r.axis, array(r.x), array(r.value), array(r.cumul));
    }
    py::dict var;
    for (const auto& kv : r.variances) var[py::str(kv.first)] = kv.second;
    out["variances"] = var;
    // the protocol's heat capacity: ("Cv/N" or "Cp/N", value, error), or
    // (None, the protocol's sentence why there is none)
    if (!r.has_heatcap)
        out["heatcap"] = py::none();
    else if (r.heatcap_kind)
        out["heatcap"] = py::make_tuple(r.heatcap_kind == 1 ? "Cv/N" : "Cp/N", r.heatcap_value, r.heatcap_error,
                                        py::str(r.heatcap_text));
    else
        out["heatcap"] = py::make_tuple(py::none(), nan_unless(false, 0), nan_unless(false, 0),
                                        py::str(r.heatcap_text));
    out["text"] = py::str(r.text);
    return out;
}

// Ends the recording without saving (the "clear" answer): the next tick
// starts clean.
void discard_record() {
    app::observe_blocks(nullptr);
    clear_rows();
    app::discard_recording();
}

// Saves the recording exactly as partikum-batch --record does; 0 when saved
// (the recording has then ended), 1 when the protocol could not be written,
// 2 when another run is writing into the folder (the recording stays,
// nothing is lost, in both).
int save_record() {
    int rc = app::save_recording();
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
        const int refused = app::command(item.c_str());
        raise_on_core_stop();
        if (refused) return py::make_tuple(py::str(app::printline()), py::str(item));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return py::make_tuple(py::str(app::printline()), py::none());
}

// The values a query of `name` reports, at full precision, as a list of
// (name, value); None for a name the language does not know. The print line
// is left as it was.
py::object query(const std::string& name) {
    std::vector<std::pair<std::string, double>> values;
    if (!app::query(name.c_str(), &values)) return py::none();
    py::list out;
    for (const auto& nv : values) out.append(py::make_tuple(nv.first, nv.second));
    return out;
}

// ---- particles ---------------------------------------------------------

py::array_t<double> particle_array(const vector* p) {
    const int n = app::status().N;
    py::array_t<double> out({n, 2});
    double* o = out.mutable_data();
    for (int i = 0; i < n; i++) {
        o[2 * i] = p[i].x;
        o[2 * i + 1] = p[i].y;
    }
    return out;
}

using carray = py::array_t<double, py::array::c_style | py::array::forcecast>;
static_assert(sizeof(vector) == 2 * sizeof(double), "a row (x, y) of an (N, 2) array is one vector");

// Positions (and velocities) as a .sim load takes them (app::set_particles);
// ValueError with the reason when a check fails, nothing changed then.
void set_particles(carray rr, py::object vv) {
    if (rr.ndim() != 2 || rr.shape(1) != 2) throw py::value_error("positions must be an array of shape (N, 2)");
    const long n = rr.shape(0);
    const int limit = app::particle_limit();
    if (n < 1 || n > limit)
        throw py::value_error("positions must hold 1 ... " + std::to_string(limit) + " particles, not " +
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
    std::string why;
    if (app::set_particles(static_cast<int>(n), pos.data(), vel.empty() ? nullptr : vel.data(), &why))
        throw py::value_error(why);
}

// ---- the view ----------------------------------------------------------

// What the live view paints, after its colour-mode action: the colours as
// RGB in 0 ... 1 (colour-map indices: 255 white, every other one the
// foreground black), the molecule size and the walls.
py::dict view() {
    app::colour_action();
    const app::view_s w = app::view();
    py::array_t<double> rgb({w.n, 3});
    double* c = rgb.mutable_data();
    const unsigned white = 0xFFFFFFu;
    for (int i = 0; i < w.n; i++) {
        const int m = w.colour[i];
        const unsigned x = !app::colour_is_index(m) || app::colour_rgb(m) == white ? app::colour_rgb(m) : 0u;
        c[3 * i] = ((x >> 16) & 255) / 255.0;
        c[3 * i + 1] = ((x >> 8) & 255) / 255.0;
        c[3 * i + 2] = (x & 255) / 255.0;
    }
    py::dict out;
    out["colors"] = rgb;
    out["molsize"] = static_cast<int>(app::control_value("molsize"));
    out["L"] = w.L;
    out["bc"] = w.bc;
    out["walls"] = app::status().walls;
    return out;
}

// ---- state -------------------------------------------------------------

py::dict last_block() {
    const app::block_values_s b = app::last_block();
    py::dict d;
    d["t"] = b.t;
    d["method"] = b.method;
    d["N"] = b.N;
    d["L"] = b.L;
    d["T"] = b.T;
    d[b.Tname] = b.Tshown;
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
    app::allow_large_systems();  // no window: systems up to NCAP particles

    m.def("take_alerts", &take_alerts, "Alerts and messages of the core since the last call.");
    m.def("start", &start, "The start of partikum-batch: -I, .sim file, -N, -Z, -O, -P, --reproducible.");
    m.attr("START_BAD_FILE") = static_cast<int>(START_BAD_FILE);
    m.attr("START_BAD_OPTION") = static_cast<int>(START_BAD_OPTION);
    m.def("reset", &reset, "Back to the state of a freshly started program.");
    m.def("resume", &resume, "The state of a checkpoint file.");
    m.def("checkpoint", [](const std::string& path) {
        std::string why;
        errno = 0;
        int err = app::write_checkpoint(path.c_str(), &why);
        return py::make_tuple(err, why);
    });
    m.def("run", &run_frames, "Runs frames timer ticks.", py::arg("frames"), py::arg("progress") = py::none(),
          py::arg("callback") = py::none());
    m.def("begin_record", &begin_record);
    m.def("record_frames", &record_frames, py::arg("equilibrate"), py::arg("frames"),
          py::arg("progress") = py::none(), py::arg("callback") = py::none());
    m.def("stride", []() { return app::status().stride; });
    m.def("end_record", &end_record);
    m.def("discard_record", &discard_record);
    m.def("save_record", &save_record);
    // A save into a folder another run is writing (SAVE_BUSY): the core
    // does not wait; the package tries again (its own layer may sleep).
    m.attr("SAVE_BUSY") = app::SAVE_BUSY;
    m.attr("SAVE_WAIT_LIMIT") = app::save_wait_limit;
    m.def("busy_alert", [](double waited) { app::busy_alert(waited); });
    m.def("save_waiting", []() { return app::save_waiting(); });
    m.def("save_waited", []() { return app::save_waited(); });
    m.def("retry_save", []() { return app::retry_save(); });
    m.def("give_up_save", []() { app::give_up_save(); });
    m.def("recording", []() { return app::recording(); });
    m.def("measurement_number", []() { return app::status().measurement; });
    m.def("command", &command);
    m.def("query", &query);
    m.def("printline", []() { return std::string(app::printline()); });

    m.def("positions", []() { return particle_array(app::view().r); });
    m.def("velocities", []() { return particle_array(app::velocities()); });
    m.def("set_particles", &set_particles, py::arg("positions"), py::arg("velocities") = py::none());

    m.def("loadsim", [](const std::string& path) { return app::load(path.c_str()); });
    m.def("savesim", [](const std::string& path) {
        errno = 0;
        return errno_of(app::save(path.c_str()));
    });
    m.def("export_lammps", [](const std::string& name) { return app::export_lammps_as(name.c_str()); });
    // The separator of the table follows the comma toggle, as in every other
    // file: a decimal comma beside a comma separator could not be read back.
    m.def("export_ff", [](const std::string& name) { return app::export_ff_as(name.c_str()); });

    m.def("method_menu", [](int k) { app::method_entry(k); });
    m.def("prepare", [](int k) { app::prepare(k); });
    m.def("view", &view);
    m.def("last_block", &last_block);

    m.def("set_threads", [](int k) { app::set_threads(k); });
    m.def("threads", []() { return app::status().threads; });
    m.attr("THREADS_MAX") = app::threads_max();
    m.def("N", []() { return app::status().N; });
    m.def("L", []() { return app::status().L; });
    m.def("t", []() { return app::status().t; });
    m.def("dt", []() { return app::status().dt; });
    m.def("bc", []() { return app::status().bc; });
    m.def("method", []() { return app::status().method; });
    m.def("mauto", []() { return app::status().mauto; });
    m.def("block", []() { return app::status().block; });
    m.def("show", []() { return app::status().show; });
    m.def("walls", []() { return app::walls(); });
    m.def("set_walls", [](int mask) { app::set_walls(mask); });
    // The view's choices: 0 molecule size, 1 colour mode.
    m.def("choice", [](int k) { return static_cast<int>(app::control_value(k == 0 ? "molsize" : "colormode")); });
    m.def("set_choice", [](int k, int item) { app::set_control(k == 0 ? "molsize" : "colormode", item); });
    // The light buttons by their index in the core's table (button_id).
    m.def("button", [](int k) { return app::control_value(app::button_id(k)) != 0; });
    m.def("set_button", [](int k, bool on) { app::set_control(app::button_id(k), on ? 1 : 0); });
    m.def("protocol_name", []() { return std::string(app::protocol_name()); });
    m.def("set_protocol_name", [](const std::string& name) { return app::set_protocol_name(name.c_str()); });

    m.def("question", &question, "The pending question, or None.");
    m.def("answer", [](int button) { return app::answer(button); });
    m.def("answer_path", [](const std::string& path) { return app::answer_path(path.c_str()); });
    m.def("menu", [](const std::string& id) { return app::menu(id.c_str()); });
    m.def("quit_requested", []() { return app::quit_requested(); });
    m.def("result_panel", &result_panel);
    m.def("info_panel", &info_panel);

    py::list methods;
    for (int k = 0; k < app::methods(); k++) methods.append(py::str(app::method_name(k)));
    m.attr("METHODS") = methods;
    m.attr("VERSION") = app::version();
    m.attr("NMAX") = app::particle_limit();
    m.attr("PROTOCOL_NAME_MAX") = app::protocol_name_max();
    m.attr("BT_CSV") = app::button_index("csv");
    m.attr("BT_COMMA") = app::button_index("comma");
}
