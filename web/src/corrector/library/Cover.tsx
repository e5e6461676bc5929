// A book's cover: its colours, its emblem, the short title and the signature.
import words from '../../texts/corrector-words';
import { bookLook, bookTitle } from './catalogue';
import type { BookRecord } from './model';
import './library.css';

export type CoverSize = 'shelf' | 'small' | 'large';

// A word this long needs a smaller title to fit the cover.
const LONG_WORD = 13;

// The emblem is the interface's own drawing, shown as an image so it is
// never inserted as markup.
function emblemSource(svg: string, w: number, h: number, ink: string): string {
  const drawing =
    `<svg xmlns="http://www.w3.org/2000/svg" width="${w}" height="${h}" viewBox="0 0 ${w} ${h}" fill="none" ` +
    `stroke="${ink}" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round">${svg}</svg>`;
  return `data:image/svg+xml,${encodeURIComponent(drawing)}`;
}

export function Cover({ book, size, onOpen }: { book: BookRecord; size: CoverSize; onOpen?: () => void }) {
  const look = bookLook(book.id);
  if (look === undefined) return null;
  const title = bookTitle(book.id, book);
  const long = title.split(/\s+/).some((word) => [...word].length >= LONG_WORD);
  const className = `cx-cover cx-cover-${size}${long ? ' cx-cover-long' : ''}`;
  const label = words.libraryWords.cover(title, look.signature);
  const { w, h, svg } = look.emblem;
  const inside = (
    <>
      <img className="cx-cover-emblem" src={emblemSource(svg, w, h, look.ink)} width={w} height={h} alt="" />
      {/* The spaces keep the words apart where the cover is read as text;
          the cover's flex layout does not draw them. */}
      <span className="cx-cover-title">{title}</span>{' '}
      <span className="cx-cover-signature">{look.signature}</span>
    </>
  );
  const style = { background: look.background, color: look.ink };
  if (onOpen) {
    return (
      <button type="button" className={className} style={style} aria-label={label} onClick={onOpen}>
        {inside}
      </button>
    );
  }
  return (
    <div className={className} style={style} role="img" aria-label={label}>
      {inside}
    </div>
  );
}
