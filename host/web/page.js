// The page around the game (docs/web.md): checks what the browser can do,
// The page around the game (docs/web.md): checks what the browser can do,
// shows the loading bar while the game's files download and are checked
// (loader.js) with the first of its packs of pictures and sounds (packs.js),
// reads the store from IndexedDB and writes it back (store.js), and starts
// the game: in real time, or with ?automation as
// window.cradle.command(line). Problems are told in plain words, with the
// detail in the console.
'use strict';
(function () {
  const params = new URLSearchParams(location.search);
  const automation = params.has('automation');
  const $ = (id) => document.getElementById(id);

  // A message in plain words for the family; the detail for the console.
  const CANNOT_LOAD = 'The game could not be loaded. Reload the page to try again.';
  function showProblem(text, detail, reload = false) {
    if (detail) console.error('cradle:', detail && detail.message || detail);
    if (!$('problem').hidden) return;
    $('loading').hidden = true;
    $('problem').hidden = false;
    $('problem-text').textContent = text;
    $('problem-reload').hidden = !reload;
  }

  // A visitor who opened a test link sees what it is.
  if (automation) $('automation-note').hidden = false;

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

  // --- Loading: every file the game needs, in one bar -----------------------
  // The game's script and wasm (loader.js) and the packs it starts with
  // (packs.js), weighed by their bytes; the bar never
  // goes back and shows 100% only once the game has started.
  const progress = { files: [0, 0], packs: [0, 0] };
  let shownPercent = 0;
  function showProgress() {
    const loaded = progress.files[0] + progress.packs[0];
    const total = progress.files[1] + progress.packs[1];
    // Until both sizes are known the bar waits, so it cannot run ahead.
    if (!progress.files[1] || !progress.packs[1]) return;
    const percent = Math.max(shownPercent, Math.min(99, Math.floor(loaded * 100 / total)));
    shownPercent = percent;
    $('filled').style.width = percent + '%';
    $('percent').textContent = percent + '%';
  }
  window.cradlePacks.onProgress = (loaded, total) => {
    progress.packs = [loaded, total];
    showProgress();
  };
  const GAME_SCRIPT = 'index.js', WASM = 'index.wasm';
  // The wasm compiles while the rest still downloads.
  let compiled = null;
  const files = CradleLoader.load([GAME_SCRIPT, WASM], (fraction, loaded, total) => {
    progress.files = [loaded, total];
    showProgress();
  }, (name, bytes) => {
    if (name !== WASM) return;
    compiled = WebAssembly.compile(bytes);
    // A wasm that does not compile is told once the game would start.
    compiled.catch(() => {});
  });

  // --- The store in IndexedDB (store.js) -------------------------------------
  const STORE_FILE = '/data/store.json';
  // Whether the game reads the player's store (an automation page only with
  // store=saved; the others run on a store of their own).
  const gameReadsStore = !automation || params.get('store') === 'saved';
  const store = CradleStore.create({
    onTrouble: (problem) => {
      $('store-trouble').hidden = !problem;
    },
    onOthersChange: (text) => giveGame(text),
  });
  // The store's text until the game's file system has it (then null).
  let storeText = null, storeInFiles = false;
  const storeRead = store.read().then((text) => {
    storeText = text;
  });
  // What another tab saved (or a merge brought in), where the game reads it:
  // a running game saves its own unsaved changes over it at once.
  function giveGame(text) {
    if (!gameReadsStore) return;
    if (!storeInFiles) {
      storeText = text;
      return;
    }
    Module.FS.writeFile(STORE_FILE, text);
    if (window.cradle.startedAt) Module._cradle_store_changed();
  }
  // Set while the page is being hidden or closed: that save cannot wait.
  let closing = false;
  async function saveNow(urgent) {
    let mine;
    try {
      mine = Module.FS.readFile(STORE_FILE, { encoding: 'utf8' });
    } catch (e) {
      return;
    }
    const text = await store.save(mine, { urgent });
    if (text !== null) giveGame(text);
  }
  // One save waits behind the running one and takes what is on disk when
  // its turn comes; resolves once that is in IndexedDB (or has failed).
  let waiting = null, urgentWanted = false;
  function writeThrough() {
    if (storeHeld()) return Promise.resolve();
    urgentWanted = urgentWanted || closing;
    if (waiting) return waiting;
    waiting = store.settled().then(() => {
      waiting = null;
      const urgent = urgentWanted;
      urgentWanted = false;
      return saveNow(urgent);
    });
    return waiting;
  }

  // --- The store through the back-forward cache ----------------------------
  // A page kept in the back-forward cache (WebKit) is frozen where it stands:
  // an IndexedDB write started as it leaves stays open and blocks every later
  // page's read, so the game would never start again. While the page sits
  // there no write starts (the store is written after every save anyway);
  // what changed meanwhile is written once the page is shown again.
  let heldForCache = false, owedWrite = false;
  function storeHeld() {
    if (heldForCache) owedWrite = true;
    return heldForCache;
  }
  function holdStoreForCache(held) {
    heldForCache = held;
    if (!held && owedWrite) {
      owedWrite = false;
      writeThrough();
    }
  }
  // A store that could not be read in time (store.js gives up after 10 s):
  // the game starts afresh, saves nothing this visit, and says so.
  storeRead.then(() => {
    if (store.readOk() || !window.indexedDB) return;
    showNotice('Your saved progress could not be read just now, so the game starts from the beginning ' +
               'and saves nothing this time. Close the game and open it again to get your progress back.');
  });
  // A note over the game that a tap, or ten seconds, takes away.
  function showNotice(text) {
    const notice = $('notice');
    notice.textContent = text;
    notice.hidden = false;
    const hide = () => {
      notice.hidden = true;
    };
    notice.addEventListener('click', hide, { once: true });
    setTimeout(hide, 10000);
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

  // The fullscreen button, the portrait picture, installing and the offline
  // worker: install.js.

  // --- The module ----------------------------------------------------------
  // The game's own log lines (also in the headless `log` query) only with
  // ?log; the host's ("cradle: ...") and the store's lines always.
  const showLog = params.has('log');
  const gameLine = (text) => {
    if (/^cradle[: ]/.test(text)) console.error(text);
    else if (/^store /.test(text)) console.warn(text);
    else if (showLog) console.log(text);
  };
  window.Module = {
    canvas: $('canvas'),
    arguments: automation ? automationArguments() : params.has('level') ? ['--level', params.get('level')] : [],
    // index.js is started from a copy in memory; its neighbours are the page's.
    locateFile: (name) => new URL(name, document.baseURI).href,
    preRun: [() => window.cradlePacks.preRun(Module), () => {
      const FS = Module.FS;
      FS.mkdir('/data');
      Module.addRunDependency('cradle-store');
      storeRead.then(() => {
        if (storeText !== null) FS.writeFile(STORE_FILE, storeText);
        storeText = null;
        storeInFiles = true;
        if (automation && params.has('store') && params.get('store') !== 'saved')
          FS.writeFile('/tmp/setup-store.json', params.get('store') + '\n');
        Module.removeRunDependency('cradle-store');
      });
    }],
    instantiateWasm(imports, done) {
      files.then(() => compiled)
        .then((module) => WebAssembly.instantiate(module, imports).then((instance) => done(instance, module)))
        .catch((error) => showProblem(CANNOT_LOAD, error));
      return {};
    },
    setStatus() {},
    monitorRunDependencies() {},
    print: gameLine,
    printErr: gameLine,
    cradleWriteThrough: writeThrough,
    cradlePackProblem: (error) => showProblem(CANNOT_LOAD, error),
    cradleStarted(started) {
      $('loading').hidden = true;
      if (!started) {
        showProblem(automation ? 'This test page could not start: its address has a setting the game does not ' +
                                 'understand (the console says which).'
                               : 'The game could not start in this browser. Reload the page to try again.',
                    'the game did not start (the lines above say why)');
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
      $('canvas').focus();
      resolveReady();
    },
  };
  // The game starts once every file is in and checked: its script from the
  // bytes already fetched, so that the bar counted it too.
  files.then((bytes) => {
    const script = document.createElement('script');
    script.src = URL.createObjectURL(new Blob([bytes[GAME_SCRIPT]], { type: 'text/javascript' }));
    document.body.appendChild(script);
  }, (error) => showProblem(CANNOT_LOAD, error));
  window.addEventListener('error', (event) => {
    if (!window.cradle.startedAt) showProblem(CANNOT_LOAD, event.error || event.message);
  });

  // The game's background: the tab hidden, the page left or closed (whose
  // save cannot wait for the lock), the tablet upright.
  const pageHidden = (hidden, leaving = true) => {
    closing = !!hidden && leaving;
    try {
      Module._cradle_page_hidden(hidden ? 1 : 0);
    } finally {
      closing = false;
    }
  };
  // Each reason to pause (the tab hidden, the page left, the tablet upright in
  // install.js) holds the game in its background until all are gone.
  const pausedFor = new Set();
  window.cradle.pauseFor = (reason, paused) => {
    if (!window.cradle.startedAt || automation) return;
    const was = pausedFor.size > 0;
    if (paused) pausedFor.add(reason);
    else pausedFor.delete(reason);
    if (was !== pausedFor.size > 0) pageHidden(pausedFor.size > 0, reason !== 'upright');
  };
  document.addEventListener('visibilitychange', () => window.cradle.pauseFor('hidden', document.hidden));
  window.addEventListener('pagehide', (event) => {
    holdStoreForCache(event.persisted);
    window.cradle.pauseFor('left', true);
  });
  window.addEventListener('pageshow', (event) => {
    if (!event.persisted) return;
    window.cradle.pauseFor('left', false);
    window.cradle.pauseFor('hidden', document.hidden);
    holdStoreForCache(false);
  });

  // A reload from a message: the store is saved first.
  async function reloadKeepingStore() {
    if (window.cradle.startedAt && !automation) {
      pageHidden(true);
      await writeThrough();
    }
    location.reload();
  }
  $('problem-reload').addEventListener('click', reloadKeepingStore);

  // --- A lost drawing context ----------------------------------------------
  // The browser gives it back only to a page that asks (preventDefault);
  // the game then uploads its pictures again. Where it does not come back,
  // a message and a reload.
  const LOST_DRAWING = 'The game\'s picture was lost. Tap Reload to go on; the progress is kept.';
  let restoreTimer = null;
  $('canvas').addEventListener('webglcontextlost', (event) => {
    event.preventDefault();
    if (!window.cradle.startedAt) return;
    console.error('cradle: the drawing context was lost; waiting for the browser to give it back');
    Module._cradle_drawing_lost();
    // 10 s of a shown page: a hidden tab may get it back only when shown.
    const waitForRestore = () => {
      restoreTimer = setTimeout(() => {
        if (document.hidden) waitForRestore();
        else showProblem(LOST_DRAWING, 'the drawing context did not come back', true);
      }, 10000);
    };
    waitForRestore();
  });
  $('canvas').addEventListener('webglcontextrestored', () => {
    clearTimeout(restoreTimer);
    if (!window.cradle.startedAt) return;
    if (!Module._cradle_drawing_restored()) {
      showProblem(LOST_DRAWING, 'the drawing could not be set up again (the lines above say why)', true);
      return;
    }
    console.info('cradle: the drawing context is back');
    // Back after all, later than the message.
    if ($('problem-text').textContent === LOST_DRAWING) $('problem').hidden = true;
  });
})();
