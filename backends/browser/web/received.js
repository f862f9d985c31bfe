// Photos handed to the installed page rather than picked in it: shared from a phone's gallery
// (the manifest's share_target; the service worker keeps the posted files and opens the page at
// ?shared, see sw.js.in) or opened with it from a desktop's file manager (file_handlers).
const SHARED = 'bandsweep-shared';
const SHARED_MARK = 'shared';

// The files the service worker kept from a share, in the order shared, taken once.
async function takeShared() {
  const shared = await caches.open(SHARED);
  const files = [];
  for (const request of await shared.keys()) {
    const response = await shared.match(request);
    const name = decodeURIComponent(response.headers.get('X-Name') ?? 'photo');
    files.push(new File([await response.blob()], name, { type: response.headers.get('Content-Type') ?? '' }));
    await shared.delete(request);
  }
  return files;
}

// Calls use(files) with whatever the page was opened with, now or when it comes.
export function onReceivedFiles(use) {
  const params = new URLSearchParams(location.search);
  if (params.has(SHARED_MARK) && typeof caches !== 'undefined') {
    params.delete(SHARED_MARK);
    const query = params.toString();
    history.replaceState(null, '', query ? `?${query}` : location.pathname);
    takeShared().then((files) => files.length > 0 && use(files))
      .catch((error) => console.warn(`The shared photos could not be taken: ${error.message}`));
  }
  window.launchQueue?.setConsumer(async ({ files }) => {
    if (files.length > 0) use(await Promise.all(files.map((handle) => handle.getFile())));
  });
}
