// The page's clock rules in node, on fake time: the retrace clock, the sound
// output and the worklet's player as the page joins them, against outputs
// that start late, stand still or whose clocks read wrong, and pages that
// freeze or hide. Each run is a minute or more of show in milliseconds.
//   node --test clock_rules_test.js
'use strict';
const assert = require('assert');
const path = require('path');
const { test } = require('node:test');

const page = path.join(__dirname, '../../platform/web/page');
const { createRetraceClock, drift } = require(path.join(page, 'retrace-clock.js'));
const { createSoundOutput } = require(path.join(page, 'sound-output.js'));
const { ChipPlayer, collapse, quantum } = require(path.join(page, 'sound-worklet.js'));

const rate = 48000;
const period = 359200 / 25175000 * 1000;         // ms a retrace
const tickPeriod = 65536 / 1193182 * 1000;       // ms a timer tick
const tickSample = (k) => Math.ceil(k * tickPeriod / 1000 * rate);
const tickWord = (k) => (0xa0 + k % 9) << 8 | k & 0xff;  // one write a tick, to nine registers

// A chip that notes what it is told, at which of its samples.
function recordingChip() {
  const chip = { rendered: 0, writes: [], reset() { chip.rendered = 0; chip.writes = []; } };
  chip.write = (register, value) => chip.writes.push({ register, value, at: chip.rendered });
  chip.render = (count) => { chip.rendered += count; return new Int16Array(count).fill(1000); };
  chip.rampLeft = () => 0;
  return chip;
}

// Web Audio as the sound output sees it: the context's clock is the world's,
// and the worklet's port hands messages to a ChipPlayer a moment later.
function fakeWebAudio(world) {
  global.AudioContext = class {
    constructor({ sampleRate }) { this.sampleRate = sampleRate; this.baseLatency = world.latency; this.audioWorklet = { addModule: async () => {} }; }
    get state() { return world.running() ? 'running' : 'suspended'; }
    get currentTime() { return world.reads(world.stale ?? world.outputTime); }
    resume() { return Promise.resolve(); }
    createGain() { return { gain: { value: 1 }, connect: (next) => next }; }
    get destination() { return {}; }
  };
  global.AudioWorkletNode = class {
    constructor() {
      this.port = { postMessage: (message) => world.toWorklet.push({ message, at: world.now + 1 }) };
      world.node = this;
    }
    connect(next) { return next; }
  };
}

// A show on the page from its start gesture at time 0, for `seconds`. The
// output (true clock in `world.outputTime`) starts at `startsAt` ms, stands
// still over `stands` [from, to) ms, takes its frames `renderAhead` ahead of
// its clock (and in `burst`s); the page reads its clock through
// `reads`; the page's scripts are frozen over each of `freezes`, hidden over
// `hidden` (woken once a second) and not woken at all over `asleep`.
async function runShow({ seconds = 60, startsAt = -1000, stands = [], reads = (time) => time, speed = 1, latency = 0.01,
  renderAhead = 512, burst = 0, freezes = [], hidden = [], asleep = [], silent = false, stale = false } = {}) {
  const within = (spans, t) => spans.some(([from, to]) => t >= from && t < to);
  const world = { now: -1000, outputTime: 0, latency, reads, toWorklet: [], toPage: [], node: null };
  world.running = () => world.now >= startsAt;
  fakeWebAudio(world);
  const chip = recordingChip();
  const player = new ChipPlayer(chip, rate);
  const sound = silent ? null : createSoundOutput({ chip: Promise.resolve({}) });
  sound?.prepare(rate);
  await new Promise((resolve) => setImmediate(resolve));  // the output is made while the page loads
  const joins = [];  // the show's samples the music joined at
  const clock = createRetraceClock({
    period, rate, hidden: () => within(hidden, world.now),
    output: sound ? { reading: sound.reading, join: (from, at) => { joins.push(from); return sound.join(from, at); } }
      : { reading: () => null },
  });

  // The program: one catch-up of the timer ticks a retrace, as the machine's,
  // which sends its writes and their reach once the output comes near the last reach sent.
  const c = { lastClock: 0, ticks: 0, passed: 0, sent: 0, writes: [] };
  function catchUp(now) {
    if (!sound) return;
    const played = Math.max(0, clock.soundClock(now));
    const ahead = Math.min(Math.max(2 * (played - c.lastClock), 6144), 2 * rate);
    c.lastClock = played;
    while (tickSample(c.ticks + 1) < played + ahead) c.writes.push(tickSample(++c.ticks), tickWord(c.ticks));
    c.passed = Math.max(c.passed, Math.ceil(played + ahead));
    if (c.sent - played >= 3072) return;
    sound.send(Int32Array.from(c.writes.splice(0)), c.passed);
    clock.sent(c.sent = c.passed);
  }
  const shown = [];  // [time, retrace]
  let longestRow = 0;
  function runProgram(now, n) {
    let row = 0;
    for (;;) {
      shown.push([now, n]);
      row++;
      catchUp(now);
      n = clock.wait(now, (next) => runProgram(world.now, next));
      if (n === undefined) break;
    }
    longestRow = Math.max(longestRow, row);
  }

  // What the picture and the music show of the show at a time, in ms.
  const lags = [], leads = [];
  function measure(now) {
    if (!shown.length || player.origin === null || player.stats.frames === 0) return;
    const heardFrame = world.outputTime * rate - latency * rate;
    const music = (heardFrame - player.origin) / rate * 1000;
    lags.push([now, shown.at(-1)[1] * period - music]);
    // How far ahead the writes are sent: a fade asked for now is heard that much later.
    leads.push([now, clock.state.horizon / rate * 1000 - music]);
  }

  sound?.reset();
  clock.start(0);
  sound?.resume();
  world.now = 0;
  runProgram(0, 0);
  let nextFrame;  // the output's next quantum
  for (let t = 0; t <= seconds * 1000; ++t) {
    world.now = t;
    if (world.running() && !within(stands, t)) world.outputTime += 0.001 * speed;
    while (world.toWorklet.length && world.toWorklet[0].at <= t) player.receive(world.toWorklet.shift().message);
    const frame = () => Math.round(world.outputTime * rate);
    const taken = () => frame() + renderAhead + (burst ? burst - frame() % burst : 0);
    while (world.running() && (nextFrame ??= frame()) < taken()) {
      const report = player.render(new Float32Array(quantum), nextFrame);
      nextFrame += quantum;
      if (report) world.toPage.push(report);
    }
    // Some browsers' clocks read just after a freeze give the time it began.
    if (within(freezes, t)) {
      if (stale) world.stale ??= world.outputTime;
      continue;
    }
    if (world.stale !== undefined && !within(freezes, t - 40)) world.stale = undefined;
    for (const report of world.toPage.splice(0)) clock.reported(report, sound.reading());
    const refresh = within(hidden, t) ? !within(asleep, t) && t % 1000 === 0 : Math.floor(t * 0.06) !== Math.floor((t - 1) * 0.06) || t % 100 === 0;
    if (!refresh) continue;
    const wakeUp = clock.wake(t);
    if (wakeUp) wakeUp();
    if (t % 20 === 0) measure(t);
  }
  const retracesOver = (from, to) => shown.filter(([t]) => t >= from && t < to).length;
  const worst = (figures, from, to) => Math.max(0, ...figures.filter(([t]) => t >= from && t < to).map(([, ms]) => Math.abs(ms)));
  const worstLag = (from, to = Infinity) => worst(lags, from, to);
  const worstLead = (from, to = Infinity) => worst(leads, from, to);
  return { shown, player, chip, clock, joins, longestRow, retracesOver, worstLag, worstLead };
}

const hz = (retraces, ms) => retraces / (ms / 1000);
const retraceHz = 1000 / period;

test('an output running from the start: 70 Hz, picture and music together, no write late', async () => {
  const show = await runShow({ seconds: 60 });
  const measured = hz(show.retracesOver(1000, 60000), 59000);
  assert.ok(Math.abs(measured / retraceHz - 1) < 0.002, `${measured} Hz`);
  assert.ok(show.worstLag(100) < period + 5, `picture and music ${show.worstLag(100).toFixed(1)} ms apart`);
  assert.strictEqual(show.player.stats.late, 0);
  assert.strictEqual(show.player.stats.held, 0);
});

test('an output that starts 3 s late: the picture never waits; the music joins where the show is, its chip caught up', async () => {
  const show = await runShow({ seconds: 20, startsAt: 3000 });
  const gaps = show.shown.slice(1).map(([t], i) => t - show.shown[i][0]);
  assert.ok(Math.max(...gaps) <= 17, `the picture waited ${Math.max(...gaps)} ms`);
  assert.ok(show.worstLag(3500) < period + 5, `picture and music ${show.worstLag(3500).toFixed(1)} ms apart`);
  assert.strictEqual(show.player.stats.late, 0);
  // The chip's first writes are the last of each register before the join,
  // not three seconds of music at once.
  assert.strictEqual(show.joins.length, 1);
  const joined = show.joins[0] / rate * 1000;
  assert.ok(joined > 3000 && joined < 3200, `joined at the show's ${joined.toFixed(0)} ms`);
  const wanted = [];
  for (let k = 1; tickSample(k) < show.joins[0]; ++k) wanted[k % 9] = [0xa0 + k % 9, k & 0xff];
  const caught = show.chip.writes.filter((w) => w.at === 0).map((w) => [w.register, w.value]);
  assert.deepStrictEqual(caught.sort((a, b) => a[0] - b[0]), wanted.sort((a, b) => a[0] - b[0]));
});

test('outputs that keep time their own way: 0.05 % fast, rendering 150 ms ahead of their clock or in 85 ms bursts, heard 150 ms after it', async () => {
  for (const [how, output] of [['fast', { speed: 1.0005 }], ['ahead', { renderAhead: 7200 }], ['bursts', { burst: 4096 }],
    ['latency', { latency: 0.15 }]]) {
    const show = await runShow({ seconds: 60, ...output });
    // Apart by up to a retrace (the picture shows a retrace for a period) and the drift the grid allows.
    assert.ok(show.worstLag(2000) < period + drift, `${how}: picture and music ${show.worstLag(2000).toFixed(1)} ms apart`);
    assert.strictEqual(show.player.stats.late, 0, how);
    assert.ok(show.player.stats.held < quantum, `${how}: the music held ${show.player.stats.held} frames`);
  }
});

test('an output clock that reads wrong is not followed', async () => {
  for (const [how, reads] of [['twice as fast', (t) => t < 5 ? t : 5 + (t - 5) * 2], ['from an offset', (t) => t < 5 ? t : t + 3]]) {
    const show = await runShow({ seconds: 30, reads });
    const measured = hz(show.retracesOver(6000, 30000), 24000);
    assert.ok(Math.abs(measured / retraceHz - 1) < 0.002, `${how}: ${measured} Hz`);
    assert.ok(show.worstLag(6000) < period + 5, `${how}: picture and music ${show.worstLag(6000).toFixed(1)} ms apart`);
    assert.strictEqual(show.player.stats.late, 0, how);
  }
});

test('an output that stands still for 1.5 s: the picture goes on, the music joins it again', async () => {
  const show = await runShow({ seconds: 30, stands: [[10000, 11500]] });
  const gaps = show.shown.slice(1).map(([t], i) => t - show.shown[i][0]);
  assert.ok(Math.max(...gaps) <= 17, `the picture waited ${Math.max(...gaps)} ms`);
  assert.ok(show.worstLag(13000) < period + 5, `picture and music ${show.worstLag(13000).toFixed(1)} ms apart after it`);
  assert.strictEqual(show.player.stats.late, 0);
});

test('a page frozen for 1.5 s or 5 s (its output\'s clock read stale at first): together again within a second, no burst of late writes, no race', async () => {
  for (const [length, stale] of [[1500, false], [5000, false], [1500, true]]) {
    const show = await runShow({ seconds: 40, freezes: [[10000, 10000 + length]], stale });
    const after = 10000 + length;
    assert.ok(show.worstLag(after + 1000) < period + 5, `${length}: picture and music ${show.worstLag(after + 1000).toFixed(1)} ms apart`);
    assert.strictEqual(show.player.stats.late, 0, `${length}: late writes`);
    assert.ok(show.player.stats.held >= (length - 300) / 1000 * rate, `${length}: the music held ${show.player.stats.held} frames`);
    assert.ok(show.longestRow < 20, `${length}: ${show.longestRow} retraces in a row`);
    assert.ok(show.worstLead(after + 1000) < 500, `${length}: writes sent ${show.worstLead(after + 1000).toFixed(0)} ms ahead`);
    const measured = hz(show.retracesOver(after + 1000, 40000), 40000 - after - 1000);
    assert.ok(Math.abs(measured / retraceHz - 1) < 0.003, `${length}: ${measured} Hz after`);
  }
});

test('a hidden page, woken once a second and then not at all for a minute, comes back in step at 70 Hz', async () => {
  const show = await runShow({ seconds: 240, hidden: [[10000, 190000]], asleep: [[100000, 160000]] });
  assert.ok(show.worstLag(191000) < period + 5, `picture and music ${show.worstLag(191000).toFixed(1)} ms apart after`);
  assert.ok(show.worstLag(12000, 99000) < period + 5, `${show.worstLag(12000, 99000).toFixed(1)} ms apart while hidden`);
  const measured = hz(show.retracesOver(191000, 240000), 49000);
  assert.ok(Math.abs(measured / retraceHz - 1) < 0.002, `${measured} Hz after`);
  assert.strictEqual(show.player.stats.late, 0);
});

test('without sound the grid keeps the page clock: a late wake-up catches up, a stall does not race', async () => {
  const show = await runShow({ seconds: 30, silent: true, freezes: [[5000, 5200], [10000, 11500]] });
  // 200 ms late: every retrace drawn; 1.5 s: the show goes on from where it stopped.
  assert.strictEqual(show.retracesOver(0, 9999), Math.floor(9999 / period), 'retraces over the first 10 s');
  const stalled = show.retracesOver(10000, 30000);
  assert.ok(Math.abs(stalled - (20000 - 1500) / period) < 3, `${stalled} retraces over the 20 s with the stall`);
  assert.ok(show.longestRow <= Math.ceil(200 / period) + 1, `${show.longestRow} retraces in a row`);
});

test('a hold the worklet reports moves the music the page reckons with', () => {
  const joins = [];
  let now = 1000;
  const reading = () => ({ time: now / 1000, latency: 0 });
  const clock = createRetraceClock({ period, rate, output: { reading, join: (from, at) => joins.push({ from, at }) } });
  clock.start(0);
  const again = () => { while (clock.wait(now, again) !== undefined); };
  again();
  for (; !joins.length && now < 2000; now += 16) clock.wake(now)?.();
  assert.strictEqual(joins.length, 1);
  const before = clock.lag(now);
  const origin = joins[0].at - joins[0].from;
  clock.reported({ join: 1, origin: origin + rate / 10, position: 0 }, reading());
  assert.ok(Math.abs(clock.lag(now) - before - 100) < 1e-6, `lag ${before} then ${clock.lag(now)}`);
  clock.reported({ join: 0, origin: origin + rate, position: 0 }, reading());
  assert.ok(Math.abs(clock.lag(now) - before - 100) < 1e-6, 'a report of an earlier join is not taken');
});

test('the worklet catches up a join by the last value of each register, in the order they were written', () => {
  assert.deepStrictEqual(collapse([10, 0xa001, 20, 0xb002, 30, 0xa003, 40, 0x2004]),
    [20, 0xb002, 30, 0xa003, 40, 0x2004]);
  const chip = recordingChip();
  const player = new ChipPlayer(chip, rate);
  player.receive({ writes: [0, 0x2001, 100, 0xa011, 200, 0xa012, 5000, 0xb013], until: 6000 });
  player.receive({ join: 1, from: 1000, at: 128 });
  const out = new Float32Array(quantum);
  for (let frame = 0; frame < 128 * 60; frame += quantum) player.render(out, frame);
  assert.deepStrictEqual(chip.writes.map((w) => [w.register, w.value, w.at]),
    [[0x20, 1, 0], [0xa0, 0x12, 0], [0xb0, 0x13, 4000]]);
  assert.strictEqual(player.stats.late, 0);
  // Past what the page's writes reach it holds in silence, and goes on once more come.
  assert.strictEqual(player.stats.position, 6000);
  assert.ok(player.stats.held > 0 && out.every((s) => s === 0), 'held in silence');
  player.receive({ writes: [6000, 0x2005], until: 9000 });
  const report = player.render(out, 128 * 60);
  assert.ok(report && report.origin === player.origin, 'a report at once when it goes on');
  assert.deepStrictEqual(chip.writes.at(-1), { register: 0x20, value: 5, at: 5000 });
  assert.strictEqual(player.stats.late, 0);
});

test('an output kept suspended keeps a short queue, and still plays every write from its join on', () => {
  const chip = recordingChip();
  const player = new ChipPlayer(chip, rate);
  const count = 4100;  // half a minute of writes the output never played, just past a shortening
  for (let k = 0; k < count; ++k) player.receive({ writes: [k * 10, tickWord(k)], until: k * 10 + 10 });
  assert.ok(player.writes.length < 8192 + 2, `${player.writes.length / 2} writes kept`);
  const from = (count - 100) * 10 + 5;  // between two writes
  player.receive({ join: 1, from, at: 0 });
  for (let frame = 0; frame < 100 * 10; frame += quantum) player.render(new Float32Array(quantum), frame);
  const caught = chip.writes.filter((w) => w.at === 0).map((w) => [w.register, w.value]);
  const wanted = [];
  for (let k = 0; k * 10 < from; ++k) wanted[k % 9] = [0xa0 + k % 9, k & 0xff];
  assert.deepStrictEqual(caught.sort((a, b) => a[0] - b[0]), wanted.sort((a, b) => a[0] - b[0]));
  const after = chip.writes.filter((w) => w.at > 0);
  assert.strictEqual(after.length, 99, 'the writes after the join, one by one');
  assert.strictEqual(player.stats.late, 0);
});
