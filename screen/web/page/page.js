// The page around the program: it chooses the build this browser can run
// and loads it, keeps the program's state in the page's data-state
// (starting, running, ended or failed) and the build in data-build
// (threads or single), and says in one line why it could not start, or that
// it has ended. The build with threads needs a cross-origin isolated page
// with shared memory (on a host without the isolation headers, through the
// site's service worker); the single-thread build runs anywhere else,
// opened as a file too.
'use strict';

(function() {
  var root = document.documentElement;
  var status = document.getElementById('status');
  // Longer than any start seen (a fraction of a second), short enough that a
  // start that hangs somewhere no error reaches is still reported.
  var startSeconds = 15;

  function setState(state) {
    root.dataset.state = state;
  }

  // As a window closes: the canvas goes, and the keys it took are no longer
  // worth naming.
  function removeCanvas() {
    var canvas = document.getElementById('canvas');
    if (canvas) canvas.remove();
    document.getElementById('keys').hidden = true;
  }

  function fail(cause) {
    if (root.dataset.state !== 'starting') return;
    removeCanvas();
    status.textContent = 'ombrelquazit: cannot open the window: ' + cause;
    setState('failed');
  }

  // What went wrong while the program was running, not while it started.
  function stop(what) {
    if (root.dataset.state !== 'running') return fail(what);
    removeCanvas();
    status.textContent = 'ombrelquazit: the program stopped: ' + what;
    setState('failed');
  }

  // The runtime's words for a WebAssembly file that did not arrive.
  function describeAbort(what) {
    var text = String(what);
    return /fetching of the wasm failed|failed to load wasm binary/.test(text) ? 'ombrelquazit.wasm could not be loaded'
                                                                             : text;
  }

  // A worker that could not be loaded reports an error with no place in a
  // script; one that failed while running names where.
  var workerError = /^worker sent an error! (\S*?):(\S*?): (.*)$/;
  function noteError(text) {
    var failed = workerError.exec(text);
    if (!failed) return;
    stop(failed[1] === 'undefined' ? 'ombrelquazit.worker.js could not be loaded'
                                   : failed[3] + ' (' + failed[1] + ':' + failed[2] + ')');
  }

  function sharedMemoryWorks() {
    try {
      return new WebAssembly.Memory({initial: 1, maximum: 1, shared: true}).buffer instanceof SharedArrayBuffer;
    } catch (error) {
      return false;
    }
  }

  // The build with threads is compiled for WebAssembly SIMD, which some
  // browsers with threads lack (Safari before 16.4): there it would not even
  // compile. A function that returns i8x16.splat of 0 tells.
  var simdModule = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0,
                                   10, 8, 1, 6, 0, 65, 0, 253, 15, 11]);

  function threadsWork() {
    return window.crossOriginIsolated && typeof SharedArrayBuffer === 'function' && typeof Atomics === 'object' &&
           typeof Worker === 'function' && sharedMemoryWorks() && WebAssembly.validate(simdModule);
  }

  // The keyboard goes to the page when it loads, and back to it on a click.
  window.focus();
  document.addEventListener('pointerdown', function() { window.focus(); });

  // An error nothing else catches, such as one in a pass, stops the program
  // as a crash would.
  window.addEventListener('error', function(event) { stop(event.message); });

  // A host that cannot send the two headers: the site's service worker
  // (service-worker.js) serves every file with them added. The first page
  // to register it came without them, so it loads itself once more, under
  // the worker, with a mark in its address. A page still not isolated with
  // the mark, or under the worker, or where no worker can run (file://,
  // workers off or refused), runs the single-thread build instead and loads
  // nothing more. The mark is kept in the address rather than in
  // sessionStorage: an isolated page runs in a new browsing context, and
  // what it removes there a later page without isolation (after a reload
  // that passes the worker by) would still find.
  var reloadMark = 'isolating';

  // Whether this load is the one reload; the mark leaves the address
  // whatever comes of it, so that a reload the user asks for may try once
  // again.
  function takeReloadMark() {
    var address = new URL(location.href);
    if (!address.searchParams.has(reloadMark)) return false;
    address.searchParams.delete(reloadMark);
    history.replaceState(history.state, '', address.href);
    return true;
  }

  // Calls noWorker unless the page is about to load itself through the
  // service worker. A worker that fails to install is never ready, and no
  // error says so: after workerSeconds the page goes on without it, and a
  // worker ready later changes nothing.
  var workerSeconds = 5;
  function isolateByWorker(noWorker) {
    var workers = navigator.serviceWorker;
    if (location.protocol === 'file:' || !workers || workers.controller) return noWorker();
    var waiting = true;
    function giveUp() {
      if (!waiting) return;
      waiting = false;
      noWorker();
    }
    setTimeout(giveUp, workerSeconds * 1000);
    workers.register('service-worker.js')
        .then(function() { return workers.ready; })
        .then(function() {
          if (!waiting) return;
          waiting = false;
          var address = new URL(location.href);
          address.searchParams.set(reloadMark, '');
          location.replace(address.href);
        })
        .catch(giveUp);
  }

  setTimeout(function() {
    fail('the program did not start within ' + startSeconds + ' seconds');
  }, startSeconds * 1000);

  window.Module = {
    print: function(text) { console.log(text); },
    printErr: function(text) {
      console.error(text);
      noteError(text);
    },
    onAbort: function(what) { stop(describeAbort(what)); },
    onExit: function(code) {
      if (root.dataset.state === 'failed') return;
      removeCanvas();
      status.textContent = 'The program has ended with exit status ' + code + '.';
      root.dataset.exitStatus = String(code);
      setState('ended');
    },
    pageRunning: function() {
      if (root.dataset.state === 'starting') setState('running');
    },
    pageFailed: fail,
  };

  function load(build, script) {
    root.dataset.build = build;
    var program = document.createElement('script');
    program.src = script;
    program.onerror = function() { fail(script + ' could not be loaded'); };
    document.body.appendChild(program);
  }

  function loadSingle() {
    load('single', 'ombrelquazit-single.js');
  }

  var reloaded = takeReloadMark();
  if (typeof WebAssembly !== 'object') return fail('this browser does not run WebAssembly');
  if (threadsWork()) return load('threads', 'ombrelquazit.js');
  // An isolated page without shared memory gains nothing from the worker.
  if (reloaded || window.crossOriginIsolated) return loadSingle();
  isolateByWorker(loadSingle);
})();
