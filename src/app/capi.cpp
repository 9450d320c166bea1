// The C face (partikum_app.h) over the front-end seam (app.h).
#include "app/partikum_app.h"

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/infomodel.h"
#include "app/resultmodel.h"
#include "model/frontend.h"
#include "prepare/colors.h"

using namespace partikum;

namespace {

// Alerts and messages wait here until the front end takes them.
std::deque<std::string> alerts;
std::string taken;
void queue_alert(const char* text) { alerts.emplace_back(text ? text : ""); }

// The headless hooks, with alerts queued instead of printed.
void install_queue() {
    install_headless_frontend();
    frontend.alert = queue_alert;
    frontend.message = queue_alert;
}

app::tick_s last_tick;
std::string line, header;

const app::menu_entry_s* entry(int k) {
    const auto& m = app::menu_entries();
    return k >= 0 && k < static_cast<int>(m.size()) ? &m[static_cast<size_t>(k)] : nullptr;
}
const app::control_info_s* control_info(int k) {
    const auto& c = app::control_table();
    return k >= 0 && k < static_cast<int>(c.size()) ? &c[static_cast<size_t>(k)] : nullptr;
}

const app::info_model_s* info = nullptr;
const app::result_model_s* result = nullptr;
bool result_fresh = false;  // a block evaluated since the result model was last laid out

const app::info_span_s* span(int k) {
    return info && k >= 0 && k < static_cast<int>(info->spans.size()) ? &info->spans[static_cast<size_t>(k)]
                                                                        : nullptr;
}
const app::result_op_s* op(int k) {
    return result && k >= 0 && k < static_cast<int>(result->ops.size()) ? &result->ops[static_cast<size_t>(k)]
                                                                          : nullptr;
}

}  // namespace

extern "C" {

int pk_start(int argc, const char* const* argv) {
    app::reset();
    install_queue();
    alerts.clear();
    startup_s s;
    std::vector<std::string> copies;
    for (int i = 0; i < argc; i++) copies.emplace_back(argv && argv[i] ? argv[i] : "");
    if (copies.empty()) copies.emplace_back("partikum");
    std::vector<char*> args;
    const char* file = nullptr;
    bool reproducible = false;
    for (size_t i = 0; i < copies.size(); i++) {
        if (i > 0 && copies[i] == "--reproducible") {
            reproducible = true;
            continue;
        }
        if (i > 0 && copies[i][0] != '-' && !copies[i].empty()) {
            file = copies[i].c_str();
            continue;
        }
        args.push_back(&copies[i][0]);
    }
    const int rc = app::parse_options(static_cast<int>(args.size()), args.data(), s, stderr);
    if (rc >= 0) return rc;
    if (!s.problems.empty() || s.fltk_args.size() > 1) return START_BAD_OPTION;
    if (file) s.file = file;
    // before the first configuration, which already draws random numbers
    app::set_arithmetic(reproducible, true);
    return app::start_headless(s);
}

void pk_reset(void) {
    app::reset();
    install_queue();
}

int pk_tick(void) {
    last_tick = app::tick();
    result_fresh = result_fresh || last_tick.block;
    return (last_tick.block ? PK_TICK_BLOCK : 0) | (last_tick.question ? PK_TICK_QUESTION : 0) |
           (last_tick.quit ? PK_TICK_QUIT : 0) | (last_tick.stopped ? PK_TICK_STOP : 0) |
           (last_tick.waiting ? PK_TICK_WAITING : 0);
}

const char* pk_stop_text(void) { return app::stop_text(); }

double pk_tick_next(void) { return last_tick.next; }

const char* pk_block_line(void) {
    line = app::block_line();
    return line.c_str();
}

const char* pk_block_header(void) {
    header = app::block_header();
    return header.c_str();
}

int pk_command(const char* text) { return app::command(text); }
const char* pk_printline(void) { return app::printline(); }

int pk_menu_count(void) { return static_cast<int>(app::menu_entries().size()); }
int pk_menu_kind(int k) { return entry(k) ? entry(k)->kind : -1; }
const char* pk_menu_id(int k) { return entry(k) ? entry(k)->id : ""; }
const char* pk_menu_label(int k) { return entry(k) && entry(k)->label ? entry(k)->label : ""; }
int pk_menu_divider(int k) { return entry(k) && entry(k)->divider ? 1 : 0; }
int pk_menu_active(const char* id) { return app::menu_active(id) ? 1 : 0; }
int pk_menu_switch(const char* id) { return app::menu_switch(id); }
int pk_menu(const char* id) { return app::menu(id); }

int pk_control_count(void) { return static_cast<int>(app::control_table().size()); }
const char* pk_control_id(int k) { return control_info(k) ? control_info(k)->id : ""; }
int pk_control_kind(int k) { return control_info(k) ? control_info(k)->kind : -1; }
double pk_control_min(int k) { return control_info(k) ? control_info(k)->min : 0; }
double pk_control_max(int k) { return control_info(k) ? control_info(k)->max : 0; }
double pk_control_get(const char* id) { return app::control_value(id); }
int pk_control_set(const char* id, double v) { return app::set_control(id, v); }
int pk_control_visible(const char* id) { return app::control_visible(id) ? 1 : 0; }
int pk_press(const char* id) { return app::press(id); }

int pk_particle_count(void) { return app::view().n; }
double pk_box_side(void) { return app::view().L; }
double pk_trace(void) { return app::view().trace; }
void pk_colour_action(void) { app::colour_action(); }
void pk_banner_shown(void) { app::banner_shown(); }
int pk_boundary(void) { return app::view().bc; }
const double* pk_positions_ptr(void) { return &app::view().r[0].x; }

int pk_positions(double* xy, int n) {
    const app::view_s w = app::view();
    const int k = n < w.n ? n : w.n;
    for (int i = 0; xy && i < k; i++) {
        xy[2 * i] = w.r[i].x;
        xy[2 * i + 1] = w.r[i].y;
    }
    return xy ? k : 0;
}

unsigned pk_colour(int i) {
    const app::view_s w = app::view();
    return i >= 0 && i < w.n ? app::colour_rgb(w.colour[i]) : 0;
}

int pk_colours(unsigned* rgb, int n) {
    const app::view_s w = app::view();
    const int k = n < w.n ? n : w.n;
    for (int i = 0; rgb && i < k; i++) rgb[i] = app::colour_rgb(w.colour[i]);
    return rgb ? k : 0;
}

int pk_pinned(int i) {
    const app::view_s w = app::view();
    if (i < 0 || i >= w.n) return 0;
    return w.pinned[i] & PIN_HELD ? 2 : w.pinned[i] ? 1 : 0;
}

int pk_wall(int side) { return side >= 0 && side < 4 ? app::view().wall[side] : 0; }

const char* pk_banner(int k) {
    const char* s = app::banner_line(app::view().errmessage, k);
    return s ? s : "";
}

int pk_disk_at(double x, double y, double reach) { return app::disk_at(x, y, reach); }
void pk_grab(int i) { app::grab(i); }
void pk_move_hand(double x, double y) { app::move_hand(x, y); }
void pk_release(void) { app::release(); }
void pk_toggle_pin(int i) { app::toggle_pin(i); }

int pk_recording(void) { return app::recording() ? 1 : 0; }
int pk_save_recording(void) { return app::save_recording(); }
void pk_busy_alert(double waited) { app::busy_alert(waited); }
int pk_retry_save(void) { return app::retry_save(); }
double pk_save_waited(void) { return app::save_waited(); }
void pk_give_up_save(void) { app::give_up_save(); }
const char* pk_protocol_name(void) { return app::protocol_name(); }
int pk_set_protocol_name(const char* name) { return app::set_protocol_name(name); }
int pk_load(const char* path) { return app::load(path); }
int pk_save(const char* path) { return app::save(path); }
int pk_export_ff(void) { return app::export_ff(); }
int pk_export_lammps(void) { return app::export_lammps(); }
void pk_set_files_place(const char* place) { app::set_files_place(place); }

int pk_question_pending(void) { return app::question_pending() ? 1 : 0; }
int pk_question_kind(void) { return app::question().kind; }
const char* pk_question_id(void) { return app::question().id.c_str(); }
const char* pk_question_text(void) { return app::question().text.c_str(); }
int pk_question_buttons(void) { return app::question().nbuttons; }
const char* pk_question_button(int i) {
    const question_s& q = app::question();
    return i >= 0 && i < q.nbuttons ? q.button[i].c_str() : "";
}
int pk_question_safe(void) { return app::question().safe; }
const char* pk_question_pattern(void) { return app::question().pattern.c_str(); }
const char* pk_question_default_path(void) { return app::question().preset.c_str(); }
int pk_answer(int button) { return app::answer(button); }
int pk_answer_path(const char* path) { return app::answer_path(path); }

int pk_alert_count(void) { return static_cast<int>(alerts.size()); }
const char* pk_alert_take(void) {
    taken.clear();
    if (!alerts.empty()) {
        taken = alerts.front();
        alerts.pop_front();
    }
    return taken.c_str();
}

int pk_info_count(void) {
    info = &app::info_model(480, 92);
    return static_cast<int>(info->spans.size());
}
const char* pk_info_text(int k) { return span(k) ? span(k)->text.c_str() : ""; }
int pk_info_row(int k) { return span(k) ? span(k)->row : 0; }
int pk_info_size(int k) { return span(k) ? span(k)->size : 0; }
int pk_info_x(int k) { return span(k) ? span(k)->x : 0; }
int pk_info_y(int k) { return span(k) ? span(k)->y : 0; }
unsigned pk_info_rgb(int k) { return span(k) ? app::colour_rgb(span(k)->colour) : 0; }
int pk_info_role(int k) { return span(k) ? span(k)->role : 0; }
int pk_info_highlight(int k) { return span(k) && span(k)->highlight ? 1 : 0; }

int pk_result_update(void) {
    const bool fresh = result_fresh;
    result_fresh = false;
    result = &app::result_model(480, 250);
    return fresh ? 1 : 0;
}
int pk_result_count(void) { return result ? static_cast<int>(result->ops.size()) : 0; }
int pk_result_op(int k) { return op(k) ? op(k)->kind : -1; }
double pk_result_num(int k, int j) {
    const app::result_op_s* o = op(k);
    if (!o) return 0;
    switch (j) {
        case 0: return o->x;
        case 1: return o->y;
        case 2: return o->a;
        case 3: return o->b;
        default: return 0;
    }
}
const char* pk_result_text(int k) { return op(k) ? op(k)->text.c_str() : ""; }
int pk_result_role(int k) { return op(k) ? op(k)->role : 0; }
int pk_result_width(int k) { return op(k) ? op(k)->width : 0; }
unsigned pk_result_rgb(int k) { return op(k) ? app::colour_rgb(op(k)->colour) : 0; }

}  // extern "C"
