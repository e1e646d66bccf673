// The page around the show: the start gate, the picture at the largest 4:3
// size, the show's own retrace clock, keys, clicks and touches, the sound
// output, the text screen after the show, and window.intro for whoever
// watches (see the README). With ?keys=LIST it runs on virtual time instead.
'use strict';
(() => {
  let retracePeriod = 0;  // ms; the program says it when it attaches its screen
  const soundRate = 48000;
  // Frames between asking the worklet to start and its start: more than the
  // output renders ahead of what `currentTime` says, so the music's first
  // writes, sent at the first retrace, are in time.
  const soundLead = 2048;
  const soundDrift = 25;  // ms the sound may lag or lead before the grid follows it
  const textColumns = 80, textRows = 25;

  const stage = document.getElementById('stage');
  const canvas = document.getElementById('screen');
  const text = document.getElementById('text');
  const gate = document.getElementById('gate');
  const statusLine = document.getElementById('status');
  const againButton = document.getElementById('again');
  const fullscreenButton = document.getElementById('fullscreen');
  const painter = canvas.getContext('2d', { alpha: false });
  let image = null, pixels = null;  // made when the program attaches its screen
  const rgba = new Uint32Array(256);

  const intro = window.intro = { retraces: 0, status: undefined, console: '', timing: {} };

  // ---- the picture's place: the largest 4:3 area of the room above the controls
  // (the whole screen in fullscreen, where the controls are not shown)
  const room = document.getElementById('room');
  function fit() {
    const space = room.getBoundingClientRect();
    const w = Math.max(4, Math.floor(Math.min(space.width, space.height * 4 / 3)));
    const h = Math.floor(w * 3 / 4);
    stage.style.width = w + 'px';
    stage.style.height = h + 'px';
    text.style.transform = `scale(${w / text.offsetWidth || 1}, ${h / text.offsetHeight || 1})`;
  }
  function sizeTextScreen(lines) {
    const rows = lines.slice(0, textRows);
    while (rows.length < textRows) rows.push('');
    text.textContent = rows.map((row) => row.padEnd(textColumns).slice(0, textColumns)).join('\n');
  }
  addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  fullscreenButton.addEventListener('click', (event) => {
    event.stopPropagation();
    fullscreenButton.blur();  // in fullscreen it is out of sight; keys are the show's again
    if (document.fullscreenElement) document.exitFullscreen();
    else room.requestFullscreen?.();
  });
  for (const button of [fullscreenButton, againButton]) {
    button.addEventListener('pointerdown', (event) => event.stopPropagation());
    // Enter and Space press a button that has the focus; any other key is still the show's.
    button.addEventListener('keydown', (event) => {
      if (event.key === 'Enter' || event.key === ' ') event.stopPropagation();
    });
  }

  // The latest lateness figures, for the benchmark: about two minutes' worth.
  function keep(figures, value) {
    figures.push(value);
    if (figures.length > 10000) figures.splice(0, figures.length - 8000);
  }

  // ---- the screen: shown at the display's refresh through the colours last loaded
  let program = null, screen = null, framesReady = 0, framesShown = 0;
  function present() {
    const heap = program.HEAPU8;
    const level = heap.subarray(screen.levels, screen.levels + 64);
    for (let e = 0; e < 256; ++e) {
      const c = screen.colours + 3 * e;
      rgba[e] = 0xff000000 | level[heap[c + 2]] << 16 | level[heap[c + 1]] << 8 | level[heap[c]];
    }
    const size = screen.columns * screen.rows;
    const memory = heap.subarray(screen.memory, screen.memory + size);
    for (let i = 0; i < size; ++i) pixels[i] = rgba[memory[i]];
    painter.putImageData(image, 0, 0);
  }
  function refresh(now) {
    if (screen && framesReady !== framesShown && !canvas.hidden) {
      present();
      framesShown = framesReady;
      if (intro.timing.firstFrame === undefined) intro.timing.firstFrame = performance.now() - intro.timing.gesture;
      if (clock.lastDeadline !== undefined) keep(intro.timing.shownLateness, now - clock.lastDeadline);
    }
    requestAnimationFrame(refresh);
  }
  requestAnimationFrame(refresh);

  // The program, woken up, runs until its next wait; when it ends instead, it
  // stops by throwing 'unwind', which is no error.
  function resume(wakeUp, value) {
    try {
      wakeUp(value);
    } catch (error) {
      if (error !== 'unwind') throw error;
    }
  }

  // ---- waking up without the 4 ms clamp of nested timers
  const wakeChannel = new MessageChannel();
  const wakeQueue = [];
  wakeChannel.port1.onmessage = () => wakeQueue.shift()();
  function soon(callback) { wakeQueue.push(callback); wakeChannel.port2.postMessage(0); }
  function at(time, callback) {
    soon(function check() {
      const left = time - performance.now();
      if (left <= 0) callback();
      else setTimeout(() => soon(check), left);
    });
  }

  // ---- the show's retrace clock: its own grid from the switch to graphics mode
  const clock = { origin: 0, last: 0, lastDeadline: undefined };
  // With sound, time 0 is when the show's first sample is heard, as the
  // output's own timestamps tell it. The grid keeps the page's steady clock;
  // only an output that stalled so long that sound and pictures would part by
  // more than a few frames moves it, so they stay within 30 ms of each other.
  function followSound(tolerance = soundDrift) {
    if (!sound || !sound.running) return;
    const heard = sound.context.getOutputTimestamp();
    if (sound.context.state !== 'running' || !(heard.performanceTime > 0)) return;
    const origin = heard.performanceTime + (sound.origin / soundRate - heard.contextTime) * 1000;
    if (Math.abs(origin - clock.origin) > tolerance) clock.origin = origin;
  }
  function waitRetrace(wakeUp) {
    followSound();
    const now = performance.now();
    // The next retrace after now: a frame that ran late waits for the one after.
    const n = Math.max(clock.last + 1, Math.floor((now - clock.origin) / retracePeriod) + 1);
    const deadline = clock.origin + n * retracePeriod;
    at(deadline, () => {
      intro.timing.lastWake = performance.now();
      keep(intro.timing.wakeLateness, intro.timing.lastWake - deadline);
      clock.last = n;
      clock.lastDeadline = deadline;
      intro.retraces++;
      resume(wakeUp, n);
    });
  }

  // ---- keys, clicks and touches
  const modifiers = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'CapsLock', 'Meta', 'OS', 'Fn']);
  let keys = 0, keyWaiter = null, state = 'loading';
  function press(event) {
    if (event.type === 'keydown' && (event.repeat || modifiers.has(event.key))) return;
    if (state === 'gate') { event.preventDefault(); start(event.timeStamp); return; }
    if (state !== 'running') return;
    if (event.type === 'keydown' && !event.ctrlKey && !event.metaKey) event.preventDefault();
    keys++;
    if (keyWaiter) { const w = keyWaiter; keyWaiter = null; resume(w); }
  }
  addEventListener('keydown', press);
  addEventListener('pointerdown', (event) => { if (!event.target.closest('button')) press(event); });

  // ---- sound: an audio worklet with its own chip, ready before the gesture
  let sound = null;
  async function prepareSound() {
    if (!window.AudioContext || !window.AudioWorkletNode) return null;
    try {
      const context = new AudioContext({ sampleRate: soundRate, latencyHint: 'interactive' });
      const [module] = await Promise.all([
        fetch('fm-chip.wasm').then((r) => r.arrayBuffer()).then((b) => WebAssembly.compile(b)),
        context.audioWorklet.addModule('sound-worklet.js'),
      ]);
      const node = new AudioWorkletNode(context, 'fm-chip', {
        numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [1],
        processorOptions: { module, rate: soundRate },
      });
      node.connect(context.destination);
      node.port.onmessage = (event) => { intro.sound = event.data; };
      // The output's clock against the page's: if the output ever starves,
      // its clock falls behind.
      intro.outputClock = () => context.getOutputTimestamp();
      // How much later the sound of a moment of the show is heard than its frame is due, in ms.
      intro.soundLag = () => {
        const heard = context.getOutputTimestamp();
        const showTime = (heard.contextTime * soundRate - sound.origin) / soundRate * 1000;
        return heard.performanceTime - (clock.origin + showTime);
      };
      return { context, node, origin: 0 };
    } catch (error) {
      console.warn('the intro runs silent:', error);
      return null;
    }
  }

  // ---- what the program asks of the page
  const page = {
    attachScreen(attached) {
      screen = attached;
      retracePeriod = screen.period;
      canvas.width = screen.columns;
      canvas.height = screen.rows;
      image = painter.createImageData(screen.columns, screen.rows);
      pixels = new Uint32Array(image.data.buffer);
      clock.origin = performance.now();
      clock.last = 0;
      if (sound && !virtual) {
        const context = sound.context;
        sound.origin = Math.round(context.currentTime * soundRate) + soundLead;
        sound.node.port.postMessage({ start: sound.origin });
        sound.running = true;
        clock.origin += (soundLead / soundRate + (context.outputLatency || context.baseLatency || 0)) * 1000;
        followSound(0);
      }
    },
    frameReady() { framesReady++; },
    waitRetrace,
    breathe(wakeUp) { framesReady++; soon(() => resume(wakeUp)); },
    waitKey(wakeUp) { keyWaiter = wakeUp; },
    keysWaiting() { return keys; },
    takeKey() { if (keys > 0) keys--; },
    videoMode(mode) {
      canvas.hidden = mode !== 0x13;
      text.hidden = mode === 0x13;
      if (mode !== 0x13) { intro.console = ''; sizeTextScreen([]); fit(); }
    },
    console(chunk) {
      intro.console += chunk;
      sizeTextScreen(intro.console.split('\n'));
    },
    soundAvailable() { return sound !== null && sound.context.state !== 'closed'; },
    soundClock() { return sound.context.currentTime * soundRate - sound.origin; },
    chipWrites(pairs) { sound.node.port.postMessage({ writes: pairs }, [pairs.buffer]); },
    exit(status) {
      state = 'ended';
      intro.status = status;
      statusLine.textContent = `The intro ended with exit status ${status}.`;
      againButton.hidden = false;
      if (sound && !virtual) {
        sound.running = false;
        setTimeout(() => sound.node.port.postMessage({ stop: true }), 500);
      }
    },
    virtualRunDone(trace, wav, status) {
      intro.trace = trace;
      intro.wav = wav;
      intro.status = status;
    },
    virtualRunStopped(limit) {
      const problem = `the show still runs ${limit} retraces after the last scripted key (limit); stopped`;
      state = 'ended';
      intro.error = problem;
      statusLine.textContent = `?keys=${query.get('keys')}: ${problem}`;
    },
  };

  // ---- starting: the program is loaded while the gate waits for a gesture
  const query = new URLSearchParams(location.search);
  const virtual = query.has('keys');
  let loading = null;
  function load() {
    loading = createIntro({ page, noInitialRun: true, print: () => {}, printErr: (t) => console.warn(t) });
    return loading;
  }
  async function start(gestureTime) {
    state = 'running';
    intro.timing = { gesture: gestureTime ?? performance.now(), wakeLateness: [], shownLateness: [] };
    gate.hidden = true;
    statusLine.textContent = '';
    againButton.hidden = true;
    keys = 0;
    intro.retraces = 0;
    intro.status = undefined;
    program = await loading;
    // The sound's clock starts with the show when the browser lets it run at
    // once; one that stays suspended does not hold the show up.
    if (sound) await Promise.race([sound.context.resume(), new Promise((r) => setTimeout(r, 50))]);
    program.callMain([]);
  }
  againButton.addEventListener('click', () => {
    load();
    start(performance.now());
  });

  // A key script in the address: LIST as the recorder's --keys.
  function scriptedKeys() {
    const list = query.get('keys');
    if (!/^\d{1,12}(,\d{1,12})*$/.test(list)) return null;
    const keys = list.split(',').map(Number);
    // The machine in the page counts retraces in 32 bits (over a year of show).
    return keys.every((n) => n <= 0x7fffffff) ? keys : null;
  }
  // And limit=N as the recorder's --limit.
  function scriptLimit() {
    if (!query.has('limit')) return undefined;
    const limit = query.get('limit');
    return /^\d{1,12}$/.test(limit) && Number(limit) > 0 ? Number(limit) : null;
  }

  sizeTextScreen([]);
  fit();
  if (virtual) {
    gate.hidden = true;
    const script = scriptedKeys();
    if (!script) {
      intro.error = 'keys wants comma-separated whole numbers from 0 to 2147483647';
      statusLine.textContent = `?keys=${query.get('keys')}: ${intro.error}`;
      return;
    }
    const limit = scriptLimit();
    if (limit === null) {
      intro.error = 'limit wants a whole number > 0';
      statusLine.textContent = `?limit=${query.get('limit')}: ${intro.error}`;
      return;
    }
    load().then((module) => {
      module._web_run_on_key_script();
      for (const n of script) module._web_script_key(n);
      if (limit !== undefined) module._web_script_limit(limit);
      state = 'running';
      intro.timing = { gesture: performance.now(), wakeLateness: [], shownLateness: [] };
      program = module;
      module.callMain([]);
    });
  } else {
    gate.textContent = 'Click or press a key to start the intro';
    state = 'gate';
    const soundReady = prepareSound().then((prepared) => { sound = prepared; });
    loading = Promise.all([load(), soundReady]).then(([module]) => {
      intro.ready = true;
      return module;
    });
  }
})();
