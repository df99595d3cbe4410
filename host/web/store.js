// The player's store in the browser (docs/web.md): the text of
// /data/store.json kept in IndexedDB, shared by every tab of the site.
//
// A save writes only this game's changes over what IndexedDB holds now, as
// the desktop does over its file: under a lock every tab of the site shares
// (the Web Locks API, where the browser has it; the read and the write are
// one IndexedDB transaction either way), the entry is read again, the keys
// this tab changed since it last read or wrote it are put in, and the whole
// is written back. Other tabs hear of it (BroadcastChannel) and take the new
// values where their game reads them.
//
// Every operation settles: a write that fails (a full disk, a damaged
// entry, no IndexedDB at all) says why in the console, reports trouble, and
// is tried again at the next save. Earlier builds kept the entry in
// emscripten's IDBFS layout ({timestamp: Date, mode, contents}), which this
// keeps, so progress saved by them is read back.
'use strict';
window.CradleStore = (function () {
  const DATABASE = '/data', VERSION = 21, OBJECTS = 'FILE_DATA', KEY = '/data/store.json';
  const LOCK = 'cradle-store', CHANNEL = 'cradle-store';
  const FILE_MODE = 0o100644;
  // A write that has not finished by then (a browser that never answers)
  // counts as failed, so that later saves are not stuck behind it.
  const WRITE_TIME_LIMIT_MS = 10000;
  // As the game's own reader: a store is a few dozen small values.
  const LARGEST_TEXT = 4 << 20;

  const say = (...words) => console.info('cradle store:', ...words);
  const complain = (...words) => console.error('cradle store:', ...words);

  // The top-level members of a JSON object as key -> the value's own text,
  // so that a merge keeps every value exactly as the game wrote it (1.0
  // stays a float). Null for a text that is not one JSON object. Nested
  // values are skipped by counting brackets, never by recursion.
  function membersOf(text) {
    if (typeof text !== 'string' || text.length > LARGEST_TEXT) return null;
    try {
      const parsed = JSON.parse(text);
      if (!parsed || typeof parsed !== 'object' || Array.isArray(parsed)) return null;
    } catch (e) {
      return null;
    }
    const members = new Map();
    let at = text.indexOf('{') + 1;
    const skipSpace = () => { while (/\s/.test(text[at])) ++at; };
    const stringEnd = (start) => {
      let i = start + 1;
      while (text[i] !== '"') i += text[i] === '\\' ? 2 : 1;
      return i + 1;
    };
    for (;;) {
      skipSpace();
      if (text[at] === '}') break;
      const keyEnd = stringEnd(at);
      const key = JSON.parse(text.slice(at, keyEnd));
      at = keyEnd;
      skipSpace();
      ++at;  // ':'
      skipSpace();
      const start = at;
      let depth = 0;
      while (at < text.length) {
        const c = text[at];
        if (c === '"') {
          at = stringEnd(at);
          continue;
        }
        if (c === '[' || c === '{') ++depth;
        else if (c === ']' || c === '}') {
          if (depth === 0) break;
          --depth;
        } else if (c === ',' && depth === 0) break;
        ++at;
      }
      members.set(key, text.slice(start, at).trim());
      if (text[at] === ',') ++at;
    }
    return members;
  }

  function textOf(members) {
    const lines = [...members].map(([key, value]) => '    ' + JSON.stringify(key) + ': ' + value);
    return lines.length ? '{\n' + lines.join(',\n') + '\n}\n' : '{}\n';
  }

  // What IndexedDB holds now, with `mine` (changed since `base`) put in.
  function merged(base, mine, theirs) {
    const result = new Map(theirs);
    let changed = false;
    for (const key of new Set([...base.keys(), ...mine.keys()])) {
      if (mine.get(key) === base.get(key)) continue;
      changed = true;
      if (mine.has(key)) result.set(key, mine.get(key));
      else result.delete(key);
    }
    return { result, changed };
  }

  const sameMembers = (a, b) => a.size === b.size && [...a].every(([key, value]) => b.get(key) === value);

  // The entry's text (null: none, or not readable) and whether the entry
  // is sound; a damaged one is said once for each time it is found.
  function readEntry(entry) {
    if (entry === undefined) return { text: null, sound: true };
    const contents = entry && entry.contents;
    if (!(contents instanceof Uint8Array) && !(contents instanceof ArrayBuffer)) {
      complain('the saved entry is damaged (no contents); starting from the game\'s defaults, and the next save replaces it');
      return { text: null, sound: false };
    }
    let text;
    try {
      text = new TextDecoder('utf-8', { fatal: true }).decode(contents);
    } catch (e) {
      complain('the saved entry is not text; starting from the game\'s defaults, and the next save replaces it');
      return { text: null, sound: false };
    }
    if (entry.timestamp instanceof Date) return { text, sound: true };
    say('the saved entry is damaged (its time is not a date); its values are read, and the next save replaces it');
    return { text, sound: false };
  }

  function withTimeLimit(promise, what) {
    let timer;
    const late = new Promise((resolve, reject) => {
      timer = setTimeout(() => reject(new Error(what + ' did not finish in ' + WRITE_TIME_LIMIT_MS / 1000 + ' s')),
                         WRITE_TIME_LIMIT_MS);
    });
    return Promise.race([promise, late]).finally(() => clearTimeout(timer));
  }

  function openDatabase() {
    return new Promise((resolve, reject) => {
      if (!window.indexedDB) throw new Error('this browser has no IndexedDB (a private window of some browsers)');
      const request = indexedDB.open(DATABASE, VERSION);
      request.onupgradeneeded = () => {
        const database = request.result;
        if (!database.objectStoreNames.contains(OBJECTS))
          database.createObjectStore(OBJECTS).createIndex('timestamp', 'timestamp', { unique: false });
      };
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error || new Error('IndexedDB could not be opened'));
      request.onblocked = () => reject(new Error('IndexedDB is held by an older page of this site'));
    });
  }

  // One transaction on the entry: `change(text, sound)` sees what is stored
  // now and returns the text to write, or null to write nothing. Resolves
  // with the stored text afterwards.
  function transact(database, mode, change) {
    return new Promise((resolve, reject) => {
      const transaction = database.transaction(OBJECTS, mode);
      const objects = transaction.objectStore(OBJECTS);
      let now = null;
      const request = objects.get(KEY);
      request.onsuccess = () => {
        const found = readEntry(request.result);
        now = found.text;
        const text = change ? change(now, found.sound) : null;
        if (text !== null) {
          objects.put({ timestamp: new Date(), mode: FILE_MODE, contents: new TextEncoder().encode(text) }, KEY);
          now = text;
        }
      };
      transaction.oncomplete = () => resolve(now);
      // A full disk aborts the transaction (QuotaExceededError).
      transaction.onabort = () => reject(transaction.error || new Error('the write was aborted'));
    });
  }

  // The store of this page. `onTrouble(problem)` is called with a text when
  // progress cannot be kept, and with null once it can again;
  // `onOthersChange(text)` when another tab saved (the text to give the game).
  function create({ onTrouble = () => {}, onOthersChange = () => {} } = {}) {
    let database = null;
    let base = new Map();  // the entry as this tab last read or wrote it
    let queue = Promise.resolve();
    let troubled = null;
    let lastComplaint = null;
    // Whether the game started from what is stored: a game that started
    // from its defaults because the store could not be read (or answered
    // too late) must not save them over the player's progress.
    let readOk = false;
    const channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel(CHANNEL) : null;

    const trouble = (problem) => {
      if (problem === troubled) return;
      troubled = problem;
      onTrouble(problem);
    };
    // One operation at a time in this tab; it never rejects.
    const inTurn = (operation) => {
      const next = queue.then(operation);
      queue = next.catch(() => {});
      return next;
    };
    // Across tabs.
    const locked = (work) => (navigator.locks ? navigator.locks.request(LOCK, work) : work());

    async function connect() {
      if (!database) {
        database = await openDatabase();
        database.onversionchange = () => {
          database.close();
          database = null;
        };
      }
      return database;
    }

    // The text the game starts from (null: nothing saved, or no store).
    function read() {
      return inTurn(async () => {
        try {
          const text = await withTimeLimit(locked(async () => transact(await connect(), 'readonly')), 'reading');
          base = membersOf(text) || new Map();
          readOk = true;
          return text;
        } catch (error) {
          complain('progress cannot be read or kept in this browser:', error && error.message || error);
          trouble('progress cannot be kept in this browser');
          return null;
        }
      });
    }

    // Puts this game's changes (its file's text now) into the stored entry.
    // Resolves with the text the game's file should now hold (others'
    // changes in), or null when it holds the whole store already. An
    // `urgent` save (the page is closing) goes without waiting for the lock,
    // which may come too late; its one transaction still keeps it whole.
    function save(mine, { urgent = false } = {}) {
      return inTurn(async () => {
        if (!readOk) {
          if (lastComplaint !== 'unread') say('nothing is saved in this visit: the saved progress could not be read at the start');
          lastComplaint = 'unread';
          trouble('progress is not being kept');
          return null;
        }
        const own = membersOf(mine) || new Map();
        let result = null;
        try {
          let wrote = false;
          const write = async () => transact(await connect(), 'readwrite', (storedText, sound) => {
            const theirs = membersOf(storedText) || new Map();
            const merge = merged(base, own, theirs);
            result = merge.result;
            // A damaged entry is replaced even when nothing changed.
            wrote = merge.changed || !sound || (storedText !== null && !membersOf(storedText));
            return wrote ? textOf(result) : null;
          });
          await withTimeLimit(urgent ? write() : locked(write), 'saving');
          base = result;
          if (troubled) say('progress is kept again');
          trouble(null);
          lastComplaint = null;
          if (wrote && channel) channel.postMessage('saved');
          return sameMembers(result, own) ? null : textOf(result);
        } catch (error) {
          // Once for each new reason, not at every save.
          const reason = String(error && error.message || error);
          if (reason !== lastComplaint) complain('progress could not be saved (it is tried again at the next save):', reason);
          lastComplaint = reason;
          trouble('progress is not being kept');
          database = null;
          return null;
        }
      });
    }

    // Another tab saved: what this tab's game should take.
    if (channel) {
      channel.onmessage = () => inTurn(async () => {
        try {
          const text = await withTimeLimit(transact(await connect(), 'readonly'), 'reading');
          const theirs = membersOf(text) || new Map();
          if (sameMembers(theirs, base)) return;
          base = theirs;
          onOthersChange(textOf(theirs));
          // The game holds what is stored now: its saves are safe again.
          readOk = true;
        } catch (error) {
          complain('another tab\'s progress could not be read:', error && error.message || error);
        }
      });
    }

    return { read, save, settled: () => queue, readOk: () => readOk };
  }

  return { create, membersOf };
})();
