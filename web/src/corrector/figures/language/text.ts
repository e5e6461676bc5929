// The field texts of a figure: lists, item options, numbers and points.

export const COLOUR_WORDS: Record<string, string> = {
  verde: 'verde', laranja: 'laranja', azul: 'azul', vermelho: 'vermelho', vermelha: 'vermelho',
  amarelo: 'amarelo', amarela: 'amarelo', preto: 'preto', preta: 'preto', roxo: 'roxo', roxa: 'roxo',
  cinzento: 'cinzento', cinzenta: 'cinzento', rosa: 'rosa', ciano: 'ciano',
};
const STYLE_WORDS = [
  'tracejado', 'tracejada', 'pontilhado', 'pontilhada', 'grosso', 'grossa', 'fino', 'fina', 'cheio', 'cheia',
  'seta', 'seta-dupla', 'reto', 'aberto', 'aberta', 'sem-setas', 'sem-contorno', 'grande', 'pontos',
];
const SIDE_WORDS = ['acima', 'abaixo', 'esquerda', 'direita'];
const OPTION_WORDS: ReadonlySet<string> = new Set([...Object.keys(COLOUR_WORDS), ...STYLE_WORDS, ...SIDE_WORDS]);
const END_OPTION = /^(?:inicio|fim)-(?:seta|aberta|fechada|nada)$/;

export const isOptionWord = (word: string): boolean => OPTION_WORDS.has(word) || END_OPTION.test(word);

const OPENERS: Record<string, string> = { '«': '»', '{': '}', '(': ')' };
const CLOSERS = new Set(Object.values(OPENERS));

// Splits a text at a separator found outside «…», {…}, (…) and "…"; a
// closing mark that closes nothing never takes the depth below zero.
export function splitTop(text: string, separator: string): string[] {
  const parts: string[] = [];
  let depth = 0;
  let quoted = false;
  let from = 0;
  for (let i = 0; i < text.length; i += 1) {
    const ch = text[i];
    if (ch === '"') quoted = !quoted;
    else if (!quoted && ch in OPENERS) depth += 1;
    else if (!quoted && CLOSERS.has(ch)) depth = Math.max(0, depth - 1);
    else if (!quoted && depth === 0 && text.startsWith(separator, i)) {
      parts.push(text.slice(from, i));
      from = i + separator.length;
      i = from - 1;
    }
  }
  parts.push(text.slice(from));
  return parts;
}

// Whether a separator occurs at the top level of a text.
export function topIndex(text: string, separator: string, from = 0): number {
  let depth = 0;
  let quoted = false;
  for (let i = 0; i < text.length; i += 1) {
    const ch = text[i];
    if (ch === '"') quoted = !quoted;
    else if (!quoted && ch in OPENERS) depth += 1;
    else if (!quoted && CLOSERS.has(ch)) depth = Math.max(0, depth - 1);
    else if (!quoted && depth === 0 && i >= from && text.startsWith(separator, i)) return i;
  }
  return -1;
}

// The items of a ";" list, trimmed, empty items dropped.
export function listItems(text: string | undefined): string[] {
  if (text === undefined) return [];
  return splitTop(text, ';').map((item) => item.trim()).filter((item) => item !== '');
}

export function commaList(text: string | undefined): string[] {
  if (text === undefined) return [];
  return text.split(/\s*,\s*/).map((item) => item.trim()).filter((item) => item !== '');
}

export interface ItemOptions {
  body: string;
  options: string[];
}

// An item's body and option words: after a bar between blanks (or a blank
// and a bar at the end) every word is an option; otherwise the first word
// always belongs to the body and later option words are taken out.
export function itemOptions(item: string): ItemOptions {
  const bar = item.search(/ \|( |$)/);
  if (bar >= 0) {
    return { body: item.slice(0, bar).trim(), options: item.slice(bar + 2).trim().split(/\s+/).filter((w) => w !== '') };
  }
  const words: string[] = [];
  const options: string[] = [];
  // Words are split at blanks outside «…» and brackets, so that the first
  // «…» text of the item stays whole.
  const pieces = splitTop(item.trim(), ' ').filter((w) => w !== '');
  pieces.forEach((piece, i) => {
    if (i > 0 && isOptionWord(piece)) options.push(piece);
    else words.push(piece);
  });
  return { body: words.join(' '), options };
}

export function colourOf(options: readonly string[], fallback: string): string {
  for (const option of options) if (option in COLOUR_WORDS) return COLOUR_WORDS[option];
  return fallback;
}

export const hasOption = (options: readonly string[], ...words: string[]): boolean => options.some((o) => words.includes(o));

export function endMark(options: readonly string[], end: 'inicio' | 'fim'): string | null {
  const found = options.find((o) => o.startsWith(`${end}-`));
  return found === undefined ? null : found.slice(end.length + 1);
}

// ---------------------------------------------------------------- numbers

class NumberReading {
  at = 0;
  constructor(readonly text: string) {}
  sum(): number {
    let v = this.product();
    while (this.text[this.at] === '+' || this.text[this.at] === '-') {
      const op = this.text[this.at++];
      const r = this.product();
      v = op === '+' ? v + r : v - r;
    }
    return v;
  }
  product(): number {
    let v = this.unary();
    for (;;) {
      const ch = this.text[this.at];
      if (ch === '*' || ch === '/') {
        this.at += 1;
        const r = this.unary();
        v = ch === '*' ? v * r : v / r;
      } else if (ch === '√' || ch === '(' || (ch !== undefined && /[0-9.]/.test(ch))) {
        // A factor that reads nothing ("..") ends the reading, or the loop
        // would never move on.
        const from = this.at;
        v *= this.unary();
        if (this.at === from) return Number.NaN;
      } else return v;
    }
  }
  unary(): number {
    if (this.text[this.at] === '-') {
      this.at += 1;
      return -this.unary();
    }
    if (this.text[this.at] === '+') {
      this.at += 1;
      return this.unary();
    }
    return this.factor();
  }
  factor(): number {
    const ch = this.text[this.at];
    if (ch === '√') {
      this.at += 1;
      return Math.sqrt(this.factor());
    }
    if (ch === '(') {
      this.at += 1;
      const v = this.sum();
      if (this.text[this.at] !== ')') return Number.NaN;
      this.at += 1;
      return v;
    }
    const m = /^[0-9]*\.?[0-9]+|^[0-9]+\./.exec(this.text.slice(this.at));
    if (m === null) return Number.NaN;
    this.at += m[0].length;
    return Number(m[0]);
  }
}

function plain_number_text(text: string): string {
  return text.replace(/\s+/g, '').replace(/[−–]/g, '-').replace(/,/g, '.').replace(/[×·]/g, '*');
}

// A number written in a field: sums of products with √ and π, a decimal
// comma, "−" and "×"; nothing when the text is not wholly a finite number.
export function readFigureNumber(text: string | undefined): number | null {
  if (text === undefined) return null;
  let written = plain_number_text(text);
  if (written === '') return null;
  const hasPi = written.includes('π');
  if (hasPi) written = written.replace(/π/g, '(1)');
  const reading = new NumberReading(written);
  let v = reading.sum();
  if (reading.at !== written.length || !Number.isFinite(v)) return null;
  if (hasPi) v *= Math.PI;
  return Number.isFinite(v) ? v : null;
}

export function numberOr(text: string | undefined, fallback: number): number {
  return readFigureNumber(text) ?? fallback;
}

export function integerOr(text: string | undefined, fallback: number, min = -Infinity, max = Infinity): number {
  const v = readFigureNumber(text?.replace(/\s+/g, ''));
  const n = v === null ? fallback : Math.round(v);
  return Math.min(max, Math.max(min, n));
}

// A value as code writes it: a bounded number of decimals, trailing zeros
// dropped, a point for the decimal mark.
export function fixedText(v: number, places: number): string {
  if (Math.abs(v) < 1e-12) return '0';
  let text = v.toFixed(places);
  if (text.includes('.')) text = text.replace(/0+$/, '').replace(/\.$/, '');
  return text === '-0' ? '0' : text;
}

export const plainValue = (v: number): string => fixedText(v, 10);
export const substitutedValue = (v: number): string => `(${fixedText(v, 12)})`;

// A number as a reader sees it: rounded to the places asked, a decimal
// comma, "−", and the whole part grouped by threes from five digits on.
export function displayNumber(v: number, places = 2, group = ' '): string {
  const text = fixedText(v, places);
  const negative = text.startsWith('-');
  const [whole, fraction] = (negative ? text.slice(1) : text).split('.');
  const grouped = whole.length >= 5 ? whole.replace(/\B(?=(\d{3})+(?!\d))/g, group) : whole;
  return `${negative ? '−' : ''}${grouped}${fraction !== undefined ? `,${fraction}` : ''}`;
}

// ----------------------------------------------------------------- points

export interface Pair {
  x: string;
  y: string;
}

// The two coordinates of a pair's inside: split at the first top-level comma
// followed by a blank, else at the first top-level comma.
export function pairParts(inside: string): Pair | null {
  let at = -1;
  let depth = 0;
  let first = -1;
  for (let i = 0; i < inside.length; i += 1) {
    const ch = inside[i];
    if (ch === '(' || ch === '{') depth += 1;
    else if (ch === ')' || ch === '}') depth = Math.max(0, depth - 1);
    else if (ch === ',' && depth === 0) {
      if (first < 0) first = i;
      if (at < 0 && /\s/.test(inside[i + 1] ?? '')) at = i;
    }
  }
  const cut = at >= 0 ? at : first;
  if (cut < 0) return null;
  const x = inside.slice(0, cut).trim();
  const y = inside.slice(cut + 1).trim();
  if (x === '' || y === '') return null;
  return { x, y };
}

// The top-level bracket groups of a text: where each starts and ends and
// the text inside.
export function bracketGroups(text: string): { start: number; end: number; inside: string }[] {
  const groups: { start: number; end: number; inside: string }[] = [];
  let depth = 0;
  let start = -1;
  let quoted = false;
  for (let i = 0; i < text.length; i += 1) {
    const ch = text[i];
    if (ch === '«') quoted = true;
    else if (ch === '»') quoted = false;
    if (quoted) continue;
    if (ch === '(') {
      if (depth === 0) start = i;
      depth += 1;
    } else if (ch === ')' && depth > 0) {
      depth -= 1;
      if (depth === 0) groups.push({ start, end: i + 1, inside: text.slice(start + 1, i) });
    }
  }
  return groups;
}

export const POINT_NAME = /^[A-Z](?:'|′|_?\d)?$/;
const NAMED_POINT = /([A-Z](?:'|′|_?\d)?)\(/g;

export interface NamedPointText {
  name: string;
  pair: Pair;
  start: number;
  end: number;
}

// The named points of a text ("A(0, 0)", "P1(2, 3)").
export function namedPoints(text: string): NamedPointText[] {
  const found: NamedPointText[] = [];
  const groups = bracketGroups(text);
  for (const match of text.matchAll(NAMED_POINT)) {
    const open = (match.index ?? 0) + match[0].length - 1;
    const before = text[(match.index ?? 0) - 1];
    if (before !== undefined && /[\p{L}\p{N}_]/u.test(before)) continue;
    const group = groups.find((g) => g.start === open);
    if (group === undefined) continue;
    const pair = pairParts(group.inside);
    if (pair === null) continue;
    found.push({ name: match[1], pair, start: match.index ?? 0, end: group.end });
  }
  return found;
}

// The «…» texts of an item.
export function quotedTexts(text: string): string[] {
  return [...text.matchAll(/«([^»]*)»/g)].map((m) => m[1]);
}

// A point name as shown: a trailing digit as a subscript, a prime as "′".
export function pointLabelParts(name: string): { base: string; sub: string } {
  const m = /^(.*?)_?(\d+)$/.exec(name);
  const prime = (s: string) => s.replace(/'/g, '′');
  return m ? { base: prime(m[1]), sub: m[2] } : { base: prime(name), sub: '' };
}
