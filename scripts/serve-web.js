#!/usr/bin/env node
// Serves a folder of static files on 127.0.0.1 only, with the content types
// the web page needs (WebAssembly must come as application/wasm).
//   serve-web.js FOLDER [PORT]    PORT 0 (the default) picks a free one
// Prints "http://127.0.0.1:PORT/" once it listens.
//
// Any page open in the browser can send it requests, so none may end it or
// reach past its folder: only regular files whose real path lies inside the
// folder are served, streamed (memory stays bounded however many requests
// come at once), GET and HEAD only, every answer with its length. These rules
// are one guard, read best together, so the server stays one file past the
// scripts' usual 150 lines; the page's tests start this same file.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.txt': 'text/plain; charset=utf-8',
  '.png': 'image/png',
  '.css': 'text/css; charset=utf-8',
  '.deb': 'application/vnd.debian.binary-package',
  '.mp4': 'video/mp4',
};

// The request line and headers together; the page's ?keys= lists make long addresses.
const maxHeaderSize = 64 * 1024;
// What one answer holds in memory at a time, besides the connection's own buffer.
const chunkSize = 16 * 1024;

const reasons = {
  400: 'Bad Request', 404: 'Not Found', 405: 'Method Not Allowed',
  431: 'Request Header Fields Too Large', 500: 'Internal Server Error', 503: 'Service Unavailable',
};

const methodRefusal = 'only GET and HEAD are served here\n';
const tooLongPage = '<!DOCTYPE html>\n<meta charset="utf-8">\n<title>Address too long</title>\n' +
  `<p>The address (with the request's headers) is longer than this server takes: at most ${maxHeaderSize} bytes. ` +
  'Shorten it, a long <code>?keys=</code> list say, and try again.</p>\n';

function answer(response, status, text, headers = {}) {
  if (response.destroyed) return;
  const body = Buffer.from(text);
  response.writeHead(status, {
    'Content-Type': 'text/plain; charset=utf-8',
    'Content-Length': body.length,
    'X-Content-Type-Options': 'nosniff',
    ...headers,
  });
  response.end(response.req.method === 'HEAD' ? undefined : body);
}

// The path's segments, each decoded once, or null when the path is not one
// that names a file inside the folder: malformed escapes, NUL, a separator
// inside a segment (encoded or a backslash), "." or "..".
function pathSegments(target) {
  // The absolute form names this server too; only its path counts.
  target = target.replace(/^https?:\/\/[^/?#]*/i, '');
  if (!target.startsWith('/')) return null;
  const raw = target.split(/[?#]/, 1)[0].split('/').slice(1);
  const segments = [];
  for (const piece of raw) {
    let segment;
    try {
      segment = decodeURIComponent(piece);
    } catch {
      return null;
    }
    if (/[/\\\0]/.test(segment) || segment === '.' || segment === '..') return null;
    segments.push(segment);
  }
  if (segments.length === 0 || segments[segments.length - 1] === '') segments.push('index.html');
  return segments.filter((segment) => segment !== '');
}

// The query of a request's target, from its "?" (none in its path's segments) to any fragment.
function query(target) {
  const start = target.indexOf('?');
  return start < 0 ? '' : target.slice(start).split('#', 1)[0];
}

function inside(root, file) {
  return file === root || file.startsWith(root + path.sep);
}

// Opens the file without following it out of the folder and without waiting
// on a FIFO; hands on its descriptor and size only if it is a regular file.
function openRegularFile(root, segments, done) {
  fs.realpath(path.join(root, ...segments), (error, real) => {
    if (error) return done(error.code === 'EMFILE' || error.code === 'ENFILE' ? 503 : 404);
    if (!inside(root, real)) return done(404);
    fs.open(real, fs.constants.O_RDONLY | fs.constants.O_NONBLOCK | fs.constants.O_NOCTTY, (error, fd) => {
      if (error) return done(error.code === 'EMFILE' || error.code === 'ENFILE' ? 503 : 404);
      fs.fstat(fd, (error, stats) => {
        if (error || !stats.isFile()) {
          fs.close(fd, () => {});
          return done(error ? 500 : stats.isDirectory() ? 'directory' : 404);
        }
        done(200, fd, stats.size, real);
      });
    });
  });
}

function sendFile(request, response, fd, size, file) {
  if (response.destroyed) {
    fs.close(fd, () => {});
    return;
  }
  response.writeHead(200, {
    'Content-Type': contentTypes[path.extname(file)] || 'application/octet-stream',
    'Content-Length': size,
    'Cache-Control': 'no-cache',
    'X-Content-Type-Options': 'nosniff',
  });
  if (request.method === 'HEAD' || size === 0) {
    fs.close(fd, () => {});
    response.end();
    return;
  }
  // The stream reads the next piece only once the connection has taken the last.
  const stream = fs.createReadStream(null, { fd, start: 0, end: size - 1, highWaterMark: chunkSize });
  stream.on('error', () => response.destroy());
  response.on('close', () => stream.destroy());
  stream.pipe(response);
}

function handle(root, request, response) {
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    answer(response, 405, methodRefusal, { Allow: 'GET, HEAD' });
    return;
  }
  const segments = pathSegments(request.url);
  if (!segments) {
    answer(response, 400, 'not a path to a file of this folder\n');
    return;
  }
  openRegularFile(root, segments, (status, fd, size, file) => {
    if (status === 200) return sendFile(request, response, fd, size, file);
    if (status === 'directory') {
      // The query goes along: a page's settings live in it.
      const location = '/' + segments.map(encodeURIComponent).join('/') + '/' + query(request.url);
      return answer(response, 301, 'a folder: its address ends with /\n', { Location: location });
    }
    answer(response, status, status === 404 ? 'not found\n' : `${reasons[status]}\n`);
  });
}

// An answer written straight to the connection, which then closes.
function answerOnSocket(socket, status, type, text, headers = '') {
  const body = Buffer.from(text);
  socket.end(`HTTP/1.1 ${status} ${reasons[status]}\r\nContent-Type: ${type}; charset=utf-8\r\n` +
    `Content-Length: ${body.length}\r\n${headers}Connection: close\r\n\r\n${text}`);
}

// What the HTTP parser refuses never reaches the handler: it gets a short
// answer of its own. So does CONNECT, which the parser hands on apart.
function refuseMalformed(error, socket) {
  if (!socket.writable || error.code === 'ECONNRESET') {
    socket.destroy();
  } else if (error.code === 'HPE_HEADER_OVERFLOW') {
    answerOnSocket(socket, 431, 'text/html', tooLongPage);
  } else if (error.code === 'HPE_INVALID_METHOD') {
    answerOnSocket(socket, 405, 'text/plain', methodRefusal, 'Allow: GET, HEAD\r\n');
  } else {
    answerOnSocket(socket, 400, 'text/plain', 'malformed request\n');
  }
}

function serve(folder, port, onListening) {
  const root = fs.realpathSync(folder);
  const server = http.createServer({ maxHeaderSize }, (request, response) => {
    try {
      handle(root, request, response);
    } catch {
      if (!response.headersSent) answer(response, 500, 'internal error\n');
      else response.destroy();
    }
  });
  server.on('clientError', refuseMalformed);
  server.on('connect', (request, socket) => {
    socket.on('error', () => {});
    answerOnSocket(socket, 405, 'text/plain', methodRefusal, 'Allow: GET, HEAD\r\n');
  });
  server.listen({ port, host: '127.0.0.1', backlog: 4096 },
    () => onListening(`http://127.0.0.1:${server.address().port}/`));
  return server;
}

module.exports = { serve, maxHeaderSize };

if (require.main === module) {
  const [folder, port = '0'] = process.argv.slice(2);
  if (!folder || !fs.existsSync(path.join(folder, 'index.html'))) {
    console.error(`serve-web: ${folder || '(no folder)'} has no index.html; build it with ./web.sh --build`);
    process.exit(2);
  }
  if (!/^\d{1,5}$/.test(port) || Number(port) > 65535) {
    console.error(`serve-web: the port must be a number from 0 to 65535, got ${port}`);
    process.exit(2);
  }
  serve(folder, Number(port), (address) => console.log(address)).on('error', (error) => {
    console.error(`serve-web: cannot serve on 127.0.0.1:${port}: ${error.code === 'EADDRINUSE' ? 'the port is in use' : error.message}`);
    process.exit(2);
  });
}
