// The page as a tablet's game (docs/web.md): the fullscreen button, the
// picture asking to turn a tablet held upright, the service worker that
// keeps the game for offline play (sw.js), and the request that the browser
// keep the store. None of it in ?automation, which tests the game alone.
'use strict';
(function () {
  const cradle = window.cradle;
  // page.js stopped early (no WebAssembly or WebGL): nothing to add.
  if (!cradle || cradle.automation) return;
  const $ = (id) => document.getElementById(id);
  const canvas = $('canvas');

  // --- Fullscreen ----------------------------------------------------------
  // The button sits in a corner of the game's picture, so it shows at the
  // start, fades after a few seconds, and comes back while the mouse moves.
  const BUTTON_SHOWN_MS = 4000;
  const button = $('fullscreen');
  const root = document.documentElement;
  const canFullscreen = !!(root.requestFullscreen || root.webkitRequestFullscreen);
  const installed = () => ['fullscreen', 'standalone'].some((mode) => matchMedia(`(display-mode: ${mode})`).matches) ||
                          navigator.standalone === true;
  const isFullscreen = () => !!(document.fullscreenElement || document.webkitFullscreenElement);
  let fadeTimer = 0;

  function showButton() {
    button.hidden = !canFullscreen || installed() || isFullscreen() || !cradle.startedAt;
    if (button.hidden) return;
    button.classList.remove('faded');
    clearTimeout(fadeTimer);
    fadeTimer = setTimeout(() => button.classList.add('faded'), BUTTON_SHOWN_MS);
  }

  function enterFullscreen() {
    try {
      // iPadOS before 16.4 has only the prefixed call, which returns nothing.
      const answer = (root.requestFullscreen || root.webkitRequestFullscreen).call(root);
      if (answer && typeof answer.catch === 'function') answer.catch(() => {});
    } catch (e) {
      // Refused: the game plays on in the window.
    }
    canvas.focus();
  }

  button.addEventListener('click', enterFullscreen);
  document.addEventListener('fullscreenchange', showButton);
  document.addEventListener('webkitfullscreenchange', showButton);
  window.addEventListener('pointermove', (event) => {
    if (event.pointerType === 'mouse') showButton();
  });
  document.addEventListener('visibilitychange', () => {
    if (!document.hidden) showButton();
  });

  // --- A tablet held upright -----------------------------------------------
  // The game is drawn for a landscape screen: on a touch screen held upright
  // a picture of a tablet turning covers the paused game until it is turned.
  // A desktop window of any shape plays on as it is.
  const turn = $('turn');
  const touchScreen = () => matchMedia('(pointer: coarse)').matches;
  function followOrientation() {
    const upright = touchScreen() && window.innerHeight > window.innerWidth;
    turn.hidden = !upright;
    cradle.pauseFor('upright', upright);
  }
  window.addEventListener('resize', followOrientation);
  window.addEventListener('orientationchange', followOrientation);

  // --- Keeping the game and its store --------------------------------------
  // The worker needs a secure page (https, or localhost and 127.0.0.1).
  function registerWorker() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register('sw.js', { scope: './' }).catch((error) => {
      console.warn('cradle: the game cannot be kept for offline play:', error && error.message);
    });
  }

  // Asked once ever, at the player's first touch (some browsers ask the
  // player), so that the browser does not clear the store to make room.
  const PERSIST_ASKED = 'cradle.persistAsked';
  function askToKeepStore() {
    if (!navigator.storage || !navigator.storage.persist) return;
    try {
      if (localStorage.getItem(PERSIST_ASKED)) return;
      localStorage.setItem(PERSIST_ASKED, '1');
    } catch (e) {
      return;
    }
    navigator.storage.persisted().then((kept) => kept || navigator.storage.persist())
      .then((kept) => console.log('cradle: the browser ' + (kept ? 'keeps' : 'may clear') + ' the store'))
      .catch(() => {});
  }

  cradle.ready.then(() => {
    showButton();
    followOrientation();
    window.addEventListener('pointerdown', askToKeepStore, { once: true });
  }, () => {});
  // The worker keeps the whole build, so it comes once the page's own packs
  // are in: on a weak link it would otherwise share the link with the pack
  // the child is waiting for, and it finds the packs in the browser's cache.
  Promise.all([cradle.ready, window.cradlePacks.everyPack]).then(registerWorker, () => {});
})();
