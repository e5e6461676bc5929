// What the browser timing runs share: percentiles of a series of times, the
// table of figures each held to its goal, waiting for what a page shows, and
// the timing pages of web/bench/ built and served.
import { createServer } from 'node:http';
import { mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { extname, join, normalize, sep } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

// How long any one wait of a timing run may take.
export const WAIT_MS = 60_000;
// How finely a page reads its clock (a page without cross-origin isolation).
export const CLOCK_MS = 0.1;

export const sorted = (values) => [...values].sort((a, b) => a - b);
export const percentile = (values, share) => sorted(values)[Math.min(values.length - 1, Math.max(0, Math.ceil(values.length * share) - 1))];
export const median = (values) => sorted(values)[Math.floor((values.length - 1) / 2)];
export const fine = (value) => `${value.toFixed(1)} ms`;

// The figures of a run, each with its goal and whether it is met.
export class TimingTable {
  constructor() {
    this.rows = [];
  }

  row(measure, figure, goal, met) {
    this.rows.push({ measure, figure, goal, met });
  }

  get missed() {
    return this.rows.some((r) => !r.met);
  }

  print() {
    const head = { measure: 'measure', figure: 'figure', goal: 'goal', met: 'met' };
    const all = [head, ...this.rows.map((r) => ({ ...r, met: r.met ? 'yes' : 'NO' }))];
    const width = (key) => Math.max(...all.map((r) => String(r[key]).length));
    const line = (r) => ['measure', 'figure', 'goal'].map((key) => String(r[key]).padEnd(width(key))).join('  ') + `  ${r.met}`;
    console.log('');
    console.log(line(head));
    console.log('-'.repeat(width('measure') + width('figure') + width('goal') + 10));
    for (const r of all.slice(1)) console.log(line(r));
  }
}

// Polls `check` until it answers something true, and answers that.
export async function until(what, check, timeout = WAIT_MS) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const answer = await check();
    if (answer) return answer;
    if (Date.now() > deadline) throw new Error(`Timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

const WEB = fileURLToPath(new URL('../web/', import.meta.url));

// A timing page of web/bench/ (its HTML file's name) built as the program's
// front end is, with the front end's Vite configuration, into a folder of
// its own: the page is never part of the program. Answers the folder.
async function buildBenchPage(html, prefix) {
  const { build } = await import(pathToFileURL(join(WEB, 'node_modules/vite/dist/node/index.js')).href);
  const outDir = mkdtempSync(join(tmpdir(), prefix));
  await build({
    root: WEB,
    configFile: join(WEB, 'vite.config.ts'),
    logLevel: 'warn',
    build: { outDir, emptyOutDir: true, rollupOptions: { input: join(WEB, 'bench', html) } },
  });
  return outDir;
}

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.svg': 'image/svg+xml', '.woff2': 'font/woff2', '.woff': 'font/woff', '.ttf': 'font/ttf', '.png': 'image/png' };

// The folder's files served on loopback: answers the server and its address.
function serveFolder(folder) {
  const server = createServer((request, response) => {
    const path = normalize(join(folder, decodeURIComponent(new URL(request.url, 'http://here').pathname)));
    if (!path.startsWith(folder + sep) || !statSync(path, { throwIfNoEntry: false })?.isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': TYPES[extname(path)] ?? 'application/octet-stream' }).end(readFileSync(path));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({ server, address: `http://127.0.0.1:${server.address().port}` })));
}

// A timing page built and served on loopback: answers its address, and
// `close()`, which stops the server and removes the built page.
export async function serveBenchPage(html, prefix) {
  const built = await buildBenchPage(html, prefix);
  const { server, address } = await serveFolder(built);
  return {
    address,
    close() {
      server.close();
      rmSync(built, { recursive: true, force: true });
    },
  };
}
