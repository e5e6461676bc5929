// The rows of a marked page: each line with its number, thread, lane and
// connectors, chip, note and flags, grouped into blocks where a side
// calculation breaks off the main working.
import type { TextSegments } from '../../math/marked';
import type { SlipTable } from '../../texts/slips';
import type { MarkingWords } from '../../texts/corrector/marking';
import { lineNumbers } from './numbering';
import { isVerification, lineChip, lineNote, splitCheckLead, valueSegment, type NoteContext } from './notes';
import { isReadLine, markKind, readUnsure, type Marking, type MarkedLine, type MarkKind } from './record';

export type Connector = 'line' | 'dashed' | 'branch';

export interface RowFlags {
  // Wrong (not a verification), with learning help: may offer an explanation.
  explain: boolean;
  // Right or carried, compared with a line through small steps, with learning help.
  opens: boolean;
  corrected: boolean;
  // A reading its reader was not sure of, on a given, wrong or open line.
  unsure: boolean;
  // The check of the line above.
  proof: boolean;
}

export interface MarkedRow {
  exercise: number;
  index: number;
  // Position over the whole page, in order (what revealing counts).
  position: number;
  number: number;
  kind: MarkKind;
  line: MarkedLine;
  // A verification line's lead ("x = 2", before its colon) set apart from its calculation.
  lead: string | null;
  text: string;
  named: string | null;
  thread: number | null;
  lane: 1 | 2;
  above: Connector | null;
  below: Connector | null;
  chip: { text: string; link: boolean } | null;
  note: TextSegments | null;
  readAs: TextSegments | null;
  step: string | null;
  name: string | null;
  flags: RowFlags;
}

export interface RowBlock {
  aside: boolean;
  rows: MarkedRow[];
}

export interface ExerciseRows {
  exercise: number;
  blocks: RowBlock[];
  rows: MarkedRow[];
}

// Each line's thread: a case follows the line it is a case of; a line naming
// a point, or whose thread opens with a formula, goes on the main thread;
// verification lines have none; any other line continues the last thread.
export function lineThreads(lines: readonly MarkedLine[]): { own: Array<number | null>; shown: Array<number | null>; main: number | null } {
  const own = lines.map((line) => {
    let at = line;
    for (let steps = 0; at.mark.case !== null && steps < lines.length; steps += 1) {
      const next = lines[at.mark.case];
      if (!next) break;
      at = next;
    }
    return at.mark.thread;
  });
  const main = own.find((thread) => thread !== null) ?? null;
  let last: number | null = null;
  const shown = lines.map((line, i) => {
    if (isVerification(line)) return null;
    let thread: number | null;
    const root = own[i] === null ? undefined : lines[own[i]!];
    if (line.name !== null || (own[i] !== null && root?.mark.formula)) thread = main;
    else thread = own[i] ?? last;
    if (thread !== null) last = thread;
    return thread;
  });
  return { own, shown, main };
}

// A text as the checker compares it: without spaces or multiplication signs,
// written or implied, which say nothing of what a line means.
const checkedForm = (text: string) => text.replace(/\\(?:times|cdot)(?![A-Za-z])|[\s×·*]/g, '');

// A read line whose checker reading means something else than its text: a
// typed line, or one only written another way, is not said to be read.
export function readDiffers(line: MarkedLine): boolean {
  const { reading } = line.mark;
  return isReadLine(line) && reading !== null && checkedForm(reading) !== checkedForm(line.text);
}

export function exerciseRows(
  marking: Marking,
  exercise: number,
  words: MarkingWords,
  slips: SlipTable,
  learningHelp: boolean,
  numbers: number[][] = lineNumbers(marking),
): ExerciseRows {
  const { lines, steps, statement } = marking.exercises[exercise];
  const ctx: NoteContext = { marking, exercise, numbers: numbers[exercise] ?? [], words, slips };
  const start = marking.exercises.slice(0, exercise).reduce((sum, e) => sum + e.lines.length, 0);
  const { own, shown, main } = lineThreads(lines);

  // Lanes: after a wrong line, its thread goes on the second lane until a
  // line of it returns; a line outside any thread follows its current thread.
  const second = new Set<number>();
  let current: number | null = null;
  const lanes = lines.map((line, i): 1 | 2 => {
    const thread = shown[i];
    if (thread === null) return current !== null && second.has(current) ? 2 : 1;
    current = thread;
    let lane: 1 | 2 = second.has(thread) ? 2 : 1;
    if (line.mark.returns) {
      second.delete(thread);
      lane = 1;
    }
    if (line.mark.verdict === 'wrong') second.add(thread);
    return lane;
  });

  // Asides: runs of one thread other than the main one, with the main thread
  // going on after them.
  const block = new Array<number>(lines.length);
  const aside = new Array<boolean>(lines.length).fill(false);
  let blockId = 0;
  for (let i = 0; i < lines.length; ) {
    const thread = shown[i];
    let end = i + 1;
    if (thread !== null && thread !== main) {
      while (end < lines.length && shown[end] === thread) end += 1;
      const mainAfter = shown.slice(end).some((th) => th === main);
      if (mainAfter) {
        blockId += 1;
        for (let k = i; k < end; k += 1) {
          block[k] = blockId;
          aside[k] = true;
        }
        blockId += 1;
        i = end;
        continue;
      }
    }
    for (let k = i; k < end; k += 1) block[k] = blockId;
    i = end;
  }

  const connector = (i: number): Connector | null => {
    if (i <= 0 || shown[i] === null || shown[i] !== shown[i - 1] || block[i] !== block[i - 1]) return null;
    const loose = (k: number) => own[k] === null && lines[k].mark.proof === null;
    if (loose(i - 1) || loose(i)) return 'dashed';
    return lanes[i] === 2 ? 'branch' : 'line';
  };

  const stepAt = new Map<number, string>();
  steps.forEach((s, k) => stepAt.set(s.at, words.step(s.label.trim() || String(k + 1))));

  const rows: MarkedRow[] = lines.map((line, i) => {
    const kind = markKind(line);
    const { mark } = line;
    const verification = isVerification(line);
    const split = verification ? splitCheckLead(line.text) : null;
    const chip = lineChip(ctx, i);
    const source = line.source;
    return {
      exercise,
      index: i,
      position: start + i,
      number: ctx.numbers[i] ?? i + 1,
      kind,
      line,
      lead: split?.lead ?? null,
      text: split ? split.rest : line.text,
      named: line.name,
      thread: shown[i],
      lane: lanes[i],
      above: connector(i),
      below: connector(i + 1),
      chip: chip === null ? null : { text: chip, link: own[i] !== null && i > 0 && own[i] !== shown[i - 1] },
      // A statement's lines are not working to be checked: no note.
      note: statement ? null : lineNote(ctx, i),
      readAs: readDiffers(line) ? words.readAs(valueSegment(line.text), valueSegment(mark.reading!)) : null,
      step: stepAt.get(i) ?? null,
      name:
        learningHelp && (kind === 'right' || kind === 'carried') && !verification && mark.rule !== null
          ? (words.ruleNames[mark.rule] ?? null)
          : null,
      flags: {
        explain: learningHelp && kind === 'wrong' && !verification,
        opens:
          learningHelp &&
          (kind === 'right' || kind === 'carried') &&
          mark.against !== null &&
          mark.steps !== null &&
          mark.steps.links.length > 0,
        corrected: source === 'correction' || (line.row !== null && marking.rows[line.row]?.corrected === true),
        unsure: readUnsure(line) && (kind === 'given' || kind === 'wrong' || kind === 'open'),
        proof: mark.proof !== null,
      },
    };
  });

  // Of two open rows in a row with the same note, the first loses it.
  const same = (a: TextSegments | null, b: TextSegments | null) => a !== null && JSON.stringify(a) === JSON.stringify(b);
  const notes = rows.map((row) => row.note);
  rows.forEach((row, i) => {
    const next = rows[i + 1];
    if (row.kind === 'open' && next?.kind === 'open' && same(notes[i], notes[i + 1])) row.note = null;
  });

  const blocks: RowBlock[] = [];
  rows.forEach((row, i) => {
    const last = blocks[blocks.length - 1];
    if (last && i > 0 && block[i] === block[i - 1]) last.rows.push(row);
    else blocks.push({ aside: aside[i], rows: [row] });
  });
  return { exercise, blocks, rows };
}

// Every exercise's rows, numbered once for the page.
export function pageRows(marking: Marking, words: MarkingWords, slips: SlipTable, learningHelp: boolean): ExerciseRows[] {
  const numbers = lineNumbers(marking);
  return marking.exercises.map((_, e) => exerciseRows(marking, e, words, slips, learningHelp, numbers));
}
