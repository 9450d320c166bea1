// The web page's front end: the compiled core (run by worker.js over its
// plain C face, the pk_ functions) shown in a page laid out as the window: the menu bar, the view
// of the disks on the left, the information panel, the result graph and the
// controls on the right. Plain script, no framework; everything the program
// knows comes from the core, the page only shows it and passes input on.
//
// The simulation runs in a worker of its own (worker.js): this side sends
// it what the user does, in order, as messages, and paints the latest
// complete frame it sends back, once per animation frame. Disks are written
// as prepared row spans into one picture buffer, never drawn as paths one
// by one.
'use strict';

var partikumPage = (function () {
  const page = {};
  const $ = (id) => document.getElementById(id);
  let worker = null;
  let S = null;        // the latest state the simulation sent
  let latest = null;   // the latest frame not yet painted
  let frames = 0;
  let firstFrameAt = 0;
  let question = null; // the question being shown
  let shownQuestion = 0; // the number of the last question shown
  let stopped = false;
  let seq = 0;
  const replies = new Map(); // message number -> what waits for its answer
  // The page always computes with the reproducible arithmetic, from the first
  // configuration on: a lesson's numbers are the same in every student's
  // browser and equal those of partikum-batch --reproducible on any computer.
  // Only the speed benchmark turns it off (?bench-native-arith), to measure
  // what it costs.
  const REPRODUCIBLE = !new URLSearchParams(location.search).has('bench-native-arith');
  const ARITH_ENTRY = 'tinker.arith';

  // ---- the simulation's messages ----------------------------------------------------
  // Everything goes to the worker in the order it happened; a message that
  // waits for its answer gets a number.
  function send(m, transfer) {
    if (!worker) return Promise.resolve(null);
    m.seq = ++seq;
    const p = new Promise((ok) => replies.set(m.seq, ok));
    worker.postMessage(m, transfer || []);
    return p;
  }
  let ctlIndex = {}; // control id -> its place in the state's arrays
  let menuIndex = {};
  const value = (id) => (S && id in ctlIndex ? S.values[ctlIndex[id]] : 0);
  const visible = (id) => (S && id in ctlIndex ? S.visible[ctlIndex[id]] : 1);

  function receive(m) {
    if (m.t === 'reply') {
      // the ticks a test asked for: painted before the test goes on
      if (latest) paintAll();
      return settle(m.seq, m.value);
    }
    S = m;
    if (m.start) begin(m.start);
    if (m.frame) latest = m.frame;
    for (const f of m.files) keepFile(f.name, f.bytes, m.reply);
    for (const a of m.alerts) showMessage(a);
    if (m.question && m.question.seq > shownQuestion) showQuestion(m.question);
    if (wanted && !m.question) wanted = '';
    if (m.reply) afterReply(m.reply);
    syncControls();
    if (m.ended) end(m.ended);
    if (m.reply) settle(m.reply.seq, m.reply.value);
  }
  function settle(n, v) {
    const ok = replies.get(n);
    if (ok) { replies.delete(n); ok(v); }
  }
  function afterReply(r) {
    if (r.t === 'menu') {
      document.body.dataset.lastMenu = r.id;
      document.body.dataset.lastMenuRc = String(r.value);
    }
  }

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
    for (const c of S.start.controls) if (c.kind === 0) ends[c.id] = [c.min, c.max];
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
          el.addEventListener('click', () => send({ t: 'press', id: c.id }));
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
          send({ t: 'command', text: el.value });
          el.value = '';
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
    send({ t: 'control', id, v });
  }

  // The controls follow the core: values the frame or a command changed,
  // and which are shown for the method and the boundaries.
  function syncControls() {
    if (!S || !S.values) return;
    for (const c of CONTROLS) {
      if (!c.id || c.kind === 'push' || c.kind === 'input') {
        // the shifts and invert follow the boundaries; the other push buttons
        // (N+, reset view, ...) are always there
        if (c.id && /^(shift_|invert)/.test(c.id)) showWidget(c.id, visible(c.id));
        continue;
      }
      const el = widgets[c.id];
      const v = value(c.id);
      if (c.kind === 'light') el.setAttribute('aria-pressed', String(v !== 0));
      else if (c.kind === 'choice') { if (document.activeElement !== el) el.value = String(Math.round(v)); }
      else if (grabbing !== c.id) el.value = String(v);
      showWidget(c.id, visible(c.id));
    }
    const line = $('printline');
    if (line) {
      const s = S.printline;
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
  const view = { ctx: null, image: null, px: null, spans: null, spanR: -1, boxsize: 698 };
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

  function paintView(f) {
    const ctx = view.ctx;
    if (!f.view) return; // Nothing, or stopped: the picture stays
    const n = f.n, L = S.L, bc = f.bc, mode = f.mode;
    const B = view.boxsize;
    const px = view.px;
    if (mode === 0) px.fill(WHITE);
    else if (mode === 1) {
      // Traces: white points at random places slowly erase old trails
      const trace = f.trace > 0 ? f.trace : 50;
      const k = Math.floor(B * B / trace);
      for (let i = 0; i < k; i++) px[(BOX0 + Math.floor(Math.random() * B)) * W + BOX0 + Math.floor(Math.random() * B)] = WHITE;
    }
    if (L > 0) {
      const scale = B / L;
      const size = f.molsize;
      const R = size === 0 ? scale * 0.5 : size === 1 ? scale * 0.25 : size === 2 ? 1 : 0;
      const half = spans(R);
      const xy = f.xy, rgbs = f.rgb;
      const x0 = BOX0, x1 = BOX0 + B, y0 = BOX0, y1 = BOX0 + B;
      const wrapX = bc !== 0, wrapY = bc === 2;
      const Ri = Math.ceil(R);
      for (let i = 0; i < n; i++) {
        const cx = Math.round(xy[2 * i] * scale + BOX0), cy = Math.round(xy[2 * i + 1] * scale + BOX0);
        const c = abgr(rgbs[i]);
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
      paintWalls(bc, f.walls);
      paintPins(f, scale, R);
    } else {
      ctx.putImageData(view.image, 0, 0);
    }
  }

  function paintWalls(bc, walls) {
    const ctx = view.ctx, B = view.boxsize;
    const left = 3.5, right = BOX0 + B + 3.5, top = 3.5, bottom = BOX0 + B + 3.5;
    const wall = (k) => walls[k];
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

  function paintPins(f, scale, R) {
    const ctx = view.ctx, xy = f.xy;
    ctx.lineWidth = 2;
    for (let k = 0; k < f.pins.length; k += 2) {
      const i = f.pins[k], p = f.pins[k + 1];
      ctx.strokeStyle = p === 2 ? GREEN : VERMILION;
      ctx.beginPath();
      ctx.arc(xy[2 * i] * scale + BOX0, xy[2 * i + 1] * scale + BOX0, Math.max(R, 2) + 2, 0, 2 * Math.PI);
      ctx.stroke();
    }
  }

  function paintBanner(f) {
    const b = $('banner');
    if (stopped) return;
    if (!f.banner[0]) { b.hidden = true; return; }
    b.hidden = false;
    b.textContent = '';
    for (const s of f.banner) {
      const d = document.createElement('div');
      d.textContent = s;
      b.append(d);
    }
  }

  // ---- the hand: mouse, pen and touch --------------------------------------------
  function boxPoint(ev) {
    const r = $('view').getBoundingClientRect();
    const k = 712 / r.width; // the stage may be scaled
    const L = S ? S.L : 0;
    const s = view.boxsize / L;
    return [((ev.clientX - r.left) * k - BOX0) / s, ((ev.clientY - r.top) * k - BOX0) / s, L];
  }
  // The simulation finds the disk under the pointer and takes it in its
  // hand (or pins it: the right button); the moves follow in order.
  function bindHand() {
    const c = $('view');
    let held = false, pressTimer = 0, x0 = 0, y0 = 0;
    c.addEventListener('contextmenu', (ev) => ev.preventDefault());
    c.addEventListener('pointerdown', (ev) => {
      const [x, y, L] = boxPoint(ev);
      if (!(x >= 0 && x <= L && y >= 0 && y <= L)) return;
      ev.preventDefault();
      const reach = Math.max(0.5, 4 * L / view.boxsize);
      send({ t: 'hand', x, y, reach, button: ev.button });
      if (ev.button === 2) return;
      held = true;
      c.setPointerCapture(ev.pointerId);
      // a long press without moving pins, as the right button does
      if (ev.pointerType === 'touch') {
        x0 = ev.clientX; y0 = ev.clientY;
        pressTimer = setTimeout(() => { held = false; pressTimer = 0; send({ t: 'longpress' }); }, 700);
      }
    });
    c.addEventListener('pointermove', (ev) => {
      if (!held) return;
      if (pressTimer && Math.hypot(ev.clientX - x0, ev.clientY - y0) > 8) { clearTimeout(pressTimer); pressTimer = 0; }
      const [x, y] = boxPoint(ev);
      send({ t: 'move', x, y });
    });
    const up = () => { clearTimeout(pressTimer); pressTimer = 0; if (held) send({ t: 'release' }); held = false; };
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
  function paintInfo(f) {
    const box = $('info');
    const n = f.info.length;
    while (box.childElementCount > n) box.lastChild.remove();
    for (let k = 0; k < n; k++) {
      const it = f.info[k];
      let s = box.children[k];
      if (!s) { s = document.createElement('span'); box.append(s); }
      if (s.textContent !== it.text) s.textContent = it.text;
      const size = it.size;
      s.style.left = it.x + 'px';
      s.style.top = (it.y - size) + 'px';
      s.style.fontSize = size + 'px';
      s.style.lineHeight = size + 'px';
      s.style.color = '#' + it.rgb.toString(16).padStart(6, '0');
      s.classList.toggle('changed', !!it.highlight);
      // the core lays text out with estimated widths: nothing runs past the panel
      const over = s.offsetLeft + s.offsetWidth - 474;
      if (over > 0) s.style.left = Math.max(0, s.offsetLeft - over) + 'px';
    }
  }

  // ---- the result graph from the core's picture model ---------------------------------
  function paintGraph(f) {
    if (!f.graph) return;
    const ctx = $('graph').getContext('2d');
    ctx.fillStyle = '#fff';
    ctx.fillRect(0, 0, 480, 250);
    ctx.font = '16px Helvetica, Arial, sans-serif';
    for (const g of f.graph) {
      const { op, x, y, a, b } = g;
      ctx.fillStyle = ctx.strokeStyle = '#' + g.rgb.toString(16).padStart(6, '0');
      ctx.lineWidth = Math.max(1, g.width);
      switch (op) {
        case 0: ctx.fillText(g.text, x, y); break;
        case 1: ctx.save(); ctx.translate(x, y); ctx.rotate(-Math.PI / 2); ctx.fillText(g.text, 0, 0); ctx.restore(); break;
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
    let cur = null;
    for (const e of S.start.menu) {
      if (e.kind === 1) { cur = { label: e.label, items: [] }; t.push(cur); }
      else if (e.kind === 2) cur = null;
      else if (cur) cur.items.push({ id: e.id, label: e.label, divider: !!e.divider });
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
    // greyed as the simulation's last state has it
    for (const it of m.items) it.el.disabled = it.id in menuIndex && !S.active[menuIndex[it.id]] && !it.id.startsWith('help.');
    for (const it of m.items) {
      if (it.id !== ARITH_ENTRY) continue;
      const on = S.arith === 1;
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
    // the exports are handed to the browser as downloads when they arrive
    return send({ t: 'menu', id });
  }

  // ---- questions and alerts as page dialogs ------------------------------------------
  function showQuestion(q) {
    if (question) { stashed = q; return; } // one dialog at a time
    shownQuestion = q.seq;
    if (q.kind === 2) { $('file-picker').click(); return; } // a .sim file to open
    const d = $('question');
    const input = $('question-input');
    const box = $('question-buttons');
    $('question-text').textContent = q.text;
    box.textContent = '';
    question = { id: q.id, kind: q.kind, safe: 0 };
    d.dataset.question = q.id;
    if (q.kind === 3) { // a name to write: asked in the page, the file is downloaded
      input.hidden = false;
      const preset = baseName(q.path);
      input.value = preset && preset !== '.' ? preset : baseName(q.protocol);
      addButton(box, 'Cancel', () => answerPath(''));
      addButton(box, 'OK', () => answerPath(input.value.trim()), true);
      question.safe = -1;
    } else {
      input.hidden = true;
      question.safe = q.safe;
      q.buttons.forEach((label, b) => { if (label) addButton(box, plainLabel(label), () => answer(b), b === q.safe); });
    }
    d.showModal();
    const focus = q.kind === 3 ? input : box.querySelector('[data-safe]') || box.firstChild;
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
    send({ t: 'answer', button: b });
    dialogFree();
  }
  // A configuration saved is handed to the browser as a download when the
  // simulation has written it (after an "Overwrite?" perhaps).
  let wanted = '';
  function answerPath(name) {
    const asked = question ? question.id : '';
    closeQuestion();
    // a bare name: the core's working folder (its messages say the name as given)
    const path = name ? baseName(name) : '';
    if (path && asked === 'save_as') wanted = path;
    send({ t: 'answer_path', path });
    dialogFree();
  }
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
  let stashed = null; // a question that came while a message was shown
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
    const done = () => { closeQuestion(); pendingMessages.shift(); dialogFree(); };
    addButton(box, 'Close', done, true);
    question.close = done;
    d.showModal();
    box.firstChild.focus();
  }
  // The dialog is free again: the next message, or a question that waited.
  function dialogFree() {
    if (pendingMessages.length) nextMessage();
    else if (stashed) { const q = stashed; stashed = null; if (q.seq > shownQuestion) showQuestion(q); }
  }

  // ---- files: every file the simulation writes, kept in the browser's storage ----------
  // The files live in the browser's database (IndexedDB: room for many
  // megabytes, a recording's protocol and tables as well as a dense
  // system's exports). The list in memory holds every file of this visit,
  // also one the storage could not take: the page says so at once, and the
  // file stays downloadable until the page is closed.
  const DB = 'partikum', FILES = 'files', OLD_STORE = 'partikum.files';
  const store = new Map(); // name -> { bytes, time, kept }
  const made = new Set(); // the files made since the page was opened
  let db = null;
  function openDb() {
    return new Promise((ok) => {
      let r;
      try { r = indexedDB.open(DB, 1); } catch (e) { ok(null); return; }
      r.onupgradeneeded = () => r.result.createObjectStore(FILES);
      r.onsuccess = () => ok(r.result);
      r.onerror = () => ok(null);
    });
  }
  function transact(mode, act) {
    return new Promise((ok, fail) => {
      if (!db) { fail(new Error('this browser keeps no files for the page')); return; }
      try {
        const t = db.transaction(FILES, mode);
        t.oncomplete = () => ok();
        t.onerror = t.onabort = () => fail(t.error || new Error('refused'));
        act(t.objectStore(FILES));
      } catch (e) { fail(e); }
    });
  }
  async function loadStore() {
    db = await openDb();
    await transact('readonly', (s) => {
      const c = s.openCursor();
      c.onsuccess = () => {
        const r = c.result;
        if (!r) return;
        store.set(r.key, { bytes: r.value.bytes, time: r.value.time, kept: true });
        r.continue();
      };
    }).catch(() => {});
    // the files an earlier page kept in the small storage move over
    let old = null;
    try { old = JSON.parse(localStorage.getItem(OLD_STORE) || 'null'); } catch (e) { old = null; }
    if (!old || !db) return;
    const moved = Object.keys(old).filter((n) => !store.has(n));
    for (const n of moved) store.set(n, { bytes: fromBase64(old[n].b64), time: old[n].time || 0, kept: true });
    await transact('readwrite', (s) => { for (const n of moved) s.put({ bytes: store.get(n).bytes, time: store.get(n).time }, n); })
      .then(() => localStorage.removeItem(OLD_STORE), () => {});
  }
  // A file the simulation wrote: into the list and the storage; a
  // configuration asked for and the exports are downloaded at once.
  function keepFile(name, bytes, reply) {
    const f = { bytes, time: Date.now(), kept: false };
    store.set(name, f);
    made.add(name);
    if (name === wanted || (reply && reply.t === 'menu' && /^file\.export/.test(reply.id))) {
      if (name === wanted) wanted = '';
      download(name, bytes);
    }
    renderFiles();
    writing++;
    transact('readwrite', (s) => s.put({ bytes, time: f.time }, name))
      .then(() => { if (store.get(name) === f) f.kept = true; }, (e) => { refused.push(name); reason = (e && e.name) || 'refused'; })
      .then(written);
  }
  // The files the storage refused, said in one message when it has
  // answered for all of them.
  let writing = 0, refused = [], reason = '';
  function written() {
    if (--writing > 0) return;
    renderFiles();
    if (!refused.length) return;
    const names = refused.join(', ');
    refused = [];
    showMessage('The browser\'s storage did not take ' + names + ' (' + reason + ').\n' +
      'Nothing is lost yet: download ' + (names.includes(',') ? 'them' : 'it') + ' now (File, Downloads...); ' +
      'the page keeps ' + (names.includes(',') ? 'them' : 'it') + ' only until it is closed.\n' +
      'Files downloaded can be forgotten there to make room.');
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
    for (const n of [...store.keys()].sort()) {
      const li = document.createElement('li');
      const b = document.createElement('a');
      b.href = '#';
      b.textContent = n;
      b.dataset.file = n;
      b.addEventListener('click', (ev) => { ev.preventDefault(); download(n, store.get(n).bytes); });
      li.append(b);
      if (!store.get(n).kept) {
        li.classList.add('unkept');
        li.append(' (not kept in this browser: download it)');
      }
      ul.append(li);
    }
  }
  function showFiles() { renderFiles(); $('files-dialog').showModal(); }
  function bindFiles() {
    const archive = (names) => { if (names.length) download('partikum-files.zip', zip(names.map((n) => [n, store.get(n).bytes]))); };
    $('files-close').addEventListener('click', () => $('files-dialog').close());
    $('files-new').addEventListener('click', () => archive([...made].filter((n) => store.has(n)).sort()));
    $('files-all').addEventListener('click', () => archive([...store.keys()].sort()));
    $('files-forget').addEventListener('click', () => {
      store.clear();
      transact('readwrite', (s) => s.clear()).catch(() => {});
      renderFiles();
    });
    $('file-picker').addEventListener('change', (ev) => {
      const f = ev.target.files[0];
      ev.target.value = '';
      if (f) loadFile(f);
    });
  }
  async function loadFile(f) {
    const bytes = new Uint8Array(await f.arrayBuffer());
    send({ t: 'load', name: baseName(f.name) || 'loaded.sim', bytes }, [bytes.buffer]);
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
  // Quit, or the core's stop: the page stays as it is, without a simulation.
  function end(text) {
    stopped = true;
    document.body.dataset.ended = '1';
    const b = $('banner');
    b.hidden = false;
    b.textContent = text + ' Reload the page to start again; your files stay in this browser (File menu).';
    b.style.fontSize = '18px';
  }

  let painted = null; // the frame on the screen
  function paintAll() {
    const f = latest;
    latest = null;
    painted = f;
    paintInfo(f);
    paintGraph(f);
    paintView(f);
    paintBanner(f);
    frames++;
    if (!firstFrameAt) {
      firstFrameAt = performance.now();
      document.body.dataset.firstFrame = String(Math.round(firstFrameAt));
    }
    // ready for the next one
    worker.postMessage({ t: 'ack' });
  }

  // Each animation frame paints the latest frame the simulation sent; the
  // simulation goes on meanwhile and sends the next when this one is painted.
  function loop() {
    requestAnimationFrame(loop);
    if (latest && !stopped) paintAll();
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

  // The worker: in the one-file page made from the module's script and the
  // worker's, both inside the page, and given the WebAssembly bytes kept
  // there compressed (nothing is fetched, so it runs from file://); in the
  // server form from worker.js, which loads partikum.js and partikum.wasm.
  function makeWorker() {
    const core = $('partikum-core');
    if (!core) return [new Worker('worker.js'), Promise.resolve(null)];
    const text = [core.textContent, '\n', $('partikum-worker').textContent];
    const w = new Worker(URL.createObjectURL(new Blob(text, { type: 'text/javascript' })));
    const packed = fromBase64($('partikum-wasm').textContent.trim());
    const bytes = new Response(new Blob([packed]).stream().pipeThrough(new DecompressionStream('gzip'))).arrayBuffer();
    return [w, bytes.then((b) => new Uint8Array(b))];
  }

  // The simulation's first state: the control and menu tables.
  function begin(s) {
    ctlIndex = {};
    s.controls.forEach((c, k) => { ctlIndex[c.id] = k; });
    menuIndex = {};
    s.menuIds.forEach((id, k) => { menuIndex[id] = k; });
    buildControls();
    buildMenus();
    bindHand();
    document.body.dataset.start = String(s.rc);
    document.body.dataset.ready = '1';
  }

  page.boot = async function () {
    try { texts = JSON.parse($('tooltips').textContent || '{}'); } catch (e) { texts = { tips: {}, items: {} }; }
    texts.tips = texts.tips || {}; texts.items = texts.items || {};
    fit();
    window.addEventListener('resize', fit);
    view.ctx = $('view').getContext('2d');
    view.image = view.ctx.createImageData(W, W);
    view.px = new Uint32Array(view.image.data.buffer);
    view.px.fill(WHITE);
    view.ctx.putImageData(view.image, 0, 0);
    bindQuestion();
    bindFiles();
    let w, bytes;
    try {
      [w, bytes] = makeWorker();
    } catch (e) {
      // a browser without workers or without its own gzip decompression
      // (before 2023) cannot run the one-file page
      end('This browser cannot run the page (' + e.message + '): please use a current browser.');
      return;
    }
    worker = w;
    worker.onmessage = (ev) => receive(ev.data);
    worker.onerror = (ev) => { console.error('The simulation failed: ' + (ev.message || ev)); end('The simulation cannot go on.'); };
    const argv = ['partikum', ...(REPRODUCIBLE ? ['--reproducible'] : []), ...options()];
    // ?paused: no tick until the tests (or the benchmark) pace the page
    const paused = new URLSearchParams(location.search).has('paused');
    const [wasm] = await Promise.all([bytes, loadStore()]);
    worker.postMessage({ t: 'boot', wasm, argv, reproducible: REPRODUCIBLE, paused }, wasm ? [wasm.buffer] : []);
    // a recording with unsaved blocks, or a file the storage did not take,
    // is not lost to a reload unasked
    window.addEventListener('beforeunload', (ev) => {
      const unkept = [...store.values()].some((f) => !f.kept);
      if ((!stopped && S && S.recording) || unkept) { ev.preventDefault(); ev.returnValue = ''; }
    });
    requestAnimationFrame(loop);
  };

  // For the tests and the benchmark: pacing by hand and a look inside; each
  // gives a promise of the simulation's answer.
  page.test = {
    pause: (on) => send({ t: 'pause', on: !!on }),
    ticks: (n) => send({ t: 'ticks', n }),
    call: (name, ...args) => send({ t: 'call', name, args }),
    xy: (i) => send({ t: 'xy', i }),
    run: (ms) => send({ t: 'run', ms }),
    stats: () => ({ ticks: S ? S.ticks : 0, frames, firstFrameAt }),
    colours: () => (painted ? new Set(painted.rgb).size : 0),
    state: () => S,
    files: () => Object.fromEntries([...store].map(([n, f]) => [n, toBase64(f.bytes)])),
    kept: () => Object.fromEntries([...store].map(([n, f]) => [n, f.kept])),
  };
  return page;
})();
