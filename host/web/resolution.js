// The canvas's drawing buffer follows the frame rate (docs/web.md,
// "Resolution"): when frames miss the display's rate, the next ones draw
// fewer pixels, which the browser scales up to the canvas's size; when there
// is room again, more, up to the device's pixels. The game's coordinates,
// touches and screenshots do not change: the game still works in the
// device's pixels, only the buffer it draws into is smaller.
//
// ?resolution=auto follows the frame rate (the real-time page's default),
// ?resolution=S draws at S times the device's pixels (0.25 to 1), and
// ?resolution=full at all of them (the default under ?automation).
'use strict';
window.CradleResolution = (function () {
  // The buffer's side as a share of the device's pixels, from full down to
  // the floor: half of them, and never fewer than 0.55 pixels for each unit
  // of the 1300 x 768 design area (715 x 422 pixels for it). Below that the
  // title's word and the tracing's number blur: on 1920x1080 the floor is
  // 0.5 (960x540), on 1024x768 it is 0.7 (717x538).
  const STEPS = [1, 0.85, 0.7, 0.6, 0.5];
  const FEWEST_PER_UNIT = 0.55;
  // The game plays at 60 frames a second; a faster display counts as 60.
  const PERIOD = 1000 / 60;
  // Frames miss the display's rate when the median of the last second is
  // over 1.1 periods, or more than a tenth of its frames are (a page at
  // 50 fps has a median of one period); there is room when hardly any frame
  // of the last seconds was.
  const SLOW = 1.1 * PERIOD;
  const SLOW_SHARE = 0.1;
  const MEASURED = 1000;
  const ROOM = 3000;
  const ROOM_SLOW_SHARE = 0.05;
  // A step up is on trial this long: slow frames within it take it back.
  const TRIAL = 5000;
  // A step up that brought slow frames back is tried again only after this
  // long, twice as long after each further failure.
  const FIRST_BACKOFF = 10000, LONGEST_BACKOFF = 160000;
  // A longer gap is no frame of the game's (a hidden tab, a stalled load).
  const LONGEST_INTERVAL = 1000;

  function fixedScale(parameter) {
    if (parameter === 'full') return 1;
    const scale = Number(parameter);
    return Number.isFinite(scale) && scale > 0 ? Math.min(1, Math.max(0.25, scale)) : null;
  }

  // The lowest step the canvas's size allows.
  function floorStep(canvas) {
    const ratio = window.devicePixelRatio || 1;
    const perUnit = Math.min(canvas.clientWidth * ratio / 1300, canvas.clientHeight * ratio / 768);
    const lowest = perUnit > 0 ? FEWEST_PER_UNIT / perUnit : 1;
    let step = 0;
    while (step < STEPS.length - 1 && STEPS[step + 1] >= lowest - 0.005) ++step;
    return step;
  }

  function median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted[Math.floor(sorted.length / 2)];
  }

  // `apply(scale)` tells the game the buffer's new share of the device's
  // pixels; it takes effect with the next frame. Returns the page's view of
  // it, for the tests and the benchmark.
  function start({ parameter, automation, apply, canvas }) {
    const mode = parameter === 'auto' || (parameter == null && !automation) ? 'auto' : 'fixed';
    const state = {
      mode,
      scale: 1,
      // Every change: {at, scale, median} (ms from the navigation's start;
      // the median frame of the second before it).
      changes: [],
      buffer: () => ({ width: canvas.width, height: canvas.height }),
      steps: STEPS.slice(),
      // The lowest share the canvas's size allows now.
      floor: () => STEPS[floorStep(canvas)],
    };
    if (mode === 'fixed') {
      state.scale = fixedScale(parameter) ?? 1;
      if (state.scale !== 1) apply(state.scale);
      return state;
    }

    let step = 0;
    let intervals = [];  // [at, ms] of the frames since the last change
    let lastFrame = null, changedAt = performance.now();
    let probe = null;    // {from, at}: a step up being tried
    const backoff = STEPS.map(() => ({ until: 0, length: FIRST_BACKOFF }));
    // No change in the middle of a stroke or a drag.
    const held = new Set();
    canvas.addEventListener('pointerdown', (event) => held.add(event.pointerId));
    for (const name of ['pointerup', 'pointercancel'])
      window.addEventListener(name, (event) => held.delete(event.pointerId));
    window.addEventListener('blur', () => held.clear());
    document.addEventListener('visibilitychange', () => {
      lastFrame = null;
      intervals = [];
    });

    function change(to, now, slowMedian) {
      step = to;
      state.scale = STEPS[step];
      state.changes.push({ at: Math.round(now), scale: state.scale, median: Math.round(slowMedian * 10) / 10 });
      apply(state.scale);
      changedAt = now;
      intervals = [];
    }

    function decide(now) {
      if (held.size) return;
      // A smaller window (a rotation, leaving fullscreen) may lift the floor.
      const floor = floorStep(canvas);
      if (step > floor) {
        change(floor, now, 0);
        return;
      }
      if (now - changedAt < MEASURED) return;
      const lastSecond = intervals.filter(([at]) => now - at <= MEASURED).map(([, ms]) => ms);
      if (lastSecond.length < 10) return;
      const m = median(lastSecond);
      const slowShare = lastSecond.filter((ms) => ms > SLOW).length / lastSecond.length;
      if (m > SLOW || slowShare > SLOW_SHARE) {
        if (probe) {
          // The step up brought slow frames back: down again, and that step
          // waits longer each time.
          const barred = backoff[probe.from - 1];
          barred.until = now + barred.length;
          barred.length = Math.min(LONGEST_BACKOFF, barred.length * 2);
          const back = probe.from;
          probe = null;
          change(back, now, m);
          return;
        }
        if (step >= floor) return;
        // Pixels cost about alike: aim at the share that would fit the
        // period with the mean frame, at least one step down.
        const mean = lastSecond.reduce((a, b) => a + b, 0) / lastSecond.length;
        const aim = STEPS[step] * Math.sqrt(PERIOD / mean);
        let to = step + 1;
        while (to < floor && STEPS[to] > aim) ++to;
        change(to, now, m);
        return;
      }
      if (probe && now - probe.at >= TRIAL) {
        // The step up held: it may be tried at once next time.
        backoff[probe.from - 1] = { until: 0, length: FIRST_BACKOFF };
        probe = null;
      }
      if (step === 0 || probe || now - changedAt < ROOM || now < backoff[step - 1].until) return;
      const recent = intervals.filter(([at]) => now - at <= ROOM).map(([, ms]) => ms);
      if (recent.filter((ms) => ms > SLOW).length > ROOM_SLOW_SHARE * recent.length) return;
      probe = { from: step, at: now };
      change(step - 1, now, m);
    }

    function frame(now) {
      if (lastFrame !== null && now - lastFrame < LONGEST_INTERVAL) intervals.push([now, now - lastFrame]);
      lastFrame = now;
      while (intervals.length && now - intervals[0][0] > ROOM) intervals.shift();
      decide(now);
      requestAnimationFrame(frame);
    }
    requestAnimationFrame(frame);
    return state;
  }

  return { start, STEPS };
})();
