// What the page's tests share: the built page served on 127.0.0.1, a browser
// engine with a fresh profile (Debian's chromium or firefox-esr through
// puppeteer-core, WebKitGTK's MiniBrowser through its WebDriver), sound into a
// PulseAudio null sink of the test's own, and the recorder for comparison.
// Every engine is driven through one small tab interface:
//   tab.goto(url), tab.evaluate(fn, ...args), tab.waitFor(fn, timeout, ...args),
//   tab.click(x, y), tab.press(key), tab.beforeLoad(source), tab.close()
'use strict';
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');
const { execFileSync, spawn } = require('child_process');
const { serve } = require('../../scripts/serve-web.js');

const skipStatus = 77;  // ctest's SKIP_RETURN_CODE for the web tests
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function onPath(names) {
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of names) {
      const file = path.join(dir, name);
      if (fs.existsSync(file)) return file;
    }
  }
  return null;
}

const miniBrowsers = ['/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
  '/usr/lib/aarch64-linux-gnu/webkit2gtk-4.1/MiniBrowser', '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.0/MiniBrowser'];

// Each engine: where its programs are (null when missing) and what it needs.
const engines = {
  chromium: {
    find: () => process.env.CHROMIUM || onPath(['chromium', 'chromium-browser', 'google-chrome']),
    needs: 'chromium',
    module: 'puppeteer-core',
  },
  firefox: {
    find: () => process.env.FIREFOX || onPath(['firefox-esr', 'firefox']),
    needs: 'firefox-esr (and pulseaudio)',
    module: 'puppeteer-core',
    sound: true,
  },
  webkit: {
    find: () => {
      const driver = onPath(['WebKitWebDriver']);
      const browser = process.env.MINIBROWSER || miniBrowsers.find((file) => fs.existsSync(file));
      return driver && browser ? { driver, browser } : null;
    },
    needs: 'webkit2gtk-driver (WebKitWebDriver and MiniBrowser), Xvfb and pulseaudio',
    module: 'selenium-webdriver',
    sound: true,
    display: true,
  },
};

// The engine a test runs in, from its first argument; a missing one is a skip.
function engineOrSkip(name) {
  const engine = engines[name];
  if (!engine) throw new Error(`no engine ${name}; there are ${Object.keys(engines).join(', ')}`);
  const found = engine.find();
  const more = (engine.sound && !onPath(['pulseaudio'])) || (engine.display && !onPath(['Xvfb']));
  if (!found || more) {
    console.log(`skipped: the ${name} tests need ${engine.needs}, not found here`);
    process.exit(skipStatus);
  }
  // Its driver comes from npm (web_driver_install), which may be missing here.
  try {
    require.resolve(engine.module);
  } catch {
    console.log(`skipped: the ${name} tests need their driver ${engine.module}, not installed (web_driver_install installs it with npm)`);
    process.exit(skipStatus);
  }
  return { name, found, ...engine };
}

// A child process that is stopped however the test ends.
const children = new Set();
process.on('exit', () => { for (const child of children) child.kill('SIGKILL'); });
for (const signal of ['SIGINT', 'SIGTERM']) process.on(signal, () => process.exit(128 + os.constants.signals[signal]));
function child(program, args, options) {
  const process_ = spawn(program, args, { stdio: ['ignore', 'ignore', 'pipe'], ...options });
  children.add(process_);
  let errors = '';
  process_.stderr.on('data', (data) => { errors = (errors + data).slice(-4000); });
  process_.on('exit', () => children.delete(process_));
  process_.errors = () => errors;
  return process_;
}
async function stop(process_) {
  if (process_.exitCode !== null || process_.signalCode !== null) return;
  const ended = new Promise((resolve) => process_.once('exit', resolve));
  process_.kill('SIGTERM');
  await Promise.race([ended, sleep(5000)]);
  if (process_.exitCode === null && process_.signalCode === null) process_.kill('SIGKILL');
}

// A PulseAudio server with one null sink, in a folder of its own: the
// browser plays into it and nobody else's sound is touched.
async function startPulse(dir) {
  const socket = path.join(dir, 'native');
  const env = { ...process.env, HOME: dir, XDG_RUNTIME_DIR: dir, PULSE_RUNTIME_PATH: dir,
    PULSE_STATE_PATH: dir, PULSE_CONFIG_PATH: dir, PULSE_SERVER: `unix:${socket}` };
  const server = child('pulseaudio', ['--daemonize=no', '--exit-idle-time=-1', '-n', '--use-pid-file=no',
    '--load=module-null-sink', `--load=module-native-protocol-unix socket=${socket} auth-anonymous=1`], { env });
  for (let i = 0; i < 100 && !fs.existsSync(socket); ++i) {
    if (server.exitCode !== null) break;
    await sleep(50);
  }
  if (!fs.existsSync(socket)) throw new Error(`pulseaudio did not start: ${server.errors()}`);
  return { server, env: { PULSE_SERVER: env.PULSE_SERVER, PULSE_RUNTIME_PATH: dir } };
}

// An X display of the test's own. -noreset: a server that starts afresh when
// its last client leaves refuses the next one for a moment.
async function startXvfb() {
  const server = child('Xvfb', ['-displayfd', '3', '-screen', '0', '1920x1400x24', '-nolisten', 'tcp', '-noreset'],
                       { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
  const display = await new Promise((resolve, reject) => {
    let text = '';
    server.stdio[3].on('data', (data) => {
      text += data;
      if (text.includes('\n')) resolve(`:${text.trim()}`);
    });
    server.on('exit', () => reject(new Error(`Xvfb did not start: ${server.errors()}`)));
  });
  return { server, display };
}

function freePort() {
  return new Promise((resolve) => {
    const probe = net.createServer().listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// ---- puppeteer's pages (chromium over CDP, firefox over WebDriver BiDi)
function puppeteerTab(page) {
  return {
    page,
    goto: (url) => page.goto(url),
    evaluate: (fn, ...args) => page.evaluate(fn, ...args),
    waitFor: (fn, timeout, ...args) => page.waitForFunction(fn, { timeout, polling: 100 }, ...args),
    click: (x, y) => page.mouse.click(x, y),
    press: (key) => page.keyboard.press(key === 'Space' ? ' ' : key),
    beforeLoad: (source) => page.evaluateOnNewDocument(source),
    screenshot: async (selector) => (await page.$(selector)).screenshot({ encoding: 'base64' }),
    close: () => page.close(),
  };
}
async function launchPuppeteer(engine, profile, env, extraArguments) {
  const puppeteer = require('puppeteer-core');
  if (engine.name === 'chromium') {
    const args = ['--headless=new', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      `--user-data-dir=${profile}`, '--autoplay-policy=user-gesture-required', ...extraArguments];
    if (process.getuid?.() === 0) args.push('--no-sandbox');
    return puppeteer.launch({ executablePath: engine.found, args, headless: true });
  }
  return puppeteer.launch({
    browser: 'firefox', executablePath: engine.found, headless: true, userDataDir: profile,
    env: { ...process.env, ...env, MOZ_HEADLESS: '1' },
    extraPrefsFirefox: { 'media.autoplay.default': 0, 'media.autoplay.blocking_policy': 0,
      'media.cubeb.backend': 'pulse', 'dom.min_background_timeout_value': 1000 },
  });
}
async function puppeteerSession(engine, profile, env, extraArguments) {
  const browser = await launchPuppeteer(engine, profile, env, extraArguments);
  return {
    browser,
    pid: browser.process()?.pid,
    newTab: async (width = 1600, height = 1300) => {
      const page = await browser.newPage();
      await page.setViewport({ width, height });
      return puppeteerTab(page);
    },
    close: () => browser.close(),
  };
}

// ---- WebKitGTK's MiniBrowser, through WebKitWebDriver and selenium-webdriver
async function webkitSession(engine, env, display) {
  const { Builder, Key, Origin } = require('selenium-webdriver');
  const keys = { Space: ' ', Shift: Key.SHIFT, Enter: Key.ENTER };
  const port = await freePort();
  const driverEnv = { ...process.env, ...env, DISPLAY: display, WEBKIT_DISABLE_COMPOSITING_MODE: '1' };
  const driverProcess = child(engine.found.driver, [`--port=${port}`], { env: driverEnv });
  const capabilities = {
    browserName: 'MiniBrowser',
    'webkitgtk:browserOptions': { binary: engine.found.browser, args: ['--automation'] },
  };
  let driver;
  for (let i = 0; ; ++i) {
    try {
      driver = await new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities(capabilities).build();
      break;
    } catch (error) {
      if (i === 50 || driverProcess.exitCode !== null) throw new Error(`WebKitWebDriver: ${error.message} ${driverProcess.errors()}`);
      await sleep(100);
    }
  }
  await driver.manage().window().setRect({ x: 0, y: 0, width: 1600, height: 1300 }).catch(() => {});
  const script = (fn, args) => driver.executeScript(`return (${fn}).apply(null, arguments)`, ...args);
  let before = [];
  const tab = {
    goto: async (url) => {
      await driver.get(url);
      for (const source of before) await driver.executeScript(source);
      before = [];
    },
    evaluate: (fn, ...args) => script(fn, args),
    waitFor: async (fn, timeout, ...args) => {
      const until = Date.now() + timeout;
      for (;;) {
        const value = await script(fn, args);
        if (value) return value;
        if (Date.now() > until) throw new Error(`timed out after ${timeout} ms waiting for ${fn}`);
        await sleep(100);
      }
    },
    click: (x, y) => driver.actions().move({ x: Math.round(x), y: Math.round(y), origin: Origin.VIEWPORT }).click().perform(),
    press: (key) => driver.actions().sendKeys(keys[key] ?? key.replace(/^Key/, '').toLowerCase()).perform(),
    // WebDriver has no hook before a page's scripts: the source runs once it has loaded.
    beforeLoad: async (source) => { before.push(source); },
    close: async () => { before = []; await driver.get('about:blank'); },
  };
  return {
    pid: driverProcess.pid,
    newTab: async () => tab,  // one tab: the driver's window
    close: async () => { await driver.quit().catch(() => {}); await stop(driverProcess); },
  };
}

// Starts the server, the sound server and display the engine needs, and the
// browser; `run` gets (session, address) and all are closed whatever happens.
async function withBrowser(engine, webDir, run, extraArguments = []) {
  let server;
  const address = await new Promise((resolve) => { server = serve(webDir, 0, resolve); });
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), `intro-${engine.name}-`));
  const profile = path.join(dir, 'profile');
  fs.mkdirSync(profile);
  const started = [];
  let session;
  try {
    // A home of the test's own: firefox does not start where the user's
    // cannot be written (a read-only home).
    let env = { HOME: dir };
    if (engine.sound) {
      const pulse = await startPulse(dir);
      started.push(pulse.server);
      env = { ...env, ...pulse.env };
    }
    if (engine.name === 'webkit') {
      const x = await startXvfb();
      started.push(x.server);
      session = await webkitSession(engine, env, x.display);
    } else {
      session = await puppeteerSession(engine, profile, env, extraArguments);
    }
    return await run(session, address);
  } finally {
    if (session) await Promise.race([session.close(), sleep(10000)]).catch(() => {});
    for (const process_ of started.reverse()) await stop(process_);
    server.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// The recorder's files for a key script, as buffers.
function record(recorder, keys, outputs) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'intro-record-'));
  const args = ['--keys', keys];
  const files = {};
  for (const [option, name] of Object.entries(outputs)) {
    files[option] = path.join(dir, name);
    args.push(option, files[option]);
  }
  try {
    execFileSync(recorder, args, { stdio: ['ignore', 'pipe', 'inherit'] });
  } catch (error) {
    if (error.status !== 1) throw error;  // the show ends with status 1
  }
  const result = {};
  for (const [option, file] of Object.entries(files)) result[option] = fs.readFileSync(file);
  fs.rmSync(dir, { recursive: true, force: true });
  return result;
}

// A tiny test runner: named cases, each failure reported, exit 1 if any.
// A case may be null (not for this engine).
async function runCases(cases) {
  let failed = 0;
  for (const entry of cases) {
    if (!entry) continue;
    const [name, body] = entry;
    const started = Date.now();
    try {
      await body();
      console.log(`ok   ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
    } catch (error) {
      failed++;
      console.log(`FAIL ${name}: ${error.stack || error}`);
    }
  }
  process.exitCode = failed ? 1 : 0;
}

// The old entry point: chromium, for the benchmark.
function withPage(webDir, run, extraArguments = []) {
  const engine = engineOrSkip('chromium');
  return withBrowser(engine, webDir, (session, address) => run(session.browser, address), extraArguments);
}

module.exports = { engineOrSkip, withBrowser, withPage, record, runCases, sleep, skipStatus };
