// The web page's front end: the compiled core (its plain C face, the pk_
// functions) bound to a page laid out as the window: the menu bar, the view
// of the disks on the left, the information panel, the result graph and the
// controls on the right. Plain script, no framework; everything the program
// knows comes from the core, the page only shows it and passes input on.
//
// The simulation runs in slices of the main thread: each animation frame
// runs the ticks that are due (as many as fit in 13 ms at the highest
// speed), then paints once. Disks are written as prepared row spans into
// one picture buffer, never drawn as paths one by one.
'use strict';

var partikumPage = (function () {
  const page = {};
  const $ = (id) => document.getElementById(id);
  let M = null;       // the compiled module
  const pk = {};      // the C face, wrapped
  let started = false;
  let paused = false; // the tests' own pacing
  let due = 0;        // time of the next tick (performance.now milliseconds)
  let ticks = 0;
  let frames = 0;
  let firstFrameAt = 0;
  let question = null; // the question being shown
  let stopped = false;
  const WORK = '/work'; // the core's working folder in the page's memory file system
  // The page always computes with the reproducible arithmetic, from the first
  // configuration on: a lesson's numbers are the same in every student's
  // browser and equal those of partikum-batch --reproducible on any computer.
  // Only the speed benchmark turns it off (?bench-native-arith), to measure
  // what it costs.
  const REPRODUCIBLE = !new URLSearchParams(location.search).has('bench-native-arith');
  const ARITH_ENTRY = 'tinker.arith';

  // ---- the C face -------------------------------------------------------------
  // name: [return type, argument types]; 'string' arguments are UTF-8.
  const FACE = {
    pk_start: ['number', ['number', 'number']],
    pk_tick: ['number', []], pk_tick_next: ['number', []],
    pk_block_line: ['string', []],
    pk_command: ['number', ['string']], pk_printline: ['string', []],
    pk_menu_count: ['number', []], pk_menu_kind: ['number', ['number']],
    pk_menu_id: ['string', ['number']], pk_menu_label: ['string', ['number']],
    pk_menu_divider: ['number', ['number']], pk_menu_active: ['number', ['string']],
    pk_menu_switch: ['number', ['string']],
    pk_menu: ['number', ['string']],
    pk_control_count: ['number', []], pk_control_id: ['string', ['number']],
    pk_control_kind: ['number', ['number']],
    pk_control_min: ['number', ['number']], pk_control_max: ['number', ['number']],
    pk_control_get: ['number', ['string']], pk_control_set: ['number', ['string', 'number']],
    pk_control_visible: ['number', ['string']], pk_press: ['number', ['string']],
    pk_particle_count: ['number', []], pk_box_side: ['number', []], pk_boundary: ['number', []],
    pk_trace: ['number', []], pk_colour_action: [null, []], pk_banner_shown: [null, []],
    pk_positions_ptr: ['number', []], pk_colour: ['number', ['number']], pk_colours: ['number', ['number', 'number']],
    pk_pinned: ['number', ['number']], pk_wall: ['number', ['number']],
    pk_banner: ['string', ['number']],
    pk_disk_at: ['number', ['number', 'number', 'number']], pk_grab: [null, ['number']],
    pk_move_hand: [null, ['number', 'number']], pk_release: [null, []], pk_toggle_pin: [null, ['number']],
    pk_recording: ['number', []], pk_save_recording: ['number', []],
    pk_protocol_name: ['string', []], pk_set_protocol_name: ['number', ['string']],
    pk_load: ['number', ['string']], pk_save: ['number', ['string']],
    pk_export_ff: ['number', []], pk_export_lammps: ['number', []],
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
    pk_result_rgb: ['number', ['number']],
  };
  function bindFace() {
    for (const name of Object.keys(FACE)) {
      if (typeof M['_' + name] !== 'function') continue;
      const [ret, args] = FACE[name];
      pk[name] = args.includes('string') || ret === 'string' ? M.cwrap(name, ret, args) : M['_' + name];
    }
  }
  const has = (name) => typeof pk[name] === 'function';

  // ---- the controls, as the window's panel has them -----------------------------
  // Window coordinates (the panel starts at 712, 24). kind: vslider, hslider,
  // light, push, choice, input. tip: the name of the window's tooltip text.
  const CONTROLS = [
    { group: 'Parameters', x: 716, y: 386, w: 224, h: 202 },
    { group: 'Walls + shifts', x: 956, y: 386, w: 228, h: 83 },
    { group: 'Expert', x: 956, y: 494, w: 228, h: 125 },
    { id: 'T', kind: 'vslider', x: 722, y: 392, w: 20, h: 176, label: 'T', tip: 'tt_T' },
    { id: 'tau', kind: 'vslider', x: 759, y: 392, w: 20, h: 176, label: 'τ', tip: 'tt_tau' },
    { id: 'd', kind: 'vslider', x: 759, y: 392, w: 20, h: 176, label: 'd', tip: 'tt_d' },
    { id: 'c', kind: 'vslider', x: 796, y: 392, w: 20, h: 176, label: 'c', tip: 'tt_c' },
    { id: 'g', kind: 'vslider', x: 796, y: 392, w: 20, h: 176, label: 'g', tip: 'tt_g' },
    { id: 'rho', kind: 'vslider', x: 833, y: 392, w: 20, h: 176, label: 'ρ', tip: 'tt_rho' },
    { id: 'P', kind: 'vslider', x: 833, y: 392, w: 20, h: 176, label: 'P', tip: 'tt_P' },
    { id: 'N', kind: 'vslider', x: 870, y: 392, w: 20, h: 176, label: 'N', tip: 'tt_N' },
    { id: 'N+', kind: 'push', x: 898, y: 392, w: 35, h: 20, label: 'N+', tip: 'tt_Nplus' },
    { id: 'g=0', kind: 'push', x: 898, y: 472, w: 35, h: 20, label: 'g=0', tip: 'tt_gzero' },
    { id: 'N-', kind: 'push', x: 898, y: 547, w: 35, h: 20, label: 'N-', tip: 'tt_Nminus' },
    { id: 'top', kind: 'light', x: 1037, y: 392, w: 70, h: 20, label: '   top', tip: 'tt_wall' },
    { id: 'shift_up', kind: 'push', x: 1033, y: 392, w: 75, h: 20, label: 'shift up', tip: 'tt_shift' },
    { id: 'left', kind: 'light', x: 962, y: 418, w: 53, h: 20, label: ' left', tip: 'tt_wall' },
    { id: 'shift_left', kind: 'push', x: 962, y: 418, w: 75, h: 20, label: 'shift left', tip: 'tt_shift' },
    { id: 'right', kind: 'light', x: 1124, y: 418, w: 54, h: 20, label: 'right', tip: 'tt_wall' },
    { id: 'shift_right', kind: 'push', x: 1104, y: 418, w: 75, h: 20, label: 'shift right', tip: 'tt_shift' },
    { id: 'bottom', kind: 'light', x: 1037, y: 444, w: 70, h: 20, label: 'bottom', tip: 'tt_wall' },
    { id: 'shift_down', kind: 'push', x: 1031, y: 444, w: 77, h: 20, label: 'shift down', tip: 'tt_shift' },
    { id: 'invert', kind: 'push', x: 1042, y: 417, w: 61, h: 20, label: 'invert', tip: 'tt_invert' },
    { id: 'cmd', kind: 'input', x: 1000, y: 531, w: 179, h: 24, label: 'cmd:', tip: 'tt_cmd' },
    { id: 'incl', kind: 'choice', x: 1021, y: 561, w: 158, h: 25, label: 'include:', items: 'inclitems', tip: 'tt_incl' },
    { id: 'record', kind: 'light', x: 962, y: 593, w: 68, h: 20, label: 'record', tip: 'tt_record' },
    { id: 'csv', kind: 'light', x: 1042, y: 593, w: 50, h: 20, label: 'CSV', tip: 'tt_csv' },
    { id: 'comma', kind: 'light', x: 1103, y: 593, w: 73, h: 20, label: 'comma', tip: 'tt_comma' },
    { id: 'molsize', kind: 'choice', x: 826, y: 602, w: 115, h: 25, label: 'molecule size:', items: 'molsizeitems', tip: 'tt_molsize' },
    { id: 'drawmode', kind: 'choice', x: 826, y: 632, w: 115, h: 25, label: 'draw mode:', items: 'drawmodeitems', tip: 'tt_drawmode' },
    { id: 'reset_view', kind: 'push', x: 960, y: 632, w: 88, h: 25, label: 'reset view', tip: 'tt_resetview' },
    { id: 'reset_graph', kind: 'push', x: 1082, y: 632, w: 97, h: 25, label: 'reset graph', tip: 'tt_resetgraph' },
    { id: 'colormode', kind: 'choice', x: 826, y: 662, w: 115, h: 25, label: 'color mode:', items: 'colormodeitems', tip: 'tt_colormode' },
    { id: 'setd', kind: 'light', x: 960, y: 662, w: 118, h: 25, label: 'set MC moves', tip: 'tt_setd' },
    { id: 'run', kind: 'light', x: 1131, y: 662, w: 48, h: 25, label: 'run', tip: 'tt_run' },
    { id: 'speed', kind: 'hslider', x: 716, y: 696, w: 226, h: 20, label: 'simulation speed', tip: 'tt_speed' },
    { id: 'block', kind: 'hslider', x: 955, y: 696, w: 232, h: 20, label: 'measurement block', tip: 'tt_block' },
  ];
  const widgets = {}; // id -> element
  let texts = { tips: {}, items: {} };
  let grabbing = null; // the slider being dragged (not overwritten by the core)

  function place(el, c) {
    el.style.left = (c.x - 712) + 'px';
    el.style.top = (c.y - 366) + 'px';
    el.style.width = c.w + 'px';
    el.style.height = c.h + 'px';
  }

  function plainLabel(s) { return s.replace(/&(.)/g, '$1'); }
  function underlinedLabel(el, s) {
    // "&x" underlines x, as the window's menus and choices show it
    const m = s.match(/^(.*?)&(.)(.*)$/);
    el.textContent = '';
    if (!m) { el.textContent = s; return null; }
    el.append(m[1]);
    const u = document.createElement('u');
    u.textContent = m[2];
    el.append(u, m[3]);
    return m[2].toLowerCase();
  }

  function buildControls() {
    const box = $('buttons');
    // the sliders' ends as the core's control table has them
    const ends = {};
    for (let k = 0, n = pk.pk_control_count(); k < n; k++)
      if (pk.pk_control_kind(k) === 0) ends[pk.pk_control_id(k)] = [pk.pk_control_min(k), pk.pk_control_max(k)];
    for (const c of CONTROLS) {
      let el;
      if (c.group) {
        el = document.createElement('div');
        el.className = 'group';
        const t = document.createElement('div');
        t.className = 'title';
        t.textContent = c.group;
        el.append(t);
        place(el, c);
        box.append(el);
        continue;
      }
      const tip = texts.tips[c.tip] || '';
      if (c.kind === 'vslider' || c.kind === 'hslider') {
        el = document.createElement('input');
        el.type = 'range';
        el.className = 'ctl' + (c.kind === 'vslider' ? ' vert' : '');
        const [a, b] = ends[c.id];
        el.min = String(Math.min(a, b)); el.max = String(Math.max(a, b)); el.step = 'any';
        el.addEventListener('input', () => { grabbing = c.id; setControl(c.id, parseFloat(el.value)); });
        el.addEventListener('change', () => { grabbing = null; });
        el.addEventListener('pointerup', () => { grabbing = null; });
        const lab = document.createElement('label');
        lab.className = 'under';
        lab.textContent = c.label;
        lab.style.left = (c.x - 712 - 40) + 'px';
        lab.style.width = (c.w + 80) + 'px';
        lab.style.top = (c.y - 366 + c.h + 1) + 'px';
        lab.htmlFor = 'ctl-' + c.id;
        el.setAttribute('aria-label', c.label);
        box.append(lab);
        el.label_el = lab;
      } else if (c.kind === 'light' || c.kind === 'push') {
        el = document.createElement('button');
        el.className = 'ctl' + (c.kind === 'light' ? ' light' : '');
        el.textContent = c.label;
        if (c.kind === 'light') {
          el.setAttribute('aria-pressed', 'false');
          el.addEventListener('click', () => {
            const on = el.getAttribute('aria-pressed') !== 'true';
            el.setAttribute('aria-pressed', String(on));
            setControl(c.id, on ? 1 : 0);
          });
        } else {
          el.addEventListener('click', () => { if (has('pk_press')) pk.pk_press(c.id); afterAction(); });
        }
      } else if (c.kind === 'choice') {
        el = document.createElement('select');
        el.className = 'ctl';
        (texts.items[c.items] || []).forEach((s, k) => {
          const o = document.createElement('option');
          o.value = String(k);
          o.textContent = plainLabel(s);
          el.append(o);
        });
        el.addEventListener('change', () => setControl(c.id, parseInt(el.value, 10)));
      } else if (c.kind === 'input') {
        el = document.createElement('input');
        el.type = 'text';
        el.className = 'ctl';
        el.spellcheck = false;
        el.addEventListener('keydown', (ev) => {
          if (ev.key !== 'Enter') return;
          ev.preventDefault();
          if (has('pk_command')) pk.pk_command(el.value);
          el.value = '';
          afterAction();
        });
        const line = document.createElement('div');
        line.id = 'printline';
        place(line, { x: 962, y: 500, w: 216, h: 23 });
        box.append(line);
      }
      if (c.kind === 'input' || c.kind === 'choice') {
        const lab = document.createElement('label');
        lab.className = 'side';
        lab.textContent = c.label;
        lab.style.right = (480 - (c.x - 712) + 4) + 'px';
        lab.style.top = (c.y - 366 + 3) + 'px';
        lab.htmlFor = 'ctl-' + c.id;
        box.append(lab);
        el.label_el = lab;
      }
      el.id = 'ctl-' + c.id;
      el.title = tip;
      el.dataset.control = c.id;
      place(el, c);
      box.append(el);
      widgets[c.id] = el;
    }
  }

  function setControl(id, v) {
    if (has('pk_control_set')) pk.pk_control_set(id, v);
  }

  // The controls follow the core: values the frame or a command changed,
  // and which are shown for the method and the boundaries.
  function syncControls() {
    if (!has('pk_control_get')) return;
    for (const c of CONTROLS) {
      if (!c.id || c.kind === 'push' || c.kind === 'input') {
        // the shifts and invert follow the boundaries; the other push buttons
        // (N+, reset view, ...) are always there
        if (c.id && /^(shift_|invert)/.test(c.id) && has('pk_control_visible'))
          showWidget(c.id, pk.pk_control_visible(c.id));
        continue;
      }
      const el = widgets[c.id];
      const v = pk.pk_control_get(c.id);
      if (c.kind === 'light') el.setAttribute('aria-pressed', String(v !== 0));
      else if (c.kind === 'choice') { if (document.activeElement !== el) el.value = String(Math.round(v)); }
      else if (grabbing !== c.id) el.value = String(v);
      if (has('pk_control_visible')) showWidget(c.id, pk.pk_control_visible(c.id));
    }
    const line = $('printline');
    if (line && has('pk_printline')) {
      const s = pk.pk_printline();
      if (line.textContent !== s) line.textContent = s;
    }
  }
  function showWidget(id, on) {
    const el = widgets[id];
    if (!el) return;
    el.hidden = !on;
    if (el.label_el) el.label_el.hidden = !on;
  }

  // ---- the view ---------------------------------------------------------------
  // The disks are written as row spans into one picture buffer (prepared per
  // disk radius), put on the canvas once per frame; walls and pins are drawn
  // over it. Traces and Lines keep the buffer between frames, as the window
  // keeps its picture.
  const view = { ctx: null, image: null, px: null, spans: null, spanR: -1, boxsize: 698, rgb: 0, rgbCap: 0 };
  const BOX0 = 7, W = 712;
  const GREEN = 'rgb(0,158,115)', VERMILION = 'rgb(213,94,0)';
  const WHITE = 0xffffffff;

  // The half widths of the rows of a disk of radius R (pixel centres inside).
  function spans(R) {
    if (R === view.spanR) return view.spans;
    const Ri = Math.ceil(R);
    const half = new Int16Array(2 * Ri + 1);
    for (let dy = -Ri; dy <= Ri; dy++) {
      const w = R * R - dy * dy;
      half[dy + Ri] = w < 0 ? -1 : Math.floor(Math.sqrt(w));
    }
    view.spans = half;
    view.spanR = R;
    return half;
  }
  // 0xRRGGBB as the buffer's little-endian ABGR word.
  const abgr = (rgb) => (0xff000000 | ((rgb & 0xff) << 16) | (rgb & 0xff00) | ((rgb >>> 16) & 0xff)) >>> 0;

  function disk(px, half, cx, cy, c, x0, x1, y0, y1) {
    const Ri = (half.length - 1) >> 1;
    for (let k = 0; k < half.length; k++) {
      const w = half[k];
      if (w < 0) continue;
      const y = cy + k - Ri;
      if (y < y0 || y >= y1) continue;
      const a = Math.max(cx - w, x0), b = Math.min(cx + w, x1 - 1);
      if (a <= b) px.fill(c, y * W + a, y * W + b + 1);
    }
  }

  function paintView() {
    const ctx = view.ctx;
    const mode = Math.round(pk.pk_control_get('drawmode'));
    const running = pk.pk_control_get('run') !== 0;
    if (mode === 3 || !running) return; // Nothing, or stopped: the picture stays
    const n = pk.pk_particle_count();
    const L = pk.pk_box_side();
    const bc = pk.pk_boundary();
    const B = view.boxsize;
    const px = view.px;
    if (mode === 0) px.fill(WHITE);
    // the colour mode acts before the disks are painted (Black, Random, Art ...)
    if (has('pk_colour_action')) pk.pk_colour_action();
    else if (mode === 1) {
      // Traces: white points at random places slowly erase old trails
      const trace = has('pk_trace') && pk.pk_trace() > 0 ? pk.pk_trace() : 50;
      const k = Math.floor(B * B / trace);
      for (let i = 0; i < k; i++) px[(BOX0 + Math.floor(Math.random() * B)) * W + BOX0 + Math.floor(Math.random() * B)] = WHITE;
    }
    if (L > 0) {
      const scale = B / L;
      const size = Math.round(pk.pk_control_get('molsize'));
      const R = size === 0 ? scale * 0.5 : size === 1 ? scale * 0.25 : size === 2 ? 1 : 0;
      const half = spans(R);
      const ptr = pk.pk_positions_ptr() >> 3;
      const xy = M.HEAPF64;
      // every colour in one call, into a buffer of the module's memory
      if (view.rgbCap < n) {
        if (view.rgb) M._free(view.rgb);
        view.rgbCap = Math.max(n, 3000);
        view.rgb = M._malloc(4 * view.rgbCap);
      }
      pk.pk_colours(view.rgb, n);
      const rgbs = M.HEAPU32, rgb0 = view.rgb >> 2;
      const x0 = BOX0, x1 = BOX0 + B, y0 = BOX0, y1 = BOX0 + B;
      const wrapX = bc !== 0, wrapY = bc === 2;
      const Ri = Math.ceil(R);
      for (let i = 0; i < n; i++) {
        const cx = Math.round(xy[ptr + 2 * i] * scale + BOX0), cy = Math.round(xy[ptr + 2 * i + 1] * scale + BOX0);
        const c = abgr(rgbs[rgb0 + i]);
        disk(px, half, cx, cy, c, x0, x1, y0, y1);
        // the part outside a periodic side reappears opposite
        if (wrapX) {
          if (cx - Ri < x0) disk(px, half, cx + B, cy, c, x0, x1, y0, y1);
          else if (cx + Ri >= x1) disk(px, half, cx - B, cy, c, x0, x1, y0, y1);
        }
        if (wrapY) {
          if (cy - Ri < y0) disk(px, half, cx, cy + B, c, x0, x1, y0, y1);
          else if (cy + Ri >= y1) disk(px, half, cx, cy - B, c, x0, x1, y0, y1);
        }
      }
      ctx.putImageData(view.image, 0, 0);
      paintWalls(bc);
      paintPins(n, scale, R);
    } else {
      ctx.putImageData(view.image, 0, 0);
    }
  }

  function paintWalls(bc) {
    const ctx = view.ctx, B = view.boxsize;
    const left = 3.5, right = BOX0 + B + 3.5, top = 3.5, bottom = BOX0 + B + 3.5;
    const wall = (k) => (has('pk_wall') ? pk.pk_wall(k) : 2);
    ctx.lineWidth = 7;
    const side = (x0, y0, x1, y1, look) => {
      ctx.setLineDash(look === 0 ? [7, 7] : []);
      ctx.strokeStyle = look === 1 ? GREEN : look === 2 ? VERMILION : '#d4d0c8';
      ctx.beginPath(); ctx.moveTo(x0, y0); ctx.lineTo(x1, y1); ctx.stroke();
    };
    side(left, BOX0, left, BOX0 + B, bc === 0 ? wall(0) : 0);
    side(right, BOX0, right, BOX0 + B, bc === 0 ? wall(1) : 0);
    side(BOX0, top, BOX0 + B, top, bc === 2 ? 0 : wall(2));
    side(BOX0, bottom, BOX0 + B, bottom, bc === 2 ? 0 : wall(3));
    ctx.setLineDash([]);
  }

  function paintPins(n, scale, R) {
    if (!has('pk_pinned')) return;
    const ctx = view.ctx;
    const ptr = pk.pk_positions_ptr() >> 3, xy = M.HEAPF64;
    ctx.lineWidth = 2;
    for (let i = 0; i < n; i++) {
      const p = M._pk_pinned(i);
      if (!p) continue;
      ctx.strokeStyle = p === 2 ? GREEN : VERMILION;
      ctx.beginPath();
      ctx.arc(xy[ptr + 2 * i] * scale + BOX0, xy[ptr + 2 * i + 1] * scale + BOX0, Math.max(R, 2) + 2, 0, 2 * Math.PI);
      ctx.stroke();
    }
  }

  function paintBanner() {
    const b = $('banner');
    const l0 = has('pk_banner') ? pk.pk_banner(0) : '';
    if (!l0) { b.hidden = true; return; }
    b.hidden = false;
    b.textContent = '';
    for (const s of [l0, pk.pk_banner(1)]) {
      const d = document.createElement('div');
      d.textContent = s;
      b.append(d);
    }
    if (has('pk_banner_shown')) pk.pk_banner_shown();
  }

  // ---- the hand: mouse, pen and touch --------------------------------------------
  function boxPoint(ev) {
    const r = $('view').getBoundingClientRect();
    const k = 712 / r.width; // the stage may be scaled
    const L = pk.pk_box_side();
    const s = view.boxsize / L;
    return [((ev.clientX - r.left) * k - BOX0) / s, ((ev.clientY - r.top) * k - BOX0) / s, L];
  }
  function bindHand() {
    const c = $('view');
    let held = false, pressTimer = 0;
    c.addEventListener('contextmenu', (ev) => ev.preventDefault());
    c.addEventListener('pointerdown', (ev) => {
      if (!has('pk_disk_at')) return;
      const [x, y, L] = boxPoint(ev);
      if (!(x >= 0 && x <= L && y >= 0 && y <= L)) return;
      const reach = Math.max(0.5, 4 * L / view.boxsize);
      const i = pk.pk_disk_at(x, y, reach);
      if (i < 0) return;
      ev.preventDefault();
      if (ev.button === 2) { pk.pk_toggle_pin(i); return; }
      pk.pk_grab(i);
      held = true;
      c.setPointerCapture(ev.pointerId);
      // a long press without moving pins, as the right button does
      if (ev.pointerType === 'touch') {
        const x0 = ev.clientX, y0 = ev.clientY;
        pressTimer = setTimeout(() => { pk.pk_release(); held = false; pk.pk_toggle_pin(i); }, 700);
        c.dataset.pressX = x0; c.dataset.pressY = y0;
      }
    });
    c.addEventListener('pointermove', (ev) => {
      if (!held) return;
      if (pressTimer && Math.hypot(ev.clientX - c.dataset.pressX, ev.clientY - c.dataset.pressY) > 8) {
        clearTimeout(pressTimer); pressTimer = 0;
      }
      const [x, y] = boxPoint(ev);
      pk.pk_move_hand(x, y);
    });
    const up = () => { clearTimeout(pressTimer); pressTimer = 0; if (held) pk.pk_release(); held = false; };
    c.addEventListener('pointerup', up);
    c.addEventListener('pointercancel', up);
    // a .sim file dropped on the view is loaded
    c.addEventListener('dragover', (ev) => { ev.preventDefault(); });
    c.addEventListener('drop', (ev) => {
      ev.preventDefault();
      const f = ev.dataTransfer.files[0];
      if (f) loadFile(f);
    });
  }

  // ---- the information panel as text ---------------------------------------------
  function paintInfo() {
    const box = $('info');
    if (!has('pk_info_count')) {
      box.textContent = 'N=' + pk.pk_particle_count();
      return;
    }
    const n = pk.pk_info_count();
    while (box.childElementCount > n) box.lastChild.remove();
    for (let k = 0; k < n; k++) {
      let s = box.children[k];
      if (!s) { s = document.createElement('span'); box.append(s); }
      const t = pk.pk_info_text(k);
      if (s.textContent !== t) s.textContent = t;
      const size = pk.pk_info_size(k);
      s.style.left = pk.pk_info_x(k) + 'px';
      s.style.top = (pk.pk_info_y(k) - size) + 'px';
      s.style.fontSize = size + 'px';
      s.style.lineHeight = size + 'px';
      s.style.color = '#' + (pk.pk_info_rgb(k) >>> 0).toString(16).padStart(6, '0');
      s.classList.toggle('changed', !!pk.pk_info_highlight(k));
      // the core lays text out with estimated widths: nothing runs past the panel
      const over = s.offsetLeft + s.offsetWidth - 474;
      if (over > 0) s.style.left = Math.max(0, s.offsetLeft - over) + 'px';
    }
  }

  // ---- the result graph from the core's picture model ---------------------------------
  function paintGraph() {
    if (!has('pk_result_update') || !pk.pk_result_update()) return;
    const ctx = $('graph').getContext('2d');
    ctx.fillStyle = '#fff';
    ctx.fillRect(0, 0, 480, 250);
    const n = pk.pk_result_count();
    ctx.font = '16px Helvetica, Arial, sans-serif';
    for (let k = 0; k < n; k++) {
      const op = pk.pk_result_op(k);
      const x = pk.pk_result_num(k, 0), y = pk.pk_result_num(k, 1);
      const a = pk.pk_result_num(k, 2), b = pk.pk_result_num(k, 3);
      const col = '#' + (pk.pk_result_rgb(k) >>> 0).toString(16).padStart(6, '0');
      ctx.fillStyle = ctx.strokeStyle = col;
      ctx.lineWidth = Math.max(1, pk.pk_result_width(k));
      switch (op) {
        case 0: ctx.fillText(pk.pk_result_text(k), x, y); break;
        case 1: ctx.save(); ctx.translate(x, y); ctx.rotate(-Math.PI / 2); ctx.fillText(pk.pk_result_text(k), 0, 0); ctx.restore(); break;
        case 2: ctx.beginPath(); ctx.moveTo(x + 0.5, y + 0.5); ctx.lineTo(a + 0.5, b + 0.5); ctx.stroke(); break;
        case 3: ctx.strokeRect(x + 0.5, y + 0.5, a - 1, b - 1); break;
        case 4: ctx.fillRect(x, y, a, b); break;
        case 5: ctx.beginPath(); ctx.ellipse(x + a / 2, y + b / 2, a / 2, b / 2, 0, 0, 2 * Math.PI); ctx.fill(); break;
      }
    }
  }

  // ---- the menu bar ---------------------------------------------------------------
  let menus = []; // [{title, el, button, items:[{id, el, key}]}]
  function menuTable() {
    const t = [];
    if (!has('pk_menu_count')) return t;
    let cur = null;
    for (let k = 0, n = pk.pk_menu_count(); k < n; k++) {
      const kind = pk.pk_menu_kind(k);
      if (kind === 1) { cur = { label: pk.pk_menu_label(k), items: [] }; t.push(cur); }
      else if (kind === 2) cur = null;
      else if (cur) cur.items.push({ id: pk.pk_menu_id(k), label: pk.pk_menu_label(k), divider: !!pk.pk_menu_divider(k) });
    }
    return t;
  }
  function buildMenus() {
    const bar = $('menubar');
    const table = menuTable();
    // the page's own entry: the files made in this browser, to download
    const file = table.find((m) => m.items.some((it) => it.id.startsWith('file.')));
    if (file) {
      const at = file.items.findIndex((it) => it.id === 'file.quit');
      file.items.splice(at < 0 ? file.items.length : at, 0, { id: 'file.files', label: '&Downloads...', divider: true });
    }
    for (const sub of table) {
      const m = { el: document.createElement('div'), items: [] };
      m.el.className = 'menu';
      m.button = document.createElement('button');
      m.button.setAttribute('aria-haspopup', 'true');
      m.button.setAttribute('role', 'menuitem');
      m.key = underlinedLabel(m.button, sub.label);
      const ul = document.createElement('ul');
      ul.setAttribute('role', 'menu');
      for (const it of sub.items) {
        const li = document.createElement('li');
        if (it.divider) li.className = 'divider';
        const b = document.createElement('button');
        b.setAttribute('role', 'menuitem');
        b.dataset.menu = it.id;
        if (it.id === ARITH_ENTRY) {
          b.setAttribute('role', 'menuitemcheckbox');
          if (REPRODUCIBLE) b.title = 'The page always computes with the reproducible arithmetic.';
        }
        const key = underlinedLabel(b, it.label);
        b.addEventListener('click', () => { closeMenus(); menuAction(it.id); });
        li.append(b);
        ul.append(li);
        m.items.push({ id: it.id, el: b, key });
      }
      m.button.addEventListener('click', () => (m.el.classList.contains('open') ? closeMenus() : openMenu(m)));
      m.button.addEventListener('mouseenter', () => { if (menus.some((x) => x.el.classList.contains('open'))) openMenu(m); });
      m.el.append(m.button, ul);
      bar.append(m.el);
      menus.push(m);
    }
    document.addEventListener('keydown', menuKeys, true);
    document.addEventListener('pointerdown', (ev) => { if (!$('menubar').contains(ev.target)) closeMenus(); });
  }
  function openMenu(m) {
    closeMenus();
    m.el.classList.add('open');
    for (const it of m.items) it.el.disabled = it.id !== 'file.files' && has('pk_menu_active') && !pk.pk_menu_active(it.id) && !it.id.startsWith('help.');
    for (const it of m.items) {
      if (it.id !== ARITH_ENTRY || !has('pk_menu_switch')) continue;
      const on = pk.pk_menu_switch(it.id) === 1;
      it.el.setAttribute('aria-checked', String(on));
      it.el.classList.toggle('checked', on);
      if (REPRODUCIBLE) it.el.disabled = true; // shown on, not to be switched off
    }
    const first = m.items.find((it) => !it.el.disabled);
    (first ? first.el : m.button).focus();
  }
  function closeMenus() { for (const m of menus) m.el.classList.remove('open'); }
  function openIndex() { return menus.findIndex((m) => m.el.classList.contains('open')); }
  function menuKeys(ev) {
    if (question) return;
    const k = ev.key.length === 1 ? ev.key.toLowerCase() : ev.key;
    if (ev.altKey && !ev.ctrlKey) {
      const m = menus.find((x) => x.key === k);
      if (m) { ev.preventDefault(); openMenu(m); }
      return;
    }
    const i = openIndex();
    if (i < 0) return;
    const m = menus[i];
    const items = m.items.filter((it) => !it.el.disabled);
    const at = items.findIndex((it) => it.el === document.activeElement);
    if (k === 'Escape') { ev.preventDefault(); closeMenus(); m.button.focus(); }
    else if (k === 'ArrowDown') { ev.preventDefault(); items[(at + 1) % items.length].el.focus(); }
    else if (k === 'ArrowUp') { ev.preventDefault(); items[(at - 1 + items.length) % items.length].el.focus(); }
    else if (k === 'ArrowRight') { ev.preventDefault(); openMenu(menus[(i + 1) % menus.length]); }
    else if (k === 'ArrowLeft') { ev.preventDefault(); openMenu(menus[(i - 1 + menus.length) % menus.length]); }
    else if (k.length === 1) {
      const it = items.find((x) => x.key === k);
      if (it) { ev.preventDefault(); it.el.click(); }
    }
  }

  function menuAction(id) {
    if (id === ARITH_ENTRY && REPRODUCIBLE) return;
    if (id === 'help.manual') return openManual();
    if (id === 'help.about') return showMessage(ABOUT);
    if (id === 'file.load') return $('file-picker').click();
    if (id === 'file.files') return showFiles();
    const rc = pk.pk_menu(id);
    // the exports are handed to the browser as downloads at once
    if (id.startsWith('file.export') && !question)
      for (const n of collectFiles() || []) download(n, fromBase64(store[n].b64));
    document.body.dataset.lastMenu = id;
    document.body.dataset.lastMenuRc = String(rc);
    afterAction();
    return rc;
  }

  // ---- questions and alerts as page dialogs ------------------------------------------
  function showQuestion() {
    if (question || !has('pk_question_pending') || !pk.pk_question_pending()) return;
    const kind = pk.pk_question_kind();
    const id = pk.pk_question_id();
    if (kind === 2) { // a .sim file to open: the file picker
      pk.pk_answer_path('');
      $('file-picker').click();
      return;
    }
    const d = $('question');
    const input = $('question-input');
    const box = $('question-buttons');
    $('question-text').textContent = pk.pk_question_text();
    box.textContent = '';
    question = { id, kind, safe: 0 };
    d.dataset.question = id;
    if (kind === 3) { // a name to write: asked in the page, the file is downloaded
      input.hidden = false;
      const preset = baseName(pk.pk_question_default_path());
      input.value = preset && preset !== '.' ? preset : baseName(pk.pk_protocol_name());
      addButton(box, 'Cancel', () => answerPath(''));
      addButton(box, 'OK', () => answerPath(input.value.trim()), true);
      question.safe = -1;
    } else {
      input.hidden = true;
      const n = pk.pk_question_buttons();
      question.safe = pk.pk_question_safe();
      for (let b = 0; b < n; b++) {
        const label = pk.pk_question_button(b);
        if (label) addButton(box, plainLabel(label), () => answer(b), b === question.safe);
      }
    }
    d.showModal();
    const focus = kind === 3 ? input : box.querySelector('[data-safe]') || box.firstChild;
    if (focus) focus.focus();
  }
  function addButton(box, label, act, safe) {
    const b = document.createElement('button');
    b.type = 'button';
    b.textContent = label;
    if (safe) b.dataset.safe = '1';
    b.addEventListener('click', act);
    box.append(b);
  }
  function closeQuestion() {
    const d = $('question');
    question = null;
    if (d.open) d.close();
  }
  function answer(b) {
    closeQuestion();
    pk.pk_answer(b);
    afterAction();
    if (pendingDownload && !question) { const p = pendingDownload; pendingDownload = ''; offerDownload(p); }
  }
  function answerPath(name) {
    const asked = question ? question.id : '';
    closeQuestion();
    // a bare name: the core's working folder (its messages say the name as given)
    pk.pk_answer_path(name ? baseName(name) : '');
    afterAction();
    // a configuration saved is handed to the browser as a download
    if (name && asked === 'save_as') offerDownload(baseName(name));
  }
  function offerDownload(path) {
    // an "Overwrite?" question may stand before the file exists
    if (question) { pendingDownload = path; return; }
    try { download(baseName(path), M.FS.readFile(path)); } catch (e) { /* not written */ }
  }
  let pendingDownload = '';
  function bindQuestion() {
    // Escape is the safe answer (it loses and changes nothing)
    $('question').addEventListener('cancel', (ev) => {
      ev.preventDefault();
      if (!question) return;
      if (question.close) question.close();
      else if (question.kind === 3) answerPath('');
      else answer(question.safe);
    });
    $('question-input').addEventListener('keydown', (ev) => {
      if (ev.key === 'Enter') { ev.preventDefault(); answerPath($('question-input').value.trim()); }
    });
  }
  const pendingMessages = [];
  function showMessage(text) {
    pendingMessages.push(text);
    if (pendingMessages.length === 1) nextMessage();
  }
  function nextMessage() {
    if (!pendingMessages.length || question) return;
    const d = $('question');
    $('question-text').textContent = pendingMessages[0];
    $('question-input').hidden = true;
    const box = $('question-buttons');
    box.textContent = '';
    question = { id: 'message', kind: 0, safe: 0 };
    d.dataset.question = 'message';
    const done = () => { closeQuestion(); pendingMessages.shift(); nextMessage(); };
    addButton(box, 'Close', done, true);
    question.close = done;
    d.showModal();
    box.firstChild.focus();
  }
  function takeAlerts() {
    if (!has('pk_alert_count')) return;
    while (pk.pk_alert_count() > 0) showMessage(pk.pk_alert_take());
  }

  // ---- files: the core's working folder, kept in the browser's storage ------------------
  const STORE = 'partikum.files';
  const seen = new Map(); // name -> modification time already taken
  const made = new Set(); // the files made since the page was opened
  let store = {};
  function loadStore() {
    try { store = JSON.parse(localStorage.getItem(STORE) || '{}'); } catch (e) { store = {}; }
  }
  function saveStore() {
    try { localStorage.setItem(STORE, JSON.stringify(store)); }
    catch (e) { showMessage('The browser\'s storage is full: download the files and forget the old ones.'); }
  }
  // Files the core wrote since the last look go into the storage.
  function collectFiles() {
    let names = [];
    try { names = M.FS.readdir(WORK).filter((n) => n !== '.' && n !== '..' && !n.startsWith('.')); } catch (e) { return; }
    let changed = false;
    const fresh = [];
    for (const n of names) {
      const st = M.FS.stat(WORK + '/' + n);
      if (!M.FS.isFile(st.mode)) continue;
      const t = +st.mtime;
      if (seen.get(n) === t) continue;
      seen.set(n, t);
      const data = M.FS.readFile(WORK + '/' + n);
      store[n] = { b64: toBase64(data), time: Date.now() };
      fresh.push(n);
      made.add(n);
      changed = true;
    }
    if (changed) { saveStore(); renderFiles(); }
    return fresh;
  }
  function toBase64(bytes) {
    let s = '';
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s);
  }
  function fromBase64(b64) {
    const s = atob(b64);
    const out = new Uint8Array(s.length);
    for (let i = 0; i < s.length; i++) out[i] = s.charCodeAt(i);
    return out;
  }
  function download(name, bytes) {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    a.download = name;
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  }
  function renderFiles() {
    const ul = $('files-list');
    ul.textContent = '';
    for (const n of Object.keys(store).sort()) {
      const li = document.createElement('li');
      const b = document.createElement('a');
      b.href = '#';
      b.textContent = n;
      b.dataset.file = n;
      b.addEventListener('click', (ev) => { ev.preventDefault(); download(n, fromBase64(store[n].b64)); });
      li.append(b);
      ul.append(li);
    }
  }
  function showFiles() { renderFiles(); $('files-dialog').showModal(); }
  function bindFiles() {
    $('files-close').addEventListener('click', () => $('files-dialog').close());
    $('files-new').addEventListener('click', () => {
      const names = [...made].filter((n) => n in store).sort();
      if (names.length) download('partikum-files.zip', zip(names.map((n) => [n, fromBase64(store[n].b64)])));
    });
    $('files-all').addEventListener('click', () => {
      const names = Object.keys(store).sort();
      if (names.length) download('partikum-files.zip', zip(names.map((n) => [n, fromBase64(store[n].b64)])));
    });
    $('files-forget').addEventListener('click', () => { store = {}; saveStore(); renderFiles(); });
    $('file-picker').addEventListener('change', (ev) => {
      const f = ev.target.files[0];
      ev.target.value = '';
      if (f) loadFile(f);
    });
  }
  async function loadFile(f) {
    const bytes = new Uint8Array(await f.arrayBuffer());
    const name = baseName(f.name) || 'loaded.sim';
    const path = WORK + '/' + name;
    M.FS.writeFile(path, bytes);
    seen.set(name, +M.FS.stat(path).mtime); // the user's own file, not one the program made
    pk.pk_load(path);
    afterAction();
  }
  function baseName(p) { return String(p || '').replace(/^.*[\\/]/, ''); }

  // A zip archive without compression: every file of the storage in one download.
  const CRC = (() => {
    const t = new Uint32Array(256);
    for (let n = 0; n < 256; n++) {
      let c = n;
      for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      t[n] = c >>> 0;
    }
    return t;
  })();
  function crc32(b) {
    let c = 0xffffffff;
    for (let i = 0; i < b.length; i++) c = CRC[(c ^ b[i]) & 255] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  }
  function zip(files) {
    const enc = new TextEncoder();
    const parts = [], central = [];
    let offset = 0;
    const u16 = (v) => [v & 255, (v >>> 8) & 255];
    const u32 = (v) => [v & 255, (v >>> 8) & 255, (v >>> 16) & 255, (v >>> 24) & 255];
    for (const [name, data] of files) {
      const nb = enc.encode(name), crc = crc32(data);
      const common = [...u16(20), ...u16(0x0800), ...u16(0), ...u16(0), ...u16(0x21), ...u32(crc), ...u32(data.length), ...u32(data.length), ...u16(nb.length), ...u16(0)];
      const local = new Uint8Array([...u32(0x04034b50), ...common]);
      parts.push(local, nb, data);
      central.push(new Uint8Array([...u32(0x02014b50), ...u16(20), ...common, ...u16(0), ...u16(0), ...u16(0), ...u32(0), ...u32(offset)]), nb);
      offset += local.length + nb.length + data.length;
    }
    const size = central.reduce((s, p) => s + p.length, 0);
    const end = new Uint8Array([...u32(0x06054b50), ...u16(0), ...u16(0), ...u16(files.length), ...u16(files.length), ...u32(size), ...u32(offset), ...u16(0)]);
    return new Blob([...parts, ...central, end]);
  }

  // ---- help --------------------------------------------------------------------
  const ABOUT = 'PARTIKUM 09/2025\n\nStatistical mechanics of two-dimensional disks for teaching:\nMonte Carlo and molecular dynamics, live, in the browser.\nThe same program as the desktop window, compiled to WebAssembly.';
  function openManual() {
    const html = $('manual-text').textContent;
    if (!html.trim()) { showMessage('The manual is not part of this page.'); return; }
    const url = URL.createObjectURL(new Blob([html], { type: 'text/html' }));
    window.open(url, '_blank');
  }

  // ---- the loop ------------------------------------------------------------------
  function afterAction() {
    takeAlerts();
    showQuestion();
    collectFiles();
    syncControls();
  }

  // A command that switched the arithmetic off (arith=0 typed or in a -P
  // option) is undone before the next step.
  function holdArithmetic() {
    if (REPRODUCIBLE && has('pk_menu_switch') && pk.pk_menu_switch(ARITH_ENTRY) === 0) pk.pk_command('arith=1');
  }

  function tickOnce() {
    holdArithmetic();
    const status = pk.pk_tick();
    ticks++;
    takeAlerts();
    if (status & (4 | 8)) end(status & 8 ? 'The simulation cannot go on.' : 'PARTIKUM has ended.');
    else if (status & 2) showQuestion();
    return status;
  }
  // Quit, or the core's stop: the page stays as it is, without a simulation.
  function end(text) {
    stopped = true;
    collectFiles();
    document.body.dataset.ended = '1';
    const b = $('banner');
    b.hidden = false;
    b.textContent = text + ' Reload the page to start again; your files stay in this browser (File menu).';
    b.style.fontSize = '18px';
  }

  function paintAll() {
    paintInfo();
    paintGraph();
    paintView();
    paintBanner();
    syncControls();
    frames++;
    if (!firstFrameAt) {
      firstFrameAt = performance.now();
      document.body.dataset.firstFrame = String(Math.round(firstFrameAt));
    }
  }

  let paintCost = 3; // milliseconds a frame's painting took, smoothed
  function loop(now) {
    requestAnimationFrame(loop);
    if (!started || paused || stopped) return;
    if (question) return; // nothing moves while a question waits
    // The ticks that are due, as long as the next one still fits in 13 ms
    // of this frame (at the highest speed several; painting and input get
    // the rest of the frame, so an event waits at most one frame).
    // At the highest speed the timer does not wait: ticks follow each other
    // as in the runner, as many as leave room for painting in this frame.
    let ran = 0;
    let t = performance.now();
    const end = t + Math.max(2, 14.5 - paintCost);
    // (stopped, the timer's longer period holds: a stopped page costs nothing)
    const flat = pk.pk_control_get('speed') >= parseFloat(widgets.speed.max) && pk.pk_control_get('run') !== 0;
    while ((flat || t >= due) && !question && !stopped) {
      tickOnce();
      ran++;
      due = Math.max(due + pk.pk_tick_next() * 1000, t - 250);
      const t2 = performance.now();
      const cost = t2 - t;
      t = t2;
      if (t + cost > end) break; // the rest in the next frame
    }
    if (ran) {
      paintAll();
      paintCost = 0.8 * paintCost + 0.2 * (performance.now() - t);
    }
    if (ran && ticks % 30 === 0) collectFiles();
  }

  function fit() {
    const s = Math.min(window.innerWidth / 1192, window.innerHeight / 736);
    $('stage').style.transform = 'scale(' + s + ')';
  }

  // Program options from the address: ?opts=-I10%20-Z7 (as on the command line).
  function options() {
    const q = new URLSearchParams(location.search);
    const o = (q.get('opts') || '').trim();
    return o ? o.split(/\s+/) : [];
  }

  page.boot = async function (factory) {
    try { texts = JSON.parse($('tooltips').textContent || '{}'); } catch (e) { texts = { tips: {}, items: {} }; }
    texts.tips = texts.tips || {}; texts.items = texts.items || {};
    fit();
    window.addEventListener('resize', fit);
    view.ctx = $('view').getContext('2d');
    view.image = view.ctx.createImageData(W, W);
    view.px = new Uint32Array(view.image.data.buffer);
    view.px.fill(WHITE);
    view.ctx.putImageData(view.image, 0, 0);
    M = await factory({
      print: (s) => console.log(s),
      printErr: (s) => console.info(s), // the core's notes, not errors of the page
    });
    bindFace();
    M.FS.mkdir(WORK);
    M.FS.chdir(WORK);
    loadStore();
    buildControls();
    buildMenus();
    bindHand();
    bindQuestion();
    bindFiles();
    const argv = ['partikum', ...(REPRODUCIBLE ? ['--reproducible'] : []), ...options()];
    const ptrs = argv.map((a) => { const n = M.lengthBytesUTF8(a) + 1; const p = M._malloc(n); M.stringToUTF8(a, p, n); return p; });
    const arr = M._malloc(4 * ptrs.length);
    ptrs.forEach((p, i) => { M.HEAP32[(arr >> 2) + i] = p; });
    const rc = pk.pk_start(argv.length, arr);
    document.body.dataset.start = String(rc);
    for (const c of M.FS.readdir(WORK)) if (c !== '.' && c !== '..') seen.set(c, +M.FS.stat(WORK + '/' + c).mtime);
    syncControls();
    takeAlerts();
    // a recording with unsaved blocks is not lost to a reload unasked
    window.addEventListener('beforeunload', (ev) => {
      if (!stopped && pk.pk_recording()) { ev.preventDefault(); ev.returnValue = ''; }
    });
    started = true;
    // ?paused: no tick until the tests (or the benchmark) pace the page
    paused = new URLSearchParams(location.search).has('paused');
    due = performance.now();
    requestAnimationFrame(loop);
    document.body.dataset.ready = '1';
  };

  // For the tests and the benchmark: pacing by hand and a look inside.
  page.test = {
    pause(on) { paused = !!on; if (!on) due = performance.now(); },
    ticks(n) { for (let k = 0; k < n && !question; k++) tickOnce(); paintAll(); },
    stats() { return { ticks, frames, firstFrameAt }; },
    pk: () => pk,
    module: () => M,
    store: () => store,
    collect: collectFiles,
  };
  return page;
})();
