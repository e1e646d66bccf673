// What the page's tests share: the built page served on 127.0.0.1, Debian's
// chromium headless with a fresh profile, and the recorder for comparison.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const puppeteer = require('puppeteer-core');
const { serve } = require('../../scripts/serve-web.js');

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
      const file = path.join(dir, name);
      if (fs.existsSync(file)) return file;
    }
  }
  throw new Error('no chromium on PATH (set CHROMIUM to its program)');
}

// Starts the server and the browser; `run` gets (browser, address) and the
// two are closed whatever happens.
async function withPage(webDir, run, extraArguments = []) {
  let server;
  const address = await new Promise((resolve) => { server = serve(webDir, 0, resolve); });
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'intro-chromium-'));
  const args = ['--headless=new', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`, '--autoplay-policy=user-gesture-required', ...extraArguments];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: findChromium(), args, headless: true });
  try {
    return await run(browser, address);
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

// The recorder's files for a key script, as buffers.
function record(recorder, keys, outputs) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'intro-record-'));
  const args = ['--keys', keys];
  const files = {};
  for (const [option, name] of Object.entries(outputs)) {
    files[option] = path.join(dir, name);
    args.push(option, files[option]);
  }
  try {
    execFileSync(recorder, args, { stdio: ['ignore', 'pipe', 'inherit'] });
  } catch (error) {
    if (error.status !== 1) throw error;  // the show ends with status 1
  }
  const result = {};
  for (const [option, file] of Object.entries(files)) result[option] = fs.readFileSync(file);
  fs.rmSync(dir, { recursive: true, force: true });
  return result;
}

// A tiny test runner: named cases, each failure reported, exit 1 if any.
async function runCases(cases) {
  let failed = 0;
  for (const [name, body] of cases) {
    const started = Date.now();
    try {
      await body();
      console.log(`ok   ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
    } catch (error) {
      failed++;
      console.log(`FAIL ${name}: ${error.stack || error}`);
    }
  }
  process.exitCode = failed ? 1 : 0;
}

module.exports = { withPage, record, runCases };
