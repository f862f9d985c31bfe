// Starts Debian's chromium headless for the browser tests (or Debian's firefox-esr). The flags keep it off the network:
// this machine reaches no host but its own, and a browser that keeps trying slows every test.
import puppeteer from 'puppeteer-core';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

// kind: 'chrome' (Debian's chromium, the tests' browser) or 'firefox' (Debian's firefox-esr, for
// the benchmarks that compare browsers).
export async function launchBrowser(kind = 'chrome') {
  const profile = mkdtempSync(join(tmpdir(), 'bandsweep-browser-'));
  const browser = kind === 'firefox'
    ? await puppeteer.launch({
      browser: 'firefox',
      executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr',
      headless: true,
      userDataDir: profile,
    })
    : await puppeteer.launch({
      executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
      headless: true,
      userDataDir: profile,
      args: [
        '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
        '--disable-background-networking', '--disable-component-update', '--disable-sync',
        '--autoplay-policy=no-user-gesture-required',
      ],
    });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    try { await close(); } finally { rmSync(profile, { recursive: true, force: true }); }
  };
  return browser;
}
