// Key handling of the keyboard form: the line being typed is a list of
// chunks, one per key press, so that the back key undoes a whole key (a
// function name such as "sen") and not one character.
import type { NotationRow } from '../../notation';

export const TYPED_LINE_LIMIT = 240;

export type TypedChunks = readonly string[];

export function typedText(chunks: TypedChunks): string {
  return chunks.join('').trim();
}

// A key is refused when it would take the text beyond the limit.
export function addChunk(chunks: TypedChunks, chunk: string): TypedChunks {
  if (typedText([...chunks, chunk]).length > TYPED_LINE_LIMIT) return chunks;
  return [...chunks, chunk];
}

export function removeChunk(chunks: TypedChunks): TypedChunks {
  return chunks.slice(0, -1);
}

// What a key press asks of the form.
export type KeyAction =
  | { kind: 'chunk'; chunk: string }
  | { kind: 'back' }
  | { kind: 'next' };

// The signs the keyboard types for a few key faces. "∨" and "∈" come with a
// blank on each side, as they stand between two whole parts of the line.
const FACE_CHUNKS: Record<string, string> = {
  'a/b': '/',
  'xⁿ': '^',
  'x²': '²',
  '∨': ' ∨ ',
  '∈': ' ∈ ',
};

export function chunkOfFace(face: string): string {
  return FACE_CHUNKS[face] ?? face;
}

export interface PhysicalKey {
  key: string;
  ctrlKey?: boolean;
  metaKey?: boolean;
}

export interface KeyContext {
  // A dialog is open or an input field has focus: the page's keys are off.
  blocked?: boolean;
}

// Words whose letters are held while typed, with the chunk each becomes.
function heldWords(row: NotationRow): ReadonlyMap<string, string> {
  return new Map([
    [row.functions.sine, row.functions.sine],
    [row.functions.cosine, row.functions.cosine],
    [row.functions.tangent, row.functions.tangent],
    [row.greek.alpha, 'α'],
    [row.greek.beta, 'β'],
    ['pi', 'π'],
    ['log', 'log'],
    ['ln', 'ln'],
  ]);
}

function physicalChunk(key: string, row: NotationRow): string | null {
  switch (key) {
    case '-': return '−';
    case '*': return '×';
    case '/': return chunkOfFace('a/b');
    case '^': return chunkOfFace('xⁿ');
    case '²': return chunkOfFace('x²');
    case '.': return row.decimal === ',' ? ',' : '.';
    default: return key.length === 1 || [...key].length === 1 ? key : null;
  }
}

const isLetter = (key: string) => /^\p{L}$/u.test(key);

// Text that comes without a key press of its own (a sign typed through the
// system's input methods, or pasted): one chunk per character, each as its
// key would type it, so that no character is lost and the back key still
// takes one off. Line breaks and other control characters are no text.
export function chunksOfText(text: string, row: NotationRow): string[] {
  return [...text].filter((ch) => !/\p{Cc}/u.test(ch)).map((ch) => physicalChunk(ch, row) ?? ch);
}

// Turns physical key presses into actions. Letters that begin a known word
// wait until the word is complete (typed as that word) or can no longer be
// it (typed as single letters).
export class PhysicalKeys {
  private held = '';
  private readonly words: ReadonlyMap<string, string>;

  constructor(private readonly row: NotationRow) {
    this.words = heldWords(row);
  }

  get pending(): string {
    return this.held;
  }

  press(event: PhysicalKey, context: KeyContext = {}): KeyAction[] {
    if (context.blocked || event.ctrlKey || event.metaKey) return [];
    const { key } = event;
    if (isLetter(key)) return this.letter(key);
    const actions = this.flush();
    if (key === 'Enter') return [...actions, { kind: 'next' }];
    if (key === 'Backspace') return [...actions, { kind: 'back' }];
    const chunk = physicalChunk(key, this.row);
    return chunk === null ? actions : [...actions, { kind: 'chunk', chunk }];
  }

  // Gives up the held letters as single letters.
  flush(): KeyAction[] {
    const letters = [...this.held].map((chunk): KeyAction => ({ kind: 'chunk', chunk }));
    this.held = '';
    return letters;
  }

  private letter(key: string): KeyAction[] {
    const attempt = this.held + key;
    if (this.begins(attempt)) return this.hold(attempt);
    // The held letters can no longer be a word; the new letter may begin one.
    const actions = this.flush();
    if (this.begins(key)) return [...actions, ...this.hold(key)];
    return [...actions, { kind: 'chunk', chunk: key }];
  }

  private hold(letters: string): KeyAction[] {
    const word = this.words.get(letters);
    const longer = [...this.words.keys()].some((name) => name !== letters && name.startsWith(letters));
    if (word !== undefined && !longer) {
      this.held = '';
      return [{ kind: 'chunk', chunk: word }];
    }
    this.held = letters;
    return [];
  }

  private begins(letters: string): boolean {
    return [...this.words.keys()].some((name) => name.startsWith(letters));
  }
}

export const BACK_FACE = '⌫';
export const NEXT_FACE = '↵';

// What pressing an on-screen key asks.
export function actionOfFace(face: string): KeyAction {
  if (face === BACK_FACE) return { kind: 'back' };
  if (face === NEXT_FACE) return { kind: 'next' };
  return { kind: 'chunk', chunk: chunkOfFace(face) };
}

export type KeySetName = 'numbers' | 'letters';

// Each set comes in rows, laid out as they are: the digits stand in their
// block of three by three, with an operation at the end of each row.
export interface KeyPad {
  numbers: string[][];
  letters: string[][];
  // A row some practice exercises add on top of both sets.
  extra: string[] | null;
}

const ANGLE_ROW_SLIPS = new Set([
  'trig-swapped', 'trig-value-swapped', 'ratio-inverted', 'times-for-divide', 'angles-to-half-turn',
]);
const PERIOD_ROW_SLIPS = new Set(['solution-lost', 'period-not-divided', 'angle-swapped']);

export interface PadFor {
  slip?: string | null;
  triangle?: boolean;
}

export function keyPad(row: NotationRow, practice: PadFor = {}): KeyPad {
  const trig = [row.functions.sine, row.functions.cosine, row.functions.tangent];
  let extra: string[] | null = null;
  if (practice.triangle || (practice.slip && ANGLE_ROW_SLIPS.has(practice.slip))) extra = [...trig, '°', 'α', 'β'];
  else if (practice.slip && PERIOD_ROW_SLIPS.has(practice.slip)) extra = [...trig, 'π', 'k', '∨'];
  return {
    numbers: [
      ['x', 'y', '(', ')', row.pointSeparator.trim(), '|', BACK_FACE],
      ['7', '8', '9', '÷'],
      ['4', '5', '6', '×'],
      ['1', '2', '3', '−'],
      ['0', row.decimal, '+', '='],
      ['x²', '√', 'a/b', NEXT_FACE],
    ],
    letters: [
      ['a', 'b', 'c', 'm', 'V'],
      ['n', 'p', 't', 'z', 'xⁿ'],
      ['<', '>', '≤', '≥', '≠'],
      ['±', '∨', '∈', '∞', ':', '%', row.words.of],
      ['x', 'y', '=', BACK_FACE, NEXT_FACE],
    ],
    extra,
  };
}

// The signs a physical keyboard lacks, offered in a row on the wide sheet.
export const SHEET_SIGNS: readonly string[] = ['÷', '×', '√', 'x²', 'xⁿ', 'a/b', '(', ')', '≤', '≥', '≠', '±', '∨', '∈', '∞', ':'];
