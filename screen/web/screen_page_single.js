// The single-thread build's pass: the painter's loop runs on the page's own
// thread and calls pageTakeTurn when a pass is due (page_single.cpp). The
// changed rows go onto the canvas, the loop is put to sleep (Asyncify), and
// a message the page posts to itself wakes it: the page handles its key,
// focus and visibility events and paints before a message is taken, and
// unlike a timer a message is never held back (by the clamp of nested
// timers to 4 ms, or in a hidden tab).
mergeInto(LibraryManager.library, {
  pageTakeTurn__deps: ['$pageScreen', '$pageScreenActive', '$pageScreenDraw', '$callUserCallback'],
  pageTakeTurn__sig: 'v',
  pageTakeTurn: function() {
    Asyncify.handleSleep(function(wakeUp) {
      pageScreenDraw(_takePageRows());
      var turns = pageScreen.turns;
      if (!turns) {
        turns = pageScreen.turns = new MessageChannel();
        turns.port1.onmessage = function() {
          var resume = pageScreen.resume;
          pageScreen.resume = null;
          _samplePageKeys(pageScreenActive() ? 1 : 0);
          // As any callback into the program: its exit or abort is the
          // runtime's to report, not an uncaught error of the page.
          callUserCallback(resume);
        };
      }
      pageScreen.resume = wakeUp;
      turns.port2.postMessage(null);
    });
  },
});
