// The page around the show as a visitor meets it: its head (description,
// link preview, favicon) and its top (what, for what, when), the screenshot
// on it, the credits and the closing text screen against the show's own lines,
// the page without JavaScript, the start screen on a desktop and a touch
// screen, the keys that stay the browser's before the start, the sound
// controls, the downloads, a failure screen, phone layouts and the choice of a
// calmer static.
//   node page_test.js WEB_DIR INTRO_RECORD ICON_DIR
'use strict';
const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { withPage, runCases } = require('./harness.js');

const [webDir, recorder, iconDir] = process.argv.slice(2);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The show's closing lines as the recorder prints them.
function closingLines() {
  try {
    execFileSync(recorder, ['--keys', '0,0'], { stdio: ['ignore', 'pipe', 'ignore'] });
  } catch (error) {
    if (error.status === 1) return error.stdout.toString().trimEnd().split('\n');
    throw error;
  }
  throw new Error('the recorder ended with status 0');
}

async function open(browser, url, { width = 1280, height = 800, phone = false, reducedMotion = false, script = true } = {}) {
  const page = await browser.newPage();
  await page.setJavaScriptEnabled(script);
  await page.setViewport({ width, height, isMobile: phone, hasTouch: phone, deviceScaleFactor: phone ? 3 : 1 });
  if (reducedMotion) await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
  await page.goto(url);
  if (script) await page.waitForFunction(() => window.intro.ready, { timeout: 30000 });
  return page;
}
const shown = (page, selector) => page.$eval(selector, (e) => e.checkVisibility());
// Where an element is drawn, and whether it is what is seen at its centre.
const box = (page, selector) => page.$eval(selector, (e) => {
  const r = e.getBoundingClientRect();
  const seen = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
  return { left: r.left, top: r.top, width: r.width, height: r.height, onTop: !!seen && (seen === e || e.contains(seen)) };
});
// Device pixels a dot of the text face, as laid out (to the layout's 1/64 px).
const whole = (scale) => scale >= 1 && Math.abs(scale - Math.round(scale)) < 1e-3;
const gateText = (page) => page.$eval('#gate', (gate) => gate.innerText);

// Starts the show, cuts the static short, ends it and waits for the text screen.
async function runToEnd(page, start) {
  await start();
  await page.waitForFunction(() => window.intro.retraces > 130, { timeout: 20000 });
  await page.keyboard.press('KeyQ');
  await page.waitForFunction(() => window.intro.status !== undefined, { timeout: 10000 });
  await page.waitForFunction(() => !window.intro.textScreen().hidden, { timeout: 5000 });
  return page.evaluate(() => window.intro.textScreen());
}

// Watches the picture while the static runs: the largest change of relative
// luminance of a pixel between two shown frames, and the share of pixels that
// change by 0.1 or more, at its worst frame.
function watchStatic(page) {
  return page.evaluate(() => {
    window.staticWatch = { worst: 0, share: 0, frames: 0 };
    const canvas = document.getElementById('screen');
    const painter = canvas.getContext('2d');
    const linear = new Float32Array(256).map((_, v) => {
      const c = v / 255;
      return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    let before = null;
    function look() {
      if (window.intro.retraces > 0 && canvas.width === 320) {
        const data = painter.getImageData(0, 0, 320, 200).data;
        const now = new Float32Array(64000);
        for (let i = 0; i < 64000; ++i)
          now[i] = 0.2126 * linear[data[4 * i]] + 0.7152 * linear[data[4 * i + 1]] + 0.0722 * linear[data[4 * i + 2]];
        if (before) {
          let changed = 0;
          for (let i = 0; i < 64000; ++i) {
            const step = Math.abs(now[i] - before[i]);
            if (step > window.staticWatch.worst) window.staticWatch.worst = step;
            if (step >= 0.1) changed++;
          }
          window.staticWatch.share = Math.max(window.staticWatch.share, changed / 64000);
          window.staticWatch.frames++;
        }
        before = now;
      }
      if (window.intro.retraces < 110) requestAnimationFrame(look);
      else window.staticWatch.done = true;
    }
    requestAnimationFrame(look);
  });
}

withPage(webDir, async (browser, address) => {
  const index = `${address}index.html`;
  const lines = closingLines();

  await runCases([
    ['the head describes the show, the top says what, for what and when, and the page shows a screenshot', async () => {
      const page = await open(browser, index);
      const head = await page.evaluate(() => {
        const meta = (key) => document.querySelector(`meta[name="${key}"], meta[property="${key}"]`)?.content;
        return {
          title: document.title, description: meta('description'), ogTitle: meta('og:title'),
          card: meta('twitter:card'), addressed: ['og:url', 'og:image', 'twitter:image'].map(meta).filter(Boolean),
          icons: [...document.querySelectorAll('link[rel~="icon"]')].map((l) => [l.getAttribute('sizes'), l.href]),
        };
      });
      assert.match(head.title, /Walruses BBS/);
      assert.ok(head.description.includes(lines[1]), `the description names the makers: ${head.description}`);
      // Built without the page's address: no preview by a relative address, which link previews cannot use.
      assert.ok(head.ogTitle && head.card === 'summary');
      assert.deepStrictEqual(head.addressed, []);
      const top = await box(page, '#masthead .facts');
      assert.ok(top.onTop && top.top >= 0 && top.top + top.height <= 60, `the facts line at the top: ${JSON.stringify(top)}`);
      assert.match(await page.$eval('#masthead .facts', (e) => e.innerText), /^BBS intro · Linux, Windows and web browsers · .* · \d{1,2} \w+ 20\d\d$/);
      // The screenshot, drawn where the page's words are, is the preview picture.
      await page.$eval('#about figure img', (img) => { img.scrollIntoView(); return img.decode(); });
      const shot = await box(page, '#about figure img');
      assert.ok(shot.onTop && shot.width >= 300 && Math.abs(shot.width / shot.height - 4 / 3) < 0.01, `the screenshot: ${JSON.stringify(shot)}`);
      const source = await page.$eval('#about figure img', (img) => [img.currentSrc, img.naturalWidth, img.naturalHeight]);
      const preview = await fetch(source[0]);
      assert.strictEqual(preview.headers.get('content-type'), 'image/png');
      const png = Buffer.from(await preview.arrayBuffer());
      assert.ok(png.equals(fs.readFileSync(path.join(webDir, 'preview.png'))), 'the screenshot is the preview picture');
      assert.deepStrictEqual(source.slice(1), [1600, 1200], 'the preview at 4:3');
      assert.ok(head.icons.length >= 2, 'favicons');
      for (const [sizes, href] of head.icons) {
        const icon = Buffer.from(await (await fetch(href)).arrayBuffer());
        const size = sizes.split('x')[0];
        assert.ok(icon.equals(fs.readFileSync(path.join(iconDir, `${size}.png`))), `${href} is the program's ${sizes} icon`);
      }
      await page.close();
    }],
    ['without JavaScript: what it is and who made it, and no controls', async () => {
      const page = await open(browser, index, { script: false });
      assert.deepStrictEqual((await page.$eval('#credits', (e) => e.textContent)).split('\n'), lines);
      assert.match(await page.$eval('#about', (e) => e.innerText), /How to watch[\s\S]*Photosensitivity/);
      // The sentence is drawn, inside the window, and nothing covers it.
      const said = await box(page, 'noscript .gate');
      assert.match(await page.$eval('noscript .gate', (e) => e.innerText), /needs JavaScript/);
      assert.ok(said.onTop && said.width > 300 && said.height > 20 && said.top >= 0 && said.top + said.height <= 800,
                `the sentence is seen: ${JSON.stringify(said)}`);
      for (const control of ['#controls', '#fullscreen', '#mute', '#volume', '#downloads'])
        assert.strictEqual(await shown(page, control), false, `${control} without JavaScript`);
      await page.close();
    }],
    ['the start screen says click on a desktop and tap on a touch screen, with the flash note', async () => {
      const desk = await open(browser, index);
      assert.match(await gateText(desk), /^Click or press a key to start/);
      assert.match(await gateText(desk), /Photosensitivity warning: .*flickering/);
      assert.strictEqual(await shown(desk, '#fullscreen'), true);
      await desk.close();
      const phone = await open(browser, index, { width: 390, height: 844, phone: true });
      assert.match(await gateText(phone), /^Tap to start/);
      assert.doesNotMatch(await gateText(phone), /[Cc]lick/);
      await phone.close();
    }],
    ['the credits and the closing text screen are the show\'s own lines, in the text face, in the picture\'s box', async () => {
      const page = await open(browser, index);
      assert.deepStrictEqual((await page.$eval('#credits', (e) => e.textContent)).split('\n'), lines);
      let picture;
      const screen = await runToEnd(page, async () => {
        await page.mouse.click(640, 400);
        await page.waitForFunction(() => window.intro.retraces > 0, { timeout: 20000 });
        picture = await box(page, '#screen');
      });
      assert.deepStrictEqual([screen.columns, screen.rows], [80, 25]);
      assert.deepStrictEqual(screen.lines.slice(0, 3).map((l) => l.trimEnd()), lines);
      const text = await box(page, '#text-screen');
      assert.ok(await shown(page, '#text-screen'), 'the text screen is seen');
      for (const side of ['left', 'top', 'width', 'height'])
        assert.ok(Math.abs(text[side] - picture[side]) < 0.5, `the text screen's ${side} ${text[side]}, the picture's ${picture[side]}`);
      // Every cell of the first row is the face's glyph of its character.
      const mismatches = await page.evaluate(async () => {
        const face = new Image();
        face.src = 'text-mode-font.png';
        await face.decode();
        const sheet = new OffscreenCanvas(face.width, face.height).getContext('2d');
        sheet.drawImage(face, 0, 0);
        const drawn = document.getElementById('text-screen').getContext('2d');
        const row = window.intro.textScreen().lines[0];
        let wrong = 0;
        for (let x = 0; x < row.length; ++x) {
          const code = row.charCodeAt(x);
          const want = sheet.getImageData(code % 16 * 9, (code >> 4) * 16, 9, 16).data;
          const got = drawn.getImageData(x * 9, 0, 9, 16).data;
          for (let i = 0; i < want.length; i += 4) if (want[i] !== got[i]) { wrong++; break; }
        }
        return wrong;
      });
      assert.strictEqual(mismatches, 0, 'cells of the first row unlike the face');
      await page.close();
    }],
    ['before the start Tab and the browser\'s keys stay the browser\'s; any other key starts it, and then Tab ends it', async () => {
      const page = await open(browser, index);
      await page.keyboard.press('Tab');
      assert.strictEqual(await page.evaluate(() => document.activeElement.getAttribute('href')), '#about');
      for (const key of ['F11', 'F5', 'Escape']) await page.keyboard.press(key);
      await page.keyboard.down('Control');
      await page.keyboard.press('KeyL');
      await page.keyboard.up('Control');
      await page.keyboard.press('Enter');  // on the link that has the focus: to the credits
      await sleep(300);
      assert.deepStrictEqual(await page.evaluate(() => [window.intro.phase, location.hash]), ['gate', '#about']);
      await page.keyboard.press('KeyQ');
      await page.waitForFunction(() => window.intro.retraces > 130, { timeout: 20000 });
      await page.keyboard.press('Tab');
      await page.waitForFunction(() => window.intro.status !== undefined, { timeout: 10000 });
      await page.close();
    }],
    ['on a slow connection a click while the program arrives starts the show once it is here, and a second one does not end it', async () => {
      const page = await browser.newPage();
      await page.setViewport({ width: 1280, height: 800 });
      await page.emulateNetworkConditions({ download: 300 * 1024, upload: 100 * 1024, latency: 100 });
      await page.goto(index, { waitUntil: 'domcontentloaded' });
      assert.match(await gateText(page), /Click or press a key to start/);
      assert.strictEqual(await page.evaluate(() => window.intro.phase), 'loading', 'the program here before the click');
      await page.mouse.click(640, 300);
      await page.mouse.click(640, 300);
      await page.waitForFunction(() => window.intro.retraces > 100, { timeout: 30000 });
      assert.strictEqual(await page.evaluate(() => window.intro.phase), 'running');
      assert.strictEqual(await page.$eval('#status', (e) => e.textContent), '');
      await page.close();
    }],
    ['a run on a key script takes no click as a start, while it loads or when its script is refused', async () => {
      const page = await browser.newPage();
      const errors = [];
      page.on('pageerror', (error) => errors.push(error.message));
      await page.emulateNetworkConditions({ download: 300 * 1024, upload: 100 * 1024, latency: 100 });
      await page.goto(`${index}?keys=0,0`, { waitUntil: 'domcontentloaded' });
      await page.mouse.click(640, 300);
      await page.waitForFunction(() => window.intro.status !== undefined, { timeout: 30000 });
      await sleep(500);
      assert.deepStrictEqual(await page.evaluate(() => [window.intro.status, window.intro.console.split('\n').length]), [1, 4]);
      await page.goto(`${index}?keys=1,x`);
      await page.mouse.click(640, 300);
      await page.keyboard.press('KeyQ');
      assert.deepStrictEqual(errors, []);
      await page.close();
    }],
    ['opened as a file: the screen says to serve the folder, wherever the folder came from, and offers nothing that cannot work', async () => {
      const page = await browser.newPage();
      await page.goto(`file://${path.resolve(webDir)}/index.html`);
      await page.waitForFunction(() => window.intro?.error !== undefined, { timeout: 30000 });
      assert.match(await gateText(page), /opened as a file[\s\S]*Put this folder on any web server/);
      for (const control of ['#mute', '#volume', '#fullscreen', '#again'])
        assert.strictEqual(await shown(page, control), false, `${control} on the failure screen`);
      await page.close();
    }],
    ['a browser without WebAssembly: the screen says what to do, and offers nothing that cannot work', async () => {
      const page = await browser.newPage();
      await page.evaluateOnNewDocument(() => { delete window.WebAssembly; });
      await page.goto(index);
      await page.waitForFunction(() => window.intro?.error !== undefined, { timeout: 30000 });
      assert.match(await gateText(page), /needs WebAssembly[\s\S]*Open the page in a current/);
      assert.ok((await box(page, '#gate .start')).onTop, 'the failure is seen');
      for (const control of ['#mute', '#volume', '#fullscreen', '#again'])
        assert.strictEqual(await shown(page, control), false, `${control} on the failure screen`);
      await page.close();
    }],
    ['mute and volume set the sound, and using them does not end the show', async () => {
      const page = await open(browser, index);
      await page.mouse.click(640, 300);
      await page.waitForFunction(() => window.intro.retraces > 130, { timeout: 20000 });
      await page.click('#mute');
      assert.strictEqual(await page.evaluate(() => window.intro.volume), 0);
      assert.strictEqual(await page.$eval('#mute', (b) => b.getAttribute('aria-pressed')), 'true');
      await page.click('#mute');
      assert.strictEqual(await page.evaluate(() => window.intro.volume), 1);
      await page.focus('#volume');
      for (let i = 0; i < 30; ++i) await page.keyboard.press('ArrowLeft');
      await page.focus('#mute');
      await page.keyboard.press('Space');
      await sleep(300);
      assert.strictEqual(await page.evaluate(() => window.intro.status), undefined, 'a control ended the show');
      assert.strictEqual(await page.evaluate(() => window.intro.volume), 0, 'Space on Mute muted');
      await page.keyboard.press('Space');
      assert.ok(Math.abs(await page.evaluate(() => window.intro.volume) - 0.7) < 1e-9, 'the slider set 70 %');
      // The choice stays for the next visit.
      await page.reload();
      await page.waitForFunction(() => window.intro.ready, { timeout: 30000 });
      assert.strictEqual(await page.$eval('#volume', (v) => v.value), '70');
      await page.close();
    }],
    ['phones: landscape gives the picture the whole height; upright, the closing lines wrap to readable columns', async () => {
      const landscape = await open(browser, index, { width: 844, height: 390, phone: true });
      const stage = await landscape.$eval('#stage', (s) => { const r = s.getBoundingClientRect(); return [r.width, r.height]; });
      assert.deepStrictEqual(stage, [520, 390]);
      await landscape.close();
      const portrait = await open(browser, index, { width: 390, height: 844, phone: true });
      const screen = await runToEnd(portrait, () => portrait.touchscreen.tap(195, 200));
      const edges = await portrait.$eval('#text-screen', (c) => { const r = c.getBoundingClientRect(); return [r.left, r.right, r.width]; });
      assert.ok(edges[0] >= 0 && edges[1] <= 390, `the text screen within the screen's width: ${edges}`);
      assert.ok(edges[2] / screen.columns >= 8, `columns of ${(edges[2] / screen.columns).toFixed(1)} px`);
      const words = (text) => text.split(/\s+/).filter(Boolean);
      assert.deepStrictEqual(words(screen.lines.join(' ')), words(lines.join(' ')), 'every word of the lines, in order');
      const number = lines[0].split('  ').at(-1);
      assert.ok(screen.lines.some((row) => row.includes(number)), `the number ${number} on one row: ${screen.lines.join('|')}`);
      assert.ok(screen.scale.every(whole), `whole scales: ${screen.scale}`);
      await portrait.close();
    }],
    ['reduced motion: the start screen asks; the calmer static stays under 0.1 luminance a frame, as made it does not', async () => {
      const results = {};
      for (const choice of ['calmer', 'as made']) {
        const page = await open(browser, index, { reducedMotion: true });
        assert.match(await gateText(page), /Play with calmer static[\s\S]*Play as made/);
        await page.keyboard.press('KeyQ');
        await page.mouse.click(200, 200);
        await sleep(300);
        assert.strictEqual(await page.evaluate(() => window.intro.phase), 'gate', 'a stray key or click started the show');
        await watchStatic(page);
        await page.click(`#gate .choice button[data-calm="${choice === 'calmer'}"]`);
        await page.waitForFunction(() => window.staticWatch.done, { timeout: 20000 });
        results[choice] = await page.evaluate(() => window.staticWatch);
        await page.close();
      }
      const { calmer, 'as made': made } = results;
      assert.ok(calmer.frames > 20 && made.frames > 20, `frames seen: ${calmer.frames}, ${made.frames}`);
      assert.ok(calmer.worst < 0.1, `the calmer static changes a pixel by ${calmer.worst.toFixed(3)}`);
      assert.ok(made.share > 0.3, `as made, ${(made.share * 100).toFixed(0)} % of the pixels swing by 0.1`);
    }],
  ]);
}).then(() => inCopy((copy) => {
  // A package beside a copy of the page, and no video.
  const html = fs.readFileSync(path.join(copy, 'index.html'), 'utf8');
  const packageFile = html.match(/id="download-package"[^]*?href="([^"]+)"/)[1];
  fs.writeFileSync(path.join(copy, packageFile), 'a package');
}, (browser, address) => [
  ['downloads are offered only when they sit beside the page, and name the program the build makes', async () => {
    const page = await open(browser, `${address}index.html`);
    await page.waitForFunction(() => !document.getElementById('downloads').hidden, { timeout: 5000 });
    await sleep(300);
    assert.strictEqual(await shown(page, '#download-package'), true, 'the package beside the page');
    assert.strictEqual(await shown(page, '#download-video'), false, 'a video that is not there');
    const program = await page.$eval('#download-package', (item) => item.innerText.match(/then run (\S+)\)/)?.[1]);
    assert.ok(program && fs.existsSync(path.join(path.dirname(recorder), program)), `"then run ${program}": no such program built`);
    await page.close();
  }],
])).then(() => inCopy((copy) => fs.rmSync(path.join(copy, 'intro.wasm')), (browser, address) => [
  ['a program that does not arrive: the screen says so and what to do, and offers nothing that cannot work', async () => {
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 800 });
    await page.goto(`${address}index.html`);
    await page.waitForFunction(() => window.intro.error !== undefined, { timeout: 30000 });
    const said = await gateText(page);
    assert.match(said, /did not arrive[\s\S]*Reload the page to try again/);
    assert.doesNotMatch(said, /ASSERTIONS|Aborted|exit status/);
    assert.ok((await box(page, '#gate .start')).onTop, 'the failure is seen');
    for (const control of ['#mute', '#volume', '#fullscreen', '#again'])
      assert.strictEqual(await shown(page, control), false, `${control} on the failure screen`);
    await page.close();
  }],
]));

// Runs cases on a copy of the page that `change` alters.
function inCopy(change, cases) {
  const earlier = process.exitCode;
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'intro-page-'));
  for (const name of fs.readdirSync(webDir)) fs.copyFileSync(path.join(webDir, name), path.join(copy, name));
  change(copy);
  return withPage(copy, (browser, address) => runCases(cases(browser, address))).finally(() => {
    fs.rmSync(copy, { recursive: true, force: true });
    if (earlier) process.exitCode = earlier;
  });
}
