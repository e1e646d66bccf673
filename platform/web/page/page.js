// The page around the show: the start gate, the picture at the largest 4:3
// size, the show's own retrace clock, keys, clicks and touches, the sound
// output, the text screen after the show, and window.intro for whoever
// watches (see the README). With ?keys=LIST it runs on virtual time instead.
'use strict';
(() => {
  // Frames between asking the worklet to start and its start: more than the
  // output renders ahead of what `currentTime` says, so the music's first
  // writes, sent at the first retrace, are in time.
  const soundLead = 2048;
  const soundDrift = 25;  // ms the sound may lag or lead before the grid follows it
  // How long the show waits at its start for the browser to run the sound output.
  const soundPatience = 1500;  // ms

  const stage = document.getElementById('stage');
  const canvas = document.getElementById('screen');
  const text = document.getElementById('text');
  const gate = document.getElementById('gate');
  const statusLine = document.getElementById('status');
  const againButton = document.getElementById('again');
  const fullscreenButton = document.getElementById('fullscreen');
  const room = document.getElementById('room');
  const painter = canvas.getContext('2d', { alpha: false });
  const rgba = new Uint32Array(256);
  const query = new URLSearchParams(location.search);
  const virtual = query.has('keys');

  // Everything the page keeps between calls. `phase` is 'loading', 'gate',
  // 'running' or 'ended'; the rest is set when the program attaches.
  const show = {
    phase: 'loading',
    loading: null,         // the program's module, a promise
    program: null,         // the module, once loaded
    screen: null,          // what the program attached: addresses, sizes, period, rate
    image: null, pixels: null,
    framesReady: 0, framesShown: 0,
    clock: { origin: 0, last: 0, lastDeadline: undefined, waiter: null, behind: 0 },
    keys: 0, keyWaiter: null,
    chip: null,            // the FM chip's compiled module, a promise (null: no Web Audio)
    sound: null,           // { context, node, gain, rate, origin, running } once opened
    volume: 1,
  };

  // What whoever watches the page reads, and the volume they may set.
  const intro = window.intro = { retraces: 0, status: undefined, console: '', timing: {} };
  Object.defineProperty(intro, 'phase', { get: () => show.phase, enumerable: true });
  Object.defineProperty(intro, 'volume', {
    enumerable: true,
    get: () => show.volume,
    set: (value) => {
      show.volume = Math.min(1, Math.max(0, Number(value) || 0));
      if (show.sound) show.sound.gain.gain.value = show.volume;
    },
  });
  function enter(phase) {
    show.phase = phase;
    dispatchEvent(new CustomEvent('intro-phase', { detail: phase }));
  }

  // ---- the picture's place: the largest 4:3 area of the room above the controls
  // (the whole screen in fullscreen, where the controls are not shown)
  function fit() {
    const space = room.getBoundingClientRect();
    const w = Math.max(4, Math.floor(Math.min(space.width, space.height * 4 / 3)));
    const h = Math.floor(w * 3 / 4);
    stage.style.width = w + 'px';
    stage.style.height = h + 'px';
    text.style.transform = `scale(${w / text.offsetWidth || 1}, ${h / text.offsetHeight || 1})`;
  }
  function sizeTextScreen(lines) {
    if (!show.screen) return;
    const { textColumns, textRows } = show.screen;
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
  function present() {
    const heap = show.program.HEAPU8, screen = show.screen;
    const level = heap.subarray(screen.levels, screen.levels + 64);
    for (let e = 0; e < 256; ++e) {
      const c = screen.colours + 3 * e;
      rgba[e] = 0xff000000 | level[heap[c + 2]] << 16 | level[heap[c + 1]] << 8 | level[heap[c]];
    }
    const size = screen.columns * screen.rows;
    const memory = heap.subarray(screen.memory, screen.memory + size);
    const pixels = show.pixels;
    for (let i = 0; i < size; ++i) pixels[i] = rgba[memory[i]];
    intro.frameFilter?.(pixels, memory);  // what the visitor chose to see instead (none by default)
    painter.putImageData(show.image, 0, 0);
  }
  // Each display refresh first runs the retraces that are due, then shows the newest frame.
  function refresh(now) {
    pump();
    if (show.screen && show.framesReady !== show.framesShown && !canvas.hidden) {
      present();
      show.framesShown = show.framesReady;
      if (intro.timing.firstFrame === undefined) intro.timing.firstFrame = performance.now() - intro.timing.gesture;
      if (show.clock.lastDeadline !== undefined) keep(intro.timing.shownLateness, now - show.clock.lastDeadline);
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

  // ---- a virtual-time run lets the browser breathe without the 4 ms clamp of nested timers
  const wakeChannel = new MessageChannel();
  const wakeQueue = [];
  wakeChannel.port1.onmessage = () => wakeQueue.shift()();
  function soon(callback) { wakeQueue.push(callback); wakeChannel.port2.postMessage(0); }

  // ---- the show's retrace clock: its own grid from the switch to graphics
  // mode, on the page's steady clock. The waiting program is woken at a
  // display refresh, or by a slow timer where the browser draws none (a hidden
  // tab), and runs every retrace that is due, one after another: a wait whose
  // retrace has passed returns at once, without going back to the browser.
  const clock = show.clock;  // waiter: the program's wake-up; behind: retraces run in a row
  setInterval(pump, 100);
  // A tab that hides stops its display refreshes: the next retrace wakes the
  // show by a timer, and sends the music's writes far enough ahead.
  document.addEventListener('visibilitychange', () => {
    if (document.hidden && clock.waiter) setTimeout(pump, clock.origin + (clock.last + 1) * show.screen.period - performance.now());
  });
  function due(now) { return clock.origin + (clock.last + 1) * show.screen.period <= now; }
  function pass(now) {
    const n = ++clock.last;
    const deadline = clock.origin + n * show.screen.period;
    intro.timing.lastWake = now;
    keep(intro.timing.wakeLateness, now - deadline);
    clock.lastDeadline = deadline;
    intro.retraces++;
    return n;
  }
  function pump() {
    if (!clock.waiter) return;
    const now = performance.now();
    followSound(now);
    // A page the browser froze for longer than the sound runs ahead does not
    // race to catch up: the show pauses, as its music did.
    const backlog = (now - clock.origin) / show.screen.period - clock.last;
    if (backlog > maxBacklog()) clock.origin = now - clock.last * show.screen.period;
    if (!due(now)) return;
    const wakeUp = clock.waiter;
    clock.waiter = null;
    clock.behind = 0;
    resume(wakeUp, pass(now));
  }
  function waitRetrace(wakeUp) {
    const now = performance.now();
    if (due(now) && ++clock.behind < maxBacklog()) { wakeUp(pass(now)); return; }
    clock.waiter = wakeUp;
  }
  function maxBacklog() { return 2000 / show.screen.period; }  // as far as the music runs ahead

  // ---- the sound output's clock, against the page's. Time 0 of the show is
  // when its first sample is heard. The grid keeps the page's steady clock;
  // only an output that stalled so long that sound and pictures would part by
  // more than a few frames moves it, so they stay within 30 ms of each other.
  // An output timestamp counts only when it is plausible: on the page's
  // timeline, not ahead of it, and advancing a millisecond per millisecond
  // since the last one; some browsers give other clocks there.
  function heardNow(now) {
    const sound = show.sound;
    const stamp = sound.context.getOutputTimestamp();
    const last = sound.stamp;
    sound.stamp = { performanceTime: stamp.performanceTime, contextTime: stamp.contextTime, at: now };
    if (!last || !(stamp.performanceTime > 0) || stamp.performanceTime > now + 2 ||
        stamp.performanceTime < now - 500) return null;
    const pageTime = now - last.at, outputTime = stamp.performanceTime - last.performanceTime;
    const played = (stamp.contextTime - last.contextTime) * 1000;
    if (pageTime < 100 || Math.abs(outputTime - pageTime) > 0.02 * pageTime + 5 ||
        Math.abs(played - outputTime) > 0.02 * outputTime + 5) return null;
    return stamp;
  }
  // What the output plays now: by its last plausible timestamp, else by its
  // context clock and the latency it said at the start.
  function heard(now) {
    const sound = show.sound;
    if (sound.trusted && now - sound.stamp.at < 1000) return sound.trusted;
    return { performanceTime: now, contextTime: sound.context.currentTime - sound.latency };
  }
  function soundOrigin(stamp) {
    return stamp.performanceTime + (show.sound.origin / show.sound.rate - stamp.contextTime) * 1000;
  }
  // Twice a second, not at every retrace: the timestamp is not free everywhere.
  function followSound(now) {
    const sound = show.sound;
    if (!sound || !sound.running || sound.context.state !== 'running') return;
    if (now - sound.stamp.at < 500) return;
    sound.trusted = heardNow(now);
    if (!sound.trusted) return;
    const origin = soundOrigin(sound.trusted);
    if (Math.abs(origin - clock.origin) > soundDrift) clock.origin = origin;
  }

  // ---- keys, clicks and touches
  const modifiers = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'CapsLock', 'Meta', 'OS', 'Fn']);
  function press(event) {
    if (event.type === 'keydown' && (event.repeat || modifiers.has(event.key))) return;
    if (show.phase === 'gate') { event.preventDefault(); start(event.timeStamp); return; }
    if (show.phase !== 'running') return;
    if (event.type === 'keydown' && !event.ctrlKey && !event.metaKey) event.preventDefault();
    show.keys++;
    if (show.keyWaiter) { const w = show.keyWaiter; show.keyWaiter = null; resume(w); }
  }
  addEventListener('keydown', press);
  addEventListener('pointerdown', (event) => { if (!event.target.closest('button')) press(event); });

  // ---- sound: an audio worklet with its own chip, opened at the rate the
  // program gives; the chip's module is compiled before the gesture.
  function prepareChip() {
    if (!window.AudioContext || !window.AudioWorkletNode) return null;
    const chip = fetch('fm-chip.wasm').then((r) => r.arrayBuffer()).then((b) => WebAssembly.compile(b));
    chip.catch((error) => console.warn('the intro runs silent:', error));
    return chip;
  }
  async function openSound() {
    if (virtual || !show.chip || !window.AudioContext || !window.AudioWorkletNode) return false;
    const rate = show.screen.soundRate;
    if (show.sound && show.sound.rate === rate && show.sound.context.state !== 'closed') {
      show.sound.context.resume();
      return running(show.sound.context);
    }
    try {
      const context = new AudioContext({ sampleRate: rate, latencyHint: 'interactive' });
      context.resume();
      const [module] = await Promise.all([show.chip, context.audioWorklet.addModule('sound-worklet.js')]);
      const node = new AudioWorkletNode(context, 'fm-chip', {
        numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [1],
        processorOptions: { module, rate },
      });
      const gain = context.createGain();
      gain.gain.value = show.volume;
      node.connect(gain).connect(context.destination);
      node.port.onmessage = (event) => {
        intro.sound = event.data;
        // Some outputs render far ahead of what `currentTime` says: the chip's
        // writes are sent that much earlier.
        const sound = show.sound;
        if (sound.running) sound.ahead = Math.max(sound.ahead, event.data.frames - contextFrame());
      };
      show.sound = { context, node, gain, rate, origin: 0, running: false, latency: 0, stamp: null, trusted: null,
                     ahead: 0, gap: 0, asked: undefined };
      // The output's clock against the page's: if the output ever starves,
      // its clock falls behind.
      intro.outputClock = () => context.getOutputTimestamp();
      // How much later the sound of a moment of the show is heard than its frame is due, in ms.
      intro.soundLag = () => {
        if (!show.sound.running) return 0;
        return soundOrigin(heard(performance.now())) - show.clock.origin;
      };
      return running(context);
    } catch (error) {
      console.warn('the intro runs silent:', error);
      return false;
    }
  }
  // The chip's writes must reach the worklet before the page's next wake-up:
  // the longest recent gap between wake-ups (remembered for a few seconds),
  // and in a hidden tab, woken seldom by its timers, two seconds.
  function soundMargin() {
    const sound = show.sound, now = performance.now();
    sound.gap = Math.max(now - (sound.asked ?? now), sound.gap * 0.998);
    sound.asked = now;
    const ms = document.hidden ? 2000 : Math.min(sound.gap, 1000);
    return ms * sound.rate / 1000;
  }
  function contextFrame() { return show.sound.context.currentTime * show.sound.rate - show.sound.origin; }
  // Whether the output runs, or starts to within a moment: one the browser
  // keeps suspended does not hold the show up.
  async function running(context) {
    const asked = performance.now(), until = asked + soundPatience;
    while (context.state === 'suspended' && performance.now() < until) {
      await Promise.race([context.resume(), new Promise((r) => setTimeout(r, 20))]);
    }
    intro.timing.soundWait = performance.now() - asked;
    return context.state === 'running';
  }
  function startSound() {
    const sound = show.sound, context = sound.context;
    sound.origin = Math.round(context.currentTime * sound.rate) + soundLead;
    sound.node.port.postMessage({ start: sound.origin });
    sound.running = true;
    sound.latency = context.outputLatency || context.baseLatency || 0;
    sound.stamp = sound.trusted = null;
    sound.ahead = 0;
    sound.gap = 150;  // the first frames are the slowest
    sound.asked = undefined;
    show.clock.origin = performance.now() + (soundLead / sound.rate + sound.latency) * 1000;
    heardNow(performance.now());  // the first timestamp, which the next ones are checked against
  }

  // ---- what the program asks of the page
  const page = {
    attachScreen(attached) {
      show.screen = attached;
      canvas.width = attached.columns;
      canvas.height = attached.rows;
      show.image = painter.createImageData(attached.columns, attached.rows);
      show.pixels = new Uint32Array(show.image.data.buffer);
      show.clock.origin = performance.now();
      show.clock.last = 0;
      show.clock.waiter = null;
      sizeTextScreen([]);
    },
    async openSound() {
      const ok = await openSound();
      if (!ok && !virtual) statusLine.textContent = 'No sound here: the intro runs silent.';
      // The clock starts when the show's first sample is due, with sound or without.
      show.clock.origin = performance.now();
      if (ok) startSound();
      return ok;
    },
    frameReady() { show.framesReady++; },
    waitRetrace,
    breathe(wakeUp) { show.framesReady++; soon(() => resume(wakeUp)); },
    waitKey(wakeUp) { show.keyWaiter = wakeUp; },
    keysWaiting() { return show.keys; },
    takeKey() { if (show.keys > 0) show.keys--; },
    videoMode(mode) {
      canvas.hidden = mode !== 0x13;
      text.hidden = mode === 0x13;
      if (mode !== 0x13) { intro.console = ''; sizeTextScreen([]); fit(); }
    },
    console(chunk) {
      intro.console += chunk;
      sizeTextScreen(intro.console.split('\n'));
    },
    soundClock() { return contextFrame() + show.sound.ahead + soundMargin(); },
    chipWrites(pairs) { show.sound.node.port.postMessage({ writes: pairs }, [pairs.buffer]); },
    exit(status) {
      enter('ended');
      intro.status = status;
      statusLine.textContent = `The intro ended with exit status ${status}.`;
      againButton.hidden = false;
      const sound = show.sound;
      if (sound && sound.running) {
        sound.running = false;
        setTimeout(() => sound.node.port.postMessage({ stop: true }), 500);
      }
    },
    virtualRunDone(trace, wav, status) {
      intro.trace = trace;
      intro.wav = wav;
      intro.status = status;
    },
    virtualRunRefused(end, longest) {
      const problem = `the show could run to retrace ${end} (the last key and the limit after it); ` +
        `a run on the page goes at most ${longest} retraces`;
      enter('ended');
      intro.error = problem;
      statusLine.textContent = `?keys=${shorten(query.get('keys'))}: ${problem}`;
    },
    virtualRunStopped(limit) {
      const problem = `the show still runs ${limit} retraces after the last scripted key (limit); stopped`;
      enter('ended');
      intro.error = problem;
      statusLine.textContent = `?keys=${shorten(query.get('keys'))}: ${problem}`;
    },
  };

  // ---- a failure is a line on the show's black screen, and intro.error
  function fail(problem) {
    enter('ended');
    intro.error = problem;
    gate.hidden = false;
    gate.textContent = problem;
    statusLine.textContent = '';
  }
  function loadFailure(error) {
    const hint = location.protocol === 'file:'
      ? ' A page opened from a file: address cannot load it; serve the folder over HTTP (./web.sh does).' : '';
    return `The intro's program could not be loaded (${error?.message || error}).${hint}`;
  }

  // ---- starting: the program is loaded while the gate waits for a gesture
  function load() {
    show.program = null;
    if (typeof createIntro !== 'function') {
      show.loading = Promise.reject(new Error('intro.js is missing'));
    } else {
      show.loading = createIntro({ page, noInitialRun: true, print: () => {}, printErr: (t) => console.warn(t),
                                   onAbort: (what) => fail(loadFailure(what)) });
    }
    show.loading.then((module) => { show.program = module; }, (error) => fail(loadFailure(error)));
    return show.loading;
  }
  function begin(module, gestureTime) {
    enter('running');
    intro.timing = { gesture: gestureTime ?? performance.now(), wakeLateness: [], shownLateness: [] };
    show.program = module;
    module.callMain([]);
  }
  // A gesture: at once when the program is loaded, so the sound output opens
  // within the gesture, as some browsers want.
  function start(gestureTime) {
    enter('running');
    gate.hidden = true;
    statusLine.textContent = '';
    againButton.hidden = true;
    show.keys = 0;
    intro.retraces = 0;
    intro.status = undefined;
    if (show.program) begin(show.program, gestureTime);
    else show.loading.then((module) => begin(module, gestureTime));
  }
  intro.start = () => { if (show.phase === 'gate') start(performance.now()); };
  againButton.addEventListener('click', () => {
    load();
    start(performance.now());
  });

  const shorten = (list) => list.length > 80 ? `${list.slice(0, 60)}… (${list.length} characters)` : list;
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

  fit();
  if (!window.WebAssembly) {
    fail('This intro needs WebAssembly, which this browser does not offer.');
    return;
  }
  if (virtual) {
    gate.hidden = true;
    const script = scriptedKeys();
    if (!script) {
      intro.error = 'keys wants comma-separated whole numbers from 0 to 2147483647';
      statusLine.textContent = `?keys=${shorten(query.get('keys'))}: ${intro.error}`;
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
      begin(module);
    });
  } else {
    gate.textContent = 'Click or press a key to start the intro';
    show.chip = prepareChip();
    Promise.all([load(), show.chip]).catch(() => {}).then(() => {
      enter('gate');
      intro.ready = true;
    });
  }
})();
