// The page's side of the web machine's imports (see platform/web/page_internal.h).
// `Module.page` is the page's object that does the work; the waits suspend the
// program with ASYNCIFY and resume it when the page calls back.
mergeInto(LibraryManager.library, {
  web_page_attach_screen: function (screen) {
    const field = (i) => HEAP32[(screen >> 2) + i];  // the fields of web_page_screen, in order
    Module.page.attachScreen({
      memory: field(0), colours: field(1), levels: field(2), columns: field(3), rows: field(4),
      period: field(5) / field(6) * 1000,  // ms
      textColumns: field(7), textRows: field(8), soundRate: field(9),
    });
  },
  web_page_frame_ready: function () { Module.page.frameReady(); },
  web_page_wait_retrace: function () {
    Asyncify.handleSleep(function (wakeUp) { Module.page.waitRetrace(wakeUp); });
  },
  web_page_yield: function () {
    Asyncify.handleSleep(function (wakeUp) { Module.page.breathe(wakeUp); });
  },
  web_page_wait_key: function () {
    Asyncify.handleSleep(function (wakeUp) { Module.page.waitKey(wakeUp); });
  },
  web_page_keys_waiting: function () { return Module.page.keysWaiting(); },
  web_page_take_key: function () { Module.page.takeKey(); },
  web_page_video_mode: function (mode) { Module.page.videoMode(mode); },
  web_page_console: function (text) { Module.page.console(UTF8ToString(text)); },
  web_page_sound_available: function () { return Module.page.soundAvailable() ? 1 : 0; },
  web_page_sound_clock: function () { return Module.page.soundClock(); },
  web_page_send_chip_writes: function (pairs, count, until) {
    Module.page.chipWrites(HEAP32.slice(pairs >> 2, (pairs >> 2) + 2 * count), until);
  },
  web_page_exit: function (status) {
    Module.page.exit(status);
    throw 'unwind';
  },
  web_page_virtual_run_wav: function (part, size, offset, total) {
    Module.page.virtualRunWav(HEAPU8.subarray(part, part + size), offset, total);
  },
  web_page_virtual_run_done: function (trace, traceSize, status) {
    Module.page.virtualRunDone(UTF8ToString(trace, traceSize), status);
  },
  web_page_virtual_run_refused: function (end, longest) {
    Module.page.virtualRunRefused(end, longest);
    throw 'unwind';
  },
  web_page_virtual_run_stopped: function (limit) {
    Module.page.virtualRunStopped(limit);
    throw 'unwind';
  },
});
