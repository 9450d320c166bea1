#!/usr/bin/env node
// The web page's speed in headless Chromium (Debian's), beside the runner of
// the same WebAssembly build under node and the native runner:
//   - painted frames per second and MD steps per second of the page (the
//     runners with --reproducible, as the page computes),
//     periodic liquid, Bussi MD, maximum speed, N = 300, 1000, 3000
//     (goal: >= 55 painted frames per second at N = 3000; the page's MD steps
//     per second >= 0.8 of the node runner's),
//   - the time from navigation to the first painted frame, and the longest
//     wait of a click for its handler while the page runs flat out, and of a
//     message to the simulation's worker for its answer (goal < 50 ms),
//   - the size of the single file, gzipped (goal <= 250 KB),
//   - MD steps per second of the core in the page's worker (ticks back to
//     back, no painting) with the page's reproducible arithmetic against the
//     default one (the page's ?bench-native-arith, for this comparison only),
//     N = 300 and 3000, paired runs alternated, medians.
// Not a test: numbers for the report, on whatever machine runs it.
//
//   NODE_PATH=build/web-test/node_modules node bench/web_frame.js [BUILD]
//
// (make test installs playwright-core into build/web-test.)
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { spawnSync } = require('child_process');
const { launch, open } = require('../tests/web/browser.js');

const BUILD = path.resolve(process.argv[2] || 'build');
const SINGLE = path.join(BUILD, 'web', 'partikum.html');
const SECONDS = 4;

// The runner's standard error, which reports its frames per second.
function runnerReport(cmd, n) {
  const frames = n >= 3000 ? 300 : 1000;
  const dir = fs.mkdtempSync('/tmp/partikum-bench-');
  // --reproducible: the arithmetic the page computes with
  const r = spawnSync(cmd, ['--reproducible', '-I10', `-N${n}`, '-Z7', '-Pmethod=10,speed=11.5', `--frames=${frames}`],
    { cwd: dir, encoding: 'utf8', stdio: ['ignore', 'ignore', 'pipe'] });
  fs.rmSync(dir, { recursive: true, force: true });
  return r.stderr || '';
}

async function page(browser, n) {
  const opts = `-I10 -N${n} -Z7 -Pmethod=10,speed=11.5`;
  const url = 'file://' + SINGLE + '?opts=' + encodeURIComponent(opts);
  const { page: p, context, errors } = await open(browser, url);
  await p.waitForFunction(() => partikumPage.test.stats().frames > 0);
  const first = await p.evaluate(() => Number(document.body.dataset.firstFrame || 0));
  await p.waitForTimeout(1000); // past the Monte Carlo start and the JIT's warm-up
  const a = await p.evaluate(() => ({ ...partikumPage.test.stats(), now: performance.now() }));
  await p.waitForTimeout(SECONDS * 1000);
  const b = await p.evaluate(() => ({ ...partikumPage.test.stats(), now: performance.now() }));
  const stride = await p.evaluate(strideOf);
  const dt = (b.now - a.now) / 1000;
  // input: the time from a click's event to its handler, while running flat out
  await p.evaluate(() => {
    window.latencies = [];
    document.getElementById('ctl-comma').addEventListener('click', (ev) => latencies.push(performance.now() - ev.timeStamp));
  });
  const box = await p.locator('#ctl-comma').boundingBox();
  for (let k = 0; k < 10; k++) {
    await p.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    await p.waitForTimeout(37);
  }
  const lat = await p.evaluate(() => Math.max(...latencies));
  // a message to the simulation and its answer, while it runs flat out
  const trip = await p.evaluate(async () => {
    let worst = 0;
    for (let k = 0; k < 20; k++) {
      const t0 = performance.now();
      await partikumPage.test.call('pk_control_get', 'comma');
      worst = Math.max(worst, performance.now() - t0);
      await new Promise((ok) => setTimeout(ok, 23));
    }
    return worst;
  });
  await context.close();
  return { first, fps: (b.frames - a.frames) / dt, steps: (b.ticks - a.ticks) * stride / dt, stride, errors, lat, trip };
}

// The stride the page runs with (steps per tick).
async function strideOf() {
  const t = partikumPage.test;
  await t.call('pk_command', 'speed');
  const m = (await t.call('pk_printline')).match(/stride=(\d+)/);
  return m ? Number(m[1]) : 1;
}

// MD steps per second of the core in the page's worker, ticks one after the other.
async function coreSteps(browser, n, reproducible) {
  const opts = `-I10 -N${n} -Z7 -Pmethod=10,speed=11.5`;
  const url = 'file://' + SINGLE + '?paused' + (reproducible ? '' : '&bench-native-arith') + '&opts=' + encodeURIComponent(opts);
  const { page: p, context } = await open(browser, url);
  const r = await p.evaluate(async (sec) => {
    const t = partikumPage.test;
    await t.run(1500); // past the Monte Carlo start and the JIT's warm-up
    const m = await t.run(sec * 1000);
    const s = await t.call('pk_command', 'speed').then(() => t.call('pk_printline'));
    const st = s.match(/stride=(\d+)/);
    return { ticks: m.ticks, ms: m.ms, stride: st ? Number(st[1]) : 1, arith: await t.call('pk_menu_switch', 'tinker.arith') };
  }, 3);
  await context.close();
  if (r.arith !== (reproducible ? 1 : 0)) throw new Error('the page did not take the arithmetic asked for');
  return r.ticks * r.stride / (r.ms / 1000);
}

const median = (xs) => { const v = [...xs].sort((a, b) => a - b); return v[v.length >> 1]; };

function framesPerSecond(stderr) {
  const m = String(stderr).match(/([\d.]+) frames per second/);
  return m ? Number(m[1]) : NaN;
}

(async () => {
  const gz = zlib.gzipSync(fs.readFileSync(SINGLE), { level: 9 }).length;
  console.log(`single file: ${(fs.statSync(SINGLE).size / 1024).toFixed(0)} KB, gzipped ${(gz / 1024).toFixed(0)} KB (goal <= 250 KB)`);
  const browser = await launch();
  console.log('N      first frame  painted fps  page MD steps/s  node steps/s  native steps/s  page/node  page/native  click (max)  worker (max)');
  for (const n of [300, 1000, 3000]) {
    const r = await page(browser, n);
    const node = framesPerSecond(runnerReport(path.join(BUILD, 'wasm', 'partikum-batch'), n)) * r.stride;
    const native = framesPerSecond(runnerReport(path.join(BUILD, 'partikum-batch'), n)) * r.stride;
    console.log(`${String(n).padEnd(6)} ${r.first.toFixed(0).padStart(8)} ms ${r.fps.toFixed(1).padStart(12)} ${r.steps.toFixed(0).padStart(16)} ` +
      `${node.toFixed(0).padStart(13)} ${native.toFixed(0).padStart(15)} ${(r.steps / node).toFixed(2).padStart(10)} ${(r.steps / native).toFixed(2).padStart(12)}` +
      `${r.lat.toFixed(0).padStart(10)} ms ${r.trip.toFixed(0).padStart(10)} ms` +
      (r.errors.length ? '  console errors: ' + r.errors.join('; ') : ''));
  }
  console.log('N      core MD steps/s in the page: default  reproducible  ratio');
  for (const n of [300, 3000]) {
    const def = [], rep = [];
    for (let k = 0; k < 3; k++) {
      def.push(await coreSteps(browser, n, false));
      rep.push(await coreSteps(browser, n, true));
    }
    const d = median(def), r = median(rep);
    console.log(`${String(n).padEnd(6)} ${d.toFixed(0).padStart(35)} ${r.toFixed(0).padStart(13)} ${(r / d).toFixed(2).padStart(6)}`);
  }
  await browser.close();
})().catch((e) => { console.error(e); process.exit(1); });
