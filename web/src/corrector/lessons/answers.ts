// Whether a typed answer says what the expected one says: the same words
// once normalised, the same assignments, the same truth table, the same
// value, or the whole number an answer like "3_dias" starts with.
import { CONNECTIVES, sameTruthTable } from './propositions';
import { readValue, valuesEqual, type Value } from './values';

const ARTICLE = /^(?:os|as|o|a|uma|um|the|an)\s+(?=[\p{L}\d])/u;
const ORDINAL = /(\d)(?:º|ª|st|nd|rd|th)(?!\p{L})/gu;

// Every word of either language for true, false, yes and no, in one form.
const TRUTH_WORDS: Record<string, string> = {
  verdadeira: 'true', verdadeiro: 'true', verdade: 'true', v: 'true', true: 'true', t: 'true',
  falsa: 'false', falso: 'false', f: 'false', false: 'false',
  sim: 'yes', s: 'yes', yes: 'yes', y: 'yes',
  nao: 'no', n: 'no', no: 'no',
};

export function normaliseAnswer(text: string): string {
  const plain = text.normalize('NFD').replace(/\p{M}/gu, '').toLowerCase().trim().replace(ARTICLE, '');
  const squeezed = plain.replace(ORDINAL, '$1').replace(/;/g, ',').replace(/\s+/g, '');
  return squeezed
    .split(',')
    .map((word) => TRUTH_WORDS[word] ?? word)
    .join(',');
}

interface Assignment {
  letter: string;
  value: Value;
}

const ASSIGNMENT = /^\s*(\p{L})\s*=\s*(.+?)\s*$/u;

// "x = 2; y = 3" (or with commas when there is no ";"); null when any part
// is not a letter given a value.
export function readAssignments(text: string): Assignment[] | null {
  const parts = text.split(text.includes(';') ? ';' : ',');
  const out: Assignment[] = [];
  for (const part of parts) {
    const found = ASSIGNMENT.exec(part);
    const value = found ? readValue(found[2]) : null;
    if (found === null || value === null) return null;
    out.push({ letter: found[1], value });
  }
  return out;
}

// A set "{…}" or a tuple "(…, …)": its elements' texts.
function elements(text: string, open: string, close: string): string[] | null {
  const written = text.trim();
  if (!written.startsWith(open) || !written.endsWith(close)) return null;
  const inside = written.slice(1, -1);
  if (open === '(' && !/[,;]/.test(inside)) return null;
  return inside.trim() === '' ? [] : inside.split(inside.includes(';') ? ';' : ',');
}

function read_all(texts: string[] | null): Value[] | null {
  if (texts === null) return null;
  const values = texts.map(readValue);
  return values.every((value) => value !== null) ? (values as Value[]) : null;
}

const distinct = (values: Value[]) => values.filter((value, at) => values.findIndex((other) => valuesEqual(other, value)) === at);

function same_values(expected: string, given: string): boolean | null {
  const setE = read_all(elements(expected, '{', '}'));
  if (setE !== null) {
    const setG = read_all(elements(given, '{', '}'));
    if (setG === null) return false;
    const [a, b] = [distinct(setE), distinct(setG)];
    return a.length === b.length && a.every((value) => b.some((other) => valuesEqual(value, other)));
  }
  const tupleE = read_all(elements(expected, '(', ')'));
  if (tupleE !== null) {
    const tupleG = read_all(elements(given, '(', ')'));
    return tupleG !== null && tupleG.length === tupleE.length && tupleE.every((value, at) => valuesEqual(value, tupleG[at]));
  }
  const e = readValue(expected);
  const g = readValue(given);
  return e !== null && g !== null ? valuesEqual(e, g) : null;
}

export function answersMatch(expected: string, given: string): boolean {
  if (given.trim() === '') return false;
  if (normaliseAnswer(expected) === normaliseAnswer(given)) return true;
  const wanted = readAssignments(expected);
  if (wanted !== null && wanted.length >= 2) {
    const got = readAssignments(given);
    if (got === null || got.length !== wanted.length) return false;
    return wanted.every(({ letter, value }) => {
      const same = got.filter((one) => one.letter === letter);
      return same.length === 1 && valuesEqual(same[0].value, value);
    });
  }
  if (CONNECTIVES.test(expected) || CONNECTIVES.test(given)) {
    const same = sameTruthTable(expected, given);
    if (same !== null) return same;
  }
  if (same_values(expected, given) === true) return true;
  const leading = /^(-?\d+)_/.exec(expected.trim());
  return leading !== null && given.replace(/\s+/g, '') === leading[1];
}
