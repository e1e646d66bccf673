// scripts/serve-web.js as a program, through raw connections (so that no
// client tidies a path up first): what it serves, what it refuses, that no
// request ends it, and that a burst of connections keeps its memory bounded.
//   node serve_web_test.js SERVE_WEB_JS
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');
const { spawn, execFileSync } = require('child_process');

const script = path.resolve(process.argv[2] || path.join(__dirname, '../../scripts/serve-web.js'));
const headerLimit = 64 * 1024;
const bigSize = 1024 * 1024;

// The folder served, with links in and out of it and a FIFO, beside a secret.
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'serve-web-'));
const www = path.join(work, 'www');
fs.mkdirSync(path.join(www, 'sub'), { recursive: true });
fs.mkdirSync(path.join(work, 'private'));
fs.writeFileSync(path.join(work, 'secret.txt'), 'SECRET\n');
fs.writeFileSync(path.join(work, 'private', 'secret.txt'), 'SECRET\n');
fs.writeFileSync(path.join(www, 'index.html'), '<p>index</p>\n');
fs.writeFileSync(path.join(www, 'page.js'), 'console.log("page");\n');
fs.writeFileSync(path.join(www, 'sub', 'inner.wasm'), Buffer.from([0, 0x61, 0x73, 0x6d]));
fs.writeFileSync(path.join(www, 'big.bin'), Buffer.alloc(bigSize, 0x5a));
fs.symlinkSync('index.html', path.join(www, 'inside-link.html'));
fs.symlinkSync(path.join(work, 'secret.txt'), path.join(www, 'outside-link.txt'));
fs.symlinkSync(path.join(work, 'private'), path.join(www, 'outside-dir'));
fs.symlinkSync('/dev/zero', path.join(www, 'device'));
execFileSync('mkfifo', [path.join(www, 'fifo')]);

let server;
let port;

test.before(async () => {
  server = spawn(process.execPath, [script, www, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const address = await new Promise((resolve, reject) => {
    server.stdout.once('data', (data) => resolve(String(data).trim()));
    server.once('exit', (code) => reject(new Error(`serve-web.js ended with ${code}`)));
  });
  port = Number(new URL(address).port);
  server.stdout.destroy();
  server.unref();  // the test's own end ends the run, and the exit handler the server
});

function stopServer() {
  if (server && server.exitCode === null && server.signalCode === null) server.kill();
  fs.rmSync(work, { recursive: true, force: true });
}
test.after(stopServer);
// However the run ends, the server and the folder go with it.
process.on('exit', stopServer);

// One request as raw bytes; the answer as status, headers and body.
function exchange(raw, timeoutMs = 5000) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1');
    const chunks = [];
    const timer = setTimeout(() => { socket.destroy(); reject(new Error(`no answer to ${raw.slice(0, 60)}`)); }, timeoutMs);
    socket.on('data', (chunk) => chunks.push(chunk));
    socket.on('error', () => {});
    socket.on('close', () => {
      clearTimeout(timer);
      resolve(parse(Buffer.concat(chunks)));
    });
    socket.write(raw);  // not half-closed: the server answers, then closes as asked
  });
}

function parse(bytes) {
  const split = bytes.indexOf('\r\n\r\n');
  if (split < 0) return { status: 0, headers: {}, body: bytes };
  const [statusLine, ...lines] = bytes.subarray(0, split).toString('latin1').split('\r\n');
  const headers = {};
  for (const line of lines) {
    const colon = line.indexOf(':');
    headers[line.slice(0, colon).toLowerCase()] = line.slice(colon + 1).trim();
  }
  return { status: Number(statusLine.split(' ')[1]), headers, body: bytes.subarray(split + 4) };
}

const request = (method, target, extra = '') =>
  exchange(`${method} ${target} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n${extra}\r\n`);

async function assertStillServing() {
  const answer = await request('GET', '/');
  assert.strictEqual(answer.status, 200, 'the server no longer answers');
}

function assertLength(answer, what) {
  assert.ok('content-length' in answer.headers, `${what}: no Content-Length`);
  assert.strictEqual(Number(answer.headers['content-length']), answer.body.length, `${what}: Content-Length`);
}

test('serves the folder\'s files with their types and lengths', async () => {
  const cases = [
    ['/', 200, 'text/html; charset=utf-8', '<p>index</p>\n'],
    ['/index.html?keys=0,0&limit=5', 200, 'text/html; charset=utf-8', '<p>index</p>\n'],
    ['/page.js', 200, 'text/javascript; charset=utf-8', 'console.log("page");\n'],
    ['/sub/inner.wasm', 200, 'application/wasm', '\0asm'],
    ['/inside-link.html', 200, 'text/html; charset=utf-8', '<p>index</p>\n'],
    ['/%69ndex.html', 200, 'text/html; charset=utf-8', '<p>index</p>\n'],
    ['//index.html', 200, 'text/html; charset=utf-8', '<p>index</p>\n'],
    ['/missing.html', 404, 'text/plain; charset=utf-8', 'not found\n'],
  ];
  for (const [target, status, type, body] of cases) {
    const answer = await request('GET', target);
    assert.strictEqual(answer.status, status, target);
    assert.strictEqual(answer.headers['content-type'], type, target);
    assert.strictEqual(answer.body.toString('latin1'), body, target);
    assertLength(answer, target);
  }
  for (const [target, location] of [
    ['/sub', '/sub/'],
    ['/s%75b?keys=0,0&limit=5', '/sub/?keys=0,0&limit=5'],
    ['http://127.0.0.1/sub?x=1#top', '/sub/?x=1'],
  ]) {
    const folder = await request('GET', target);
    assert.strictEqual(folder.status, 301, target);
    assert.strictEqual(folder.headers.location, location, target);
    assertLength(folder, target);
  }
});

test('HEAD answers as GET does, without the body', async () => {
  for (const target of ['/', '/page.js', '/big.bin', '/missing.html']) {
    const get = await request('GET', target);
    const head = await request('HEAD', target);
    assert.strictEqual(head.status, get.status, target);
    assert.strictEqual(head.headers['content-type'], get.headers['content-type'], target);
    assert.strictEqual(head.headers['content-length'], String(get.body.length), target);
    assert.strictEqual(head.body.length, 0, target);
  }
});

test('other methods get 405 with the methods allowed', async () => {
  for (const method of ['POST', 'PUT', 'DELETE', 'OPTIONS', 'TRACE', 'PATCH', 'PROPFIND', 'BREW']) {
    const answer = await request(method, '/index.html', 'Content-Length: 0\r\n');
    assert.strictEqual(answer.status, 405, method);
    assert.strictEqual(answer.headers.allow, 'GET, HEAD', method);
    assertLength(answer, method);
  }
  const connect = await exchange('CONNECT 127.0.0.1:22 HTTP/1.1\r\nHost: 127.0.0.1:22\r\n\r\n');
  assert.strictEqual(connect.status, 405, 'CONNECT');
  assert.strictEqual(connect.headers.allow, 'GET, HEAD', 'CONNECT');
  assertLength(connect, 'CONNECT');
  const upgrade = await request('GET', '/', 'Upgrade: websocket\r\nConnection: Upgrade\r\n');
  assert.strictEqual(upgrade.status, 200, 'an upgrade request is served as a plain GET');
  await assertStillServing();
});

test('no hostile path ends the server, reaches past its folder or hangs it', async () => {
  const longName = 'a'.repeat(300);
  const hostile = [
    // [target, status]
    ['/%00', 400],
    ['/index.html%00.txt', 400],
    ['/%00/../secret.txt', 400],
    ['/../secret.txt', 400],
    ['/sub/../../secret.txt', 400],
    ['/./index.html', 400],
    ['/%2e%2e/secret.txt', 400],
    ['/%2E%2E%2Fsecret.txt', 400],
    ['/..%2fsecret.txt', 400],
    ['/%252e%252e/secret.txt', 404],
    ['/%252e%252e%252fsecret.txt', 404],
    ['/..\\secret.txt', 400],
    ['/%5c..%5csecret.txt', 400],
    ['/sub\\..\\..\\secret.txt', 400],
    ['/%zz', 400],
    ['/%', 400],
    ['/%e0%a4%a', 400],
    ['/%c0%af', 400],
    ['/%ed%a0%80', 400],
    ['/outside-link.txt', 404],
    ['/outside-dir/secret.txt', 404],
    ['/device', 404],
    ['/fifo', 404],
    ['/sub/inner.wasm/', 404],
    [`/${longName}`, 404],
    [`/${longName}/${longName}/x`, 404],
    ['/' + 'a/'.repeat(5000), 404],
    ['*', 400],
    ['index.html', 400],
    ['http://127.0.0.1/index.html', 200],
  ];
  for (const [target, status] of hostile) {
    const answer = await request('GET', target);
    const what = target.slice(0, 80);
    assert.strictEqual(answer.status, status, what);
    assert.ok(!answer.body.includes('SECRET'), `${what} reached the secret`);
    assertLength(answer, what);
  }
  await assertStillServing();
});

test('an address too long for the server gets a page that says so, and a long one is served', async () => {
  const served = await request('GET', '/index.html?keys=' + '1,'.repeat(headerLimit / 2 - 100));
  assert.strictEqual(served.status, 200, 'an address of about 64 KB');

  for (const [what, target, extra] of [
    ['a long address', '/index.html?keys=' + '1,'.repeat(headerLimit), ''],
    ['a long header', '/', `X-Filler: ${'x'.repeat(headerLimit + 10)}\r\n`],
  ]) {
    const answer = await request('GET', target, extra);
    assert.strictEqual(answer.status, 431, what);
    assert.match(answer.headers['content-type'], /^text\/html/, what);
    assert.match(answer.body.toString(), /too long/, what);
    assert.match(answer.body.toString(), new RegExp(String(headerLimit)), what);
    assertLength(answer, what);
  }
  const garbage = await exchange('GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nnot a header\r\n\r\n');
  assert.strictEqual(garbage.status, 400, 'a malformed request');
  assertLength(garbage, 'a malformed request');
  await assertStillServing();
});

function serverMemory() {
  const status = fs.readFileSync(`/proc/${server.pid}/status`, 'utf8');
  const kib = (field) => Number(status.match(new RegExp(`^${field}:\\s+(\\d+) kB`, 'm'))[1]);
  return { rss: kib('VmRSS') * 1024, peak: kib('VmHWM') * 1024 };
}

test('3000 requests at once for a large file: every one served whole, memory bounded', async () => {
  const burst = 3000;
  const before = serverMemory();
  const sockets = [];
  const done = [];
  for (let i = 0; i < burst; ++i) {
    const socket = net.connect(port, '127.0.0.1');
    socket.pause();  // nothing is read until every request is in
    let received = 0;
    done.push(new Promise((resolve) => {
      socket.on('data', (chunk) => { received += chunk.length; });
      socket.on('error', () => resolve(-1));
      socket.on('close', () => resolve(received));
    }));
    socket.write('GET /big.bin HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n');
    sockets.push(socket);
  }
  // Some readers go away in the middle.
  for (let i = 0; i < burst; i += 30) sockets[i].destroy();
  await new Promise((resolve) => setTimeout(resolve, 3000));
  const held = serverMemory();
  for (const socket of sockets) socket.resume();
  const sizes = await Promise.all(done);
  const after = serverMemory();

  const header = 200;  // the status line and headers, about
  const whole = sizes.filter((size, i) => i % 30 !== 0 && size > bigSize && size < bigSize + header * 2);
  assert.strictEqual(whole.length, burst - Math.ceil(burst / 30), 'every reader that stayed got the whole file');
  const grown = after.peak - before.rss;
  console.log(`# server memory: ${(before.rss / 2 ** 20).toFixed(0)} MiB before, ` +
    `${(held.rss / 2 ** 20).toFixed(0)} MiB with ${burst} answers waiting, peak ${(after.peak / 2 ** 20).toFixed(0)} MiB`);
  // The file in memory once per request would be 3000 MiB.
  assert.ok(grown < 400 * 2 ** 20, `the server grew by ${(grown / 2 ** 20).toFixed(0)} MiB`);
  await assertStillServing();
});
