// The page around the game (docs/web.md): checks what the browser can do,
// shows the loading bar while index.wasm and the pack (index.data) download,
// keeps the store in IndexedDB, and starts the game: in real time, or with
// ?automation as window.cradle.command(line).
'use strict';
(function () {
  const params = new URLSearchParams(location.search);
  const automation = params.has('automation');
  const $ = (id) => document.getElementById(id);

  function showProblem(text) {
    $('loading').hidden = true;
    $('problem').hidden = false;
    $('problem-text').textContent = text;
  }

  function hasWebGL() {
    try {
      const canvas = document.createElement('canvas');
      return !!(window.WebGLRenderingContext && (canvas.getContext('webgl') || canvas.getContext('experimental-webgl')));
    } catch (e) {
      return false;
    }
  }
  if (typeof WebAssembly !== 'object') {
    showProblem('This browser cannot run WebAssembly, which the game needs. Please open it in an up-to-date browser.');
    window.Module = { noInitialRun: true };
    return;
  }
  if (!hasWebGL()) {
    showProblem('This browser cannot draw with WebGL, which the game needs. Please turn on hardware acceleration ' +
                'or open the game in another browser.');
    window.Module = { noInitialRun: true };
    return;
  }

  // --- Loading: the wasm and the pack, in one bar -------------------------
  const progress = { wasm: [0, 0], data: [0, 0] };
  // Both sizes are asked for up front, so that the bar does not fill on the
  // first file alone; it shows 100% only once the game has started.
  for (const [name, slot] of [['index.wasm', 'wasm'], ['index.data', 'data']]) {
    fetch(name, { method: 'HEAD' }).then((response) => {
      const total = Number(response.headers.get('Content-Length')) || 0;
      if (!progress[slot][1]) progress[slot][1] = total;
      showProgress();
    }).catch(() => {});
  }
  function showProgress() {
    const loaded = progress.wasm[0] + progress.data[0];
    const total = progress.wasm[1] + progress.data[1];
    const percent = total > 0 ? Math.min(99, Math.floor(loaded * 100 / total)) : 0;
    $('filled').style.width = percent + '%';
    $('percent').textContent = percent + '%';
  }

  async function fetchWithProgress(url, slot) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(url + ': ' + response.status + ' ' + response.statusText);
    const total = Number(response.headers.get('Content-Length')) || 0;
    progress[slot][1] = total;
    if (!response.body || !total) {
      const bytes = await response.arrayBuffer();
      progress[slot] = [bytes.byteLength, bytes.byteLength];
      showProgress();
      return bytes;
    }
    const reader = response.body.getReader();
    const bytes = new Uint8Array(total);
    let at = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      bytes.set(value, at);
      at += value.length;
      progress[slot][0] = at;
      showProgress();
    }
    return bytes.buffer;
  }

  // --- The store in IndexedDB ---------------------------------------------
  // One write at a time, and one more queued behind it; resolves when what
  // was on disk at the call is in IndexedDB.
  let writing = null, queued = null;
  function writeThrough() {
    if (queued) return queued;
    if (writing) {
      queued = writing.then(() => {
        queued = null;
        return writeThrough();
      });
      return queued;
    }
    writing = new Promise((resolve) => {
      Module.FS.syncfs(false, (error) => {
        if (error) console.error('cradle: the store could not be saved in the browser:', error);
        writing = null;
        resolve();
      });
    });
    return writing;
  }

  // --- Automation ----------------------------------------------------------
  // The URL's parameters as the headless flags.
  function automationArguments() {
    const args = ['--automation'];
    for (const name of ['size', 'seed', 'level']) {
      if (params.has(name)) args.push('--' + name, params.get(name));
    }
    if (params.has('store')) {
      // The player's own store, kept in the browser; or the store's contents
      // at the start, as a script's `setup store` (written before the start).
      args.push('--store', params.get('store') === 'saved' ? '/data/store.json' : '/tmp/setup-store.json');
    }
    return args;
  }

  let resolveReady, rejectReady;
  const ready = new Promise((resolve, reject) => { resolveReady = resolve; rejectReady = reject; });
  window.cradle = {
    automation,
    ready,
    // Times in milliseconds from the navigation's start.
    startedAt: null,
    firstFrameAt: null,
    // One line of the script language; resolves with the lines it printed.
    async command(line) {
      await ready;
      if (!automation) throw new Error('the page is not in automation mode (add ?automation)');
      const answer = Module.ccall('cradle_command', 'string', ['string'], [String(line)]);
      if (params.get('store') === 'saved') await writeThrough();
      return answer.split('\n').filter((text, i, all) => i < all.length - 1 || text !== '');
    },
  };

  // What the real-time page shows, for its tests: the scene's layer, and
  // where the first visible node showing an image is ({x, y} in CSS pixels).
  window.cradle.scene = () => Module.ccall('cradle_scene', 'string', [], []);
  window.cradle.popup = () => Module.ccall('cradle_popup', 'string', [], []);
  window.cradle.locate = (image) => {
    const found = Module.ccall('cradle_locate', 'string', ['string'], [String(image)]);
    if (!found) return null;
    const [x, y] = found.split(' ').map(Number);
    return { x, y };
  };

  // The mean milliseconds of the game's frames since the last call (the
  // benchmark), and the frames played so far.
  window.cradle.takeFrameWork = () => Module.ccall('cradle_frame_work', 'number', [], []);
  window.cradle.frames = () => Module.ccall('cradle_frames', 'number', [], []);

  // --- Fullscreen ----------------------------------------------------------
  const fullscreenButton = $('fullscreen');
  const root = document.documentElement;
  const canFullscreen = !automation && !!(root.requestFullscreen || root.webkitRequestFullscreen);
  function followFullscreen() {
    const full = !!(document.fullscreenElement || document.webkitFullscreenElement);
    fullscreenButton.hidden = !canFullscreen || full || !window.cradle.startedAt;
  }
  fullscreenButton.addEventListener('click', () => {
    (root.requestFullscreen || root.webkitRequestFullscreen).call(root).catch?.(() => {});
    $('canvas').focus();
  });
  document.addEventListener('fullscreenchange', followFullscreen);
  document.addEventListener('webkitfullscreenchange', followFullscreen);

  // --- The module ----------------------------------------------------------
  window.Module = {
    canvas: $('canvas'),
    arguments: automation ? automationArguments() : params.has('level') ? ['--level', params.get('level')] : [],
    preRun: [() => {
      const FS = Module.FS;
      FS.mkdir('/data');
      FS.mount(Module.IDBFS, {}, '/data');
      Module.addRunDependency('cradle-store');
      FS.syncfs(true, (error) => {
        if (error) console.error('cradle: the store could not be read from the browser:', error);
        if (automation && params.has('store') && params.get('store') !== 'saved')
          FS.writeFile('/tmp/setup-store.json', params.get('store') + '\n');
        Module.removeRunDependency('cradle-store');
      });
    }],
    instantiateWasm(imports, done) {
      fetchWithProgress('index.wasm', 'wasm')
        .then((bytes) => WebAssembly.instantiate(bytes, imports))
        .then((result) => done(result.instance))
        .catch((error) => showProblem('The game could not be loaded: ' + error.message));
      return {};
    },
    setStatus(text) {
      // "Downloading data... (LOADED/TOTAL)" while the pack downloads.
      const match = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (match) {
        progress.data = [Number(match[1]), Number(match[2])];
        showProgress();
      }
    },
    monitorRunDependencies() {},
    print: (text) => console.log(text),
    // The game's own lines are notes; only the host's ("cradle: ...") are errors.
    printErr: (text) => (text.startsWith('cradle:') ? console.error : console.log)(text),
    cradleWriteThrough: writeThrough,
    cradleStarted(started) {
      $('loading').hidden = true;
      if (!started) {
        showProblem('The game could not start in this browser (the console says why).');
        rejectReady(new Error('the game did not start'));
        return;
      }
      window.cradle.startedAt = performance.now();
      // The drawing buffer's size (resolution.js, ?resolution=).
      window.cradle.resolution = window.CradleResolution.start({
        parameter: params.get('resolution'), automation, canvas: $('canvas'),
        apply: (scale) => Module._cradle_set_resolution(scale),
      });
      requestAnimationFrame(() => {
        window.cradle.firstFrameAt = performance.now();
      });
      followFullscreen();
      $('canvas').focus();
      resolveReady();
    },
  };
  window.addEventListener('error', (event) => {
    if (!window.cradle.startedAt) showProblem('The game could not be loaded: ' + event.message);
  });

  // The hidden tab is the game's background; a closed page saves too.
  document.addEventListener('visibilitychange', () => {
    if (window.cradle.startedAt && !automation) Module._cradle_page_hidden(document.hidden ? 1 : 0);
  });
  window.addEventListener('pagehide', () => {
    if (window.cradle.startedAt && !automation) Module._cradle_page_hidden(1);
  });
  window.addEventListener('pageshow', (event) => {
    if (event.persisted && window.cradle.startedAt && !automation) Module._cradle_page_hidden(0);
  });
})();
