// The FM chip on the sound output's own thread. The show's timer ticks run on
// the page ahead of this clock and send their chip writes stamped with the
// sample of the show they sound from; here the chip is rendered and each
// write goes in exactly between the samples it was meant for.
'use strict';

const quantum = 128;
// Writes kept before the output plays them (pairs of numbers): beyond this
// many, the older half, some fifteen seconds of music that a late output
// would only catch up, is kept as the state it leaves.
const longestQueue = 8192;

// The chip's state after a run of writes, as the fewest writes that give it:
// the last value of each register, in the order those were written.
function collapse(pairs) {
  const lastWrite = new Map();
  for (let i = 0; i < pairs.length; i += 2) {
    const register = pairs[i + 1] >> 8;
    lastWrite.delete(register);
    lastWrite.set(register, i);
  }
  const kept = [];
  for (const i of lastWrite.values()) kept.push(pairs[i], pairs[i + 1]);
  return kept;
}

// The show's sound, given the output's frames one quantum at a time. The page
// says which frame of the output a sample of the show plays at (a join);
// writes stamped before the join's first sample are caught up at once, as the
// fewest writes that give the chip their state, so music that starts late
// comes in where the show has got to. The page also says how far its writes
// reach (`until`): the music never plays past that, but holds there in
// silence, and goes on from there once more comes, so a page that stalls
// pauses its music instead of playing notes after their time.
class ChipPlayer {
  constructor(chip, rate) {
    this.chip = chip;  // reset(rate), write(register, value), render(count) -> Int16Array, rampLeft()
    this.rate = rate;
    this.reset();
  }

  reset() {
    this.chip.reset(this.rate);
    this.writes = [];      // pairs (sample, register << 8 | value), in sample order
    this.next = 0;         // the first write not yet played
    this.until = 0;        // the page's writes reach this sample
    this.origin = null;    // the output's frame of the show's sample 0; null: silent
    this.begin = 0;        // the output's frame the music starts at
    this.join = 0;         // which join of the page's that origin belongs to
    this.catchUp = false;  // the next quantum played catches the chip up first
    this.holding = false;  // the last quantum ran out of writes
    this.stopping = false; // the page stopped the show: silent once its last writes and their ramp are played
    this.reported = 0;
    // frames: samples played; position: the show's next sample; held: frames
    // held in silence for want of writes; late: writes played after their sample.
    this.stats = { frames: 0, position: 0, peak: 0, late: 0, writes: 0, held: 0, origin: null, join: 0 };
  }

  receive(message) {
    if (message.reset) this.reset();
    if (message.writes) {
      for (let i = 0; i < message.writes.length; ++i) this.writes.push(message.writes[i]);
      if (this.writes.length - this.next > longestQueue) this.shorten();
    }
    if (message.until !== undefined) this.until = Math.max(this.until, message.until);
    if (message.join !== undefined) {
      this.origin = message.at - message.from;
      this.begin = message.at;
      this.join = message.join;
      this.catchUp = true;
      this.reported = -Infinity;  // the page hears where the join put the music
    }
    // The show's last writes may still lie ahead of the output (a hidden tab
    // runs seconds ahead): they and the ramp they begin are played first.
    if (message.stop) this.stopping = true;
  }

  // A queue that the output does not play (one the browser keeps suspended) stays small.
  shorten() {
    const older = this.writes.length - longestQueue / 2;
    this.writes = collapse(this.writes.slice(this.next, older)).concat(this.writes.slice(older));
    this.next = 0;
  }

  // Fills `out` (one quantum) with the show's sound from the output's frame
  // `frame` on; returns a report for the page when one is due.
  render(out, frame) {
    if (this.stopping && this.next >= this.writes.length && this.chip.rampLeft() === 0) {
      this.origin = null;
      this.stopping = false;
    }
    if (this.origin === null || frame + quantum <= this.begin) {
      out.fill(0);
      return null;
    }
    let i = Math.max(0, this.begin - frame);
    out.fill(0, 0, i);
    let position = frame + i - this.origin;
    // Until the first sample after a join is played, every write before it is caught up.
    if (this.catchUp && position < this.until) this.catchUpTo(position);
    const wasHolding = this.holding;
    this.holding = false;
    while (i < quantum) {
      if (position >= this.until) {
        // Nothing more to play yet: hold, and go on from here later.
        out.fill(0, i);
        this.origin += quantum - i;
        this.stats.held += quantum - i;
        this.holding = true;
        break;
      }
      while (this.next < this.writes.length && this.writes[this.next] <= position) {
        if (this.writes[this.next] < position) this.stats.late++;
        this.play(this.writes[this.next + 1]);
        this.next += 2;
      }
      let n = Math.min(quantum - i, this.until - position);
      if (this.next < this.writes.length) n = Math.min(n, this.writes[this.next] - position);
      const samples = this.chip.render(n);
      for (let k = 0; k < n; ++k) {
        out[i + k] = samples[k] / 32768;
        const size = Math.abs(samples[k]);
        if (size > this.stats.peak) this.stats.peak = size;
      }
      i += n;
      position += n;
      this.stats.frames += n;
    }
    if (this.next > 4096) {
      this.writes = this.writes.slice(this.next);
      this.next = 0;
    }
    this.stats.position = position;
    this.stats.origin = this.origin;
    this.stats.join = this.join;
    // Four times a second, and at once when the music goes on after a hold,
    // since the page's idea of where it plays has then moved.
    const resumed = wasHolding && !this.holding;
    if (position - this.reported < this.rate / 4 && !resumed) return null;
    this.reported = position;
    return Object.assign({}, this.stats);
  }

  // The writes before the show's sample `position`, as the state they leave.
  catchUpTo(position) {
    this.catchUp = false;
    let end = this.next;
    while (end < this.writes.length && this.writes[end] < position) end += 2;
    const caught = collapse(this.writes.slice(this.next, end));
    for (let k = 1; k < caught.length; k += 2) this.play(caught[k]);
    this.next = end;
  }

  play(word) {
    this.chip.write(word >> 8, word & 0xff);
    this.stats.writes++;
  }
}

// The chip's module needs none of its imports to render.
const noImports = new Proxy({}, { get: () => new Proxy({}, { get: () => () => 0 }) });

function wasmChip(module) {
  const exports = new WebAssembly.Instance(module, noImports).exports;
  if (exports._initialize) exports._initialize();
  return {
    reset: (rate) => exports.web_chip_reset(rate),
    write: (register, value) => exports.web_chip_write(register, value),
    render: (count) => new Int16Array(exports.memory.buffer, exports.web_chip_render(count), count),
    rampLeft: () => exports.web_chip_ramp_left(),
  };
}

if (typeof registerProcessor === 'function') {
  registerProcessor('fm-chip', class extends AudioWorkletProcessor {
    constructor(options) {
      super();
      const { module, rate } = options.processorOptions;
      this.player = new ChipPlayer(wasmChip(module), rate);
      this.port.onmessage = (event) => this.player.receive(event.data);
    }

    process(inputs, outputs) {
      const report = this.player.render(outputs[0][0], currentFrame);
      if (report) this.port.postMessage(report);
      return true;
    }
  });
}
if (typeof module === 'object') module.exports = { ChipPlayer, collapse, quantum };
