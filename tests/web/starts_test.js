// The live show started again and again, with sound, as visitors do: every
// start reaches its retraces at once, its music joins once the browser runs
// the output (made while the page loaded), with no chip write after its
// sample, and a key leads to the closing and exit status 1. (Firefox once
// froze a tab now and then at such a start.) The test's null sink, once a
// stream has left it idle, takes a new one's second buffer up to 2 s later,
// so in Firefox nearly every start here is one whose output runs late.
//   node starts_test.js ENGINE WEB_DIR [STARTS]
'use strict';
const assert = require('assert');
const { engineOrSkip, withBrowser, runCases } = require('./harness.js');

const [engineName, webDir, count = '20'] = process.argv.slice(2);
const engine = engineOrSkip(engineName);

withBrowser(engine, webDir, async (session, address) => {
  const tab = await session.newTab();
  const cases = [];
  const joins = [];
  for (let i = 1; i <= Number(count); ++i) {
    cases.push([`start ${i}: retraces at once, the music joins, exit status 1`, async () => {
      await tab.goto(`${address}index.html`);
      await tab.waitFor(() => window.intro.ready, 30000);
      await tab.click(800, 500);
      await tab.waitFor(() => window.intro.retraces > 150, 20000);
      // An output the browser starts late joins the show where it has got to.
      await tab.waitFor(() => window.intro.sound?.frames > 0, 20000)
        .catch(async () => assert.fail(`no sound: "${await tab.evaluate(() => document.getElementById('status').textContent)}"`));
      const joined = await tab.evaluate(() => window.intro.retraces);
      await tab.waitFor((joined) => window.intro.retraces > joined + 35, 20000, joined);
      const running = await tab.evaluate(() => ({ timing: window.intro.timing, sound: window.intro.sound, lag: window.intro.soundLag() }));
      joins.push(running.timing.soundJoined);
      assert.ok(running.timing.firstFrame < 500, `first frame ${running.timing.firstFrame} ms after the click`);
      assert.strictEqual(running.sound.late, 0, 'chip writes after their sample');
      assert.ok(Math.abs(running.lag) < 100, `sound lag ${running.lag} ms`);
      await tab.press('KeyQ');
      await tab.waitFor(() => window.intro.status !== undefined, 15000);
      assert.strictEqual(await tab.evaluate(() => window.intro.status), 1);
    }]);
  }
  cases.push(['when the music joined', async () => {
    const sorted = [...joins].sort((a, b) => a - b);
    console.log(`the music joined ${sorted.map((ms) => ms.toFixed(0)).join(', ')} ms after the click`);
  }]);
  await runCases(cases);
});
