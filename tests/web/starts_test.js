// The live show started again and again, with sound, as visitors do: every
// start reaches its retraces and, at a key, the closing and exit status 1.
// (Firefox once froze a tab now and then at such a start.)
//   node starts_test.js ENGINE WEB_DIR [STARTS]
'use strict';
const assert = require('assert');
const { engineOrSkip, withBrowser, runCases } = require('./harness.js');

const [engineName, webDir, count = '20'] = process.argv.slice(2);
const engine = engineOrSkip(engineName);

withBrowser(engine, webDir, async (session, address) => {
  const tab = await session.newTab();
  const cases = [];
  let withSound = 0;
  for (let i = 1; i <= Number(count); ++i) {
    cases.push([`start ${i} with sound reaches retraces and exit status 1`, async () => {
      await tab.goto(`${address}index.html`);
      await tab.waitFor(() => window.intro.ready, 30000);
      await tab.click(800, 500);
      await tab.waitFor(() => window.intro.retraces > 150, 20000);
      const running = await tab.evaluate(() => ({ wait: window.intro.timing.soundWait, sound: window.intro.sound, lag: window.intro.soundLag?.(),
                                                 note: document.getElementById('status').textContent }));
      // A sound output the browser does not run in time leaves the show silent, and says so.
      if (running.sound && running.sound.frames > 0) withSound++;
      else assert.match(running.note, /runs silent/, `no sound and no word of it (${JSON.stringify(running)})`);
      assert.ok(Math.abs(running.lag) < 100, `sound lag ${running.lag} ms`);
      await tab.press('KeyQ');
      await tab.waitFor(() => window.intro.status !== undefined, 15000);
      assert.strictEqual(await tab.evaluate(() => window.intro.status), 1);
    }]);
  }
  cases.push(['the output ran in most starts', async () => {
    console.log(`${withSound} of ${count} starts with sound`);
    assert.ok(withSound >= Number(count) / 2, `${withSound} of ${count} starts with sound`);
  }]);
  await runCases(cases);
});
