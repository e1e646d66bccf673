// The FM chip on the sound output's own thread. The show's timer ticks run on
// the page a little ahead of this clock and send their chip writes stamped
// with the sample they sound from; here the chip is rendered and each write
// goes in exactly between the samples it was meant for.
'use strict';

const quantum = 128;

// The chip's module needs none of its imports to render.
const noImports = new Proxy({}, { get: () => new Proxy({}, { get: () => () => 0 }) });

class FmChipProcessor extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const { module, rate } = options.processorOptions;
    this.chip = new WebAssembly.Instance(module, noImports).exports;
    if (this.chip._initialize) this.chip._initialize();
    this.rate = rate;
    this.origin = null;  // the frame of the switch to graphics mode
    this.writes = [];
    this.next = 0;
    this.port.onmessage = (event) => this.receive(event.data);
  }

  receive(message) {
    if (message.start !== undefined) {
      this.chip.web_chip_reset(this.rate);
      this.origin = message.start;
      this.writes = [];
      this.next = 0;
      this.stats = { frames: 0, peak: 0, late: 0, writes: 0 };
      this.reported = 0;
      this.stopping = false;
    }
    if (message.writes) {
      for (let i = 0; i < message.writes.length; i += 2) this.writes.push(message.writes[i], message.writes[i + 1]);
    }
    // The show's last writes may still lie ahead of the output (a hidden tab
    // runs seconds ahead): they and the ramp they begin are played first.
    if (message.stop) this.stopping = true;
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    if (this.stopping && this.next >= this.writes.length && this.chip.web_chip_ramp_left() === 0) {
      this.origin = null;
      this.stopping = false;
    }
    if (this.origin === null || currentFrame + quantum <= this.origin) {
      out.fill(0);
      return true;
    }
    let i = Math.max(0, this.origin - currentFrame);
    out.fill(0, 0, i);
    let position = currentFrame + i - this.origin;
    while (i < quantum) {
      while (this.next < this.writes.length && this.writes[this.next] <= position) {
        if (this.writes[this.next] < position) this.stats.late++;
        const word = this.writes[this.next + 1];
        this.chip.web_chip_write(word >> 8, word & 0xff);
        this.stats.writes++;
        this.next += 2;
      }
      let n = quantum - i;
      if (this.next < this.writes.length) n = Math.min(n, this.writes[this.next] - position);
      const at = this.chip.web_chip_render(n) >> 1;
      const samples = new Int16Array(this.chip.memory.buffer, at * 2, n);
      for (let k = 0; k < n; ++k) {
        out[i + k] = samples[k] / 32768;
        const size = Math.abs(samples[k]);
        if (size > this.stats.peak) this.stats.peak = size;
      }
      i += n;
      position += n;
    }
    if (this.next > 4096) {
      this.writes = this.writes.slice(this.next);
      this.next = 0;
    }
    this.stats.frames = position;
    if (position - this.reported >= this.rate / 4) {
      this.reported = position;
      this.port.postMessage(Object.assign({}, this.stats));
    }
    return true;
  }
}

registerProcessor('fm-chip', FmChipProcessor);
