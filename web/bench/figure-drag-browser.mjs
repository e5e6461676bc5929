// Times a drag in a browser: the page holds one graph with three functions,
// a cut and a handle; the mouse drags the handle along the curve and the
// page records, for each pointer move, the time from the event to the
// drawing updated and laid out.
import { build } from 'esbuild';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

export const FIGURE_DRAG_GOAL_MS = 8;
export const FIGURE_DRAG_MOVES = 400;
// The first moves warm the caches and the compiler.
const WARM_MOVES = 20;

// The drag's times per pointer move, sorted, with their median and 95th
// percentile and where the handle ended, in a new page of `browser`.
export async function timeFigureDrag(browser) {
  const dir = mkdtempSync(join(tmpdir(), 'kelvra-figure-drag-page-'));
  const page = await browser.newPage();
  try {
    await build({
      entryPoints: [new URL('./figure-drag-page.tsx', import.meta.url).pathname],
      bundle: true,
      platform: 'browser',
      format: 'iife',
      outfile: join(dir, 'page.js'),
      jsx: 'automatic',
      loader: { '.css': 'empty', '.woff2': 'empty', '.woff': 'empty', '.ttf': 'empty' },
      define: { 'import.meta.env': JSON.stringify({ DEV: false, PROD: true, MODE: 'production' }), 'process.env.NODE_ENV': '"production"' },
      minify: true,
      logLevel: 'error',
    });
    writeFileSync(join(dir, 'index.html'), '<!doctype html><meta charset="utf-8"><div id="root"></div><script src="page.js"></script>');
    page.on('pageerror', (error) => console.error(`page: ${error.message}`));
    await page.goto(pathToFileURL(join(dir, 'index.html')).href);
    const handle = page.locator('[data-handle="p"]');
    await handle.waitFor();
    await page.evaluate(() => {
      const figure = document.querySelector('[data-figure="interactive"]');
      window.moves = [];
      let started = null;
      document.addEventListener('pointermove', () => (started = performance.now()), true);
      new MutationObserver(() => {
        if (started === null) return;
        figure.getBoundingClientRect();
        window.moves.push(performance.now() - started);
        started = null;
      }).observe(figure, { subtree: true, attributes: true, childList: true, characterData: true });
    });
    const box = await handle.locator('circle').nth(2).boundingBox();
    const cx = box.x + box.width / 2;
    const cy = box.y + box.height / 2;
    await page.mouse.move(cx, cy);
    await page.mouse.down();
    // The curve y = x² − 2 drawn 280 px wide over x from −4 to 4: 35 px a unit.
    for (let i = 0; i < FIGURE_DRAG_MOVES; i += 1) {
      const x = -2.5 + 5 * Math.abs(Math.sin(i / 50));
      await page.mouse.move(cx + x * 35, cy - x * x * 35 * 0.9);
    }
    await page.mouse.up();
    const value = await handle.getAttribute('aria-valuenow');
    const times = (await page.evaluate(() => window.moves)).slice(WARM_MOVES).sort((a, b) => a - b);
    return { times, median: times[Math.floor(times.length / 2)], p95: times[Math.floor(times.length * 0.95)], value };
  } finally {
    await page.close();
    rmSync(dir, { recursive: true, force: true });
  }
}
