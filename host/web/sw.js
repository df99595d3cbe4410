// The page's service worker (docs/web.md): keeps the whole build in the
// browser, so that a page loaded once starts with no network.
//
// Every build comes with build-files.json (tools/web/build_files.py): each
// file of the site with its SHA-256, and the build's name, derived from all
// of them. A build is kept in a cache of its own, "cradle-build-NAME", filled
// whole and checked file by file before it counts; an updated build is
// fetched in the background while the kept one plays, and taken at the next
// start. A page gets all its files from the build its own page came from,
// so two builds' files never meet (index.js and index.wasm must match).
'use strict';

const PREFIX = 'cradle-build-';
const STATE_CACHE = 'cradle-state';
const LIST = 'build-files.json';
const scope = new URL(self.registration.scope);

// Which build plays now, which is ready for the next start, and which build
// each open page started with (kept in a cache, as a worker may be stopped
// between two requests of one page).
async function readState() {
  const cache = await caches.open(STATE_CACHE);
  const stored = await cache.match(new Request(scope.href + 'state'));
  const state = stored ? await stored.json().catch(() => ({})) : {};
  return { current: state.current || null, next: state.next || null, pages: state.pages || {} };
}

async function writeState(state) {
  const cache = await caches.open(STATE_CACHE);
  await cache.put(new Request(scope.href + 'state'), new Response(JSON.stringify(state),
    { headers: { 'Content-Type': 'application/json' } }));
}

// One change of the state at a time: requests of several pages interleave.
let stateChain = Promise.resolve();
function changeState(change) {
  const step = stateChain.then(async () => {
    const state = await readState();
    const result = await change(state);
    await writeState(state);
    return result;
  });
  stateChain = step.catch(() => {});
  return step;
}

// The file of the build a URL names ('' for the page itself), or null for
// anything else (the worker, the list, other sites).
function buildPath(url) {
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  const path = url.pathname.slice(scope.pathname.length);
  return path === '' || path === 'index.html' ? 'index.html' : path;
}

function fileRequest(path) {
  return new Request(scope.href + path);
}

async function sha256(buffer) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', buffer));
  return Array.from(digest, (byte) => byte.toString(16).padStart(2, '0')).join('');
}

// The server's list, or null when it cannot be had (offline).
async function fetchList() {
  try {
    const response = await fetch(scope.href + LIST, { cache: 'no-store' });
    if (!response.ok) return null;
    const list = await response.json();
    return list && typeof list.build === 'string' && Array.isArray(list.files) ? list : null;
  } catch (e) {
    return null;
  }
}

// One file whose bytes must be those of the list: from the HTTP cache when it
// holds them, else fetched afresh. Null when the server has other bytes
// (a build being copied in place): this build is not to be kept.
async function fetchChecked(file) {
  for (const mode of ['no-cache', 'reload']) {
    const response = await fetch(fileRequest(file.path), { cache: mode });
    if (!response.ok) throw new Error(`${file.path}: ${response.status}`);
    const bytes = await response.arrayBuffer();
    if (await sha256(bytes) === file.sha256) {
      const headers = new Headers(response.headers);
      // The stored bytes are the plain ones, whatever the server's encoding.
      headers.delete('Content-Encoding');
      headers.set('Content-Length', String(bytes.byteLength));
      return new Response(bytes, { status: 200, headers });
    }
  }
  return null;
}

// Fills the cache of the list's build, taking files whose bytes a kept build
// already has from there; the list goes in last, marking the build whole.
const filling = new Map();
function keepBuild(list, state) {
  if (filling.has(list.build)) return filling.get(list.build);
  const done = (async () => {
    const name = PREFIX + list.build;
    const cache = await caches.open(name);
    if (await cache.match(fileRequest(LIST))) return true;
    const kept = [state.current, state.next].filter((build) => build && build !== list.build);
    const keptLists = await Promise.all(kept.map(async (build) => {
      const other = await caches.open(PREFIX + build);
      const stored = await other.match(fileRequest(LIST));
      return stored ? { other, list: await stored.json() } : null;
    }));
    for (const file of list.files) {
      if (await cache.match(fileRequest(file.path))) continue;
      let response = null;
      for (const found of keptLists) {
        if (found && found.list.files.some((f) => f.path === file.path && f.sha256 === file.sha256)) {
          response = await found.other.match(fileRequest(file.path));
          if (response) break;
        }
      }
      if (!response) response = await fetchChecked(file);
      if (!response) {
        await caches.delete(name);
        return false;
      }
      await cache.put(fileRequest(file.path), response);
    }
    await cache.put(fileRequest(LIST), new Response(JSON.stringify(list),
      { headers: { 'Content-Type': 'application/json' } }));
    return true;
  })().catch((error) => {
    console.warn('cradle: the game could not be kept for offline play:', error && error.message);
    return false;
  }).finally(() => {
    filling.delete(list.build);
  });
  filling.set(list.build, done);
  return done;
}

// Looks for a newer build on the server; once it is kept whole it is the
// next start's. Then drops every build no open page and no start needs
// (`starting` is the page being started, perhaps not among the open ones yet).
async function lookForUpdate(starting) {
  const list = await fetchList();
  const state = await readState();
  if (list && list.build !== state.current && list.build !== state.next && await keepBuild(list, state)) {
    await changeState((s) => {
      if (s.current) s.next = list.build;
      else s.current = list.build;
    });
  }
  await dropUnusedBuilds(starting);
}

async function dropUnusedBuilds(starting) {
  const open = new Set((await self.clients.matchAll({ type: 'window', includeUncontrolled: true })).map((c) => c.id));
  if (starting) open.add(starting);
  const state = await changeState((s) => {
    for (const id of Object.keys(s.pages)) {
      if (!open.has(id)) delete s.pages[id];
    }
    return s;
  });
  // A build being filled now is needed too.
  const needed = new Set([state.current, state.next, ...Object.values(state.pages), ...filling.keys()].filter(Boolean));
  for (const name of await caches.keys()) {
    if (name.startsWith(PREFIX) && !needed.has(name.slice(PREFIX.length))) await caches.delete(name);
  }
}

self.addEventListener('install', (event) => {
  // The build the first page came with is kept at once, so that the
  // next start can be offline.
  event.waitUntil((async () => {
    const list = await fetchList();
    if (list) {
      const state = await readState();
      if (await keepBuild(list, state) && !state.current) await changeState((s) => { s.current = list.build; });
    }
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    // Caches of other names are not the game's builds (older workers' too).
    for (const name of await caches.keys()) {
      if (name !== STATE_CACHE && !name.startsWith(PREFIX)) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// A start: the next build if one is ready, else the current one; the page
// that results plays that build to its end.
async function startPage(event) {
  const build = await changeState((s) => {
    if (s.next) {
      s.current = s.next;
      s.next = null;
    }
    if (s.current && event.resultingClientId) s.pages[event.resultingClientId] = s.current;
    return s.current;
  });
  const cache = build && await caches.open(PREFIX + build);
  const page = cache && await cache.match(fileRequest('index.html'));
  if (build && !page) {
    // The browser cleared the kept build: this page comes from the network,
    // and the server's build is kept afresh.
    await changeState((s) => {
      if (s.current === build) s.current = null;
      delete s.pages[event.resultingClientId];
    });
  }
  event.waitUntil(lookForUpdate(event.resultingClientId));
  return page || fetch(event.request);
}

async function buildFile(event, path) {
  const state = await readState();
  const build = state.pages[event.clientId] || state.current;
  if (build) {
    const cache = await caches.open(PREFIX + build);
    const kept = await cache.match(fileRequest(path));
    if (kept) return kept;
  }
  return fetch(event.request);
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  // HEAD (the page asks for sizes) and everything but reading goes to the
  // network as it is.
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  const path = buildPath(url);
  if (path === null || path === LIST || path === 'sw.js') return;
  if (request.mode === 'navigate') {
    // The page whatever its query (?level=N); other addresses are not the game's.
    if (path === 'index.html') event.respondWith(startPage(event));
    return;
  }
  event.respondWith(buildFile(event, path));
});
