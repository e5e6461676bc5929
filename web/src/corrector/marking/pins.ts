// Where the marks of a photographed page go: lines read from one box of the
// photograph share a pin in the margin, and every wrong line is ringed with
// its number so the student finds it on the paper.
import { gravest, type Box, type MarkKind } from './record';

export interface PinLine {
  box: Box | null;
  kind: MarkKind;
  // The number shown for the line (drawn lines of one row share it).
  number: number;
}

// What a pin shows: a mark, a spinner for the line being revealed, or a dot
// for lines still to come.
export type PinState = MarkKind | 'now' | 'later';

export interface Pin {
  box: Box;
  // Vertical centre of the box, as a fraction of the photograph's height.
  y: number;
  state: PinState;
  // Indexes into the lines, in order.
  lines: number[];
}

export interface Ring {
  box: Box;
  number: number;
  line: number;
}

export interface PhotoMarks {
  pins: Pin[];
  rings: Ring[];
}

const sameBox = (a: Box, b: Box) => a.x === b.x && a.y === b.y && a.w === b.w && a.h === b.h;

// `revealing` is the index of the line being revealed (lines before it are
// shown, the rest wait); null shows every line.
export function photoMarks(lines: readonly PinLine[], revealing: number | null): PhotoMarks {
  const shown = (index: number) => revealing === null || index < revealing;
  const groups: Array<{ box: Box; lines: number[] }> = [];
  lines.forEach((line, index) => {
    if (!line.box) return;
    const group = groups.find((g) => sameBox(g.box, line.box!));
    if (group) group.lines.push(index);
    else groups.push({ box: line.box, lines: [index] });
  });
  const pins = groups.map(({ box, lines: members }): Pin => {
    let state: PinState;
    if (revealing !== null && members.includes(revealing)) state = 'now';
    else state = gravest(members.filter(shown).map((index) => lines[index].kind)) ?? 'later';
    return { box, y: box.y + box.h / 2, state, lines: members };
  });
  const rings: Ring[] = [];
  lines.forEach((line, index) => {
    if (line.box && line.kind === 'wrong' && shown(index)) rings.push({ box: line.box, number: line.number, line: index });
  });
  return { pins, rings };
}
