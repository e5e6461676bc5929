// The cost of drawing a long marked page: its row model and its components,
// rendered to markup. Typesetting the formulas is the math module's own work
// and inserting the markup the browser's, both timed by the page benchmarks
// in a browser (jsdom builds elements far slower than a browser does).
import { describe, expect, it, vi } from 'vitest';
import type { ReactNode } from 'react';
import { renderToString } from 'react-dom/server';
import type { TextSegments } from '../../math/marked';
import { ShellProvider, type CorrectorShell } from '../shell';
import { ln, marking } from './fixtures';
import { MarkedPage } from './MarkedPage';

vi.mock('../../math/MathText', () => ({
  InlineMath: ({ text, className }: { text?: string; className?: string }) => <span className={className}>{text}</span>,
  SegmentsText: ({ parts }: { parts: TextSegments }) => <>{parts.map((p) => ('text' in p ? p.text : p.math)).join('')}</>,
  NotationProvider: ({ children }: { children: ReactNode }) => <>{children}</>,
}));

function longPage() {
  const exercises = Array.from({ length: 5 }, (_, e) => ({
    label: `${e + 1})`,
    code: 'faults',
    lines: Array.from({ length: 20 }, (_, i) =>
      i === 0
        ? ln(`${e + 2}x + 1 = ${3 * e + 7}`, 'given', { thread: 0 })
        : ln(`${e + 2}x = ${3 * e + 7 - i}`, i % 7 === 3 ? 'wrong' : i % 9 === 5 ? 'unjudged' : 'ok', {
            thread: i % 6 === 2 ? null : 0,
            against: i - 1,
            carried: i % 7 === 4,
            code: i % 9 === 5 ? 'value_unavailable' : null,
            rule: i % 5 === 1 ? 'expanded' : null,
          }),
    ),
  }));
  return marking(exercises, { code: 'faults', line: 3, checked: 90, unchecked: 5 });
}

describe('drawing a long marked page', () => {
  // The goal, 50 ms in a browser, is measured by the timing bench; here the
  // best of five runs guards against drawing that grows out of all proportion.
  it('draws a 100-line, 5-exercise page quickly', () => {
    const shell = { wide: true, learningHelp: true, reducedMotion: true, invoke: vi.fn(), go_to: vi.fn() } as unknown as CorrectorShell;
    const draw = () =>
      renderToString(
        <ShellProvider value={shell}>
          <MarkedPage notebookId="nb-1" marking={longPage()} revealed={null} />
        </ShellProvider>,
      );
    draw(); // loads the modules and warms the engine
    const times: number[] = [];
    let markup = '';
    for (let k = 0; k < 5; k += 1) {
      const started = performance.now();
      markup = draw();
      times.push(performance.now() - started);
    }
    expect(markup.match(/class="cx-mk-row /g)).toHaveLength(100);
    expect(Math.min(...times)).toBeLessThan(150);
  });
});
