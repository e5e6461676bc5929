// What a page shows wherever it is listed: its thumbnail (or the sign
// of a written page), its first line, its row state, its strip and its date.
// Rows are memoised and thumbnails are read only once they come into view, so
// a long list costs little to draw: what is off screen is neither read nor
// typeset.
import { memo, useEffect, useRef, useState } from 'react';
import words from '../../texts/corrector-words';
import { InlineMath } from '../../math/MathText';
import { usePageImage } from '../pages/images';
import { rowState, stripSegments, type PageSummary } from './summaries';
import { pageRowName, typedLineText } from './row-name';

const homeWords = () => words.homeWords;

// The day a page changed, as a list shows it. Formatting a date is slow and
// a list holds many pages of few days, so each day is worded once.
const daysWorded = new Map<string, string>();

function dayOf(stamp: string): string {
  const date = new Date(stamp);
  if (Number.isNaN(date.getTime())) return '';
  const now = new Date();
  const key = `${now.toDateString()}|${date.toDateString()}`;
  let text = daysWorded.get(key);
  if (text === undefined) {
    text = words.dayOf(date, now);
    daysWorded.set(key, text);
  }
  return text;
}

// One observer for every row: each element is watched until it first comes
// near the viewport, then let go.
const waiting = new Map<Element, () => void>();
let observer: IntersectionObserver | null = null;

function watch(element: Element, onSeen: () => void): () => void {
  observer ??= new IntersectionObserver(
    (entries) => {
      for (const entry of entries) {
        if (!entry.isIntersecting) continue;
        const seen = waiting.get(entry.target);
        waiting.delete(entry.target);
        observer?.unobserve(entry.target);
        seen?.();
      }
    },
    { rootMargin: '300px 0px' },
  );
  waiting.set(element, onSeen);
  observer.observe(element);
  return () => {
    waiting.delete(element);
    observer?.unobserve(element);
  };
}

// True once the element has come near the viewport; at once where the
// browser cannot tell.
function useSeen<T extends Element>(): [React.RefObject<T>, boolean] {
  const ref = useRef<T>(null);
  const [seen, setSeen] = useState(typeof IntersectionObserver === 'undefined');
  useEffect(() => {
    if (seen || ref.current === null) return;
    return watch(ref.current, () => setSeen(true));
  }, [seen]);
  return [ref, seen];
}

function WrittenSign({ byHand }: { byHand: boolean }) {
  const label = byHand ? homeWords().byHand : homeWords().typed;
  return (
    <span className={`cx-thumb cx-thumb-sign ${byHand ? 'cx-thumb-hand' : 'cx-thumb-keys'}`} role="img" aria-label={label}>
      <svg viewBox="0 0 24 24" aria-hidden="true" focusable="false">
        {byHand ? (
          <path d="M4 20l3-1 11-11-2-2L5 17l-1 3zM14 6l2 2" />
        ) : (
          <path d="M3 7h18v10H3zM6 10h1M9 10h1M12 10h1M15 10h1M18 10h0M7 14h10" />
        )}
      </svg>
    </span>
  );
}

// The store draws every thumbnail as a JPEG.
const THUMBNAIL_MIME = 'image/jpeg';

function Photograph({ summary, assetId, seen }: { summary: PageSummary; assetId: string; seen: boolean }) {
  const image = usePageImage(summary.notebookId, seen ? assetId : null, THUMBNAIL_MIME);
  return (
    <span className="cx-thumb cx-thumb-photo">
      {image.url !== null ? <img src={image.url} alt="" loading="lazy" decoding="async" /> : null}
    </span>
  );
}

// `seen`: the thumbnail is in view, so its image may be read.
export function PageThumb({ summary, seen = true }: { summary: PageSummary; seen?: boolean }) {
  if (summary.thumbnailAssetId === null) return <WrittenSign byHand={summary.byHand} />;
  return <Photograph summary={summary} assetId={summary.thumbnailAssetId} seen={seen} />;
}

// Until the row is in view the strip is only its empty track.
export function PageStrip({ summary, seen = true }: { summary: PageSummary; seen?: boolean }) {
  if (summary.strip.length === 0) return null;
  if (!seen) return <span className="cx-strip" aria-hidden="true" />;
  return (
    <span className="cx-strip" aria-hidden="true">
      {stripSegments(summary.strip).map((segment, i) => (
        <span key={i} className={segment.className} style={segment.length > 1 ? { flexGrow: segment.length } : undefined} />
      ))}
    </span>
  );
}

export function RowStateText({ summary }: { summary: PageSummary }) {
  const state = rowState(summary, homeWords().row);
  return (
    <span className={`cx-state cx-state-${state.tone}`}>
      {state.text}
      {state.detail !== null ? <span className="cx-state-detail"> · {state.detail}</span> : null}
    </span>
  );
}

// The first line typeset in its notation (as typed until it comes into
// view, as its name reads it), or for a page with no line yet the word for a photograph and its day.
export function FirstLine({ summary, seen = true }: { summary: PageSummary; seen?: boolean }) {
  if (summary.firstLine === '') {
    return (
      <span className="cx-first-line cx-first-line-none">
        {homeWords().photographed} · {dayOf(summary.updatedAt)}
      </span>
    );
  }
  return (
    <span className="cx-first-line">
      {seen ? (
        <InlineMath text={summary.firstLine} notation={summary.notation || null} slashRaised />
      ) : (
        typedLineText(summary.firstLine, summary.notation || null)
      )}
    </span>
  );
}

export interface PageRowProps {
  summary: PageSummary;
  selected?: boolean;
  // In a list that draws only some of its rows: where this one stands in the
  // whole list (from 0, of `count`), and its place when it is drawn apart
  // from the rows in view.
  index?: number;
  count?: number;
  placed?: React.CSSProperties;
  onOpen(notebookId: string): void;
}

interface RowButtonProps {
  summary: PageSummary;
  selected: boolean;
  seen: boolean;
  onOpen(notebookId: string): void;
}

// The row's content, drawn again only when the page, the selection or its
// coming into view changes: moving a row in its list leaves it as it is.
const RowButton = memo(function RowButton({ summary, selected, seen, onOpen }: RowButtonProps) {
  return (
    <button
      type="button"
      className={`cx-row${selected ? ' cx-row-selected' : ''}`}
      aria-current={selected ? 'page' : undefined}
      aria-label={pageRowName(summary, homeWords(), dayOf(summary.updatedAt))}
      data-notebook={summary.notebookId}
      onClick={() => onOpen(summary.notebookId)}
    >
      <PageThumb summary={summary} seen={seen} />
      {/* The spaces keep the parts' words apart where the row is read as
          text; the row's flex layout does not draw them. */}
      <span className="cx-row-body">
        <FirstLine summary={summary} seen={seen} />{' '}
        <RowStateText summary={summary} />
        <PageStrip summary={summary} seen={seen} />
      </span>{' '}
      <span className={`cx-row-date${summary.verdict === null ? ' cx-row-read' : ''}`}>
        {summary.verdict === null ? homeWords().read : dayOf(summary.updatedAt)}
      </span>
    </button>
  );
});

// One row of a list of pages. `onOpen` must be stable for the memo to hold.
export const PageRow = memo(function PageRow({ summary, selected = false, index, count, placed, onOpen }: PageRowProps) {
  const [ref, seen] = useSeen<HTMLLIElement>();
  return (
    <li
      ref={ref}
      className="cx-row-item"
      data-row-key={index !== undefined ? summary.notebookId : undefined}
      aria-posinset={index !== undefined ? index + 1 : undefined}
      aria-setsize={count}
      style={placed}
    >
      <RowButton summary={summary} selected={selected} seen={seen} onOpen={onOpen} />
    </li>
  );
});
