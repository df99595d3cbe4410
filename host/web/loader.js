// Downloads the game's files with one progress bar over all of them
// (docs/web.md). The sizes come from files.json, written when the page is
// built, so the bar knows the whole from the start and needs nothing of the
// server: any correct server works, compressed (gzip, brotli: the browser
// hands over the bytes unpacked, however many Content-Length counted),
// chunked, with or without a length. A file with a build-time hash is
// checked before it is used; a file cut short or changed is refused.
'use strict';
window.CradleLoader = (function () {
  const MANIFEST = 'files.json';

  // A load failure with words for the console; the page shows its own.
  class LoadError extends Error {}

  async function manifest() {
    try {
      const response = await fetch(MANIFEST, { cache: 'no-cache' });
      if (!response.ok) throw new Error(MANIFEST + ': ' + response.status + ' ' + response.statusText);
      const files = (await response.json()).files;
      if (!files || typeof files !== 'object') throw new Error(MANIFEST + ' lists no files');
      return files;
    } catch (error) {
      // A page copied without it still loads, unchecked.
      console.warn('cradle: the files cannot be checked (' + (error && error.message) + ')');
      return {};
    }
  }

  async function sha256Hex(bytes) {
    const digest = await crypto.subtle.digest('SHA-256', bytes);
    return Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join('');
  }

  // Whether the bytes are the file the page was built with.
  async function check(name, bytes, expected) {
    if (!expected) return;
    if (typeof expected.size === 'number' && bytes.byteLength !== expected.size)
      throw new LoadError(name + ' has ' + bytes.byteLength + ' bytes, not the ' + expected.size + ' it was built with' +
                          ' (a download cut short, or an old copy)');
    // Only pages of a secure origin (https, localhost) have the digest.
    if (expected.sha256 && window.crypto && crypto.subtle && await sha256Hex(bytes) !== expected.sha256)
      throw new LoadError(name + ' is not the file the page was built with (its SHA-256 differs)');
  }

  // Fetches every name at once; `onProgress(fraction, bytes, total)` never
  // goes back, and `onFile(name, bytes)` is called as each file is in and
  // checked. Resolves with name -> ArrayBuffer once all are.
  async function load(names, onProgress, onFile = () => {}) {
    const expected = await manifest();
    const loaded = {}, totals = {};
    let shown = 0;
    const report = () => {
      let done = 0, total = 0;
      for (const name of names) {
        // Until a file's size is known, it counts as at least what came.
        const size = Math.max(totals[name] || 0, loaded[name] || 0);
        done += loaded[name] || 0;
        total += size;
      }
      const fraction = total > 0 && names.every((name) => totals[name]) ? done / total : 0;
      if (fraction > shown) {
        shown = fraction;
        onProgress(shown, done, total);
      }
    };
    // The bytes of one file, through the browser's cache as `cache` says.
    const download = async (name, cache) => {
      loaded[name] = 0;
      totals[name] = expected[name] && expected[name].size;
      let response;
      try {
        response = await fetch(name, { cache });
      } catch (error) {
        throw new LoadError(name + ' could not be fetched: ' + (error && error.message || error));
      }
      if (!response.ok) throw new LoadError(name + ': ' + response.status + ' ' + response.statusText);
      // Without a build-time size, the length counts only when the bytes
      // arrive as sent.
      const length = Number(response.headers.get('Content-Length')) || 0;
      if (!totals[name] && length && !response.headers.get('Content-Encoding')) totals[name] = length;
      const parts = [];
      if (response.body && response.body.getReader) {
        const reader = response.body.getReader();
        for (;;) {
          const { done, value } = await reader.read();
          if (done) break;
          parts.push(value);
          loaded[name] += value.length;
          report();
        }
      } else {
        const bytes = new Uint8Array(await response.arrayBuffer());
        parts.push(bytes);
        loaded[name] = bytes.length;
      }
      totals[name] = totals[name] || loaded[name];
      const bytes = new Uint8Array(loaded[name]);
      let at = 0;
      for (const part of parts) {
        bytes.set(part, at);
        at += part.length;
      }
      return bytes.buffer;
    };
    const one = async (name) => {
      let bytes = await download(name, 'default');
      try {
        await check(name, bytes, expected[name]);
      } catch (error) {
        // An old copy in a cache beside a new files.json: once more from
        // the server itself.
        if (!(error instanceof LoadError)) throw error;
        console.warn('cradle: ' + error.message + '; fetching it again');
        bytes = await download(name, 'reload');
        await check(name, bytes, expected[name]);
      }
      report();
      onFile(name, bytes);
      return [name, bytes];
    };
    return Object.fromEntries(await Promise.all(names.map(one)));
  }

  return { load, LoadError };
})();
