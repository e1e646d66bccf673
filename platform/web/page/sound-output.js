// The page's sound output: an AudioContext at the show's sample rate, with
// the FM chip in an audio worklet (sound-worklet.js) after a gain for the
// volume. It is made as soon as the page knows the rate, before the start
// gesture (a browser keeps it suspended until then), so that at the gesture
// it only has to be resumed; nothing the show draws waits for it. The chip's
// writes go to the worklet as they come, kept here until the worklet exists.
'use strict';

function createSoundOutput({ chip, onReport = () => {}, warn = () => {} }) {
  const sound = {
    chip,                  // the chip's compiled module, a promise; null: no Web Audio
    context: null, node: null, gain: null, rate: 0,
    failed: false,         // the browser cannot play sound here
    volume: 1,
    waiting: [],           // messages for a worklet not made yet
    joins: 0,
  };

  function post(message, transfer) {
    if (sound.node) sound.node.port.postMessage(message, transfer);
    else if (!sound.failed) sound.waiting.push(message);
  }

  async function make(rate) {
    const context = new AudioContext({ sampleRate: rate, latencyHint: 'interactive' });
    sound.context = context;
    const [module] = await Promise.all([sound.chip, context.audioWorklet.addModule('sound-worklet.js')]);
    const node = new AudioWorkletNode(context, 'fm-chip', {
      numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [1], processorOptions: { module, rate },
    });
    const gain = context.createGain();
    gain.gain.value = sound.volume;
    node.connect(gain).connect(context.destination);
    node.port.onmessage = (event) => onReport(event.data);
    Object.assign(sound, { node, gain });
    for (const message of sound.waiting.splice(0)) node.port.postMessage(message);
  }

  return {
    state: sound,
    // Whether the browser can play sound here at all (it may start later).
    possible: () => !!sound.chip && !sound.failed,
    // The output for the show's rate, made once (suspended before a gesture).
    prepare(rate) {
      if (!sound.chip || sound.failed || sound.rate === rate) return;
      sound.rate = rate;
      make(rate).catch((error) => {
        sound.failed = true;
        sound.waiting = [];
        warn('the intro runs silent:', error);
      });
    },
    // Within a gesture, and later now and then while the show waits for it.
    resume() {
      if (sound.context && sound.context.state !== 'running' && sound.context.state !== 'closed')
        sound.context.resume().catch(() => {});
    },
    // The output's clock while it can play the show, else null.
    reading() {
      const context = sound.context;
      if (!sound.node || context.state !== 'running') return null;
      return { time: context.currentTime, latency: context.baseLatency || 0 };
    },
    // A new show: the worklet's chip afresh, and no writes yet.
    reset() {
      sound.waiting = [];
      post({ reset: true });
    },
    // Chip writes, pairs of (sample, register << 8 | value), that reach the show's sample `until`.
    send(pairs, until) {
      post(pairs.length ? { writes: pairs, until } : { until }, sound.node && pairs.length ? [pairs.buffer] : []);
    },
    join(from, at) {
      post({ join: ++sound.joins, from, at });
      return sound.joins;
    },
    stop() { post({ stop: true }); },
    setVolume(volume) {
      sound.volume = volume;
      if (sound.gain) sound.gain.gain.value = volume;
    },
  };
}

if (typeof module === 'object') module.exports = { createSoundOutput };
