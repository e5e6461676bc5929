// The reading rules of the lesson figures' fields, shared by the drawings
// and the build's content check.
import { commaList, integerOr, readFigureNumber, splitTop } from '../language/text';

export type Fields = Readonly<Record<string, string>>;

// The most anonymous dots a single whole number can stand for.
export const MAX_ANONYMOUS_DOTS = 60;

// An integer: blanks removed, read as a number and rounded, clamped to its
// range; its default when unreadable.
export const integerField = integerOr;

// A number of the geometry kinds: π is left out before reading.
export function numberField(text: string | undefined, fallback: number): number {
  return readNumberField(text) ?? fallback;
}

export function readNumberField(text: string | undefined): number | null {
  if (text === undefined) return null;
  return readFigureNumber(text.replace(/π/g, ''));
}

export interface Element {
  name: string;
  // An anonymous dot, drawn as a ball.
  dot: boolean;
}

// A list of elements: a comma list, or a whole number standing for that
// many anonymous dots.
export function elementList(text: string | undefined, set = ''): Element[] {
  const items = commaList(text);
  if (items.length === 1 && /^\d+$/.test(items[0])) {
    const n = Math.min(MAX_ANONYMOUS_DOTS, Number(items[0]));
    return Array.from({ length: n }, (_, i) => ({ name: `•${set}${i}`, dot: true }));
  }
  return items.map((name) => ({ name, dot: false }));
}

// A jump "a → b" (or "a -> b").
export function readJump(text: string | undefined): [number, number] | null {
  if (text === undefined) return null;
  const parts = text.split(/→|->/);
  if (parts.length !== 2) return null;
  const a = readFigureNumber(parts[0]);
  const b = readFigureNumber(parts[1]);
  return a === null || b === null ? null : [a, b];
}

// The functions of a lesson graph: split at top-level commas, a comma
// between two digits being a decimal comma; an optional "y =" dropped.
export function lessonFunctions(text: string | undefined): string[] {
  if (text === undefined) return [];
  const items: string[] = [];
  for (const piece of splitTop(text, ',')) {
    const last = items.length - 1;
    if (last >= 0 && /\d$/.test(items[last]) && /^\d/.test(piece)) items[last] = `${items[last]},${piece}`;
    else items.push(piece);
  }
  return items.map((f) => f.trim().replace(/^y\s*=\s*/, '')).filter((f) => f !== '');
}

// A number as a caption or sentence writes it: a decimal comma and "−".
export function shown(v: number, places = 2): string {
  if (!Number.isFinite(v)) return '';
  const rounded = Number(v.toFixed(places));
  const text = String(Math.abs(rounded) < 1e-12 ? 0 : rounded).replace('.', ',');
  return text.startsWith('-') ? `−${text.slice(1)}` : text;
}

// A number inside mathematics: the decimal comma braced so that it is not
// read as punctuation, a plain minus that the typesetting spaces itself.
export const mathNumber = (v: number, places = 2): string => shown(v, places).replace(',', '{,}').replace('−', '-');
