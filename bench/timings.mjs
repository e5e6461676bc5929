// What the browser timing runs share: percentiles of a series of times, the
// table of figures each held to its goal, and waiting for what a page shows.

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
