// The site's own service worker, for hosts that cannot send the two headers
// the page needs to share memory between threads: it serves the site's
// files as the host sends them, with those headers added. page.js registers
// it and reloads once, so that the page itself comes through it.
'use strict';

// A new version of the site takes over at once, not when every tab has closed.
self.addEventListener('install', function() { self.skipWaiting(); });

self.addEventListener('fetch', function(event) {
  var request = event.request;
  // Other origins' files are theirs to serve as they will.
  if (new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).then(isolated));
});

function isolated(response) {
  // A redirect the page follows itself cannot be read, nor needs to be.
  if (response.type === 'opaqueredirect') return response;
  var headers = new Headers(response.headers);
  headers.set('Cross-Origin-Opener-Policy', 'same-origin');
  headers.set('Cross-Origin-Embedder-Policy', 'require-corp');
  return new Response(response.body, {status: response.status, statusText: response.statusText, headers: headers});
}
