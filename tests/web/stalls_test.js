// The live show after its page's scripts stall while the sound output plays
// on: frozen for 1.5 s and 5 s (chromium: the debugger's pause; firefox: a
// task that keeps the page busy), and in chromium a muted tab hidden and
// frozen there, as the browser may do with it. Afterwards picture
// and music are together within a second and stay so, at the retrace rate,
// with no chip write after its sample.
//   node stalls_test.js ENGINE WEB_DIR
'use strict';
const assert = require('assert');
const { engineOrSkip, withBrowser, runCases, sleep } = require('./harness.js');

const [engineName, webDir] = process.argv.slice(2);
const engine = engineOrSkip(engineName);
const chromium = engine.name === 'chromium';
const period = 359200 / 25175000 * 1000;
const rate = 48000;
// The grid follows the music once they part by 25 ms; the output's clock,
// read from outside, moves in steps of up to 10 ms.
const together = 35;

// Where picture and music are, from the output's clock and the worklet's own
// report of where it plays the show, not from the page's reckoning.
const where = (tab) => tab.evaluate(() => {
  const clock = window.intro.outputClock();
  return { retraces: window.intro.retraces, due: window.intro.timing.lastDue, time: performance.now(), sound: window.intro.sound, ...clock };
});
function lag(at) {
  const heard = ((at.contextTime - at.latency) * rate - at.sound.origin) / rate * 1000;
  return at.retraces * period + (at.time - at.due) - heard;
}

// Samples over `ms`: the worst distance of picture and music, the rate, late writes.
async function watch(tab, ms) {
  const first = await where(tab);
  let worst = 0, last = first;
  while (last.time - first.time < ms) {
    await sleep(250);
    last = await where(tab);
    worst = Math.max(worst, Math.abs(lag(last)));
  }
  return { worst, hz: (last.retraces - first.retraces) / ((last.time - first.time) / 1000), late: last.sound.late - first.sound.late };
}

async function freeze(tab, ms) {
  if (chromium) {
    const cdp = await tab.page.createCDPSession();
    await cdp.send('Debugger.enable');
    await cdp.send('Debugger.pause');
    await sleep(ms);
    await cdp.send('Debugger.resume');
    await cdp.detach();
  } else {
    await tab.evaluate((ms) => setTimeout(() => { for (const end = performance.now() + ms; performance.now() < end;); }), ms);
    await sleep(ms);
  }
}

async function startShow(session, address) {
  const tab = await session.newTab();
  await tab.goto(`${address}index.html`);
  await tab.waitFor(() => window.intro.ready, 30000);
  await tab.click(800, 500);
  await tab.waitFor(() => window.intro.retraces > 300 && window.intro.sound?.frames > 0, 20000);
  return tab;
}

withBrowser(engine, webDir, async (session, address) => {
  const tab = await startShow(session, address);
  await runCases([
    ...[1500, 5000].map((ms) => [`frozen for ${ms / 1000} s: picture and music together again within a second`, async () => {
      const before = await where(tab);
      await freeze(tab, ms);
      await sleep(1000);
      const after = await watch(tab, 4000);
      assert.ok(after.worst < together, `picture and music ${after.worst.toFixed(1)} ms apart`);
      assert.ok(Math.abs(after.hz * period / 1000 - 1) < 0.02, `${after.hz.toFixed(2)} Hz`);
      const late = (await where(tab)).sound.late - before.sound.late;
      assert.strictEqual(late, 0, 'chip writes after their sample');
    }]),
    // A hidden tab that plays nothing audible may be frozen by the browser,
    // as chromium freezes background tabs, and woken seldom otherwise.
    chromium && ['a muted tab hidden, and frozen there for 8 s, comes back in step at 70 Hz', async () => {
      await tab.page.click('#mute');
      const other = await session.newTab();
      await other.page.bringToFront();
      assert.strictEqual(await tab.evaluate(() => document.hidden), true, 'the show\'s tab is hidden');
      const hidden = await where(tab);
      const cdp = await tab.page.createCDPSession();
      await cdp.send('Page.setWebLifecycleState', { state: 'frozen' });
      await sleep(8000);
      await cdp.send('Page.setWebLifecycleState', { state: 'active' });
      await cdp.detach();
      await sleep(3000);
      await tab.page.bringToFront();
      await other.close();
      await sleep(1000);
      const after = await watch(tab, 4000);
      assert.ok(after.worst < together, `picture and music ${after.worst.toFixed(1)} ms apart`);
      assert.ok(Math.abs(after.hz * period / 1000 - 1) < 0.02, `${after.hz.toFixed(2)} Hz`);
      assert.strictEqual((await where(tab)).sound.late - hidden.sound.late, 0, 'chip writes after their sample');
    }],
  ]);
});
