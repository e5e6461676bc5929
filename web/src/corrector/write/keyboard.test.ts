import { describe, expect, it } from 'vitest';
import { notationById } from '../../notation/rows';
import { actionOfFace, addChunk, keyPad, PhysicalKeys, removeChunk, typedText, TYPED_LINE_LIMIT, type KeyAction } from './keyboard';

const chunks = (actions: KeyAction[]) => actions.flatMap((a) => (a.kind === 'chunk' ? [a.chunk] : [a.kind]));

function typeKeys(keys: PhysicalKeys, typed: string[]): string[] {
  return typed.flatMap((key) => chunks(keys.press({ key })));
}

describe('typed line', () => {
  it('takes no key beyond 240 characters but still takes the back key', () => {
    let line: readonly string[] = Array.from({ length: TYPED_LINE_LIMIT - 1 }, () => '1');
    // a chunk of several characters that would overflow is refused whole
    expect(addChunk(line, 'sen')).toBe(line);
    line = [...addChunk(line, '2')];
    expect(typedText(line)).toHaveLength(TYPED_LINE_LIMIT);
    expect(addChunk(line, '3')).toBe(line);
    const back = removeChunk(line);
    expect(typedText(back)).toHaveLength(TYPED_LINE_LIMIT - 1);
    expect(typedText(addChunk(back, '3'))).toHaveLength(TYPED_LINE_LIMIT);
  });

  it('measures the trimmed text, so a trailing blank does not count', () => {
    const line = [...Array.from({ length: TYPED_LINE_LIMIT }, () => 'x')];
    expect(addChunk(line, ' ')).toHaveLength(TYPED_LINE_LIMIT + 1);
  });
});

describe('physical keys', () => {
  it.each([
    ['pt', ['-', '*', '/', '^', '²', '.'], ['−', '×', '/', '^', '²', ',']],
    ['en', ['.'], ['.']],
    ['pt', ['Enter', 'Backspace'], ['next', 'back']],
  ])('in %s maps %j', (notation, typed, expected) => {
    expect(typeKeys(new PhysicalKeys(notationById(notation)), typed)).toEqual(expected);
  });

  it.each([
    ['pt', 'sen', ['sen']],
    ['pt', 'tg', ['tg']],
    ['pt', 'pi', ['π']],
    ['pt', 'alfa', ['α']],
    ['en', 'sin', ['sin']],
    ['pt', 'log', ['log']],
    ['pt', 'ln', ['ln']],
    // impossible words come out as single letters; the breaking letter may begin a word
    ['pt', 'sx', ['s', 'x']],
    ['pt', 'px', ['p', 'x']],
    // "cot" is no held word: "c", "o" go out, "t" may still begin "tg"
    ['pt', 'cot', ['c', 'o']],
    ['pt', 'xpi', ['x', 'π']],
  ])('in %s holds %s', (notation, word, expected) => {
    expect(typeKeys(new PhysicalKeys(notationById(notation)), [...word])).toEqual(expected);
  });

  it('gives held letters up before any other key', () => {
    const keys = new PhysicalKeys(notationById('pt'));
    expect(typeKeys(keys, ['s', 'e', '=', 'p', 'Enter'])).toEqual(['s', 'e', '=', 'p', 'next']);
    expect(keys.pending).toBe('');
  });

  it('ignores keys with Ctrl or Meta held, or while the page keys are blocked', () => {
    const keys = new PhysicalKeys(notationById('pt'));
    expect(keys.press({ key: 'c', ctrlKey: true })).toEqual([]);
    expect(keys.press({ key: 'v', metaKey: true })).toEqual([]);
    expect(keys.press({ key: '2' }, { blocked: true })).toEqual([]);
    expect(keys.press({ key: 'Shift' })).toEqual([]);
  });
});

describe('key pad', () => {
  const pt = notationById('pt');
  it.each([
    [{ slip: 'trig-swapped' }, ['sen', 'cos', 'tg', '°', 'α', 'β']],
    [{ triangle: true }, ['sen', 'cos', 'tg', '°', 'α', 'β']],
    [{ slip: 'period-not-divided' }, ['sen', 'cos', 'tg', 'π', 'k', '∨']],
    [{ slip: 'moved-keeps-sign' }, null],
  ])('adds a row for %j', (practice, extra) => {
    expect(keyPad(pt, practice).extra).toEqual(extra);
  });

  it('writes separators and the decimal mark of the notation', () => {
    const pad = keyPad(pt);
    expect(pad.numbers.flat()).toContain(',');
    expect(pad.numbers.flat()).toContain(pt.pointSeparator.trim());
    expect(keyPad(notationById('en')).numbers.flat()).toContain('.');
  });

  it('sets the digits in rows of three, 7 8 9 over 4 5 6 over 1 2 3, each row ending in an operation', () => {
    const rows = keyPad(notationById('en')).numbers;
    const block = rows.filter((row) => /^[1-9]$/.test(row[0]));
    expect(block).toEqual([
      ['7', '8', '9', '÷'],
      ['4', '5', '6', '×'],
      ['1', '2', '3', '−'],
    ]);
  });

  it.each([
    ['⌫', { kind: 'back' }],
    ['↵', { kind: 'next' }],
    ['a/b', { kind: 'chunk', chunk: '/' }],
    ['sen', { kind: 'chunk', chunk: 'sen' }],
    // The "or" sign keeps a blank on each side, so both relations show apart.
    ['∨', { kind: 'chunk', chunk: ' ∨ ' }],
  ])('the face %s', (face, action) => {
    expect(actionOfFace(face)).toEqual(action);
  });
});
