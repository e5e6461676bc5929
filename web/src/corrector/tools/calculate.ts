// The calculator of the tools panel: a calculation read as the lessons'
// lines of calculation are, exactly where it holds only numbers and the
// four operations with whole powers, else as a real number; an equation in
// x solved by the working engine beside the book, which weighs a working at
// the solution of its first line.
import type { Invoke } from '../../bridge';
import { has_letters } from '../lessons/line-judge';
import { read_value, value_text } from '../lessons/values';
import { book_work_or_null } from '../sheet/book-work';

export type Calculated =
  | { kind: 'exact'; value: string }
  | { kind: 'real'; value: string }
  // The value of x, in LaTeX.
  | { kind: 'solution'; value: string }
  | { kind: 'unread' }
  | { kind: 'unsolved' };

export async function calculate(invoke: Invoke, text: string): Promise<Calculated> {
  const written = text.trim();
  if (written === '') return { kind: 'unread' };
  if (written.includes('=')) {
    if (!has_letters(written)) return { kind: 'unread' };
    const answer = await book_work_or_null(invoke, 'weigh', { first: written, lines: [written] });
    return typeof answer?.x === 'string' && answer.x !== '' ? { kind: 'solution', value: answer.x } : { kind: 'unsolved' };
  }
  const value = read_value(written);
  if (value === null) return { kind: 'unread' };
  return 'exact' in value ? { kind: 'exact', value: value_text(value) } : { kind: 'real', value: value_text(value) };
}
