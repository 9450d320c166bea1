#!/usr/bin/env node
// Physics in the browser: the Metropolis and Bussi states of the validation
// table (periodic Lennard-Jones liquid, rho 0.73, T 0.7, N 300) recorded in
// the page in headless Chromium and by the native runner, four independent
// seeds each; Epot/N and the virial pressure agree within 3 standard errors
// of the seed means (the spread of independent seeds, not block errors).
// Not a test (it takes a minute); prints the table and exits 1 on a miss.
//
//   NODE_PATH=build/web-test/node_modules node bench/web_physics.js [BUILD]
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');
const { launch, open } = require('../tests/web/browser.js');

const BUILD = path.resolve(process.argv[2] || 'build');
const SEEDS = [11, 12, 13, 14];
const EQUIL = 300, FRAMES = 3000;
const METHODS = { Metropolis: 2, Bussi: 10 };
const options = (seed, m) => ['-I10', '-N300', `-Z${seed}`, `-Pmethod=${m},rho=0.73,T=0.7`];

function averages(protocol) {
  const get = (q) => {
    const m = protocol.match(new RegExp('^' + q + ' = (\\S+)', 'm'));
    return m ? Number(m[1]) : NaN;
  };
  return { epot: get('Epot') / 300, pvir: get('Pvir') };
}

function native(seed, m) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'partikum-phys-'));
  spawnSync(path.join(BUILD, 'partikum-batch'), [...options(seed, m), `--equilibrate=${EQUIL}`, `--frames=${FRAMES}`, '--record'],
    { cwd: dir, stdio: 'ignore' });
  const a = averages(fs.readFileSync(path.join(dir, 'partikum.txt'), 'utf8'));
  fs.rmSync(dir, { recursive: true, force: true });
  return a;
}

async function browserRun(browser, seed, m) {
  const url = 'file://' + path.join(BUILD, 'web', 'partikum.html') + '?paused&opts=' + encodeURIComponent(options(seed, m).join(' '));
  const { page, context } = await open(browser, url);
  await page.evaluate(async ([e, k]) => {
    const t = partikumPage.test;
    await t.ticks(e);
    document.getElementById('ctl-record').click();
    await t.ticks(k + 1);
    document.getElementById('ctl-record').click();
    await t.ticks(1);
  }, [EQUIL, FRAMES]);
  await page.locator('#question-buttons button', { hasText: 'save' }).click();
  await page.waitForFunction(() => 'partikum.txt' in partikumPage.test.files());
  const text = await page.evaluate(() => atob(partikumPage.test.files()['partikum.txt']));
  await context.close();
  return averages(text);
}

const stats = (xs) => {
  const m = xs.reduce((a, b) => a + b, 0) / xs.length;
  const v = xs.reduce((a, b) => a + (b - m) ** 2, 0) / (xs.length - 1);
  return [m, Math.sqrt(v / xs.length)];
};

(async () => {
  const browser = await launch();
  let miss = false;
  console.log('method      quantity  browser (4 seeds)      native (4 seeds)       |diff|/sigma');
  for (const [name, m] of Object.entries(METHODS)) {
    const b = [], n = [];
    for (const s of SEEDS) { b.push(await browserRun(browser, s, m)); n.push(native(s, m)); }
    for (const q of ['epot', 'pvir']) {
      const [mb, eb] = stats(b.map((x) => x[q])), [mn, en] = stats(n.map((x) => x[q]));
      const z = Math.abs(mb - mn) / Math.hypot(eb, en);
      if (!(z <= 3)) miss = true;
      console.log(`${name.padEnd(11)} ${q.padEnd(9)} ${mb.toFixed(4)} ± ${eb.toFixed(4)}      ${mn.toFixed(4)} ± ${en.toFixed(4)}      ${z.toFixed(2)}`);
    }
  }
  await browser.close();
  process.exit(miss ? 1 : 0);
})().catch((e) => { console.error(e); process.exit(1); });
