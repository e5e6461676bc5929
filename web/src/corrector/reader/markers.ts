// Where a note's marker stands in a block's text: after the first
// occurrence of its words (markup stars ignored), or at the end when the
// words are not found or end inside a formula or an emphasis.

// The text without its markup stars, with each kept character's place in
// the source.
function withoutStars(text: string): { shown: string; at: number[] } {
  let shown = '';
  const at: number[] = [];
  for (let i = 0; i < text.length; i += 1) {
    if (text[i] === '\\' && i + 1 < text.length) {
      shown += text[i] + text[i + 1];
      at.push(i, i + 1);
      i += 1;
    } else if (text[i] !== '*') {
      shown += text[i];
      at.push(i);
    }
  }
  return { shown, at };
}

// A cut at `offset` leaves every `$…$`, `**…**` and `*…*` whole.
function cutsCleanly(text: string, offset: number): boolean {
  let dollars = 0;
  let stars = 0;
  for (let i = 0; i < offset; i += 1) {
    if (text[i] === '\\') i += 1;
    else if (text[i] === '$') dollars += 1;
    else if (text[i] === '*' && dollars % 2 === 0) stars += 1;
  }
  return dollars % 2 === 0 && stars % 2 === 0;
}

// The first occurrence of the words in the text, markup stars ignored, as
// [start, end) in the text; null when the words are not there.
function wordsAt(text: string, words: string): [number, number] | null {
  const source = withoutStars(text);
  const wanted = withoutStars(words).shown;
  const found = wanted === '' ? -1 : source.shown.indexOf(wanted);
  if (found < 0) return null;
  return [source.at[found], source.at[found + wanted.length - 1] + 1];
}

const starsFrom = (text: string, at: number, step: 1 | -1) => {
  let count = 0;
  while (text[step === 1 ? at + count : at - 1 - count] === '*') count += 1;
  return count;
};

export function markerOffset(text: string, words: string | undefined): number {
  const found = words ? wordsAt(text, words) : null;
  if (found === null) return text.length;
  // Closing stars right after the words belong with them.
  const offset = found[1] + starsFrom(text, found[1], 1);
  return cutsCleanly(text, offset) ? offset : text.length;
}

// Where an entry's words stand as a link: their first occurrence with the
// emphasis around them, when cutting there leaves every formula and
// emphasis whole; else null.
export function entryWordSpan(text: string, words: string): [number, number] | null {
  const found = wordsAt(text, words);
  if (found === null) return null;
  const around = Math.min(starsFrom(text, found[0], -1), starsFrom(text, found[1], 1));
  const [start, end] = [found[0] - around, found[1] + around];
  return cutsCleanly(text, start) && cutsCleanly(text, end) ? [start, end] : null;
}

// The part of a highlight [start, end) that falls in the piece [from, to),
// in the piece's own offsets.
export function highlightIn(highlight: [number, number] | undefined, from: number, to: number): [number, number] | undefined {
  if (!highlight) return undefined;
  const start = Math.max(highlight[0], from);
  const end = Math.min(highlight[1], to);
  return start < end ? [start - from, end - from] : undefined;
}
