// What the page offers around the show (page.js runs the show itself): the
// start screen's words for this device, the photosensitivity note and, where
// the visitor asks for reduced motion, the choice of a calmer static; the
// mute and volume controls; the text screen in the PC's text-mode face; and
// the downloads that sit beside the page. None of it changes what the show
// computes: the calmer static changes only the pixels shown, and only when
// chosen; the volume is a gain after the chip.
'use strict';
(() => {
  const intro = window.intro;
  if (!intro || new URLSearchParams(location.search).has('keys')) return;  // a key script shows no page around it

  const $ = (id) => document.getElementById(id);
  const gate = $('gate'), controls = $('controls'), stage = $('stage');
  controls.hidden = false;  // controls only where the script runs
  if (!document.fullscreenEnabled) $('fullscreen').hidden = true;  // a browser that cannot
  if (!window.AudioContext) controls.querySelector('.sound-controls').hidden = true;  // nor play sound
  dispatchEvent(new Event('resize'));  // the picture's room is smaller by them
  // Clicks, taps and keys meant for the controls are not the show's, nor
  // clicks on the words around it (a link, a selection).
  for (const around of [controls, $('masthead'), $('about')])
    around.addEventListener('pointerdown', (event) => event.stopPropagation());
  controls.addEventListener('keydown', (event) => {
    const control = event.target.closest('button, input');
    if (!control) return;
    const own = control.type === 'range' ? /^(Arrow|Page|Home|End)/.test(event.key) : event.key === 'Enter' || event.key === ' ';
    if (own) event.stopPropagation();
  });

  // ---- the start screen
  // A touch screen alone, or one beside a mouse or touchpad.
  const touchOnly = matchMedia('(pointer: coarse)').matches && !matchMedia('(any-pointer: fine)').matches;
  const touchToo = !touchOnly && (navigator.maxTouchPoints > 0 || matchMedia('(any-pointer: coarse)').matches);
  const reducedMotion = matchMedia('(prefers-reduced-motion: reduce)').matches;
  const calm = { chosen: false, active: false, shown: null };

  function line(className, text) {
    const element = document.createElement('p');
    element.className = className;
    element.textContent = text;
    return element;
  }
  function choiceButton(label, calmer) {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = label;
    button.dataset.calm = String(calmer);
    button.addEventListener('keydown', (event) => {
      if (event.key === 'Enter' || event.key === ' ') event.stopPropagation();
    });
    button.addEventListener('click', (event) => {
      event.stopPropagation();
      calm.chosen = calmer;
      intro.start();
    });
    return button;
  }
  function fillGate() {
    const start = reducedMotion ? 'Choose how to start the intro'
      : touchOnly ? 'Tap to start the intro'
        : touchToo ? 'Click, tap or press a key to start the intro' : 'Click or press a key to start the intro';
    const end = touchOnly ? 'A tap ends it.' : touchToo ? 'Any key, click or tap ends it.' : 'Any key or click ends it.';
    const sound = window.AudioContext ? ' It plays with sound.' : '';
    const nodes = [line('start', start), line('hint', end + sound),
      line('warning', 'Photosensitivity warning: it opens with two seconds of flickering black-and-white static.')];
    if (reducedMotion) {
      const choice = document.createElement('div');
      choice.className = 'choice';
      const calmer = choiceButton('Play with calmer static', true);
      choice.append(calmer, choiceButton('Play as made', false));
      nodes.push(choice);
      setTimeout(() => { if (!gate.hidden) calmer.focus({ preventScroll: true }); });
    }
    gate.replaceChildren(...nodes);
  }
  if (intro.error === undefined) fillGate();  // a failure already said on the black screen stays
  if (reducedMotion) {
    // Nothing but a choice starts the show: a stray key or click is not taken as one.
    for (const type of ['keydown', 'pointerdown']) {
      addEventListener(type, (event) => {
        if (intro.phase !== 'gate' && intro.phase !== 'loading') return;
        const choice = event.target.closest?.('#gate .choice button');
        if (type === 'pointerdown' ? choice || event.target.closest?.('#controls')
          : event.key === 'Tab' || choice && (event.key === 'Enter' || event.key === ' ')) return;
        event.stopPropagation();
      }, true);
    }
  }

  // ---- the calmer static: shown frames of the static blend into the ones
  // before and keep under half the brightness, so that no pixel changes by
  // more than a small step of luminance from one shown frame to the next.
  const calmBrightness = 115;  // of 256: the light pixels' share, at most
  const calmFollow = 51;       // of 256: how far each shown frame moves towards the new one
  function calmFrame(pixels, memory) {
    if (!calm.active) return;
    // The static draws with colours 0 and 1 alone; the picture's first frame ends it.
    for (let i = 0; i < memory.length; ++i) if (memory[i] > 1) { calm.active = false; return; }
    if (!calm.shown || calm.shown.length !== pixels.length * 3) calm.shown = new Uint8Array(pixels.length * 3);
    const shown = calm.shown;
    for (let i = 0, j = 0; i < pixels.length; ++i, j += 3) {
      const p = pixels[i];
      let out = 0xff000000;
      for (let c = 0; c < 3; ++c) {
        const wanted = (p >> (8 * c) & 0xff) * calmBrightness >> 8;
        const now = shown[j + c] + ((wanted - shown[j + c]) * calmFollow >> 8);
        shown[j + c] = now;
        out |= now << (8 * c);
      }
      pixels[i] = out >>> 0;
    }
  }
  intro.frameFilter = calmFrame;
  intro.calmStatic = () => calm.active;
  addEventListener('intro-phase', (event) => {
    if (event.detail !== 'running') return;
    calm.active = calm.chosen;
    calm.shown = null;
  });

  // ---- sound: mute and volume, kept for the next visit
  const muteButton = $('mute'), volumeSlider = $('volume');
  const saved = (() => {
    try { return JSON.parse(localStorage.getItem('intro-sound') || '{}'); } catch { return {}; }
  })();
  const sound = { volume: Number.isFinite(saved.volume) ? Math.min(1, Math.max(0, saved.volume)) : 1, muted: !!saved.muted };
  function applySound() {
    intro.volume = sound.muted ? 0 : sound.volume;
    muteButton.setAttribute('aria-pressed', String(sound.muted));
    muteButton.textContent = sound.muted ? 'Unmute' : 'Mute';
    volumeSlider.value = String(Math.round(sound.volume * 100));
    volumeSlider.setAttribute('aria-valuetext', sound.muted ? 'muted' : `${Math.round(sound.volume * 100)} %`);
    try { localStorage.setItem('intro-sound', JSON.stringify(sound)); } catch { /* private browsing */ }
  }
  muteButton.addEventListener('click', () => { sound.muted = !sound.muted; applySound(); });
  volumeSlider.addEventListener('input', () => {
    sound.volume = Number(volumeSlider.value) / 100;
    sound.muted = false;
    applySound();
  });
  applySound();

  // ---- the text screen, drawn in the text mode's face. Wherever a column can
  // be at least 8 CSS pixels wide its 80 x 25 cells take the very box the
  // picture had, at 4:3 as the monitor showed both modes (so its dots are as
  // even as the picture's, not of whole device pixels); otherwise (a phone
  // held upright) the lines are wrapped to the columns that fit, at
  // whole-number scales.
  const text = $('text');
  const cellWidth = 9, cellHeight = 16;  // the VGA's text cell; the face's sheet has 16 x 16 of them
  const pixelAspect = 1.35;              // 720 x 400 dots shown at 4:3
  const face = new Image();
  face.src = 'text-mode-font.png';
  const screen = document.createElement('canvas');
  screen.id = 'text-screen';
  screen.hidden = true;
  screen.setAttribute('aria-hidden', 'true');
  const layer = document.createElement('pre');
  layer.id = 'text-layer';
  layer.hidden = true;
  stage.append(screen, layer);

  function wrapped(rows, columns) {
    const out = [];
    for (const row of rows) {
      let rest = row.trimEnd();
      if (!rest) { out.push(''); continue; }
      while (rest.length > columns) {
        // Two blanks part a line from the value after it (the number, the
        // address): a break goes there first, so the value stays whole.
        let cut = rest.lastIndexOf('  ', columns);
        if (cut < columns / 3) cut = rest.lastIndexOf(' ', columns);
        if (cut <= 0) cut = columns;
        out.push(rest.slice(0, cut).trimEnd());
        rest = rest.slice(cut).trimStart();
      }
      out.push(rest);
    }
    while (out.length && !out.at(-1)) out.pop();
    return out;
  }
  // The columns and rows for a stage, and the whole-number scales (device
  // pixels a dot) where they do not fill it.
  function textLayout(rows, width, height, ratio) {
    const columns = rows[0]?.length || 80;
    if (width >= columns * 8 * ratio) return { lines: rows, columns, fills: true };
    const legible = Math.max(1, Math.ceil(ratio * 8 / cellWidth - 1e-9));
    const fit = Math.max(20, Math.floor(width / (legible * cellWidth)) - 1);  // a column's margin around them
    const lines = wrapped(rows, fit);
    const sx = legible;
    const tall = Math.round(sx * pixelAspect);
    const sy = Math.max(1, tall * cellHeight * lines.length <= height ? tall : sx);
    const shown = Math.max(lines.length, Math.min(rows.length, Math.floor(height / (cellHeight * sy))));
    while (lines.length < shown) lines.push('');
    return { lines, columns: fit, sx, sy };
  }
  function drawText() {
    const showing = !text.hidden && face.complete && face.naturalWidth > 0;
    screen.hidden = layer.hidden = !showing;
    if (!showing) return;
    const ratio = devicePixelRatio || 1;
    const rows = text.textContent.split('\n');
    const { lines, columns, sx, sy, fills } = textLayout(rows, stage.clientWidth * ratio, stage.clientHeight * ratio, ratio);
    screen.width = columns * cellWidth;
    screen.height = lines.length * cellHeight;
    const painter = screen.getContext('2d');
    painter.fillStyle = '#000';
    painter.fillRect(0, 0, screen.width, screen.height);
    lines.forEach((row, y) => {
      for (let x = 0; x < row.length; ++x) {
        let code = row.charCodeAt(x);
        if (code === 32) continue;
        if (code < 32 || code > 126) code = 63;  // '?': the console's lines are ASCII
        painter.drawImage(face, code % 16 * cellWidth, (code >> 4) * cellHeight, cellWidth, cellHeight,
                          x * cellWidth, y * cellHeight, cellWidth, cellHeight);
      }
    });
    let width = stage.clientWidth, height = stage.clientHeight, left = 0, top = 0;
    if (!fills) {
      width = screen.width * sx / ratio;
      height = screen.height * sy / ratio;
      // Centred on whole device pixels of the window, so every dot covers the same number of them.
      const corner = stage.getBoundingClientRect();
      const x0 = corner.left * ratio, y0 = corner.top * ratio;
      left = (Math.round(x0 + (stage.clientWidth * ratio - screen.width * sx) / 2) - x0) / ratio;
      top = (Math.round(y0 + (stage.clientHeight * ratio - screen.height * sy) / 2) - y0) / ratio;
    }
    Object.assign(screen.style, { width: `${width}px`, height: `${height}px`, left: `${left}px`, top: `${top}px` });
    layer.textContent = lines.map((row) => row.padEnd(columns)).join('\n');
    layer.style.transform = 'none';
    Object.assign(layer.style, { left: `${left}px`, top: `${top}px` });
    layer.style.transform = `scale(${width / layer.offsetWidth}, ${height / layer.offsetHeight})`;
  }
  new MutationObserver(drawText).observe(text, { attributes: true, attributeFilter: ['hidden'], childList: true, characterData: true, subtree: true });
  face.addEventListener('load', drawText);
  addEventListener('resize', () => requestAnimationFrame(drawText));
  document.addEventListener('fullscreenchange', () => requestAnimationFrame(drawText));
  intro.textScreen = () => ({
    hidden: screen.hidden, columns: screen.width / cellWidth, rows: screen.height / cellHeight,
    scale: [parseFloat(screen.style.width) * (devicePixelRatio || 1) / screen.width,
      parseFloat(screen.style.height) * (devicePixelRatio || 1) / screen.height],
    lines: layer.textContent.split('\n'),
  });

  // ---- downloads: offered only when they sit beside the page, with the
  // size the server gives for each
  const size = (bytes) => bytes >= 1e6 ? `${(bytes / 1e6).toFixed(1)}\u00a0MB`
    : bytes >= 1e3 ? `${Math.round(bytes / 1e3)}\u00a0kB` : `${bytes}\u00a0bytes`;
  for (const item of document.querySelectorAll('#downloads li')) {
    const link = item.querySelector('a');
    fetch(link.href, { method: 'HEAD', cache: 'no-store' }).then((response) => {
      if (!response.ok) return;
      const bytes = parseInt(response.headers.get('content-length'), 10);
      if (bytes >= 0) item.querySelector('.size').textContent = `, ${size(bytes)}`;
      item.hidden = false;
      $('downloads').hidden = false;
    }).catch(() => {});
  }
})();
