// The small steps written on a board line by line: the line it starts from,
// each part's calculation, then the line it leads to. Digits and the common
// signs are drawn as strokes of a small font of our own; other characters are
// set as text. One group of strokes appears about every 700 milliseconds.
import { useEffect, useState } from 'react';
import type { StepLink } from './small-steps';

export const BOARD_GROUP_MS = 700;

// Glyphs in a 10 × 14 box, each a list of polylines.
const GLYPHS: Record<string, number[][]> = {
  '0': [[2, 1, 8, 1, 9, 4, 9, 10, 8, 13, 2, 13, 1, 10, 1, 4, 2, 1]],
  '1': [[3, 4, 6, 1, 6, 13], [3, 13, 9, 13]],
  '2': [[1, 3, 3, 1, 7, 1, 9, 3, 9, 6, 1, 13, 9, 13]],
  '3': [[1, 1, 9, 1, 5, 6, 8, 7, 9, 10, 7, 13, 3, 13, 1, 11]],
  '4': [[7, 13, 7, 1, 1, 9, 9, 9]],
  '5': [[9, 1, 2, 1, 1, 6, 6, 6, 9, 8, 9, 11, 7, 13, 1, 13]],
  '6': [[8, 1, 3, 3, 1, 8, 1, 11, 3, 13, 7, 13, 9, 11, 9, 8, 7, 6, 1, 8]],
  '7': [[1, 1, 9, 1, 4, 13]],
  '8': [[5, 7, 2, 5, 2, 2, 5, 1, 8, 2, 8, 5, 5, 7, 1, 9, 1, 12, 5, 13, 9, 12, 9, 9, 5, 7]],
  '9': [[9, 6, 7, 8, 3, 8, 1, 6, 1, 3, 3, 1, 7, 1, 9, 3, 9, 8, 7, 13, 2, 13]],
  '+': [[5, 4, 5, 12], [1, 8, 9, 8]],
  '-': [[1, 8, 9, 8]],
  '−': [[1, 8, 9, 8]],
  '=': [[1, 6, 9, 6], [1, 10, 9, 10]],
  '×': [[2, 5, 8, 11], [8, 5, 2, 11]],
  '·': [[4.5, 8, 5.5, 8]],
  '/': [[8, 1, 2, 13]],
  '(': [[7, 0, 4, 4, 4, 10, 7, 14]],
  ')': [[3, 0, 6, 4, 6, 10, 3, 14]],
  x: [[2, 6, 8, 13], [8, 6, 2, 13]],
  '²': [[1, 1, 3, 0, 5, 1, 1, 5, 5, 5]],
};

const ADVANCE = 11;
const HEIGHT = 16;

function BoardLine({ text }: { text: string }) {
  const chars = [...text.replace(/\s+/g, '')];
  const width = Math.max(1, chars.length) * ADVANCE;
  return (
    <svg className="cx-board-line" viewBox={`0 0 ${width} ${HEIGHT}`} height={HEIGHT * 2} role="img" aria-label={text}>
      {chars.map((c, i) => {
        const glyph = GLYPHS[c];
        const dx = i * ADVANCE;
        if (!glyph) {
          return (
            <text key={i} x={dx + 5} y={13} textAnchor="middle" className="cx-board-char">
              {c}
            </text>
          );
        }
        return glyph.map((line, k) => (
          <polyline
            key={`${i}-${k}`}
            points={line.map((v, j) => (j % 2 === 0 ? v + dx : v + 1)).join(' ')}
            className="cx-board-stroke"
          />
        ));
      })}
    </svg>
  );
}

// What the board writes, in order.
export function boardGroups(from: string, links: readonly StepLink[]): string[] {
  const groups = [from];
  for (const link of links) {
    for (const part of link.parts) if (part.from !== '' && part.to !== '') groups.push(`${part.from} = ${part.to}`);
    if (link.line) groups.push(link.line);
  }
  return groups;
}

export function Board({ from, links, reducedMotion, label }: { from: string; links: readonly StepLink[]; reducedMotion: boolean; label: string }) {
  const groups = boardGroups(from, links);
  const [shown, setShown] = useState(reducedMotion ? groups.length : 1);
  useEffect(() => {
    if (reducedMotion || shown >= groups.length) return;
    const timer = setTimeout(() => setShown((n) => n + 1), BOARD_GROUP_MS);
    return () => clearTimeout(timer);
  }, [shown, groups.length, reducedMotion]);
  return (
    <figure className="cx-board" aria-label={label}>
      {groups.slice(0, reducedMotion ? groups.length : shown).map((text, i) => (
        <BoardLine key={i} text={text} />
      ))}
    </figure>
  );
}
