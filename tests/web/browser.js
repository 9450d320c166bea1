// Debian's Chromium, headless, driven by playwright-core (no browser of its
// own is downloaded). The browser is /usr/bin/chromium, or PARTIKUM_CHROMIUM,
// or the first chromium on PATH; every run gets a fresh profile.
'use strict';
const fs = require('fs');
const path = require('path');
const { chromium } = require('playwright-core');

function findChromium() {
  if (process.env.PARTIKUM_CHROMIUM) return process.env.PARTIKUM_CHROMIUM;
  if (fs.existsSync('/usr/bin/chromium')) return '/usr/bin/chromium';
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const p = path.join(dir, name);
      if (fs.existsSync(p)) return p;
    }
  }
  throw new Error('no chromium found (set PARTIKUM_CHROMIUM)');
}

async function launch() {
  return chromium.launch({
    executablePath: findChromium(),
    headless: true,
    args: ['--disable-gpu', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
}

// A page of the single file (or of the server form) with its console watched.
async function open(browser, url, options = {}) {
  const context = await browser.newContext({
    viewport: options.viewport || { width: 1192, height: 736 },
    acceptDownloads: true,
    hasTouch: !!options.touch,
  });
  if (options.init) await context.addInitScript(options.init);
  const page = await context.newPage();
  const errors = [];
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(url);
  await page.waitForFunction(() => document.body.dataset.ready === '1', null, { timeout: 20000 });
  return { context, page, errors };
}

module.exports = { launch, open, findChromium };
