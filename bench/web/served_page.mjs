// The built page served with a work folder beside it (at /work/), in Debian's chromium, at its
// banner: where the page's benchmarks start.
import { join } from 'node:path';

import { launchBrowser } from '../../tests/browser/browser.mjs';
import { serve } from '../../tests/browser/static_server.mjs';

export async function servedPage(root, work) {
  const server = await serve({ '/': join(root, 'build-web', 'site'), '/work/': work });
  const browser = await launchBrowser();
  const close = async () => {
    await browser.close();
    await server.close();
  };
  try {
    const page = await browser.newPage();
    await page.goto(server.url);
    await page.waitForSelector('body[data-state="banner"]');
    return { server, browser, page, close };
  } catch (error) {
    await close();
    throw error;
  }
}
