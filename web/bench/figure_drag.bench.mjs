// Times a drag on an interactive graph outside any test runner: bundles the
// entry with esbuild for node, runs it and prints the medians and 95th percentiles.
// Run from web/: node bench/figure_drag.bench.mjs
import { build } from 'esbuild';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const GOALS = { 'nearest-value search per move': 8, 'drag move of a handle written as expressions': 8, 'drag move: search, evaluation with a cut, drawing': 8 };

const dir = mkdtempSync(join(tmpdir(), 'kelvra-figure-drag-'));
const outfile = join(dir, 'figure-drag.mjs');
try {
  await build({
    entryPoints: [new URL('./figure-drag-entry.tsx', import.meta.url).pathname],
    bundle: true,
    platform: 'node',
    format: 'esm',
    outfile,
    jsx: 'automatic',
    loader: { '.css': 'empty' },
    define: { 'import.meta.env': JSON.stringify({ DEV: false, PROD: true, MODE: 'production' }) },
    logLevel: 'error',
    banner: { js: "import { createRequire } from 'node:module'; const require = createRequire(import.meta.url);" },
  });
  const { run } = await import(pathToFileURL(outfile).href);
  let failed = false;
  for (const [name, { median, p95 }] of Object.entries(run())) {
    const goal = GOALS[name];
    const ok = p95 <= goal;
    failed ||= !ok;
    console.log(`${name}: median ${median.toFixed(2)} ms, p95 ${p95.toFixed(2)} ms (goal ≤ ${goal} ms) ${ok ? 'ok' : 'OVER'}`);
  }
  process.exitCode = failed ? 1 : 0;
} finally {
  rmSync(dir, { recursive: true, force: true });
}
