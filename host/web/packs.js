// The game's pictures and sounds in packs (docs/web.md). packs.json names
// them: the first pack (the title, the level map, the loading screen, what
// the levels share, the music) is in the file system before the game starts;
// each level's pack follows in the background, in play order, and the game
// waits on its loading screen for a level whose pack has not come yet
// (host/web/WebPacks.cpp tells it which). The level the game wants next is
// fetched before the others. With ?automation every pack is in before the
// start, as on the desktop.
//
// Progress of what the start waits for goes to cradlePacks.onProgress(loaded,
// total), which the page's bar sets. The sizes come from packs.json, not
// from Content-Length, which a server that compresses gives for the
// compressed bytes.
'use strict';
window.cradlePacks = (function () {
  const root = '/assets/';
  // The first pack's bytes stay, as a level's copy of a file in it is read from there.
  let firstBytes = null;
  let module = null;
  let declared = false;
  const states = new Map(); // name -> { pack, loaded, fetching: Promise|null, arrived }
  // Resolves once every pack is in.
  let everyPackIn;
  const everyPack = new Promise((resolve) => {
    everyPackIn = resolve;
  });

  // Download starts at once, while the wasm downloads too.
  const index = fetch('packs.json', { cache: 'no-cache' }).then((response) => {
    if (!response.ok) throw new Error('packs.json: ' + response.status + ' ' + response.statusText);
    return response.json();
  }).then((json) => {
    for (const pack of json.packs) states.set(pack.name, { pack, loaded: 0, fetching: null, arrived: false });
    report();
    return json;
  });
  const everything = new URLSearchParams(location.search).has('automation');
  let firstWanted = null;
  function startFirst() {
    if (!firstWanted) {
      firstWanted = index.then((json) => {
        const names = everything ? json.packs.map((p) => p.name) : [json.packs[0].name];
        return Promise.all(names.map((name) => fetchPack(name).then((bytes) => [name, bytes])));
      });
    }
    return firstWanted;
  }
  // Without ?automation only the first pack is waited for; start it now.
  startFirst().catch(() => {});

  function report() {
    if (!states.size) return;
    let loaded = 0, total = 0;
    for (const state of states.values()) {
      if (!everything && state.pack !== firstPack()) continue;
      loaded += state.loaded;
      total += state.pack.bytes;
    }
    if (window.cradlePacks.onProgress) window.cradlePacks.onProgress(loaded, total);
  }
  function firstPack() {
    return states.values().next().value.pack;
  }

  // The pack's bytes, counted as they come.
  function fetchPack(name) {
    const state = states.get(name);
    if (state.fetching) return state.fetching;
    state.fetching = (async () => {
      const response = await fetch(state.pack.file);
      if (!response.ok) throw new Error(state.pack.file + ': ' + response.status + ' ' + response.statusText);
      const bytes = new Uint8Array(state.pack.bytes);
      const reader = response.body.getReader();
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        if (state.loaded + value.length > bytes.length) throw new Error(state.pack.file + ': longer than packs.json says');
        bytes.set(value, state.loaded);
        state.loaded += value.length;
        report();
        progress(name);
      }
      if (state.loaded !== bytes.length) throw new Error(state.pack.file + ': shorter than packs.json says');
      return bytes;
    })();
    state.fetching.catch((error) => {
      console.error('cradle: ' + error.message);
      // Tried again when next wanted.
      state.fetching = null;
      state.loaded = 0;
    });
    return state.fetching;
  }

  // Every file of the pack into /assets; a file whose bytes the first pack
  // holds is read from there.
  function mount(name, bytes) {
    const FS = module.FS;
    const state = states.get(name);
    if (name === firstPack().name) firstBytes = bytes;
    try { FS.mkdir(root); } catch (e) { /* there already */ }
    for (const [file, [from, offset, size]] of Object.entries(state.pack.files)) {
      const source = from === name ? bytes : firstBytes;
      FS.writeFile(root + file, source.subarray(offset, offset + size));
    }
    state.arrived = true;
    if ([...states.values()].every((each) => each.arrived)) everyPackIn();
  }

  function progress(name) {
    const state = states.get(name);
    if (!declared || state.arrived) return;
    module.ccall('cradle_pack_expected', null, ['string', 'number'], [name, state.loaded / Math.max(1, state.pack.bytes)]);
  }

  // Level packs one after another in play order; a wanted one at once, and
  // the queue starts no other pack until it is in (the link is the game's).
  let queueRunning = false;
  let wanted = Promise.resolve();
  async function fetchInOrder() {
    if (queueRunning) return;
    queueRunning = true;
    for (const [name, state] of states) {
      await wanted;
      if (state.arrived) continue;
      try {
        await arrive(name);
      } catch (error) {
        // Left for a later want; the next one is tried.
      }
    }
    queueRunning = false;
  }
  async function arrive(name) {
    const state = states.get(name);
    const bytes = await fetchPack(name);
    if (state.arrived) return;
    mount(name, bytes);
    module.ccall('cradle_pack_arrived', null, ['string'], [name]);
  }

  return {
    // From the page's preRun: holds the start until the first pack (or,
    // with ?automation, every pack) is in the file system.
    preRun(Module) {
      module = Module;
      Module.addRunDependency('cradle-packs');
      report();
      startFirst().then((packs) => {
        for (const [name, bytes] of packs) mount(name, bytes);
        Module.removeRunDependency('cradle-packs');
      }).catch((error) => {
        if (Module.cradlePackProblem) Module.cradlePackProblem(error);
      });
    },
    // From the game, as it starts: the packs still on their way.
    declare() {
      declared = true;
      for (const [name, state] of states) {
        if (!state.arrived) progress(name);
      }
      // The queue starts once the title's first frame is up (or after a
      // second, in a tab that draws no frames while hidden).
      requestAnimationFrame(() => setTimeout(fetchInOrder, 0));
      setTimeout(fetchInOrder, 1000);
    },
    // From the game: a level is next.
    // A wanted pack that could not be fetched (the link dropped) is tried
    // again every few seconds: the game waits for it.
    want(name) {
      if (!states.has(name) || states.get(name).arrived) return;
      const coming = arrive(name).catch(() => setTimeout(() => window.cradlePacks.want(name), 3000));
      wanted = Promise.all([wanted, coming]);
    },
    // For the tests and the benchmark: which packs are in.
    arrived() {
      return [...states].filter(([, state]) => state.arrived).map(([name]) => name);
    },
    // Once every pack is in (the offline worker waits for it).
    everyPack,
    index,
  };
})();
