// The calculator of the tools panel: a calculation worked exactly by the
// program's item reader; where that reader gives no exact value (a decimal
// comma, a logarithm, an equation), it is read as the lessons' lines of
// calculation are, exactly where it holds only numbers and the four
// operations with whole powers, else as a real number; an equation in x is
// solved by the working engine beside the book, which weighs a working at
// the solution of its first line.
import type { Invoke } from '../../bridge';
import { hasLetters } from '../lessons/line-judge';
import { readValue, valueText } from '../lessons/values';
import { bookWorkOrNull } from '../sheet/book-work';
import { exactValue } from './tool-run';

export type Calculated =
  | { kind: 'exact'; value: string }
  // An exact value that is no fraction (a root), in LaTeX.
  | { kind: 'exactForm'; latex: string }
  | { kind: 'real'; value: string }
  // The value of x, in LaTeX.
  | { kind: 'solution'; value: string }
  | { kind: 'unread' }
  | { kind: 'unsolved' };

export async function calculate(invoke: Invoke, text: string): Promise<Calculated> {
  const written = text.trim();
  if (written === '') return { kind: 'unread' };
  const exact = await exactValue(invoke, written);
  if (exact !== null) return exact.text !== null ? { kind: 'exact', value: exact.text } : { kind: 'exactForm', latex: exact.latex };
  if (written.includes('=')) {
    if (!hasLetters(written)) return { kind: 'unread' };
    const answer = await bookWorkOrNull(invoke, 'weigh', { first: written, lines: [written] });
    return typeof answer?.x === 'string' && answer.x !== '' ? { kind: 'solution', value: answer.x } : { kind: 'unsolved' };
  }
  const value = readValue(written);
  if (value === null) return { kind: 'unread' };
  return 'exact' in value ? { kind: 'exact', value: valueText(value) } : { kind: 'real', value: valueText(value) };
}
