/* The plain C face of the front-end seam (app.h), for bindings that speak C:
 * the web page's WebAssembly binding, ctypes, other languages.
 *
 * Integers, doubles and UTF-8 strings only; one program-wide simulation, so
 * no handle. A returned string stays valid until the next call of the same
 * function. Nothing here blocks: a question is state (pk_question_*), an
 * alert is queued (pk_alert_*) until the front end takes it.
 *
 * A front end's loop:
 *     pk_start(argc, argv);
 *     every timer period:  status = pk_tick();  next = pk_tick_next();
 *         status & PK_TICK_QUESTION: show pk_question_text() with its buttons,
 *             answer with pk_answer(i) (Escape: pk_question_safe()) or
 *             pk_answer_path(path or "");
 *         status & PK_TICK_QUIT: end the program;
 *         paint pk_positions_ptr() ... and the panel models.
 */
#ifndef PARTIKUM_APP_H
#define PARTIKUM_APP_H

#ifdef __cplusplus
extern "C" {
#endif

/* ---- start and tick ---- */
/* The start of partikum-batch with its program options (-I -N -O -P -Z, a
 * .sim file) and its --reproducible (the reproducible arithmetic from the
 * first configuration on); argv[0] is the program's name. Returns 0, 2 (a start-up file
 * that cannot be loaded), 4 (an option or -P command refused). */
int pk_start(int argc, const char* const* argv);
void pk_reset(void);

enum { PK_TICK_BLOCK = 1, PK_TICK_QUESTION = 2, PK_TICK_QUIT = 4, PK_TICK_STOP = 8, PK_TICK_WAITING = 16 };
/* One timer tick: the PK_TICK_ bits. PK_TICK_STOP: the core stopped (the
 * -D-1 dump written, or "Wrong force field.", queued as an alert); end. */
int pk_tick(void);
const char* pk_stop_text(void);
/* Seconds until the next tick, as the last pk_tick() asked. */
double pk_tick_next(void);
/* The line of the last evaluated block, and its header. */
const char* pk_block_line(void);
const char* pk_block_header(void);

/* ---- commands and menu ---- */
int pk_command(const char* text);      /* 0 when every command was understood */
const char* pk_printline(void);
/* The menu table: kind 0 entry, 1 submenu start, 2 submenu end. */
int pk_menu_count(void);
int pk_menu_kind(int k);
const char* pk_menu_id(int k);
const char* pk_menu_label(int k);
int pk_menu_divider(int k);
int pk_menu_active(const char* id);
int pk_menu_switch(const char* id);    /* a check box's state: 1 on, 0 off, -1 no check box */
int pk_menu(const char* id);           /* 0 done, 1 unknown, 2 greyed */

/* ---- controls (names: see app.h) ---- */
int pk_control_count(void);
const char* pk_control_id(int k);
int pk_control_kind(int k);            /* 0 slider, 1 light, 2 push, 3 choice, 4 input */
double pk_control_min(int k);
double pk_control_max(int k);
double pk_control_get(const char* id);
int pk_control_set(const char* id, double v);
int pk_control_visible(const char* id);
int pk_press(const char* id);

/* ---- painting ---- */
int pk_particle_count(void);
double pk_box_side(void);
double pk_trace(void);                 /* Traces: pixels per fading point (the command trace) */
void pk_colour_action(void);           /* the colour mode's action, once before each painting */
void pk_banner_shown(void);            /* after this frame's banner was painted */
int pk_boundary(void);                 /* 0 box, 1 slit, 2 periodic */
/* x0 y0 x1 y1 ... of pk_particle_count() particles, straight from the state. */
const double* pk_positions_ptr(void);
/* Copies at most n positions (2n doubles) into xy; returns the number copied. */
int pk_positions(double* xy, int n);
/* The colour of particle i as 0xRRGGBB. */
unsigned pk_colour(int i);
/* The colours of at most n particles into rgb; returns the number copied. */
int pk_colours(unsigned* rgb, int n);
int pk_pinned(int i);                  /* 0 free, 1 pinned, 2 held by the hand */
int pk_wall(int side);                 /* side 0 left 1 right 2 top 3 bottom: 0 none 1 attractive 2 repulsive */
const char* pk_banner(int k);          /* this frame's failure banner, lines 0 and 1; "" for none */

/* ---- the hand ---- */
int pk_disk_at(double x, double y, double reach);
void pk_grab(int i);
void pk_move_hand(double x, double y);
void pk_release(void);
void pk_toggle_pin(int i);

/* ---- recording and files ---- */
int pk_recording(void);
/* 0 saved, 1 not written (an alert queued), 2 busy: another run is writing
 * into the folder; nothing changed, try again later (pk_busy_alert when
 * giving up after PK_SAVE_WAIT_LIMIT seconds). */
int pk_save_recording(void);
#define PK_SAVE_WAIT_LIMIT 30.0
void pk_busy_alert(double waited);
/* PK_TICK_WAITING: a "save" answer waits for a busy folder, nothing moves:
 * pk_retry_save() each tick (0 written, 1 failed, 2 still busy), and
 * pk_give_up_save() once pk_save_waited() reaches PK_SAVE_WAIT_LIMIT. */
int pk_retry_save(void);
double pk_save_waited(void);
void pk_give_up_save(void);
const char* pk_protocol_name(void);
int pk_set_protocol_name(const char* name);
int pk_load(const char* path);
int pk_save(const char* path);
int pk_export_ff(void);
int pk_export_lammps(void);
/* How the exports' messages say where the files went, instead of "in the
 * folder" and its name (a working folder the user cannot see, as the web
 * page's in memory); NULL or "": the real folder. Kept over pk_reset(). */
void pk_set_files_place(const char* place);

/* ---- the question ---- */
int pk_question_pending(void);
int pk_question_kind(void);            /* 1 buttons, 2 a file to open, 3 a file to write */
const char* pk_question_id(void);
const char* pk_question_text(void);
int pk_question_buttons(void);
const char* pk_question_button(int i);
int pk_question_safe(void);
const char* pk_question_pattern(void);
const char* pk_question_default_path(void);
int pk_answer(int button);
int pk_answer_path(const char* path);

/* ---- alerts and messages, queued ---- */
int pk_alert_count(void);
/* The oldest alert, removed from the queue ("" when there is none). */
const char* pk_alert_take(void);

/* ---- the panels as models (infomodel.h, resultmodel.h) ---- */
/* Information panel: spans of text (roles: infomodel.h role_e). */
int pk_info_count(void);               /* computes the model anew */
const char* pk_info_text(int k);
int pk_info_row(int k);
int pk_info_size(int k);
int pk_info_x(int k);                  /* the baseline's left end in panel pixels (480 x 92) */
int pk_info_y(int k);
unsigned pk_info_rgb(int k);           /* 0xRRGGBB */
int pk_info_role(int k);
int pk_info_highlight(int k);
/* Result panel: a display list in panel pixels (480 x 250). */
int pk_result_update(void);            /* 1 when the picture changed since the last call */
int pk_result_count(void);
int pk_result_op(int k);               /* resultmodel.h op_kind_e */
double pk_result_num(int k, int j);    /* j = 0 ... 3: x, y, (w, h) or (x1, y1) */
const char* pk_result_text(int k);
int pk_result_role(int k);
int pk_result_width(int k);            /* line width in pixels */
unsigned pk_result_rgb(int k);         /* 0xRRGGBB */

#ifdef __cplusplus
}
#endif

#endif
