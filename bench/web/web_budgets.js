// The web page's budgets, measured in Debian's chromium (see run.sh).
//   node web_budgets.js WEB_DIR INTRO_RECORD
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { execFileSync } = require('child_process');
const { withPage } = require('../../tests/web/harness.js');

const [webDir, recorder] = process.argv.slice(2);
const retraceHz = 25175000 / 359200;
const settle = 5000, window_ms = 1000 * Number(process.env.WEB_BENCH_SECONDS || 60);
const cpuRuns = Number(process.env.WEB_BENCH_RUNS || 3);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const clockTicks = Number(execFileSync('getconf', ['CLK_TCK']).toString()) || 100;

function pageSize() {
  let raw = 0, packed = 0;
  for (const name of fs.readdirSync(webDir)) {
    if (!/\.(html|js|wasm)$/.test(name)) continue;
    const bytes = fs.readFileSync(path.join(webDir, name));
    raw += bytes.length;
    packed += zlib.gzipSync(bytes, { level: 9 }).length;
  }
  return { raw, packed };
}

// CPU seconds used so far by a process and all its descendants.
function cpuSeconds(root) {
  const children = new Map();
  const times = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    let stat;
    try { stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8'); } catch { continue; }
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    const ppid = Number(fields[1]);
    times.set(Number(entry), Number(fields[11]) + Number(fields[12]));
    if (!children.has(ppid)) children.set(ppid, []);
    children.get(ppid).push(Number(entry));
  }
  let total = 0;
  const todo = [root];
  while (todo.length) {
    const pid = todo.pop();
    total += times.get(pid) || 0;
    todo.push(...(children.get(pid) || []));
  }
  return total / clockTicks;
}

function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
}

// The song's chip writes, each at the sample it sounds from, for the chip-only page.
function songWrites() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'intro-song-'));
  try {
    execFileSync(recorder, ['--keys', '6000', '--opl-log', path.join(dir, 'chip.log')], { stdio: 'ignore' });
  } catch (error) {
    if (error.status !== 1) throw error;
  }
  const writes = [];
  for (const line of fs.readFileSync(path.join(dir, 'chip.log'), 'utf8').split('\n')) {
    if (!line) continue;
    const [tick, reg, value] = line.split(' ');
    const k = BigInt(tick);
    const sample = k === 0n ? 0n : (k * 48000n * 32768n + 596590n) / 596591n;
    writes.push(Number(sample), parseInt(reg, 16) << 8 | parseInt(value, 16));
  }
  fs.rmSync(dir, { recursive: true, force: true });
  return writes;
}

// Pages, each in a browser of its own, all measured over the same window, so
// that a machine busy with other work weighs on them alike.
async function measure(dir, cases) {
  const opened = [];
  const openFrom = (i) => i === cases.length ? measureOpened(opened) : withPage(dir, async (browser, address) => {
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 1000 });
    await cases[i].open(page, address);
    opened.push({ ...cases[i], browser, page });
    return openFrom(i + 1);
  }, ['--autoplay-policy=no-user-gesture-required']);
  return openFrom(0);
}
const figures = (start) => window.intro ? {
  retraces: window.intro.retraces, time: window.intro.timing.lastWake, lag: window.intro.soundLag(),
  wake: window.intro.timing.wakeLateness.slice(start?.wake ?? 0), shown: window.intro.timing.shownLateness.slice(start?.shown ?? 0),
  sound: window.intro.sound } : { sound: window.bare.sound };
async function measureOpened(opened) {
  await sleep(settle);
  const starts = [];
  for (const { browser, page } of opened) {
    const start = await page.evaluate(figures);
    starts.push({ cpu: cpuSeconds(browser.process().pid), start: { ...start, wake: start.wake?.length, shown: start.shown?.length } });
  }
  const wall0 = Date.now();
  await sleep(window_ms);
  const wall = (Date.now() - wall0) / 1000;
  const results = [];
  for (const [i, { label, browser, page }] of opened.entries()) {
    const cpu = (cpuSeconds(browser.process().pid) - starts[i].cpu) / wall;
    console.error(`${label}: ${(cpu * 100).toFixed(1)} % of a core`);
    results.push({ cpu, start: starts[i].start, end: await page.evaluate(figures, starts[i].start) });
  }
  return results;
}

// From the click on the gate to the first frame on the screen: `count` loads
// one after another in one browser (warm), or each the first load of a
// browser just started with a fresh profile (cold).
async function firstFrame(page, address) {
  await page.goto(`${address}index.html`);
  await page.waitForFunction(() => window.intro.ready);
  await page.mouse.click(640, 480);
  await page.waitForFunction(() => window.intro.timing.firstFrame !== undefined);
  return page.evaluate(() => window.intro.timing.firstFrame);
}
// As a visitor's browser: sound only after a gesture (the harness's default).
const userGesture = [];
async function firstFramesWarm(dir, count) {
  return withPage(dir, async (browser, address) => {
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 1000 });
    const times = [];
    for (let i = 0; i < count; ++i) times.push(await firstFrame(page, address));
    return times;
  }, userGesture);
}
async function firstFramesCold(dir, count) {
  const times = [];
  for (let i = 0; i < count; ++i) {
    times.push(await withPage(dir, async (browser, address) => {
      const page = (await browser.pages())[0] || await browser.newPage();
      await page.setViewport({ width: 1280, height: 1000 });
      return firstFrame(page, address);
    }, userGesture));
  }
  return times;
}

(async () => {
  const size = pageSize();
  const staged = fs.mkdtempSync(path.join(os.tmpdir(), 'intro-bench-'));
  fs.cpSync(webDir, staged, { recursive: true });
  fs.copyFileSync(path.join(__dirname, 'bare.html'), path.join(staged, 'bare.html'));
  const writes = songWrites();

  const warm = await firstFramesWarm(staged, 10);
  const cold = await firstFramesCold(staged, 10);
  const theShow = { label: 'the show', open: async (page, address) => {
    await page.goto(`${address}index.html`);
    await page.waitForFunction(() => window.intro.ready);
    await page.mouse.click(640, 480);
  } };
  const bareChipPage = { label: 'bare canvas + chip', open: async (page, address) => {
    await page.goto(`${address}bare.html`);
    await page.evaluate((w) => window.startChip(w), writes);
  } };
  const runs = [];
  for (let i = 0; i < cpuRuns; ++i) {
    const [show, bareChip] = await measure(staged, [theShow, bareChipPage]);
    runs.push({ show, bareChip });
  }
  const [bare] = await measure(staged, [{ label: 'bare canvas', open: (page, address) => page.goto(`${address}bare.html`) }]);
  fs.rmSync(staged, { recursive: true, force: true });

  const show = runs[0].show, e = show.end, s = show.start;
  const rate = (e.retraces - s.retraces) / ((e.time - s.time) / 1000);
  const frames = (times) => `median ${percentile(times, 0.5).toFixed(1)} ms, worst ${Math.max(...times).toFixed(1)} ms`;
  const cores = (run) => `${run.show.cpu.toFixed(3)} / ${run.bareChip.cpu.toFixed(3)}`;
  const report = {
    'gzip size of the page (HTML, JS, wasm)': `${(size.packed / 1024).toFixed(1)} KB (${(size.raw / 1024).toFixed(1)} KB raw); budget 300 KB`,
    [`retrace rate over ${window_ms / 1000} s`]: `${rate.toFixed(4)} Hz (${((rate / retraceHz - 1) * 100).toFixed(4)} %); budget within 0.05 % of ${retraceHz.toFixed(4)} Hz`,
    '99th percentile lateness of the retrace wake-ups': `${percentile(e.wake, 0.99).toFixed(2)} ms`,
    '99th percentile lateness of the shown frames (display refresh after the retrace)': `${percentile(e.shown, 0.99).toFixed(2)} ms`,
    'sound heard after its frame, at the start and the end of the window': `${s.lag.toFixed(1)} ms, ${e.lag.toFixed(1)} ms; target within 30 ms`,
    'first frame after the start gesture, 10 loads in one browser': `${frames(warm)}; budget 20 ms`,
    'first frame after the start gesture, 10 first loads of a fresh browser': `${frames(cold)}; budget 50 ms`,
    'CPU, bare canvas page': `${(bare.cpu * 100).toFixed(1)} % of a core`,
    [`CPU, the show / bare canvas page + the chip alone in its worklet, side by side over the same window, ${cpuRuns} runs`]:
      `${runs.map(cores).join(', ')} cores: ${runs.map((run) => (run.show.cpu / run.bareChip.cpu).toFixed(2)).join(', ')} x; budget 1.1 x`,
    'sound': JSON.stringify(e.sound),
  };
  for (const [what, figure] of Object.entries(report)) console.log(`${what}: ${figure}`);
})().catch((error) => { console.error(error); process.exit(1); });
