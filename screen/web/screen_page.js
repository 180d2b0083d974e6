// The screen's side on the page's main thread: the canvas, the passes, the
// keyboard and focus. The painter's thread calls openPage, closePage and
// failPage and waits while the main thread runs them (in the single-thread
// build they are plain calls, and the painter's loop itself makes the passes:
// screen_page_single.js). The page itself (page/page.js) provides
// Module.pageRunning and Module.pageFailed.
mergeInto(LibraryManager.library, {
  $pageScreen: {
    context: null,
    // Not shared memory, which an ImageData cannot wrap: each pass copies
    // its rows here first.
    image: null,
    timer: 0,
    stopped: false,
    listening: null,
    passes: 0,
    // The single-thread build's turns: the channel its page posts to itself
    // on, and how to wake the sleeping loop.
    turns: null,
    resume: null,
  },

  $pageScreenActive: function() {
    return document.hasFocus() && document.visibilityState === 'visible';
  },

  // Puts the rows the pass has taken, in count bands, on the page's canvas;
  // the first pass tells the page that the program runs.
  $pageScreenDraw__deps: ['$pageScreen'],
  $pageScreenDraw: function(count) {
    if (count > 0) {
      var bands = _pageBands() >> 2;
      var pixels = _pagePixels();
      var rowBytes = 640 * 4;
      for (var band = 0; band < count; ++band) {
        var first = HEAP32[bands + 2 * band];
        var rows = HEAP32[bands + 2 * band + 1];
        var start = first * rowBytes;
        var end = start + rows * rowBytes;
        pageScreen.image.data.set(HEAPU8.subarray(pixels + start, pixels + end), start);
        pageScreen.context.putImageData(pageScreen.image, 0, 0, 0, first, 640, rows);
      }
    }
    if (++pageScreen.passes === 1) Module.pageRunning();
    // A page may follow the passes (the benchmark's page times them).
    if (Module.pagePassed) Module.pagePassed();
  },

#if USE_PTHREADS
  $pageScreenPass__deps: ['$pageScreen', '$pageScreenActive', '$pageScreenDraw'],
  $pageScreenPass: function() {
    pageScreenDraw(_runPagePass(pageScreenActive() ? 1 : 0));
    // A pause of 10 ms after each pass, however long the pass took.
    if (!pageScreen.stopped) pageScreen.timer = setTimeout(pageScreenPass, 10);
  },
#endif

  // Only the keys the program reads lose their default action (Space would
  // scroll the page); every other key still works as on any page.
#if USE_PTHREADS
  $pageScreenListen__deps: ['$pageScreen', '$pageScreenPass'],
#else
  $pageScreenListen__deps: ['$pageScreen'],
#endif
  $pageScreenListen: function() {
    var used = {Escape: true, Enter: true, NumpadEnter: true, Space: true};
    var listening = new AbortController();
    var options = {signal: listening.signal};
    function withCode(event, note) {
      if (used[event.code]) event.preventDefault();
      if (!document.hasFocus()) return;
      var stack = stackSave();
      note(allocateUTF8OnStack(event.code));
      stackRestore(stack);
    }
    window.addEventListener('keydown', function(event) {
      // A key an input method is composing with is the input method's, not
      // a press: its default action stays too.
      if (event.isComposing || event.keyCode === 229) return;
      withCode(event, function(code) { _notePageKeyDown(code, event.repeat ? 1 : 0); });
    }, options);
    window.addEventListener('keyup', function(event) {
      withCode(event, function(code) { _notePageKeyUp(code); });
    }, options);
    // A page gets no key-up for a key let go while it is not active.
    var changed = function() { _notePageActivationChange(); };
    window.addEventListener('focus', changed, options);
    window.addEventListener('blur', changed, options);
    document.addEventListener('visibilitychange', function() {
      changed();
#if USE_PTHREADS
      // A hidden page's timers are slowed to once a second or less: a page
      // that is shown again gets its next pass at once.
      if (document.visibilityState !== 'visible' || pageScreen.stopped) return;
      clearTimeout(pageScreen.timer);
      pageScreen.timer = setTimeout(pageScreenPass, 0);
#endif
    }, options);
    pageScreen.listening = listening;
  },

#if USE_PTHREADS
  openPage__deps: ['$pageScreen', '$pageScreenListen', '$pageScreenPass'],
#else
  openPage__deps: ['$pageScreen', '$pageScreenListen'],
#endif
  openPage__proxy: 'sync',
  openPage__sig: 'ii',
  openPage: function(title) {
    var canvas = document.getElementById('canvas');
    var context = canvas && canvas.getContext('2d', {alpha: false});
    if (!context) {
      Module.pageFailed('the page has no canvas to draw on');
      return 1;
    }
    // The page's own watchdog may have given up on a slow start meanwhile.
    if (document.documentElement.dataset.state !== 'starting') return 1;
    document.title = UTF8ToString(title);
    context.fillStyle = '#000';
    context.fillRect(0, 0, 640, 480);
    // A new ImageData is transparent: only opaque pixels may reach the canvas.
    var image = context.createImageData(640, 480);
    new Uint32Array(image.data.buffer).fill(0xFF000000);
    pageScreen.context = context;
    pageScreen.image = image;
    pageScreenListen();
#if USE_PTHREADS
    pageScreen.timer = setTimeout(pageScreenPass, 10);
#endif
    return 0;
  },

  closePage__deps: ['$pageScreen'],
  closePage__proxy: 'sync',
  closePage__sig: 'v',
  closePage: function() {
    pageScreen.stopped = true;
    clearTimeout(pageScreen.timer);
    pageScreen.listening.abort();
    pageScreen.context.canvas.remove();
  },

  failPage__proxy: 'sync',
  failPage__sig: 'vi',
  failPage: function(cause) {
    Module.pageFailed(UTF8ToString(cause));
  },
});
