// The page as a visitor meets it, in real time: the gate, the picture at 4:3
// with sharp pixels, the show's own retrace rate, the worklet's sound, and a
// key that leads to the closing lines and exit status 1.
// The same in every engine, but for the picture's likeness and the buttons,
// checked in chromium, and a page without Web Audio, not in WebKit.
//   node live_test.js ENGINE WEB_DIR INTRO_RECORD
'use strict';
const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { engineOrSkip, withBrowser, runCases } = require('./harness.js');

const [engineName, webDir, recorder] = process.argv.slice(2);
const engine = engineOrSkip(engineName);
const chromium = engine.name === 'chromium';
const retraceHz = 25175000 / 359200;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The recorder's 4:3 snapshots (1600x1200) of these retraces, as data URLs.
function snapshots(retraces) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'intro-snapshots-'));
  const args = ['--keys', String(Math.max(...retraces) + 1), '--scale', '4:3'];
  for (const n of retraces) args.push('--snapshot', String(n), path.join(dir, `${n}.png`));
  try {
    execFileSync(recorder, args, { stdio: 'ignore' });
  } catch (error) {
    if (error.status !== 1) throw error;
  }
  const urls = retraces.map((n) => 'data:image/png;base64,' + fs.readFileSync(path.join(dir, `${n}.png`)).toString('base64'));
  fs.rmSync(dir, { recursive: true, force: true });
  return urls;
}

// The share of pixels that two pictures of the same size have in common, worked out in a page of its own.
async function likeness(browser, shot, candidates) {
  const page = await browser.newPage();
  try {
    return await page.evaluate(async (shot, candidates) => {
      async function pixels(url) {
        const bitmap = await createImageBitmap(await (await fetch(url)).blob());
        const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
        const context = canvas.getContext('2d');
        context.drawImage(bitmap, 0, 0);
        return { width: bitmap.width, height: bitmap.height, data: new Uint32Array(context.getImageData(0, 0, bitmap.width, bitmap.height).data.buffer) };
      }
      const seen = await pixels(shot);
      const result = [];
      for (const url of candidates) {
        const wanted = await pixels(url);
        if (wanted.width !== seen.width || wanted.height !== seen.height) {
          result.push({ size: `${seen.width}x${seen.height}`, share: 0 });
          continue;
        }
        let same = 0;
        for (let i = 0; i < seen.data.length; ++i) if (seen.data[i] === wanted.data[i]) same++;
        result.push({ size: `${seen.width}x${seen.height}`, share: same / seen.data.length });
      }
      return result;
    }, shot, candidates);
  } finally {
    await page.close();
  }
}

const intro = (tab) => tab.evaluate(() => ({
  retraces: window.intro.retraces, status: window.intro.status, sound: window.intro.sound,
  output: window.intro.outputClock?.(), lag: window.intro.soundLag?.(),
  console: window.intro.console, text: document.getElementById('text').textContent,
  time: performance.now(), gate: document.getElementById('gate').hidden ? '' : document.getElementById('gate').textContent,
  statusLine: document.getElementById('status').textContent, again: !document.getElementById('again').hidden,
}));

withBrowser(engine, webDir, async (session, address) => {
  const browser = session.browser;
  const page = await session.newTab();
  await page.goto(`${address}index.html`);
  await page.waitFor(() => window.intro.ready, 30000);
  let before;
  const shot = {};

  await runCases([
    ['the gate waits for a gesture, and a click starts the show', async () => {
      await sleep(300);
      assert.strictEqual((await intro(page)).retraces, 0, 'no retrace before the gesture');
      assert.match((await intro(page)).gate, /[Cc]lick or press a key/);
      await page.click(800, 600);
      await page.waitFor(() => window.intro.retraces > 200, 20000);
      assert.strictEqual((await intro(page)).gate, '');
    }],
    ['the show keeps its own retrace rate over 20 s, and the worklet its sound', async () => {
      // The screenshot is compared with the recorder's pictures once the show has ended.
      if (chromium) {
        shot.first = (await intro(page)).retraces;
        shot.url = 'data:image/png;base64,' + await page.screenshot('#stage');
        shot.last = (await intro(page)).retraces;
      }
      before = await intro(page);
      await sleep(20000);
      const after = await intro(page);
      // The picture keeps the music's clock once it plays, so the rate is
      // measured on the output's clock: a browser that freezes whole (WebKit
      // on a starved machine stops for about a second, its output too) loses
      // that second in picture and music alike. Where the output's clock is
      // known to keep the page's, that is checked below.
      const seconds = after.output && before.output ? after.output.contextTime - before.output.contextTime
        : (after.time - before.time) / 1000;
      const rate = (after.retraces - before.retraces) / seconds;
      assert.ok(Math.abs(rate / retraceHz - 1) < 0.01, `${rate.toFixed(3)} Hz by the output's clock, wanted ${retraceHz.toFixed(3)} Hz within 1 %`);
      const sound = after.sound;
      assert.ok(sound, 'the audio worklet reports');
      assert.ok(sound.peak > 1000, `the sound is not silent (peak ${sound.peak})`);
      // An output that starved would have its clock fall behind the page's
      // (checked where the output's clock is known to keep the page's time).
      if (chromium) {
        const played = after.output.contextTime - before.output.contextTime;
        const passed = (after.output.performanceTime - before.output.performanceTime) / 1000;
        assert.ok(Math.abs(played - passed) < 0.02, `the output played ${played.toFixed(3)} s in ${passed.toFixed(3)} s`);
      }
      assert.strictEqual(sound.late - before.sound.late, 0, 'chip writes that came after their sample');
      for (const { lag } of [before, after]) assert.ok(Math.abs(lag) < 30, `the sound is heard ${lag.toFixed(1)} ms after its frame`);
      const rendered = sound.frames / 48000;
      assert.ok(rendered > 20, `${rendered.toFixed(1)} s of sound rendered`);
    }],
    ['a lone Shift goes unseen; another key leads to the closing lines and exit status 1', async () => {
      await page.press('Shift');
      await sleep(300);
      assert.strictEqual((await intro(page)).status ?? null, null, 'Shift alone ended the show');
      await page.press('KeyQ');
      await page.waitFor(() => window.intro.status !== undefined, 10000);
      const ended = await intro(page);
      assert.strictEqual(ended.status, 1);
      assert.match(ended.console, /^Call The Walruses BBS today! {2}\(\d{3}\) \d{3}-\d{4}\nIntro by .+\ncontact info: {2}\S+@\S+\n$/);
      const rows = ended.text.split('\n');
      assert.strictEqual(rows.length, 25, 'rows of the text screen');
      assert.ok(rows.every((row) => row.length === 80), 'columns of the text screen');
      assert.strictEqual(rows[0].trimEnd(), ended.console.split('\n')[0]);
      assert.strictEqual(ended.statusLine, 'The intro has ended.');
      assert.strictEqual(ended.again, true, 'a way to run it again');
    }],
    chromium && ['the title picture filled the largest 4:3 area with sharp pixels', async () => {
      const candidates = [];
      for (let n = shot.first - 3; n <= shot.last + 3; ++n) candidates.push(n);
      const result = await likeness(browser, shot.url, snapshots(candidates));
      const best = Math.max(...result.map((r) => r.share));
      assert.strictEqual(result[0].size, '1600x1200', 'the picture in a 1600x1300 window');
      assert.ok(best > 0.999, `best likeness with the recorder's snapshots of retraces ${candidates[0]}..${candidates.at(-1)}: ${best}`);
    }],
    // WebDriver runs a script only once the page's own have run, and by then
    // the page has made its sound output: not in WebKit.
    engine.name !== 'webkit' && ['without Web Audio the show runs silent, otherwise the same', async () => {
      const silent = await session.newTab();
      await silent.beforeLoad('window.AudioContext = undefined; window.AudioWorkletNode = undefined;');
      await silent.goto(`${address}index.html`);
      await silent.waitFor(() => window.intro.ready, 30000);
      await silent.press('Space');
      await silent.waitFor(() => window.intro.retraces > 200, 20000);
      await silent.press('Space');
      await silent.waitFor(() => window.intro.status !== undefined, 10000);
      const ended = await intro(silent);
      assert.strictEqual(ended.status, 1);
      assert.strictEqual(ended.sound ?? null, null, 'no worklet reports');
      assert.match(ended.console, /^Call The Walruses BBS today!/);
      await silent.close();
    }],
    // Some browsers' output clocks run fast, or jump ahead, once the show
    // runs. The show keeps its rate and its sound in step.
    ...[['twice as fast', 'from + (time - from) * 2'], ['from an offset', 'time + 3']]
      .map(([how, skewed]) => [`an output clock that runs ${how} is not followed`, async () => {
        const other = await session.newTab();
        await other.beforeLoad(`{
          const real = Object.getOwnPropertyDescriptor(BaseAudioContext.prototype, 'currentTime').get;
          let from;
          Object.defineProperty(BaseAudioContext.prototype, 'currentTime', { configurable: true, get() {
            const time = real.call(this);
            if (!(window.intro?.retraces > 100)) return time;
            from ??= time;
            return ${skewed};
          } });
        }`);
        await other.goto(`${address}index.html`);
        await other.waitFor(() => window.intro.ready, 30000);
        await other.press('Space');
        // After the start, when some outputs fill their buffers in a rush.
        await other.waitFor(() => window.intro.retraces > 200, 20000);
        const line = await other.evaluate(() => document.getElementById('status').textContent);
        await other.waitFor(() => window.intro.sound, 5000).catch(() => assert.fail(`no sound: "${line}"`));
        const before = await intro(other);
        await sleep(5000);
        const after = await intro(other);
        const rate = (after.retraces - before.retraces) / ((after.time - before.time) / 1000);
        assert.ok(Math.abs(rate / retraceHz - 1) < 0.01, `${rate.toFixed(3)} Hz, wanted ${retraceHz.toFixed(3)} Hz`);
        assert.ok(Math.abs(after.lag) < 30, `the sound is heard ${after.lag.toFixed(1)} ms after its frame`);
        assert.strictEqual(after.sound.late - before.sound.late, 0, 'chip writes that came after their sample');
        await other.press('KeyQ');
        await other.waitFor(() => window.intro.status !== undefined, 10000);
        await other.close();
      }]),
    chromium && ['run again starts the show afresh; a click, or a key while a button has the focus, ends it', async () => {
      const keyOnFullscreenButton = (key) => page.page.$eval('#fullscreen', (button, key) => {
        button.focus();
        button.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
      }, key);
      for (const end of ['click', 'key']) {
        await page.page.click('#again');
        // Past the static, which a key or click only cuts short.
        await page.waitFor(() => window.intro.retraces > 200 && window.intro.status === undefined, 10000);
        if (end === 'click') {
          await page.click(800, 600);
        } else {
          await keyOnFullscreenButton('Enter');  // presses the button, not a key of the show
          await sleep(300);
          assert.strictEqual((await intro(page)).status, undefined, 'Enter on the Fullscreen button ended the show');
          await keyOnFullscreenButton('q');
        }
        await page.waitFor(() => window.intro.status === 1, 10000);
      }
    }],
  ]);
});
