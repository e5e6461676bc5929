// What Kelvra says of a sheet's lines: a move told in one sentence, a
// broken step told side by side, and the box under the lines.
import words from '../../texts/corrector-words';
import { solutionValue, type Broken, type Move, type SheetMarking } from './sheet-model';

export function moveText(move: Move | null): string {
  const w = words.sheetWords;
  return move ? w.moveSays[move.does](move.by_latex) : w.generalWhy;
}

export function brokenText(broken: Broken | null): string | null {
  const w = words.sheetWords;
  if (broken === null || broken.left === null || broken.right === null) return null;
  const side = (move: Move) => w.sideDid[move.does](move.by_latex);
  const sides = w.brokenSides(side(broken.left), side(broken.right));
  return broken.axiom !== null ? `${sides} ${w.axiomBroken(broken.axiom)}` : sides;
}

// The box under the lines, once there are two and they are marked: what the
// last line says, then (in small print, each starting "·") the earlier
// lines that came right from a mistake.
export function kelvraSays(lines: readonly string[], marking: SheetMarking, verifica: boolean): string[] {
  const w = words.sheetWords;
  const last = lines.length - 1;
  const mark = marking.marks[last];
  const said: string[] = [];
  const value = solutionValue(lines[last]);
  if (mark.verdict === 'wrong') {
    said.push(`${w.wrong} ${brokenText(marking.broken[last]) ?? w.notTheSame}`);
  } else if (mark.verdict === 'open') {
    // Why it is not right, as the line's note says it.
    const note = marking.notes[last]?.map((part) => ('text' in part ? part.text : `$${part.math}$`)).join('');
    said.push(note ?? words.markingWords.markLabels.open);
  } else if (mark.verdict === 'ok' && mark.chain && mark.solves) {
    said.push(w.checkedChain);
  } else if (mark.verdict === 'ok' && !mark.carried && value !== null) {
    said.push(verifica ? `${w.reached(value)} ${w.checkMissing(value)}` : w.reached(value));
  } else if (mark.carried) {
    said.push(w.carried(last + 1));
  } else if (mark.verdict === 'ok' || mark.verdict === 'given') {
    said.push(marking.moves[last] ? moveText(marking.moves[last]) : w.right);
  } else {
    said.push(w.unread);
  }
  marking.marks.slice(1, last).forEach((earlier, at) => {
    if (earlier.carried) said.push(`· ${w.carried(at + 2)}`);
  });
  return said;
}
