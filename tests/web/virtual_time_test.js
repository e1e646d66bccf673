// The page on a key script runs the show on virtual time and hands out what
// the recorder writes: the same trace, retrace for retrace, and the same
// sound, sample for sample.
//   node virtual_time_test.js ENGINE WEB_DIR INTRO_RECORD
'use strict';
const assert = require('assert');
const path = require('path');
const { pathToFileURL } = require('url');
const { engineOrSkip, withBrowser, record, runCases } = require('./harness.js');

const [engineName, webDir, recorder] = process.argv.slice(2);
const engine = engineOrSkip(engineName);

// Ends as early as it can; a key during the static then one in the loop's
// first cycle; and one after a whole walk of the messages, with the music in
// full swing when the closing fades it.
const scripts = ['0,0', '60,300', '2942'];

function firstDifference(a, b) {
  const n = Math.min(a.length, b.length);
  for (let i = 0; i < n; ++i) if (a[i] !== b[i]) return i;
  return a.length === b.length ? -1 : n;
}

async function pageRun(session, address, keys) {
  const page = await session.newTab();
  try {
    await page.goto(`${address}index.html?keys=${keys}`);
    await page.waitFor(() => window.intro && window.intro.status !== undefined, 600000);
    return await page.evaluate(() => {
      const bytes = new Uint8Array(window.intro.wav);
      let binary = '';
      for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
      return { trace: window.intro.trace, wav: btoa(binary), console: window.intro.console, status: window.intro.status };
    });
  } finally {
    await page.close();
  }
}

withBrowser(engine, webDir, (session, address) => runCases([
  ...scripts.map((keys) => [`keys=${keys}: trace and sound equal the recorder's`, async () => {
    const made = await pageRun(session, address, keys);
    const wanted = record(recorder, keys, { '--trace': 'trace.txt', '--wav': 'show.wav' });
    assert.strictEqual(made.status, 1, 'exit status');
    const traceLines = made.trace.split('\n'), wantedLines = wanted['--trace'].toString().split('\n');
    const line = firstDifference(traceLines, wantedLines);
    assert.strictEqual(line, -1, `trace differs first at line ${line + 1}: page "${traceLines[line]}", recorder "${wantedLines[line]}"`);
    const wav = Buffer.from(made.wav, 'base64');
    const at = firstDifference(wav, wanted['--wav']);
    assert.strictEqual(at, -1, `WAV (${wav.length} vs ${wanted['--wav'].length} bytes) differs first at byte ${at}` +
                       (at >= 44 ? `, sample ${(at - 44) >> 1}` : ' (header)'));
    assert.match(made.console, /^Call The Walruses BBS today! {2}.*\nIntro by .*\ncontact info: {2}.*\n$/);
  }]),
  // A bad script, and one the show never ends (the static takes its only key),
  // which stops at the limit as the recorder's run does, handing out nothing.
  ...[['keys=1,x', /keys wants comma-separated whole numbers/],
      ['keys=4294967296', /keys wants comma-separated whole numbers from 0 to 2147483647/],
      ['keys=5&limit=x', /limit wants a whole number > 0/],
      ['keys=5&limit=300', /still runs 300 retraces after the last scripted key/],
      ['keys=0,2147483647', /could run to retrace 2147683647 .*at most 500000 retraces/],
      // Longer than the page's memory holds the run's sound: refused before it starts, not failing after minutes.
      ['keys=650000', /could run to retrace 850000 .*at most 500000 retraces/]].map(([query, problem]) =>
    [`${query}: refused with a message`, async () => {
      const page = await session.newTab();
      await page.goto(`${address}index.html?${query}`);
      await page.waitFor(() => window.intro && window.intro.error !== undefined, 60000);
      const [error, nothing] = await page.evaluate(() =>
        [window.intro.error, window.intro.status === undefined && window.intro.trace === undefined]);
      assert.match(error, problem);
      assert.ok(nothing, 'no status, no trace');
      await page.close();
    }]),
  // Opened from a file, where browsers do not let the page fetch its modules:
  // the page says why on its screen, and what to do (or, where the engine lets it, runs).
  ['keys=0,0 from a file: address: an outcome, and the reason when it cannot run', async () => {
    const page = await session.newTab();
    await page.goto(`${pathToFileURL(path.resolve(webDir, 'index.html'))}?keys=0,0`);
    await page.waitFor(() => window.intro && (window.intro.error !== undefined || window.intro.status !== undefined), 60000);
    const [error, status, line] = await page.evaluate(() =>
      [window.intro.error ?? null, window.intro.status ?? null, document.getElementById('gate').textContent]);
    if (status !== 1) {
      assert.match(error, /could not be loaded.*file: address/);
      assert.match(line, /cannot run from a page opened as a file[\s\S]*Put this folder on any web server/);
    }
    await page.close();
  }],
  // An address too long for the server: a readable answer, not a bare status.
  [`keys=LIST over 64 KB: the server says why it refuses`, async () => {
    const answer = await fetch(`${address}index.html?keys=${'1,'.repeat(40000)}1`);
    assert.strictEqual(answer.status, 431);
    assert.match(await answer.text(), /address .* is longer than this server takes/);
  }],
]));
