// The page's audio worklet (sound-worklet.js with the chip's fm-chip.wasm),
// run in node as the browser runs it, one render quantum at a time: the pair
// that begins the ramp down before a stop takes the sound down to silence
// over a few milliseconds from its sample on, playing the sound on as it went
// rather than cutting it off, and only then lets the stop's writes silence
// the chip.
//   node worklet_ramp_test.js WEB_DIR
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const vm = require('vm');

const webDir = process.argv[2];
const rate = 48000;
const quantum = 128;
const rampSamples = rate * 5 / 1000;  // platform/chip_output.h
const rampDownWord = 0x100 << 8;      // web_chip_ramp_down_register, platform/web/page_internal.h

// The worklet's class, taken from its script with the processor's globals in place.
function workletClass() {
  const context = {
    AudioWorkletProcessor: class { constructor() { this.port = { postMessage() {} }; } },
    registerProcessor(name, processor) { context.processor = processor; },
    WebAssembly, Int16Array, Math, Object, Proxy, console, currentFrame: 0,
  };
  vm.createContext(context);
  vm.runInContext(fs.readFileSync(path.join(webDir, 'sound-worklet.js'), 'utf8'), context);
  return context;
}

// Plays the chip writes (pairs of sample and register << 8 | value) for
// `samples` samples; the page's stop, if any, arrives at output frame `stopFrame`.
function play(pairs, samples, stopFrame) {
  const context = workletClass();
  const module = new WebAssembly.Module(fs.readFileSync(path.join(webDir, 'fm-chip.wasm')));
  const worklet = new context.processor({ processorOptions: { module, rate } });
  worklet.player.receive({ writes: pairs, until: samples });
  worklet.player.receive({ join: 1, from: 0, at: 0 });
  const heard = [];
  for (let frame = 0; frame < samples; frame += quantum) {
    if (frame === stopFrame) worklet.player.receive({ stop: true });
    context.currentFrame = frame;
    const out = new Float32Array(quantum);
    worklet.process([], [[out]]);
    for (const s of out) heard.push(Math.round(s * 32768));
  }
  return heard;
}

// A loud held sine near 440 Hz on channel 0, struck at sample 0.
const note = [[0x20, 0x21], [0x23, 0x21], [0x40, 0x3F], [0x43, 0x00], [0x60, 0xF0], [0x63, 0xF0],
  [0x80, 0x0F], [0x83, 0x0F], [0xC0, 0x00], [0xA0, 0x41], [0xB0, 0x32]];
// The stop, between two quanta's edges: key off and the softest level.
const stopAt = 40 * quantum + 37;
const stop = [[0xB0, 0x12], [0x43, 0x3F]];
const pairs = (at, writes) => writes.flatMap(([reg, value]) => [at, reg << 8 | value]);
const loudest = (samples, from, to) => Math.max(...samples.slice(from, to).map(Math.abs));

test('a stop ramps the sound down over a few milliseconds from its sample, then is silent', () => {
  const length = stopAt + 40 * quantum;
  const goingOn = play(pairs(0, note), length);
  const cutOff = play([...pairs(0, note), ...pairs(stopAt, stop)], length);
  const ramped = play([...pairs(0, note), stopAt, rampDownWord, ...pairs(stopAt, stop)], length);
  assert.ok(loudest(goingOn, stopAt - 500, stopAt) > 3000, 'the note sounds');
  assert.deepStrictEqual(ramped.slice(0, stopAt + 1), goingOn.slice(0, stopAt + 1),
    'the sound before the stop, and its first sample after, as they were');
  assert.ok(loudest(cutOff, stopAt + 10, stopAt + 40) < 50, 'without the ramp the stop cuts at once');
  assert.ok(loudest(ramped, stopAt + 10, stopAt + 40) > 3000, 'with it the sound goes on a moment');
  for (let i = stopAt; i < stopAt + rampSamples; ++i)
    assert.ok(Math.abs(ramped[i]) <= Math.abs(goingOn[i]) + 1, `sample ${i} louder than the sound`);
  assert.ok(loudest(ramped, stopAt + rampSamples - rampSamples / 16, stopAt + rampSamples) < 100,
    'next to nothing at the ramp\'s end');
  assert.ok(loudest(ramped, stopAt + rampSamples, length) < 20, 'silent after it');
});

test('the page\'s stop, sent before the output has reached the ramp, lets the ramp play first', () => {
  // A hidden tab runs the show's sound seconds ahead of its output: the show
  // has ended, and its stop is sent, while the output still plays the music.
  const length = stopAt + 40 * quantum;
  const writes = [...pairs(0, note), stopAt, rampDownWord, ...pairs(stopAt, stop)];
  const ramped = play(writes, length);
  const stoppedEarly = play(writes, length, 10 * quantum);
  const end = stopAt + rampSamples;
  assert.deepStrictEqual(stoppedEarly.slice(0, end), ramped.slice(0, end), 'the music and its ramp, as without the early stop');
  assert.ok(loudest(stoppedEarly, end, length) < 20, 'silent after it');
});
