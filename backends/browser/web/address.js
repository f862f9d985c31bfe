// What the page's address may ask for, checked as the native program checks its settings: a value
// it does not understand is named on the page with what was taken instead.
const SHOWN_LENGTH = 40;
// A scheme ("http:", "data:") or a leading slash or backslash: an address of its own, not a folder
// beside the page.
const NOT_RELATIVE = /^([a-z][a-z0-9+.-]*:|[/\\])/i;

// A setting's value as a message shows it: quoted, escaped, and cut short when long.
export function quoted(value) {
  const text = String(value);
  return JSON.stringify(text.length > SHOWN_LENGTH ? `${text.slice(0, SHOWN_LENGTH)}…` : text);
}

export function notUnderstood(name, value, expected, taken) {
  return `${name}=${quoted(value)} is not understood (${expected}): using ${taken}`;
}

// The folder's address when it is a folder of this page's own site, given relative to the page;
// null otherwise. Pictures are only ever fetched from the page's own origin.
export function ownFolder(folder, page = location.href) {
  // The address parser drops tabs and line ends anywhere, and blanks and control characters at
  // either end; the text is judged as it will be read.
  const cleaned = folder.replace(/[\t\n\r]/g, '').replace(/^[\0- ]+|[\0- ]+$/g, '');
  if (NOT_RELATIVE.test(cleaned)) return null;
  let url;
  try {
    url = new URL(cleaned.endsWith('/') ? cleaned : `${cleaned}/`, page);
  } catch {
    return null;
  }
  return url.origin === new URL(page).origin ? url : null;
}
