// The page around the show: the start gate, the picture at the largest 4:3
// size, keys, clicks and touches, the text screen after the show, and
// window.intro for whoever watches (see docs/web-page.md); the retrace clock
// (retrace-clock.js) and the sound output (sound-output.js) are their own
// files. With ?keys=LIST it runs on virtual time instead.
'use strict';
(() => {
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
    clock: null,           // the retrace clock, once the program attached
    keys: 0, keyWaiter: null,
    sound: null,           // the sound output (none in a run on a key script)
    volume: 1,
    soundAsked: 0,         // when the output was last asked to run
    soundLateSaid: false,  // the line below the picture says the sound has not started
    hidden: document.hidden,
    wav: null,             // a run on a key script: its WAV file, while it arrives
    failed: false,         // the screen says why the show cannot run
  };

  // What whoever watches the page reads, and the volume they may set.
  const intro = window.intro = { retraces: 0, status: undefined, console: '', timing: {} };
  Object.defineProperty(intro, 'phase', { get: () => show.phase, enumerable: true });
  Object.defineProperty(intro, 'volume', {
    enumerable: true,
    get: () => show.volume,
    set: (value) => {
      show.volume = Math.min(1, Math.max(0, Number(value) || 0));
      show.sound?.setVolume(show.volume);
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
      const due = show.clock?.state.lastDeadline;
      if (due !== undefined) keep(intro.timing.shownLateness, now - due);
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

  // ---- the show's retrace clock (retrace-clock.js). The waiting program is
  // woken at a display refresh, or by a slow timer where the browser draws
  // none (a hidden tab), and runs every retrace that is due, one after
  // another: a wait whose retrace has passed returns at once, without going
  // back to the browser.
  setInterval(pump, 100);
  // A tab that hides stops its display refreshes: the next retrace wakes the
  // show by a timer, and sends the music's writes far enough ahead.
  document.addEventListener('visibilitychange', () => {
    show.hidden = document.hidden;
    if (show.hidden && show.clock?.state.waiter) setTimeout(pump, show.clock.nextDeadline() - performance.now());
  });
  function retraceWoken(wakeUp) {
    return (n) => {
      const now = performance.now();
      intro.timing.lastWake = now;
      intro.timing.lastDue = show.clock.state.lastDeadline;
      keep(intro.timing.wakeLateness, now - intro.timing.lastDue);
      intro.retraces++;
      wakeUp(n);
    };
  }
  function pump() {
    if (!show.clock) return;
    const now = performance.now();
    askForSound(now);
    const wakeUp = show.clock.wake(now);
    if (wakeUp) resume(wakeUp);
  }
  function waitRetrace(wakeUp) {
    const woken = retraceWoken(wakeUp);
    const n = show.clock.wait(performance.now(), woken);
    if (n !== undefined) woken(n);
  }
  // An output that does not run yet is asked again now and then, while the
  // show goes on; after a while the line below the picture says so.
  const soundLate = 'The browser has not started the sound yet; the music joins in once it does.';
  function askForSound(now) {
    if (show.clock.state.music) {
      if (show.soundLateSaid) sayStatus('');
      return;
    }
    if (show.phase !== 'running' || !show.sound?.possible() || now - show.soundAsked < 1000) return;
    show.soundAsked = now;
    show.sound.resume();
    if (now - intro.timing.gesture > 3000 && !statusLine.textContent) sayStatus(soundLate);
  }
  function sayStatus(line) {
    statusLine.textContent = line;
    show.soundLateSaid = line === soundLate;
  }
  function soundReport(report) {
    intro.sound = report;
    if (intro.timing.soundJoined === undefined && report.frames > 0)
      intro.timing.soundJoined = performance.now() - intro.timing.gesture;
    show.clock?.reported(report, show.sound.reading());
  }

  // ---- keys, clicks and touches
  const modifiers = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'CapsLock', 'Meta', 'OS', 'Fn']);
  // Before the show starts these stay the browser's, so that a keyboard user
  // can move to the words and controls around it, reload, go full screen or
  // leave without starting the flickering static: Tab, Escape, the function
  // keys, the system's own keys, the browser's shortcuts with Ctrl, Alt or
  // Meta, and Enter or Space on a link or control that has the focus. Once
  // the show runs, any key ends it, as it was made to.
  const browsersKeys = /^(Tab|Escape|F\d{1,2}|ContextMenu|PrintScreen|(Browser|Audio|Media|Launch)[A-Za-z]+)$/;
  function browsersBeforeStart(event) {
    if (event.type !== 'keydown') return false;
    if (event.ctrlKey || event.altKey || event.metaKey || browsersKeys.test(event.key)) return true;
    return (event.key === 'Enter' || event.key === ' ') && !!event.target.closest?.('a[href], button, input, summary');
  }
  // The start screen invites a gesture as soon as it is seen, while the
  // program may still be arriving; a run on a key script takes none.
  function startable() {
    return show.phase === 'gate' || show.phase === 'loading' && !show.failed && !virtual && !!show.loading;
  }
  function press(event) {
    if (event.type === 'keydown' && (event.repeat || modifiers.has(event.key))) return;
    if (startable()) {
      if (browsersBeforeStart(event)) return;
      event.preventDefault();
      start(event.timeStamp);
      return;
    }
    if (show.phase !== 'running') return;
    if (event.type === 'keydown' && !event.ctrlKey && !event.metaKey) event.preventDefault();
    show.keys++;
    if (show.keyWaiter) { const w = show.keyWaiter; show.keyWaiter = null; resume(w); }
  }
  addEventListener('keydown', press);
  addEventListener('pointerdown', (event) => { if (!event.target.closest('button')) press(event); });

  // ---- sound: an audio worklet with its own chip (sound-output.js); the
  // chip's module is compiled while the page loads.
  function prepareChip() {
    if (!window.AudioContext || !window.AudioWorkletNode) return null;
    const chip = fetch('fm-chip.wasm').then((r) => r.arrayBuffer()).then((b) => WebAssembly.compile(b));
    chip.catch((error) => console.warn('the intro runs silent:', error));
    return chip;
  }

  // ---- what the program asks of the page
  const page = {
    attachScreen(attached) {
      show.screen = attached;
      canvas.width = attached.columns;
      canvas.height = attached.rows;
      show.image = painter.createImageData(attached.columns, attached.rows);
      show.pixels = new Uint32Array(show.image.data.buffer);
      const sound = show.sound;
      show.clock = createRetraceClock({
        period: attached.period, rate: attached.soundRate, hidden: () => show.hidden,
        output: sound ? { reading: sound.reading, join: sound.join } : { reading: () => null },
      });
      show.clock.start(performance.now());
      sound?.reset();
      sizeTextScreen([]);
    },
    // Whether the show plays its music: wherever the browser can play sound,
    // whether or not its output runs yet.
    soundAvailable() {
      const possible = !!show.sound?.possible();
      if (!possible && !virtual) statusLine.textContent = 'No sound here: the intro runs silent.';
      return possible;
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
    soundClock() { return show.clock.soundClock(performance.now()); },
    chipWrites(pairs, until) {
      show.sound.send(pairs, until);
      show.clock.sent(until);
    },
    exit(status) {
      enter('ended');
      intro.status = status;
      sayStatus('The intro has ended.');
      againButton.hidden = false;
      const sound = show.sound;
      if (sound && !virtual) setTimeout(() => { if (show.phase === 'ended') sound.stop(); }, 500);
    },
    // The WAV arrives in parts, copied straight into the one buffer it is handed out in.
    virtualRunWav(part, offset, total) {
      if (offset === 0) show.wav = new Uint8Array(total);
      show.wav.set(part, offset);
    },
    virtualRunDone(trace, status) {
      intro.trace = trace;
      intro.wav = show.wav.buffer;
      show.wav = null;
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

  // ---- a failure: the show's black screen says what went wrong and what to
  // do, in a visitor's words, and nothing that cannot work is offered (no
  // sound, no fullscreen); intro.error and the console keep the program's
  // own words, for whoever hosts the page. The first reason is the one: the
  // loader's abort is followed by its promise's rejection.
  function fail(problem, { what, todo, reload = false }) {
    if (show.failed) return;
    show.failed = true;
    enter('ended');
    intro.error = problem;
    console.warn(problem);
    const line = (className, words) => Object.assign(document.createElement('p'), { className, textContent: words });
    const lines = [line('start', what), line('hint', todo)];
    if (reload) {
      const button = Object.assign(document.createElement('button'), { type: 'button', textContent: 'Reload the page' });
      button.addEventListener('click', () => location.reload());
      lines.push(button);
    }
    gate.hidden = false;
    gate.classList.add('failure');
    gate.replaceChildren(...lines);
    statusLine.textContent = '';
    againButton.hidden = true;
    fullscreenButton.hidden = true;
    document.querySelector('#controls .sound-controls').hidden = true;
  }
  function loadFailure(error) {
    const reason = String(error?.message || error);
    const fromFile = location.protocol === 'file:';
    const hint = fromFile ? ' A page opened from a file: address cannot load it; serve the folder over HTTP (./web.sh does).' : '';
    const problem = `The intro's program could not be loaded (${reason}).${hint}`;
    if (fromFile) {
      fail(problem, { what: 'The intro cannot run from a page opened as a file.',
        todo: 'Browsers do not let such a page load its program. Put this folder on any web server and ' +
              'open the page from there (in the intro\'s source, ./web.sh serves it and prints its address).' });
    } else if (/intro\.js is missing|fetching of the wasm/.test(reason)) {
      fail(problem, { what: 'The intro\'s program did not arrive.', reload: true,
        todo: 'Reload the page to try again. If it fails again, this copy of the page is incomplete: ' +
              'intro.js and intro.wasm belong beside its index.html.' });
    } else {
      fail(problem, { what: 'This browser could not start the intro\'s program.', reload: true,
        todo: 'Reload the page to try again, or open it in another browser.' });
    }
  }

  // ---- starting: the program is loaded while the gate waits for a gesture
  function load() {
    show.program = null;
    if (typeof createIntro !== 'function') {
      show.loading = Promise.reject(new Error('intro.js is missing'));
    } else {
      show.loading = createIntro({ page, noInitialRun: true, print: () => {}, printErr: (t) => console.warn(t),
                                   onAbort: loadFailure });
    }
    show.loading.then((module) => { show.program = module; }, loadFailure);
    return show.loading;
  }
  function begin(module, gestureTime) {
    enter('running');
    intro.timing = { gesture: gestureTime ?? performance.now(), wakeLateness: [], shownLateness: [] };
    show.keys = 0;  // a second click while the program arrived is no key of the show's
    show.program = module;
    module.callMain([]);
  }
  // A gesture: the sound output, made while the page loaded, is resumed within
  // it, as some browsers want; the show starts at once when its program is loaded.
  function start(gestureTime) {
    const early = show.phase === 'loading';
    show.sound?.resume();
    enter('running');
    gate.hidden = true;
    sayStatus('');
    againButton.hidden = true;
    intro.retraces = 0;
    intro.status = undefined;
    if (show.program) {
      begin(show.program, gestureTime);
      return;
    }
    // The start screen invites the gesture while the program still arrives
    // (a slow connection): it is kept, and the show starts once it is here.
    if (early) sayStatus('The intro is still loading; it starts as soon as it has arrived.');
    show.loading.then((module) => { sayStatus(''); begin(module, gestureTime); }, () => {});
  }
  intro.start = () => { if (startable()) start(performance.now()); };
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
    fail('This browser offers no WebAssembly.', {
      what: 'This browser cannot run the intro: it needs WebAssembly.',
      todo: 'Open the page in a current Firefox, Chrome, Edge or Safari, with WebAssembly allowed.' });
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
    const chip = prepareChip();
    show.sound = createSoundOutput({ chip, onReport: soundReport, warn: console.warn });
    show.sound.setVolume(show.volume);
    intro.outputClock = () => {
      const context = show.sound.state.context;
      return context ? { contextTime: context.currentTime, latency: context.baseLatency || 0, performanceTime: performance.now() } : undefined;
    };
    intro.soundLag = () => show.clock?.lag(performance.now()) ?? 0;
    const loaded = load();
    loaded.then((module) => show.sound.prepare(module._web_sound_rate()), () => {});
    Promise.all([loaded, chip]).catch(() => {}).then(() => {
      if (show.phase === 'loading') enter('gate');  // not when a gesture came while it loaded
      intro.ready = true;
    });
  }
})();
