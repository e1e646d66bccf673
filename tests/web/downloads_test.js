// The page's downloads as a visitor sees them, in chromium: served from a
// release, every file of it beside the page is offered with its size and
// the system it is for, and nothing that is not there; the plain page, with
// no release beside it, offers nothing.
//   node downloads_test.js RELEASE_DIR WEB_DIR
'use strict';
const assert = require('assert');
const fs = require('fs');
const path = require('path');
const { withPage, runCases } = require('./harness.js');

const [releaseDir, webDir] = process.argv.slice(2);
// What each download's words must say it is for.
const systems = { 'download-windows': /Windows 10 and 11/, 'download-package': /Debian/, 'download-video': /video player/ };

// The page once the answers to its questions for the downloads have come.
async function openSettled(browser, address) {
  const page = await browser.newPage();
  await page.goto(`${address}index.html`);
  const count = await page.$$eval('#downloads li', (items) => items.length);
  await page.waitForFunction((count) => performance.getEntriesByType('resource')
    .filter((entry) => entry.initiatorType === 'fetch').length >= count, { timeout: 10000 }, count);
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 100)));  // their handlers run
  return page;
}

// Each offered file: its name, what is shown, and whether it is shown.
const offers = (page) => page.$$eval('#downloads li', (items) => items.map((item) => ({
  id: item.id, file: item.querySelector('a').getAttribute('href'), shown: item.checkVisibility(),
  system: item.querySelector('.system').textContent, size: item.querySelector('.size').textContent,
})));

// "2.3 MB", "850 kB" or "12 bytes" (a no-break space before the unit), as
// the range of byte counts it stands for.
function sizeRange(text) {
  const [, number, unit] = text.match(/^, ([0-9.]+)\u00a0(MB|kB|bytes)$/) || [];
  assert.ok(number, `a size: "${text}"`);
  const scale = { MB: 1e6, kB: 1e3, bytes: 1 }[unit];
  const half = unit === 'MB' ? 0.05 : 0.5;
  return [(Number(number) - half) * scale, (Number(number) + half) * scale];
}

withPage(releaseDir, async (browser, address) => {
  await runCases([
    ['a release offers every file of it beside the page, with its size and system', async () => {
      const page = await openSettled(browser, address);
      const listed = await offers(page);
      assert.deepStrictEqual(listed.map((offer) => offer.id).sort(), Object.keys(systems).sort());
      let present = 0;
      for (const offer of listed) {
        const file = path.join(releaseDir, offer.file);
        if (!fs.existsSync(file)) {
          assert.strictEqual(offer.shown, false, `${offer.file} is offered but not in the release`);
          continue;
        }
        present++;
        assert.strictEqual(offer.shown, true, `${offer.file} is in the release but not offered`);
        assert.match(offer.system, systems[offer.id], `what ${offer.file} is for`);
        const bytes = fs.statSync(file).size;
        const [low, high] = sizeRange(offer.size);
        assert.ok(bytes >= low && bytes < high, `${offer.file}: ${bytes} bytes shown as "${offer.size}"`);
      }
      assert.ok(present > 0, 'the release has none of the files the page offers');
      assert.strictEqual(await page.$eval('#downloads', (e) => e.checkVisibility()), true);
      await page.close();
    }],
  ]);
}).then(() => {
  const earlier = process.exitCode;
  return withPage(webDir, async (browser, address) => {
    await runCases([
      ['the page without a release beside it offers nothing', async () => {
        const page = await openSettled(browser, address);
        assert.strictEqual(await page.$eval('#downloads', (e) => e.checkVisibility()), false);
        await page.close();
      }],
    ]);
  }).finally(() => {
    if (earlier) process.exitCode = earlier;
  });
});
