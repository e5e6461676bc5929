// Runs a timing entry outside any test runner: bundles it with esbuild for
// node, calls its `run()` and prints each measure's median and 95th
// percentile against its goal in milliseconds. The exit status is 1 when a
// goal is missed.
import { build } from 'esbuild';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

// The entry's measures: name → {median, p95} in milliseconds.
export async function nodeTimings(entry) {
  const dir = mkdtempSync(join(tmpdir(), 'kelvra-timings-'));
  const outfile = join(dir, 'timings.mjs');
  try {
    await build({
      entryPoints: [entry.pathname],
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
    return run();
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

export async function runNodeTimings(entry, goals) {
  let failed = false;
  for (const [name, { median, p95 }] of Object.entries(await nodeTimings(entry))) {
    const goal = goals[name];
    const ok = p95 <= goal;
    failed ||= !ok;
    console.log(`${name}: median ${median.toFixed(2)} ms, p95 ${p95.toFixed(2)} ms (goal ≤ ${goal} ms) ${ok ? 'ok' : 'OVER'}`);
  }
  process.exitCode = failed ? 1 : 0;
}
