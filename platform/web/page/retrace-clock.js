// The show's retrace clock: retrace n falls n periods after the switch to
// graphics mode, on the page's steady clock, and the music on the sound
// output's clock is kept with it. Every call is handed the time, so the rules
// run the same in the page and in node's tests.
//
// The rules, in the order they are tried at each wake-up:
// - While no output plays the music, the grid keeps the page's clock. A wait
//   whose retrace has passed returns at once (the retrace is drawn late, not
//   lost), but a wake-up later than `stallBound` after its retrace is a stall
//   (a frozen page, a suspended machine): the grid moves on and the show goes
//   on from where it stopped instead of racing.
// - Once the output runs and its clock is steady, the music joins the show
//   at the point the show has reached then (the worklet catches its chip up
//   from the writes so far).
// - While it plays, its clock leads: it is read twice a second and a reading
//   counts only when plausible (advancing a millisecond per millisecond, and
//   not ahead of the page's clock since the join by more than two clocks
//   part). When picture and music part by more than `drift` the grid moves
//   to the music; when the music falls behind by more than `rejoinBound` (an
//   output that stood still or rushed) it joins the picture again instead,
//   so the picture never waits.
// - The music cannot run past the writes sent to it; the worklet holds there.
//   A page that stalled longer than its writes reach finds its music held:
//   the picture goes on from where it stopped, and both go on from where
//   the music stopped as soon as the music joins again.
'use strict';

const drift = 25;        // ms picture and music may part before the grid follows the music
const rejoinBound = 50;  // ms the music may fall behind before it joins the picture again
const stallBound = 250;  // ms late a wake-up may be and the show still catch up
const hiddenStallBound = 2000;  // in a hidden tab, whose timers fire about once a second
const readingInterval = 500;    // ms between readings of the output's clock
const crystalSpread = 0.001;  // how far two clocks' rates may differ
const joinLead = 2048;   // frames from a join to its first sample: more than an output renders ahead
const firstGap = 150;     // ms between wake-ups reckoned with at first: the first frames are the slowest
const longestRow = 2000;  // ms of retraces run in a row before the browser gets its turn

// `output` reads the sound output: reading() gives { time, latency } (its
// currentTime and base latency, in s) while it can play the show, else null;
// join(from, at) asks it to play the show's sample `from` at its frame `at`
// and returns that join's number. `hidden()` says whether the page is hidden.
function createRetraceClock({ period, rate, output, hidden = () => false }) {
  const clock = {
    period,                  // ms per retrace
    origin: 0,               // the page's time of retrace 0
    last: 0,                 // retraces run
    lastDeadline: undefined, // the time the last retrace run was due
    waiter: null,            // the waiting program's wake-up
    behind: 0,               // retraces run in a row without the browser's turn
    gap: 0, asked: undefined,  // the longest recent time between the program's asks for the sound's clock
    ahead: 0,                // frames the output takes ahead of its clock as the page reads it
    music: null,             // the music on the output, once joined
    horizon: null,           // the show's sample the writes sent so far reach
    candidate: null,         // a reading of the output's clock before a join
    resumeAt: null,          // the show's sample a held music goes on from
  };
  const ms = (samples) => samples / rate * 1000;
  const samples = (time) => time / 1000 * rate;
  const deadline = (n) => clock.origin + n * clock.period;

  function start(now) {
    Object.assign(clock, { origin: now, last: 0, lastDeadline: undefined, waiter: null, behind: 0,
      gap: firstGap, asked: undefined, ahead: 0, music: null, horizon: null, candidate: null, resumeAt: null });
  }

  // ---- the music on the output
  // The show's time (ms) the output has played to by a reading of its clock
  // (the frames it has taken; they are heard its latency later).
  function playedAt(reading) {
    return ms(reading.time * rate - clock.music.origin);
  }
  // By the last reading that counted, carried on by the page's clock; never
  // past the writes it has.
  function played(now) {
    const { trusted } = clock.music;
    const time = trusted.played + (now - trusted.at);
    return clock.horizon === null ? time : Math.min(time, ms(clock.horizon));
  }
  function heard(now) { return played(now) - clock.music.latency; }
  // The music starts at a frame a little ahead of the output, with the
  // show's sample `from` (by default the picture's at the moment it is heard).
  function join(now, reading, from) {
    const at = Math.ceil(reading.time * rate) + joinLead;
    const heardTime = now + (at / rate - reading.time + reading.latency) * 1000;
    if (from === undefined) from = Math.round(samples(heardTime - clock.origin));
    else clock.origin = heardTime - ms(from);
    clock.music = { number: output.join(from, at), origin: at - from, latency: reading.latency * 1000 };
    const stamp = { at: now, time: reading.time, played: playedAt(reading) };
    Object.assign(clock.music, { first: stamp, last: stamp, trusted: stamp });
  }
  // A reading counts only when plausible: some outputs' clocks rush ahead as
  // they fill their buffers, or jump. One that is ahead of the page's clock
  // since the join by more than a sound card's crystal can part from the
  // page's in that time does not count; one that fell behind does, since an
  // output can stand still.
  function read(now, reading) {
    const music = clock.music, last = music.last, first = music.first;
    const stamp = { at: now, time: reading.time, played: playedAt(reading) };
    music.last = stamp;
    const passed = now - last.at, played = (reading.time - last.time) * 1000;
    const ahead = (reading.time - first.time) * 1000 - (now - first.at);
    if (passed < 100 || Math.abs(played - passed) > 0.02 * passed + 5) return false;
    if (ahead > drift + crystalSpread * (now - first.at)) return false;
    music.trusted = stamp;
    return true;
  }
  // Whether the output's clock advances a millisecond per millisecond now:
  // read just after the page's scripts were held up, some browsers give a
  // time from before, and the next readings rush to catch up.
  function steady(now, reading) {
    const before = clock.candidate;
    if (before && now - before.at < 50) return false;
    clock.candidate = { at: now, time: reading.time };
    if (!before) return false;
    const passed = now - before.at;
    return Math.abs((reading.time - before.time) * 1000 - passed) <= 0.1 * passed + 10;
  }
  // The output's clock is read only when there is something to learn from it.
  function followMusic(now) {
    const music = clock.music;
    if (music && clock.horizon !== null && played(now) >= ms(clock.horizon)) {
      // The page stalled longer than its writes reach: the music holds there,
      // and both go on from that point once the output's clock is steady.
      clock.resumeAt = clock.horizon;
      clock.music = clock.candidate = null;
      stalled(now);
      return;
    }
    if (music && now - music.last.at < readingInterval) return;
    const reading = output.reading();
    if (!reading) {
      clock.music = clock.candidate = null;  // it joins again once the output runs
      return;
    }
    if (!music) {
      if (!steady(now, reading)) return;
      join(now, reading, clock.resumeAt ?? undefined);
      clock.resumeAt = null;
      return;
    }
    if (!read(now, reading)) return;
    const lag = now - clock.origin - heard(now);
    if (lag > rejoinBound) join(now, reading);
    else if (Math.abs(lag) > drift) clock.origin = now - heard(now);
  }

  // ---- the grid
  function due(now) { return deadline(clock.last + 1) <= now; }
  function pass(now) {
    const n = ++clock.last;
    clock.lastDeadline = deadline(n);
    return n;
  }
  // A stall is no gap between wake-ups to send the music's writes ahead by.
  function stalled(now) {
    clock.gap = firstGap;
    clock.asked = now;
  }
  function keepTime(now) {
    followMusic(now);
    if (clock.music) return;
    if (now - deadline(clock.last + 1) > (hidden() ? hiddenStallBound : stallBound)) {
      clock.origin = now - (clock.last + 1) * clock.period;
      stalled(now);
    }
  }

  return {
    state: clock,
    start,
    // A wait for the next retrace: returns its number when it is due already
    // (not too many in a row), else keeps the wake-up for `wake`.
    wait(now, wakeUp) {
      if (due(now) && ++clock.behind * clock.period < longestRow) return pass(now);
      clock.waiter = wakeUp;
      return undefined;
    },
    // At a display refresh or a timer: the rules, then the waiting program's
    // wake-up with its retrace's number when that is due.
    wake(now) {
      if (!clock.waiter) return null;
      keepTime(now);
      if (!due(now)) return null;
      const wakeUp = clock.waiter;
      clock.waiter = null;
      clock.behind = 0;
      return () => wakeUp(pass(now));
    },
    // When the next retrace is due.
    nextDeadline() { return deadline(clock.last + 1); },
    // Where the timer ticks must have got to, in samples of the show: what
    // the output has played now, how far it takes frames ahead of that, and
    // the longest recent time between these calls (two seconds in a hidden
    // tab, woken seldom by its timers), so the writes reach it in time.
    soundClock(now) {
      clock.gap = Math.max(now - (clock.asked ?? now), clock.gap * 0.998);
      clock.asked = now;
      const margin = hidden() ? 2000 : Math.min(clock.gap, 1000);
      if (!clock.music) return samples(now - clock.origin + margin);
      return samples(played(now) + margin) + clock.ahead;
    },
    // The writes sent so far reach the show's sample `until`.
    sent(until) { clock.horizon = until; },
    // The worklet's report: how far it renders ahead of the output's clock as
    // the page reads it, and where a hold moved the music to.
    reported(report, reading) {
      const music = clock.music;
      if (!music || report.join !== music.number || !reading) return;
      if (report.origin !== music.origin) {
        const moved = ms(report.origin - music.origin);
        music.origin = report.origin;
        for (const stamp of new Set([music.first, music.last, music.trusted])) stamp.played -= moved;
      }
      clock.ahead = Math.max(clock.ahead, report.position - (reading.time * rate - music.origin));
    },
    // How much later the sound of a moment of the show is heard than its frame is due, in ms.
    lag(now) { return clock.music ? now - clock.origin - heard(now) : 0; },
  };
}

if (typeof module === 'object') module.exports = { createRetraceClock, drift };
