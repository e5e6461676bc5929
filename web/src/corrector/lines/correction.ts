// Correcting a misread line: the reading as a row of pieces with a caret,
// the live mark of the corrected text, and saving it back into the page
// (a written page is written again; a photographed page's marking is amended).
import type { CommandAnswer, EditPayload } from '../../bridge';
import { codeOf } from '../../notebook/controller/mutation-queue';
import { notebookCommand, type Invoke } from '../pages/keeping';
import { isReadLine, readMark, readMarking, statementOfMarking, type Mark, type Marking, type MarkedLine } from '../marking/record';
import { TYPED_LINE_LIMIT } from '../write/keyboard';
import { linesOfMarking, type WrittenLine } from '../write/typed-page';

export const CORRECTION_LIMIT = TYPED_LINE_LIMIT;
export const LIVE_MARK_MS = 300;

// Separators and signs that move and delete as one piece.
const PIECES = /\\[A-Za-z]+|√\(|: |(?<![A-Za-z])of(?![A-Za-z])|[∨∧]|[\s\S]/gu;

export function splitPieces(text: string): string[] {
  return text.match(PIECES) ?? [];
}

export interface Editor {
  pieces: readonly string[];
  // Between pieces: 0 before the first, pieces.length after the last.
  caret: number;
}

export const editorOf = (text: string): Editor => {
  const pieces = splitPieces(text);
  return { pieces, caret: pieces.length };
};

export const editorText = (editor: Editor): string => editor.pieces.join('');

export type EditorKey = 'ArrowLeft' | 'ArrowRight' | 'Home' | 'End' | 'Delete' | 'Backspace';

export function pressKey(editor: Editor, key: EditorKey): Editor {
  const { pieces, caret } = editor;
  switch (key) {
    case 'ArrowLeft':
      return { pieces, caret: Math.max(0, caret - 1) };
    case 'ArrowRight':
      return { pieces, caret: Math.min(pieces.length, caret + 1) };
    case 'Home':
      return { pieces, caret: 0 };
    case 'End':
      return { pieces, caret: pieces.length };
    case 'Delete':
      return caret < pieces.length ? { pieces: [...pieces.slice(0, caret), ...pieces.slice(caret + 1)], caret } : editor;
    case 'Backspace':
      return caret > 0 ? { pieces: [...pieces.slice(0, caret - 1), ...pieces.slice(caret)], caret: caret - 1 } : editor;
  }
}

// Inserts at the caret; refused when the text would pass the limit.
export function insertAt(editor: Editor, chunk: string): Editor {
  if (editorText(editor).length + chunk.length > CORRECTION_LIMIT) return editor;
  const added = splitPieces(chunk);
  const { pieces, caret } = editor;
  return { pieces: [...pieces.slice(0, caret), ...added, ...pieces.slice(caret)], caret: caret + added.length };
}

// The boundary nearest to a click, given the left and right edges of every piece.
export function caretNear(edges: ReadonlyArray<{ left: number; right: number }>, x: number): number {
  let best = edges.length;
  let distance = Infinity;
  for (let i = 0; i <= edges.length; i++) {
    const at = i < edges.length ? edges[i].left : (edges[edges.length - 1]?.right ?? 0);
    const d = Math.abs(at - x);
    if (d < distance) {
      best = i;
      distance = d;
    }
  }
  return best;
}

export function canSave(text: string, reading: string): boolean {
  return text.trim() !== '' && text !== reading;
}

// The lines that came from the same written row as the line (on a written
// page), or the line alone, with the text the reading view shows for them.
export interface ReadLines {
  exercise: number;
  indices: number[];
  row: number | null;
  text: string;
}

// Lines of one row joined into one text; a line already opening with "="
// carries its own sign.
const joinRow = (texts: string[]) => texts.reduce((acc, text, i) => (i === 0 ? text : acc + (text.startsWith('=') ? text : `=${text}`)), '');

export function readLinesOf(marking: Marking, exercise: number, index: number): ReadLines | null {
  const line = marking.exercises[exercise]?.lines[index];
  if (!line) return null;
  const written = marking.image === null && marking.pageVersionId === null;
  if (!written || line.row === null) return { exercise, indices: [index], row: line.row, text: line.text };
  const indices = marking.exercises[exercise].lines.flatMap((l, i) => (l.row === line.row && l.kind !== 'drawn' ? [i] : []));
  return { exercise, indices, row: line.row, text: joinRow(indices.map((i) => marking.exercises[exercise].lines[i].text)) };
}

// Lines that came from reading, handwriting or an earlier correction can be read again.
export const canReread = (line: MarkedLine): boolean => isReadLine(line);

// The `mark_lines` request with the corrected text in place of the corrected lines.
export function liveMarkRequest(
  marking: Marking,
  read: ReadLines,
  text: string,
): { lines: Array<{ text: string; joined: boolean }>; notation: string; given?: string; at: number } {
  const lines = marking.exercises[read.exercise].lines;
  const texts: string[] = [];
  let at = 0;
  lines.forEach((line, i) => {
    if (i === read.indices[0]) {
      at = texts.length;
      texts.push(text);
    } else if (!read.indices.includes(i) && line.kind !== 'drawn') texts.push(line.text);
  });
  const given = statementOfMarking(marking);
  return { lines: texts.map((t, i) => ({ text: t, joined: i > 0 })), notation: marking.notation, ...(given ? { given } : {}), at };
}

// The new mark of the corrected line from a `mark_lines` answer; null when
// the answer does not fit.
export function liveMarkOf(answer: CommandAnswer<'mark_lines'>, count: number, at: number): Mark | null {
  const marks = answer?.lines;
  if (!Array.isArray(marks) || marks.length !== count) return null;
  return readMark(marks[at]);
}

// A written page's lines with the corrected row replaced whole.
export function correctedRows(marking: Marking, row: number, text: string): WrittenLine[] {
  const lines = linesOfMarking(marking);
  const old = marking.rows[row];
  lines[row] = old?.ink ? { read: text, ink: old.ink as never, confidence: null, corrected: true } : text;
  return lines;
}

const CONFLICT_RETRIES = 1;

async function sendOnce<N extends 'write_page' | 'amend_page_marking'>(
  invoke: Invoke,
  name: N,
  notebookId: string,
  payload: EditPayload<N>,
): Promise<Marking | null> {
  for (let attempt = 0; ; attempt++) {
    try {
      return readMarking(await notebookCommand(invoke, name, notebookId, payload));
    } catch (failure) {
      if (codeOf(failure) !== 'revision_conflict' || attempt >= CONFLICT_RETRIES) return null;
    }
  }
}

// Saves the correction; the new marking, or null when it could not be saved.
export function saveCorrection(invoke: Invoke, notebookId: string, marking: Marking, read: ReadLines, text: string): Promise<Marking | null> {
  if (marking.image === null && marking.pageVersionId === null && read.row !== null) {
    const payload: EditPayload<'write_page'> = { lines: correctedRows(marking, read.row, text) };
    if (marking.practice) payload.practice = marking.practice;
    if (marking.lesson) payload.lesson = marking.lesson;
    return sendOnce(invoke, 'write_page', notebookId, payload);
  }
  return sendOnce(invoke, 'amend_page_marking', notebookId, {
    markingId: marking.id,
    exercise: read.exercise,
    change: { kind: 'replace', at: read.indices[0], text },
  });
}
