// The simulation of the web page, in a worker of its own: the compiled core
// (its plain C face, the pk_ functions) runs here, so that painting and input
// on the page never hold it back, nor it them. The page sends what the user
// does as messages, in order; this side answers each with the state the
// page shows (controls, menus, the pending question, alerts, new files) and,
// whenever the page has painted the previous one, the latest complete frame
// (positions and colours as transferable arrays, the panels' models).
//
// The one-file page makes this worker from its own text, with the module's
// script in front and the WebAssembly bytes in the start message; the
// server form loads the module's script beside this file.
'use strict';
/* global createPartikum, importScripts */
if (typeof createPartikum === 'undefined') importScripts('partikum.js');

(function () {
  let M = null;
  const pk = {};
  const WORK = '/work'; // the core's working folder, in memory
  // what the core's messages say instead of that folder: the page hands
  // every export to the browser as a download and keeps it in its list
  const FILES_PLACE = "among the browser's downloads\n  (and in File, Downloads...)";
  const ARITH_ENTRY = 'tinker.arith';
  const SAVE_WAIT_LIMIT = 30; // seconds a save waits for a busy folder (the core's limit)
  let reproducible = true;
  let started = false, paused = false, stopped = false;
  let due = 0, ticks = 0, timer = 0, queued = false;
  let ready = true;   // the page has painted the last frame sent
  let dirty = true;   // something moved since the last frame sent
  let controls = [];  // [{id, kind, min, max}]
  let menuIds = [];
  let speedMax = Infinity;
  let asked = false, questionSeq = 0; // a question's number, so the page shows each once
  let grabbed = -1;
  let rgbPtr = 0, rgbCap = 0;
  const seen = new Map(); // file name -> modification time already sent

  const FACE = {
    pk_start: ['number', ['number', 'number']],
    pk_tick: ['number', []], pk_tick_next: ['number', []],
    pk_command: ['number', ['string']], pk_printline: ['string', []],
    pk_menu_count: ['number', []], pk_menu_kind: ['number', ['number']],
    pk_menu_id: ['string', ['number']], pk_menu_label: ['string', ['number']],
    pk_menu_divider: ['number', ['number']], pk_menu_active: ['number', ['string']],
    pk_menu_switch: ['number', ['string']], pk_menu: ['number', ['string']],
    pk_control_count: ['number', []], pk_control_id: ['string', ['number']],
    pk_control_kind: ['number', ['number']],
    pk_control_min: ['number', ['number']], pk_control_max: ['number', ['number']],
    pk_control_get: ['number', ['string']], pk_control_set: ['number', ['string', 'number']],
    pk_control_visible: ['number', ['string']], pk_press: ['number', ['string']],
    pk_particle_count: ['number', []], pk_box_side: ['number', []], pk_boundary: ['number', []],
    pk_trace: ['number', []], pk_colour_action: [null, []], pk_banner_shown: [null, []],
    pk_positions_ptr: ['number', []], pk_colours: ['number', ['number', 'number']],
    pk_pinned: ['number', ['number']], pk_wall: ['number', ['number']],
    pk_banner: ['string', ['number']],
    pk_disk_at: ['number', ['number', 'number', 'number']], pk_grab: [null, ['number']],
    pk_move_hand: [null, ['number', 'number']], pk_release: [null, []], pk_toggle_pin: [null, ['number']],
    pk_recording: ['number', []], pk_protocol_name: ['string', []],
    pk_retry_save: ['number', []], pk_save_waited: ['number', []], pk_give_up_save: [null, []],
    pk_load: ['number', ['string']], pk_set_files_place: [null, ['string']],
    pk_question_pending: ['number', []], pk_question_kind: ['number', []],
    pk_question_id: ['string', []], pk_question_text: ['string', []],
    pk_question_buttons: ['number', []], pk_question_button: ['string', ['number']],
    pk_question_safe: ['number', []], pk_question_default_path: ['string', []],
    pk_answer: ['number', ['number']], pk_answer_path: ['number', ['string']],
    pk_alert_count: ['number', []], pk_alert_take: ['string', []],
    pk_info_count: ['number', []], pk_info_text: ['string', ['number']],
    pk_info_x: ['number', ['number']], pk_info_y: ['number', ['number']],
    pk_info_size: ['number', ['number']], pk_info_rgb: ['number', ['number']],
    pk_info_highlight: ['number', ['number']],
    pk_result_update: ['number', []], pk_result_count: ['number', []],
    pk_result_op: ['number', ['number']], pk_result_num: ['number', ['number', 'number']],
    pk_result_text: ['string', ['number']], pk_result_width: ['number', ['number']],
    pk_result_rgb: ['number', ['number']], pk_result_role: ['number', ['number']],
  };
  function bindFace() {
    for (const name of Object.keys(FACE)) {
      if (typeof M['_' + name] !== 'function') continue;
      const [ret, args] = FACE[name];
      pk[name] = args.includes('string') || ret === 'string' ? M.cwrap(name, ret, args) : M['_' + name];
    }
  }

  // ---- what the page shows --------------------------------------------------------
  // Files the core wrote since the last look, handed over (the page keeps them).
  function freshFiles() {
    const out = [];
    let names = [];
    try { names = M.FS.readdir(WORK).filter((n) => n !== '.' && n !== '..' && !n.startsWith('.')); } catch (e) { return out; }
    for (const n of names) {
      const st = M.FS.stat(WORK + '/' + n);
      if (!M.FS.isFile(st.mode) || seen.get(n) === +st.mtime) continue;
      seen.set(n, +st.mtime);
      out.push({ name: n, bytes: M.FS.readFile(WORK + '/' + n) });
    }
    return out;
  }

  function question() {
    if (!pk.pk_question_pending()) { asked = false; return null; }
    if (!asked) { asked = true; questionSeq++; }
    const q = { seq: questionSeq, kind: pk.pk_question_kind(), id: pk.pk_question_id(), text: pk.pk_question_text() };
    if (q.kind === 2) { // a .sim file to open: the page's file picker, the core's chooser closed
      pk.pk_answer_path('');
      asked = false;
      return { seq: questionSeq, kind: 2, id: q.id };
    }
    if (q.kind === 3) {
      q.path = pk.pk_question_default_path();
      q.protocol = pk.pk_protocol_name();
    } else {
      q.safe = pk.pk_question_safe();
      q.buttons = [];
      for (let b = 0, n = pk.pk_question_buttons(); b < n; b++) q.buttons.push(pk.pk_question_button(b));
    }
    return q;
  }

  // The state after every message and every frame: cheap calls only.
  function state(extra) {
    const s = extra || {};
    s.t = 'state';
    s.ticks = ticks;
    s.values = controls.map((c) => (c.kind === 2 || c.kind === 4 ? 0 : pk.pk_control_get(c.id)));
    s.visible = controls.map((c) => pk.pk_control_visible(c.id));
    s.printline = pk.pk_printline();
    s.active = menuIds.map((id) => pk.pk_menu_active(id));
    s.arith = pk.pk_menu_switch(ARITH_ENTRY);
    s.recording = pk.pk_recording();
    s.L = pk.pk_box_side();
    s.alerts = [];
    while (pk.pk_alert_count() > 0) s.alerts.push(pk.pk_alert_take());
    s.question = question();
    s.files = freshFiles();
    const moved = s.frame ? [s.frame.xy.buffer, s.frame.rgb.buffer] : [];
    postMessage(s, [...moved, ...s.files.map((f) => f.bytes.buffer)]);
  }

  // One frame for the page to paint: the view, the banner, the panels' models.
  function frame() {
    const mode = Math.round(pk.pk_control_get('drawmode'));
    const running = pk.pk_control_get('run') !== 0;
    const f = { mode, running, view: mode !== 3 && running };
    // the colour mode acts once before each painting (Black, Random, Art ...)
    if (f.view) pk.pk_colour_action();
    const n = pk.pk_particle_count();
    f.n = n;
    f.bc = pk.pk_boundary();
    f.molsize = Math.round(pk.pk_control_get('molsize'));
    f.trace = pk.pk_trace();
    const p = pk.pk_positions_ptr() >> 3;
    f.xy = M.HEAPF64.slice(p, p + 2 * n);
    if (rgbCap < n) {
      if (rgbPtr) M._free(rgbPtr);
      rgbCap = Math.max(n, 3000);
      rgbPtr = M._malloc(4 * rgbCap);
    }
    pk.pk_colours(rgbPtr, n);
    f.rgb = M.HEAPU32.slice(rgbPtr >> 2, (rgbPtr >> 2) + n);
    f.pins = [];
    for (let i = 0; i < n; i++) { const q = M._pk_pinned(i); if (q) f.pins.push(i, q); }
    f.walls = [0, 1, 2, 3].map((k) => pk.pk_wall(k));
    f.banner = [pk.pk_banner(0), pk.pk_banner(1)];
    if (f.banner[0]) pk.pk_banner_shown();
    // the information panel: each look is one showing (the highlights count down)
    f.info = [];
    for (let k = 0, m = pk.pk_info_count(); k < m; k++)
      f.info.push({ text: pk.pk_info_text(k), x: pk.pk_info_x(k), y: pk.pk_info_y(k), size: pk.pk_info_size(k),
        rgb: pk.pk_info_rgb(k) >>> 0, highlight: pk.pk_info_highlight(k) });
    f.graph = null;
    if (pk.pk_result_update()) {
      f.graph = [];
      for (let k = 0, m = pk.pk_result_count(); k < m; k++) {
        const op = pk.pk_result_op(k);
        f.graph.push({ op, x: pk.pk_result_num(k, 0), y: pk.pk_result_num(k, 1), a: pk.pk_result_num(k, 2),
          b: pk.pk_result_num(k, 3), text: op <= 1 ? pk.pk_result_text(k) : '', width: pk.pk_result_width(k),
          rgb: pk.pk_result_rgb(k) >>> 0, role: pk.pk_result_role(k) });
      }
    }
    return f;
  }
  function sendFrame() {
    ready = false;
    dirty = false;
    state({ frame: frame() });
  }

  // ---- the loop ----------------------------------------------------------------
  // A command that switched the arithmetic off (arith=0 typed or in a -P
  // option) is undone before the next step.
  function holdArithmetic() {
    if (reproducible && pk.pk_menu_switch(ARITH_ENTRY) === 0) pk.pk_command('arith=1');
  }
  function tickOnce() {
    holdArithmetic();
    const status = pk.pk_tick();
    ticks++;
    dirty = true;
    // a "save" answer waiting for a folder another run writes into: tried
    // again each tick, given up after the limit (the page's folder is its
    // own, so this is the rule every front end keeps rather than a case here)
    if (status & 16 && pk.pk_retry_save() === 2 && pk.pk_save_waited() >= SAVE_WAIT_LIMIT) pk.pk_give_up_save();
    if (status & (4 | 8)) {
      stopped = true;
      state({ ended: status & 8 ? 'The simulation cannot go on.' : 'PARTIKUM has ended.' });
    }
    return status;
  }
  const flatOut = () => pk.pk_control_get('speed') >= speedMax && pk.pk_control_get('run') !== 0;

  // Ticks that are due, for at most a few milliseconds, then back to the
  // event loop, so that a message from the page waits no longer than that
  // (and one tick). At the highest speed the ticks follow each other as in
  // the runner; otherwise the core's period paces them.
  const channel = new MessageChannel();
  channel.port1.onmessage = () => { queued = false; pump(); };
  function soon() {
    if (queued) return;
    if (timer) { clearTimeout(timer); timer = 0; }
    queued = true;
    channel.port2.postMessage(0);
  }
  function pump() {
    if (!started || paused || stopped) return;
    const waiting = pk.pk_question_pending();
    let t = performance.now();
    const until = t + 4;
    while (!waiting && !stopped) {
      const flat = flatOut();
      if (!flat && t < due) break;
      tickOnce();
      due = Math.max(due + pk.pk_tick_next() * 1000, t - 250);
      if (pk.pk_question_pending()) { state(); break; }
      t = performance.now();
      if (t >= until) break;
    }
    if (stopped) return;
    if (dirty && ready) sendFrame();
    if (pk.pk_question_pending()) return; // an answer wakes the loop
    if (flatOut()) soon();
    else timer = setTimeout(() => { timer = 0; pump(); }, Math.max(0, due - performance.now()));
  }

  // ---- the page's messages, in order ------------------------------------------------
  function start(m) {
    reproducible = m.reproducible;
    bindFace();
    M.FS.mkdir(WORK);
    M.FS.chdir(WORK);
    const argv = m.argv;
    const ptrs = argv.map((a) => { const n = M.lengthBytesUTF8(a) + 1; const p = M._malloc(n); M.stringToUTF8(a, p, n); return p; });
    const arr = M._malloc(4 * ptrs.length);
    ptrs.forEach((p, i) => { M.HEAP32[(arr >> 2) + i] = p; });
    pk.pk_set_files_place(FILES_PLACE);
    const rc = pk.pk_start(argv.length, arr);
    for (const c of M.FS.readdir(WORK)) if (c !== '.' && c !== '..') seen.set(c, +M.FS.stat(WORK + '/' + c).mtime);
    controls = [];
    for (let k = 0, n = pk.pk_control_count(); k < n; k++)
      controls.push({ id: pk.pk_control_id(k), kind: pk.pk_control_kind(k), min: pk.pk_control_min(k), max: pk.pk_control_max(k) });
    const sp = controls.find((c) => c.id === 'speed');
    if (sp) speedMax = Math.max(sp.min, sp.max);
    const menu = [];
    for (let k = 0, n = pk.pk_menu_count(); k < n; k++)
      menu.push({ kind: pk.pk_menu_kind(k), id: pk.pk_menu_id(k), label: pk.pk_menu_label(k), divider: pk.pk_menu_divider(k) });
    menuIds = menu.filter((e) => e.kind !== 1 && e.kind !== 2).map((e) => e.id);
    paused = !!m.paused;
    started = true;
    due = performance.now();
    state({ start: { rc, controls, menu, menuIds } });
    soon();
  }

  const ACTIONS = {
    control: (m) => pk.pk_control_set(m.id, m.v),
    press: (m) => pk.pk_press(m.id),
    command: (m) => pk.pk_command(m.text),
    menu: (m) => pk.pk_menu(m.id),
    answer: (m) => { asked = false; return pk.pk_answer(m.button); },
    answer_path: (m) => { asked = false; return pk.pk_answer_path(m.path); },
    // the hand: a press on the view grabs the disk there (or pins it, the
    // right button), a long press without moving pins the disk held
    hand: (m) => {
      const i = pk.pk_disk_at(m.x, m.y, m.reach);
      if (i < 0) return -1;
      if (m.button === 2) pk.pk_toggle_pin(i);
      else { pk.pk_grab(i); grabbed = i; }
      return i;
    },
    move: (m) => { if (grabbed >= 0) pk.pk_move_hand(m.x, m.y); },
    release: () => { if (grabbed >= 0) pk.pk_release(); grabbed = -1; },
    longpress: () => { if (grabbed >= 0) { pk.pk_release(); pk.pk_toggle_pin(grabbed); grabbed = -1; } },
    load: (m) => {
      const path = WORK + '/' + m.name;
      M.FS.writeFile(path, m.bytes);
      seen.set(m.name, +M.FS.stat(path).mtime); // the user's own file, not one the program made
      return pk.pk_load(path);
    },
    pause: (m) => { paused = !!m.on; due = performance.now(); },
    // the tests and the benchmark: ticks by hand, the core's face by name,
    // a particle's place, ticks back to back for a while
    ticks: (m) => { for (let k = 0; k < m.n && !stopped && !pk.pk_question_pending(); k++) tickOnce(); ready = true; },
    call: (m) => pk[m.name](...(m.args || [])),
    xy: (m) => { const p = pk.pk_positions_ptr() >> 3; return [M.HEAPF64[p + 2 * m.i], M.HEAPF64[p + 2 * m.i + 1]]; },
    run: (m) => {
      const t0 = performance.now();
      let k = 0;
      while (performance.now() - t0 < m.ms && !stopped) { tickOnce(); k++; }
      return { ticks: k, ms: performance.now() - t0 };
    },
  };

  let booting = null;
  const early = [];
  onmessage = (ev) => {
    const m = ev.data;
    if (m.t === 'boot') {
      const opts = {
        print: (s) => console.log(s),
        printErr: (s) => console.info(s), // the core's notes, not errors of the page
      };
      if (m.wasm) opts.wasmBinary = m.wasm;
      booting = createPartikum(opts).then((mod) => {
        M = mod;
        start(m);
        booting = null;
        for (const e of early.splice(0)) onmessage({ data: e });
      });
      return;
    }
    if (booting || !started) { early.push(m); return; }
    if (m.t === 'ack') {
      ready = true;
      if (dirty && !paused && !stopped) sendFrame();
      return;
    }
    if (stopped && m.t !== 'call') return;
    const value = ACTIONS[m.t](m);
    if (m.t === 'ticks') { sendFrame(); postMessage({ t: 'reply', seq: m.seq, value }); return; }
    const extra = { reply: { seq: m.seq, value, t: m.t, id: m.id } };
    if (m.t === 'menu' || m.t === 'command' || m.t === 'load' || m.t === 'answer' || m.t === 'answer_path' || m.t === 'press') dirty = true;
    state(extra);
    if (!paused) soon();
  };
})();
