// The site's own service worker, for hosts that cannot send the two headers
// the page needs to share memory between threads: it serves the site's
// files as the host sends them, with those headers added. page.js registers
// it and reloads once, so that the page itself comes through it.
//
// Every file is asked of the host again, if only to confirm the copy the
// browser keeps: a host that sends no Cache-Control leaves the browser to
// keep files for as long as it guesses, and a reload after a new release
// would otherwise run the new page with the old program's files, or a new
// tab the old release throughout.
'use strict';

// A new version of this worker waits until the tabs the old one serves have
// closed: as both ask the host for every file, the old one serves a new
// release as well, while a worker that took over at once left Firefox
// sending some of a loading page's requests past both, to files it had
// kept without asking.

self.addEventListener('fetch', function(event) {
  var request = event.request;
  // Other origins' files are theirs to serve as they will.
  if (new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(revalidated(request)).then(isolated));
});

function revalidated(request) {
  // A navigation cannot be copied with new options; it is fetched by its
  // address, its redirects left to the page as the navigation's own are.
  if (request.mode === 'navigate') return new Request(request.url, {cache: 'no-cache', redirect: 'manual'});
  return new Request(request, {cache: 'no-cache'});
}

function isolated(response) {
  // A redirect the page follows itself cannot be read, nor needs to be.
  if (response.type === 'opaqueredirect') return response;
  var headers = new Headers(response.headers);
  headers.set('Cross-Origin-Opener-Policy', 'same-origin');
  headers.set('Cross-Origin-Embedder-Policy', 'require-corp');
  // The page's own cache of the files it loaded must ask this worker again
  // too, as this worker asks the host: a reload would otherwise take the
  // old page.js from the old document's memory.
  headers.set('Cache-Control', 'no-cache');
  return new Response(response.body, {status: response.status, statusText: response.statusText, headers: headers});
}
