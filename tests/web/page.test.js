// The web page in a real browser (Debian's Chromium, headless): the single
// file from file://, the menus, the sliders, a recording whose files equal
// the WebAssembly runner's, a .sim dropped and saved back, the questions
// answered with mouse and keyboard, a disk dragged by touch; screenshots of
// what a user sees go to build/web-shots/.
//
//   PARTIKUM_WEB=build/web PARTIKUM_WASM_BATCH=build/wasm/partikum-batch \
//   PARTIKUM_NATIVE_BATCH=build/partikum-batch node --test tests/web/page.test.js
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { launch, open } = require('./browser.js');

const WEB = path.resolve(process.env.PARTIKUM_WEB || 'build/web');
const SHOTS = path.resolve(process.env.PARTIKUM_SHOTS || path.join(WEB, '..', 'web-shots'));
const WASM_BATCH = process.env.PARTIKUM_WASM_BATCH;
const NATIVE_BATCH = process.env.PARTIKUM_NATIVE_BATCH;
// The single file; with options, paused: the test paces the ticks itself.
const single = (opts) => 'file://' + path.join(WEB, 'partikum.html') + (opts ? '?paused&opts=' + encodeURIComponent(opts) : '');
fs.mkdirSync(SHOTS, { recursive: true });

let browser;
test.before(async () => { browser = await launch(); });
test.after(async () => { if (browser) await browser.close(); });

const shot = (page, name) => page.screenshot({ path: path.join(SHOTS, name + '.png') });
// The print line after a query of the command language ("T" gives "T=0.7").
async function query(page, name, printed) {
  return page.evaluate(async ([n, p]) => {
    const t = partikumPage.test;
    await t.call('pk_command', n);
    const m = (await t.call('pk_printline')).match(new RegExp('(?:^| )' + p + '=(\\S+) ?$', 'i'));
    return m ? m[1] : null;
  }, [name, printed || name]);
}
// The core's face by name, as the simulation answers it.
const call = (page, name, ...args) => page.evaluate(([n, a]) => partikumPage.test.call(n, ...a), [name, args]);
// Polls until the condition holds (the simulation answers asynchronously).
async function until(what, cond, ms = 5000) {
  const t0 = Date.now();
  for (;;) {
    if (await cond()) return;
    if (Date.now() - t0 > ms) assert.fail('waited in vain for ' + what);
    await new Promise((ok) => setTimeout(ok, 20));
  }
}
async function clickMenu(page, id) {
  const title = page.locator('#menubar .menu', { has: page.locator(`[data-menu="${id}"]`) }).locator('> button');
  await title.click();
  await page.locator(`[data-menu="${id}"]`).click();
}

test('the single file opens from file://, paints within 1 s, no console error', async () => {
  const { page, errors, context } = await open(browser, single());
  await page.waitForFunction(() => partikumPage.test.stats().frames > 5);
  const first = await page.evaluate(() => Number(document.body.dataset.firstFrame || 0));
  assert.ok(first > 0 && first < 1000, `first frame at ${first} ms after navigation`);
  // the information panel is text a screen reader and a test can read
  assert.match(await page.locator('#info').innerText(), /N=300/);
  await shot(page, 'default');
  assert.deepStrictEqual(errors, []);
  await context.close();
});

// The form for a web server: index.html with partikum.js and partikum.wasm,
// served here from the loopback address.
test('the server form runs from a web server', async () => {
  const http = require('http');
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.css': 'text/css' };
  const server = http.createServer((req, res) => {
    const name = path.join(WEB, path.normalize(decodeURIComponent(req.url.split('?')[0])).replace(/^([/\\])+/, '') || 'index.html');
    if (!name.startsWith(WEB) || !fs.existsSync(name) || fs.statSync(name).isDirectory()) { res.writeHead(404); res.end(); return; }
    res.writeHead(200, { 'Content-Type': types[path.extname(name)] || 'application/octet-stream' });
    res.end(fs.readFileSync(name));
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  try {
    const { page, errors, context } = await open(browser, `http://127.0.0.1:${server.address().port}/index.html`);
    await page.waitForFunction(() => partikumPage.test.stats().frames > 5);
    assert.match(await page.locator('#info').innerText(), /N=300/);
    assert.deepStrictEqual(errors, []);
    await context.close();
  } finally {
    server.close();
  }
});

// (It also finds files an earlier form of the page kept in the small
// storage, which it moves into its database.)
test('the page fits a window of 1024 x 600', async () => {
  const init = () => { if (!sessionStorage.getItem('once')) { sessionStorage.setItem('once', '1'); localStorage.setItem('partikum.files', JSON.stringify({ 'old.txt': { b64: btoa('kept before'), time: 1 } })); } };
  const { page, errors, context } = await open(browser, single(), { viewport: { width: 1024, height: 600 }, init });
  await page.waitForFunction(() => partikumPage.test.stats().frames > 2);
  const box = await page.locator('#stage').boundingBox();
  assert.ok(box.width <= 1024.5 && box.height <= 600.5, JSON.stringify(box));
  await shot(page, 'window-1024x600');
  assert.strictEqual(await page.evaluate(() => atob(partikumPage.test.files()['old.txt'])), 'kept before');
  await page.reload();
  await page.waitForFunction(() => document.body.dataset.ready === '1');
  assert.deepStrictEqual(await page.evaluate(() => [partikumPage.test.kept()['old.txt'], localStorage.getItem('partikum.files')]), [true, null]);
  assert.deepStrictEqual(errors, []);
  await context.close();
});

// Every menu entry acts: the entry is chosen with the mouse, the core says
// it was done, and what it changes is checked: the state it sets read back
// through the command language ("name=value", numbers to 6 digits) or from
// a control ("@control=value"), the colours painted ("#colours=count"),
// the files it hands over as downloads, the
// dialog it opens, or (a function) what needs more than one look.
test('every menu entry acts', async () => {
  const { page, errors, context } = await open(browser, single('-Z3'));
  await page.evaluate(() => partikumPage.test.pause(true));
  const entries = await page.$$eval('#menubar [data-menu]', (els) => els.map((e) => e.dataset.menu));
  const downloads = [];
  page.on('download', (d) => downloads.push(d.suggestedFilename()));
  const expect = {};
  // the prepared systems: boundaries, density, graph, temperature, field and
  // the settings each makes its own (from N = 300 asked for; the hexagonal
  // crystal takes the nearest full hexagon, its variants one row or disk
  // less or more)
  const prepared = {
    gas: 'bc=0 rho=0.2', diffusion: 'bc=0 rho=0.2 @colormode=6 #colours=1', // all black, then kept
    gravity: 'bc=1 rho=0.15 show=8 g=-0.15', vle: 'bc=1 rho=0.2 show=8 T=0.65 @bottom=1',
    slab: 'bc=2 rho=0.3 show=8 T=0.6 @setd=1', nucleation: 'bc=2 rho=0.04 show=1 T=0.5 tau=5',
    droplet: 'bc=2 rho=0.15 show=9 T=0.6', two_droplets: 'bc=2 rho=0.15 show=2 T=0.5 @colormode=6',
    cavity: 'bc=0 rho=0.5 show=10 T=0.6 @top=1 @left=1 @right=1 @bottom=1',
    capillary: 'bc=0 rho=0.35 show=8 T=0.6 g=-0.01 @top=0 @left=1 @right=1 @bottom=1',
    periodic_liquid: 'bc=2 rho=0.73 show=7 T=0.7 P=0.5 @colormode=3',
    crystal: 'bc=0 N=331 T=0.2 @colormode=3', edge_defect: 'N=320', vacancy: 'N=330', interstitial: 'N=332',
    periodic_crystal: 'bc=2 rho=0.87 show=7 T=0.3 P=0.5 @colormode=3',
    vicsek: 'bc=2 rho=0.03 show=5 T=1 @drawmode=1',
  };
  for (const [s, e] of Object.entries(prepared)) expect['prepare.' + s] = e;
  Object.assign(expect, {
    'ff.lj': 'ff=0 c=4', 'ff.wca': 'ff=1 c=1.18921', 'ff.pd': 'ff=2 a=1 c=2',
    'ff.ig': 'ff=2 a=0 c=2', 'ff.apd': 'ff=2 a=-1 c=2', 'ff.dw': 'ff=3 a=1.25 b=1.4',
    'bc.box': 'bc=0', 'bc.slit': 'bc=1', 'bc.periodic': 'bc=2',
    'show.speed': 'show=12', 'show.speed_colours': async () => {
      assert.strictEqual(await call(page, 'pk_control_get', 'colormode'), 6);
      // every disk coloured by its speed: many colours, not one
      await page.evaluate(() => partikumPage.test.ticks(2));
      assert.ok(await page.evaluate(() => partikumPage.test.colours()) > 5, 'speed colours');
    },
    'tinker.threads_serial': 'threads=0', 'tinker.threads1': 'threads=1', 'tinker.threads4': 'threads=4',
    'tinker.threads_all': async () => assert.ok(Number(await query(page, 'threads')) >= 1),
    'file.export_ff': ['partikum-ff.csv'],
    'file.export_lammps': ['partikum-lammps.data', 'partikum-lammps.in', 'partikum-lammps.table'],
    'help.about': /PARTIKUM 09\/2025/,
  });
  ['auto', 'mc_creutz', 'mc_nvt', 'mc_npt', 'md_nve', 'md_berendsen', 'md_nose_hoover', 'md_andersen',
    'md_maxwell', 'md_langevin', 'md_bussi', 'md_npt_berendsen', 'md_npt_mtk', 'vicsek']
    .forEach((m, k) => { expect['method.' + m] = 'method=' + (k === 0 ? 2 : k); }); // automatic: Metropolis first
  ['quantities', 'energy', 'temperature', 'pressure', 'volume', 'momentum', 'integral_of_motion', 'rdf',
    'vertical_profile', 'droplet_profile', 'cavity_profile'].forEach((s, k) => { expect['show.' + s] = 'show=' + k; });
  for (const f of [15, 30, 60, 120]) expect['tinker.fps' + f] = 'fps=' + f;
  // the timer's period at the highest speed: that part of a frame period
  for (const p of [99, 50, 20, 7]) {
    expect['tinker.timeout' + p] = async () => {
      const fps = Number(await query(page, 'fps', 'FPS'));
      const timer = Number(await query(page, 'speed=11', 'timer'));
      assert.ok(Math.abs(timer - 1000 * p / 100 / fps) < 1e-4 * timer, `timer ${timer} ms at ${fps} FPS`);
    };
  }
  // Reverse velocities: molecular dynamics retraces its steps
  let start = null;
  const before = {
    'file.export_lammps': () => page.evaluate(() => partikumPage.test.ticks(60)), // no overlaps left
    // Monte Carlo puts a disk outside a new wall back in (molecular dynamics
    // would count it as a failed run and start the prepared system anew)
    'bc.box': () => clickMenu(page, 'method.mc_nvt'),
    'show.speed': () => clickMenu(page, 'method.md_bussi'), // needs velocities
    'tinker.reverse': async () => {
      await clickMenu(page, 'method.md_nve');
      start = await page.evaluate(async () => { await partikumPage.test.ticks(5); const p = await partikumPage.test.xy(0); await partikumPage.test.ticks(10); return p; });
    },
  };
  expect['tinker.reverse'] = async () => {
    // ten frames back: the one after the entry and nine more
    const back = await page.evaluate(async () => { await partikumPage.test.ticks(9); return partikumPage.test.xy(0); });
    assert.ok(Math.hypot(back[0] - start[0], back[1] - start[1]) < 1e-6, JSON.stringify({ start, back }));
  };
  const NAMES = { rho: 'ρ', tau: 'τ', show: 'Show', fps: 'FPS' };
  // the arithmetic is the reproducible one for good: shown checked, not to be chosen (below);
  // the other entries have tests of their own (Quit, Load and Save, Downloads) or below
  const elsewhere = new Set(['file.quit', 'file.load', 'help.manual', 'file.files', 'file.protocol', 'file.save', 'tinker.arith']);
  for (const id of entries) {
    if (elsewhere.has(id)) continue;
    const want = expect[id];
    assert.ok(want, 'no expected change for the menu entry ' + id);
    if (before[id]) await before[id]();
    const asked = downloads.length;
    await clickMenu(page, id);
    await page.waitForFunction((i) => document.body.dataset.lastMenu === i || document.getElementById('question').open, id, { timeout: 5000 })
      .catch(() => assert.fail('no answer to menu entry ' + id));
    const dialog = await page.evaluate(() => document.getElementById('question').open);
    if (!dialog) assert.strictEqual(await page.evaluate(() => document.body.dataset.lastMenuRc), '0', id);
    if (!dialog) await page.evaluate(() => partikumPage.test.ticks(1));
    if (want instanceof RegExp) {
      assert.match(await page.locator('#question-text').innerText(), want, id);
    } else if (Array.isArray(want)) {
      // the files as downloads, and the message that names them
      await until(id + ' downloaded', () => want.every((n) => downloads.slice(asked).includes(n)));
      await page.waitForSelector('#question[open]');
      const said = await page.locator('#question-text').innerText();
      for (const n of want) assert.ok(said.includes(n), `${id}: ${said}`);
      // where they are as the page has them, not the worker's folder in memory
      assert.match(said, /among the browser's downloads/, id);
      assert.doesNotMatch(said, /\/work/, id);
    } else if (typeof want === 'function') {
      await want();
    } else {
      for (const w of want.split(' ')) {
        const [name, value] = w.split('=');
        const got = name.startsWith('@') ? await call(page, 'pk_control_get', name.slice(1))
          : name === '#colours' ? await page.evaluate(() => partikumPage.test.colours())
          : Number(await query(page, name, NAMES[name] || name));
        assert.ok(Math.abs(got - Number(value)) <= 1e-5 * Math.abs(Number(value)), `${id}: ${name}=${got}, want ${value}`);
      }
    }
    if (await page.evaluate(() => document.getElementById('question').open)) await page.keyboard.press('Escape');
  }
  // Help, Manual: the desktop's manual in a page of its own
  const [manual] = await Promise.all([context.waitForEvent('page'), clickMenu(page, 'help.manual')]);
  await manual.waitForLoadState();
  assert.match(await manual.title(), /PARTIKUM/);
  await manual.close();
  // File, Protocol name...: asked in the page; the next files take the name
  await clickMenu(page, 'file.protocol');
  await page.waitForSelector('#question[open]');
  await page.fill('#question-input', 'lesson1');
  await page.keyboard.press('Enter');
  assert.strictEqual(await call(page, 'pk_protocol_name'), 'lesson1');
  await page.waitForSelector('#question[open]'); // the core's note on the new name
  assert.match(await page.locator('#question-text').innerText(), /lesson1\.txt/);
  await page.keyboard.press('Escape');
  // the keyboard reaches every menu: Alt and the underlined letter, arrows, Enter
  await page.keyboard.press('Alt+b');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  assert.strictEqual(await query(page, 'bc'), '1'); // Slit, the second entry
  await page.keyboard.press('Alt+m');
  await page.keyboard.press('e'); // Molecular Dynamics NV&E
  assert.strictEqual(await query(page, 'method'), '4');
  // the reproducible arithmetic, shown checked, cannot be chosen off ...
  await page.locator('#menubar .menu', { has: page.locator('[data-menu="tinker.arith"]') }).locator('> button').click();
  const arith = page.locator('[data-menu="tinker.arith"]');
  assert.strictEqual(await arith.getAttribute('aria-checked'), 'true');
  assert.ok(await arith.isDisabled(), 'the arithmetic entry can be switched off');
  await page.keyboard.press('Escape');
  // ... nor does the command language switch it off for longer than up to the next step
  await page.evaluate(async () => { await partikumPage.test.call('pk_command', 'arith=0'); await partikumPage.test.ticks(1); });
  assert.strictEqual(await query(page, 'arith'), '1');
  assert.deepStrictEqual(errors, []);
  await context.close();
});

// Each slider changes its parameter (the value read back by the command language).
test('each slider changes its parameter', async () => {
  const { page, errors, context } = await open(browser, single('-Z3 -I0'));
  await page.evaluate(() => partikumPage.test.pause(true));
  const slide = (id, v) => page.evaluate(([i, x]) => {
    const el = document.getElementById('ctl-' + i);
    el.value = String(x);
    el.dispatchEvent(new Event('input'));
    el.dispatchEvent(new Event('change'));
    return partikumPage.test.ticks(1);
  }, [id, v]);
  const cases = [
    // [method entry, slider, value, query, expected]
    ['method.md_bussi', 'T', Math.log(2), 'T', 2],
    ['method.md_bussi', 'tau', Math.log(3), 'tau', 3],
    ['method.md_bussi', 'g', 0.1, 'g', 0.1],
    ['method.md_bussi', 'rho', Math.log(0.3), 'rho', 0.3],
    ['method.md_npt_berendsen', 'P', 1.5, 'P', 1.5],
    ['method.md_bussi', 'N', Math.cbrt(200), 'N', 200],
    ['method.md_bussi', 'block', 1.5, 'block', 32],
    ['method.vicsek', 'c', 3, 'c', 3], // (under periodic boundaries)
  ];
  for (const [m, id, v, q, want] of cases) {
    if (id === 'c') await clickMenu(page, 'bc.periodic');
    await clickMenu(page, m);
    await page.evaluate(() => partikumPage.test.ticks(1)); // visibility follows the method
    assert.ok(await page.locator('#ctl-' + id).isVisible(), id + ' shown');
    await slide(id, v);
    const got = parseFloat(await query(page, q, q === 'tau' ? 'τ' : q === 'rho' ? 'ρ' : q));
    assert.ok(Math.abs(got - want) <= 0.02 * Math.abs(want) + 1e-9, `${id}: ${q}=${got}, want ${want}`);
  }
  // the cmd: field runs a command on Enter and shows the print line
  await page.fill('#ctl-cmd', 'T=1.25');
  await page.locator('#ctl-cmd').press('Enter');
  await page.evaluate(() => partikumPage.test.ticks(1));
  assert.match(await page.locator('#printline').innerText(), /T=1.25 *$/);
  assert.strictEqual(await page.locator('#ctl-cmd').inputValue(), '');
  // each control carries the window's tooltip
  assert.match(await page.locator('#ctl-T').getAttribute('title'), /^THERMOSTAT TEMPERATURE T\n/);
  assert.match(await page.locator('#ctl-record').getAttribute('title'), /^RECORDING\n/);
  // d: shown for Metropolis with "set MC moves" off; c: Vicsek only; speed: the stride
  await clickMenu(page, 'method.mc_nvt');
  await page.evaluate(() => partikumPage.test.ticks(1));
  await page.locator('#ctl-setd').click();
  await page.evaluate(() => partikumPage.test.ticks(1));
  await slide('d', -0.3);
  assert.ok(Math.abs(await call(page, 'pk_control_get', 'd') + 0.3) < 1e-9);
  await slide('speed', 11);
  await call(page, 'pk_command', 'speed');
  const speed = await call(page, 'pk_printline');
  assert.match(speed, /stride=/);
  assert.doesNotMatch(speed, /stride=3 /);
  assert.deepStrictEqual(errors, []);
  await context.close();
});

// A recording made in the page: its downloaded files equal, byte for byte,
// those of the WebAssembly runner under node with the same seed and the same
// frames; the end-of-recording question is answered in the page's dialog.
test('a recording equals the runner\'s files', { skip: !WASM_BATCH }, async () => {
  // 41 frames: the block completed by frame 40 is evaluated in tick 41 while
  // the button is still on, as the runner's last tick evaluates it (a block
  // completed by the very last frame before the button goes off is evaluated
  // by the next tick, with the recording already ending).
  const frames = 41;
  const { page, errors, context } = await open(browser, single('-Z7 -I10 -N100'));
  await page.evaluate(async (k) => {
    const t = partikumPage.test;
    await t.pause(true);
    const incl = document.getElementById('ctl-incl');
    incl.value = '3';
    incl.dispatchEvent(new Event('change'));
    document.getElementById('ctl-record').click();
    await t.ticks(k);
    document.getElementById('ctl-record').click();
    await t.ticks(1);
  }, frames);
  await page.waitForSelector('#question[open]');
  await shot(page, 'question-end-of-recording');
  // the save answer with the mouse
  await page.locator('#question-buttons button', { hasText: 'save' }).click();
  await page.waitForFunction(() => 'partikum.txt' in partikumPage.test.files());
  const files = await page.evaluate(() => partikumPage.test.files());
  // the same files through the Downloads entry (the browser's own download)
  await clickMenu(page, 'file.files');
  const [dl] = await Promise.all([page.waitForEvent('download'), page.locator('#files-list a[data-file="partikum.txt"]').click()]);
  const got = fs.readFileSync(await dl.path());
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'partikum-web-'));
  // the page computes reproducibly, so the runner does too
  const args = ['--reproducible', '-Z7', '-I10', '-N100', `--frames=${frames}`, '--record', '--include=both'];
  execFileSync(WASM_BATCH, args, { cwd: dir, stdio: ['ignore', 'ignore', 'ignore'] });
  const want = fs.readdirSync(dir).sort();
  assert.deepStrictEqual(Object.keys(files).sort(), want);
  for (const n of want) assert.ok(Buffer.from(files[n], 'base64').equals(fs.readFileSync(path.join(dir, n))), n + ' differs');
  assert.ok(got.equals(fs.readFileSync(path.join(dir, 'partikum.txt'))), 'the download differs');
  assert.match(got.toString(), /^ *arith=1 reproducible arithmetic/m);
  // and the very files of the native runner on this machine
  if (NATIVE_BATCH) {
    const native = fs.mkdtempSync(path.join(os.tmpdir(), 'partikum-native-'));
    execFileSync(NATIVE_BATCH, args, { cwd: native, stdio: 'ignore' });
    for (const n of want) assert.ok(fs.readFileSync(path.join(native, n)).equals(fs.readFileSync(path.join(dir, n))), n + ' differs from the native runner\'s');
    fs.rmSync(native, { recursive: true });
  }
  // every file of this visit at once, as one zip archive that holds each whole
  const [all] = await Promise.all([page.waitForEvent('download'), page.locator('#files-new').click()]);
  const archive = fs.readFileSync(await all.path());
  for (const n of want) {
    assert.ok(archive.includes(Buffer.from(n)), n + ' not in the archive');
    assert.ok(archive.includes(fs.readFileSync(path.join(dir, n))), n + ' not whole in the archive');
  }
  await page.locator('#files-close').click();
  fs.rmSync(dir, { recursive: true });
  // the files survive a reload: they are kept in the browser's storage
  await page.reload();
  await page.waitForFunction(() => document.body.dataset.ready === '1');
  assert.ok(await page.evaluate(() => 'partikum.txt' in partikumPage.test.files()));
  assert.deepStrictEqual(errors, []);
  await context.close();
});

// A full storage loses no file silently: a file it refuses is named at once
// and stays downloadable for the visit; the page asks before a reload would
// lose it; what the storage took survives the reload. (The browser's quota
// for this page is set small here; the LAMMPS export's table, 9 MB, does not fit.)
test('a full storage says which file it did not keep', async () => {
  const { page, errors, context } = await open(browser, single('-Z7 -I10 -N100'));
  const cdp = await context.newCDPSession(page);
  await cdp.send('Storage.overrideQuotaForOrigin', { origin: 'file://', quotaSize: 2e6 });
  await page.evaluate(async () => {
    const t = partikumPage.test;
    await t.pause(true);
    document.getElementById('ctl-record').click();
    await t.ticks(21);
    document.getElementById('ctl-record').click();
    await t.ticks(1);
  });
  await page.waitForSelector('#question[open]');
  await page.locator('#question-buttons button', { hasText: 'save' }).click();
  await page.waitForFunction(() => partikumPage.test.kept()['partikum.txt'] === true);
  await clickMenu(page, 'file.export_lammps');
  await page.waitForFunction(() => /LAMMPS files written/.test(document.getElementById('question-text').innerText));
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => /did not take/.test(document.getElementById('question-text').innerText));
  const said = await page.locator('#question-text').innerText();
  await shot(page, 'storage-full');
  await page.keyboard.press('Escape');
  const kept = await page.evaluate(() => partikumPage.test.kept());
  assert.strictEqual(kept['partikum-lammps.table'], false);
  assert.strictEqual(kept['partikum.txt'], true);
  // every file refused is named (in the one message)
  for (const [n, k] of Object.entries(kept)) assert.strictEqual(said.includes(n), !k, `${n} in: ${said}`);
  // the refused file is listed as such and downloads whole
  await clickMenu(page, 'file.files');
  const item = page.locator('#files-list li', { has: page.locator('a[data-file="partikum-lammps.table"]') });
  assert.match(await item.innerText(), /not kept/);
  const [dl] = await Promise.all([page.waitForEvent('download'), item.locator('a').click()]);
  assert.ok(fs.statSync(await dl.path()).size > 2e6);
  await page.locator('#files-close').click();
  // a reload asks first; what the storage took is there after it
  let asked = '';
  page.once('dialog', (d) => { asked = d.type(); d.accept(); });
  await page.reload();
  await page.waitForFunction(() => document.body.dataset.ready === '1');
  assert.strictEqual(asked, 'beforeunload');
  const after = await page.evaluate(() => partikumPage.test.kept());
  assert.strictEqual(after['partikum.txt'], true);
  assert.ok(!('partikum-lammps.table' in after));
  assert.deepStrictEqual(errors, []);
  await context.close();
});

// A .sim file dropped on the view is loaded; saved again it is the same file.
test('a .sim dropped on the view loads and saves back byte-identical', { skip: !NATIVE_BATCH }, async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'partikum-web-'));
  execFileSync(NATIVE_BATCH, ['-Z5', '-I11', '-N200', '--frames=20', '--save=start.sim'], { cwd: dir, stdio: 'ignore' });
  const original = fs.readFileSync(path.join(dir, 'start.sim'));
  const { page, errors, context } = await open(browser, single('-Z1'));
  await page.evaluate(() => partikumPage.test.pause(true));
  await page.evaluate(async (b64) => {
    const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const dt = new DataTransfer();
    dt.items.add(new File([bytes], 'start.sim'));
    document.getElementById('view').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
  }, original.toString('base64'));
  const n = parseInt(original.toString().split(/\s/)[0], 10);
  await until('the dropped file', async () => await call(page, 'pk_particle_count') === n);
  await page.evaluate(() => partikumPage.test.ticks(0));
  await shot(page, 'loaded-sim');
  // File, Save configuration as...: the name asked in the page, then a download
  await clickMenu(page, 'file.save');
  await page.waitForSelector('#question[open]');
  await page.fill('#question-input', 'again.sim');
  const [dl] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('Enter')]);
  assert.strictEqual(dl.suggestedFilename(), 'again.sim');
  assert.ok(fs.readFileSync(await dl.path()).equals(original), 'saved back differently');
  // File, Load configuration...: the browser's file picker
  await call(page, 'pk_command', 'N=50');
  await page.evaluate(() => partikumPage.test.ticks(1));
  assert.strictEqual(await call(page, 'pk_particle_count'), 50);
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), clickMenu(page, 'file.load')]);
  await chooser.setFiles({ name: 'start.sim', mimeType: 'text/plain', buffer: original });
  await until('the chosen file', async () => await call(page, 'pk_particle_count') === n);
  fs.rmSync(dir, { recursive: true });
  assert.deepStrictEqual(errors, []);
  await context.close();
});

// Quit with unsaved blocks: the question in the page; Escape keeps everything
// (and the simulation stands still meanwhile), the keyboard's Enter on
// "discard" ends the program; the end-of-recording question by keyboard too.
test('the Quit and end-of-recording questions by mouse and keyboard', async () => {
  const { page, errors, context } = await open(browser, single('-Z2 -I6 -N100'));
  await page.evaluate(async () => {
    const t = partikumPage.test;
    await t.pause(true);
    document.getElementById('ctl-record').click();
    await t.ticks(60);
  });
  // end of recording: Escape is "continue" (the recording goes on)
  await page.evaluate(() => { document.getElementById('ctl-record').click(); return partikumPage.test.ticks(1); });
  await page.waitForSelector('#question[open]');
  await page.keyboard.press('Escape');
  assert.strictEqual(await call(page, 'pk_recording'), 1);
  // Quit asks while blocks are unsaved; the time stands still while it is open
  await clickMenu(page, 'file.quit');
  await page.waitForSelector('#question[open][data-question="quit"]');
  await shot(page, 'question-quit');
  const at = () => page.evaluate(() => partikumPage.test.xy(0));
  const p0 = await at();
  await page.evaluate(() => partikumPage.test.ticks(5));
  assert.deepStrictEqual(await at(), p0);
  await page.keyboard.press('Escape'); // cancel: nothing lost, nothing ends
  assert.strictEqual(await page.evaluate(() => document.body.dataset.ended || ''), '');
  assert.strictEqual(await call(page, 'pk_recording'), 1);
  await clickMenu(page, 'file.quit');
  await page.waitForSelector('#question[open][data-question="quit"]');
  const labels = await page.$$eval('#question-buttons button', (bs) => bs.map((b) => b.textContent));
  const discard = labels.findIndex((l) => /discard/i.test(l));
  assert.ok(discard >= 0, labels.join('|'));
  await page.locator('#question-buttons button').nth(discard).focus();
  await page.keyboard.press('Enter');
  await page.evaluate(() => partikumPage.test.ticks(1)); // the tick reports the granted Quit
  await page.waitForFunction(() => document.body.dataset.ended === '1');
  assert.deepStrictEqual(errors, []);
  await context.close();
});

// A disk dragged by touch follows the finger.
test('dragging a disk by touch', async () => {
  const { page, errors, context } = await open(browser, single('-Z4 -I0 -N50'), { touch: true });
  await page.evaluate(() => partikumPage.test.pause(true));
  const at = await page.evaluate(async () => {
    const [x, y] = await partikumPage.test.xy(0);
    return { x, y, L: await partikumPage.test.call('pk_box_side') };
  });
  const s = 698 / at.L;
  const px = (x) => x * s + 7, py = (y) => y * s + 7 + 24;
  const cdp = await context.newCDPSession(page);
  const point = (x, y) => [{ x, y, id: 1, radiusX: 2, radiusY: 2, force: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(px(at.x), py(at.y)) });
  const to = { x: at.L / 2, y: at.L / 2 };
  for (let k = 1; k <= 10; k++) {
    const x = at.x + (to.x - at.x) * k / 10, y = at.y + (to.y - at.y) * k / 10;
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: point(px(x), py(y)) });
    await page.evaluate(() => partikumPage.test.ticks(1));
  }
  const held = await call(page, 'pk_pinned', 0);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  const now = await page.evaluate(async () => { const [x, y] = await partikumPage.test.xy(0); return { x, y }; });
  assert.strictEqual(held, 2, 'the disk is in the hand');
  assert.ok(Math.hypot(now.x - to.x, now.y - to.y) < 1.5, JSON.stringify({ at, now, to }));
  // a long press pins the disk, the right mouse button frees it again
  const pinned = () => call(page, 'pk_pinned', 0);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(px(now.x), py(now.y)) });
  await until('the long press to pin', async () => await pinned() === 1);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await page.mouse.click(px(now.x), py(now.y), { button: 'right' });
  assert.strictEqual(await pinned(), 0);
  assert.deepStrictEqual(errors, []);
  await context.close();
});

// What the user sees: the seventeen prepared systems and every graph.
test('screenshots of the prepared systems and the graphs', async () => {
  const { page, errors, context } = await open(browser, single('-Z6'));
  await page.evaluate(() => partikumPage.test.pause(true));
  const systems = await page.$$eval('#menubar [data-menu^="prepare."]', (els) => els.map((e) => e.dataset.menu));
  assert.strictEqual(systems.length, 17);
  for (const id of systems) {
    await clickMenu(page, id);
    await page.evaluate(() => partikumPage.test.ticks(40));
    await shot(page, id.replace('.', '-'));
  }
  await clickMenu(page, 'prepare.periodic_liquid');
  await page.evaluate(() => partikumPage.test.ticks(60));
  // recording with the profiles included: the convergence profiles have blocks to show
  await page.locator('#ctl-incl').selectOption('3');
  await page.locator('#ctl-record').click();
  const graphs = await page.$$eval('#menubar [data-menu^="show."]', (els) => els.map((e) => e.dataset.menu));
  for (const id of graphs) {
    if (id === 'show.speed_colours') continue;
    await clickMenu(page, id);
    await page.evaluate(() => partikumPage.test.ticks(100));
    await shot(page, 'graph-' + id.replace('show.', ''));
  }
  // the view's choices: every molecule size, draw mode and colour mode
  const choose = (id, k) => page.evaluate(([i, v]) => {
    const el = document.getElementById('ctl-' + i);
    el.value = String(v);
    el.dispatchEvent(new Event('change'));
    return partikumPage.test.ticks(30);
  }, [id, k]);
  for (const [id, n] of [['molsize', 4], ['drawmode', 4], ['colormode', 7]]) {
    for (let k = 1; k < n; k++) {
      await choose(id, k);
      await shot(page, `view-${id}-${k}`);
    }
    await page.locator('#ctl-reset_view').click();
  }
  assert.deepStrictEqual(errors, []);
  await context.close();
});
