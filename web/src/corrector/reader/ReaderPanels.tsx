// The wide reader's side columns: the chapter's contents on the left,
// Kelvra's margin on the right, and the borders that size them.
import { memo, useEffect, useMemo, useRef, type KeyboardEvent, type PointerEvent } from 'react';
import words from '../../texts/corrector-words';
import type { Block, BookRecord, ChapterEntry, ChapterRecord } from '../library/model';
import { isArticleHeading, type ChapterIndex } from './chapter-index';
import { MarginAside, TextProvider, type ReaderText } from './ChapterText';
import { Markup, articleOfBlock, plainText } from './neighbours';
import { PANEL_KEY_STEP, PANEL_WIDTH, clampPanelWidth } from './panels';
import { LearnLink, MarginRibbons, hasMarginLinks } from './MarginLinks';

// A heading of the contents shows at most this much of the text after it.
export const CONTENTS_LABEL_CHARACTERS = 46;

export interface ContentsItem {
  block: string;
  position: number;
  label: string;
}

export function contentsItems(chapter: ChapterRecord, index: ChapterIndex): ContentsItem[] {
  const items: ContentsItem[] = [];
  chapter.blocos.forEach((block, position) => {
    if (index.asideOf.has(block.id)) return;
    if (block.tipo !== 'heading' && block.tipo !== 'exercises' && block.tipo !== 'subheading') return;
    let label = plainText(block.texto);
    if (isArticleHeading(block)) {
      const next = chapter.blocos[position + 1];
      const after = next ? [...plainText(next.texto)] : [];
      const cut = after.length > CONTENTS_LABEL_CHARACTERS;
      label = `${label} ${after.slice(0, CONTENTS_LABEL_CHARACTERS).join('')}${cut ? '…' : ''}`.trim();
    }
    items.push({ block: block.id, position, label });
  });
  return items;
}

// The entry standing at or before a position.
export function itemAt<T extends { position: number }>(items: T[], position: number): T | null {
  let found: T | null = null;
  for (const item of items) {
    if (item.position > position) break;
    found = item;
  }
  return found;
}

// An id as it stands inside a quoted attribute selector.
const quoted = (id: string) => id.replace(/["\\]/g, '\\$&');

function useKeptInView(marked: string | null) {
  const list = useRef<HTMLElement>(null);
  useEffect(() => {
    if (marked === null) return;
    const element = list.current?.querySelector<HTMLElement>(`[data-entry="${quoted(marked)}"]`);
    element?.scrollIntoView?.({ block: 'nearest' });
  }, [marked]);
  return list;
}

export interface ContentsPanelProps {
  book: BookRecord;
  chapter: ChapterRecord;
  entry: ChapterEntry | undefined;
  items: ContentsItem[];
  current: number;
  onScroll(block: string): void;
  onChapter(file: string): void;
}

// The panels draw again only when what they show changes: the screen passes
// the position of the entry to mark, not every block read past.
export const ContentsPanel = memo(function ContentsPanel({ book, chapter, entry, items, current, onScroll, onChapter }: ContentsPanelProps) {
  const w = words.bookReaderWords;
  const marked = itemAt(items, current)?.block ?? null;
  const list = useKeptInView(marked);
  return (
    <nav className="rd-contents" aria-label={w.contents} ref={list}>
      <h2 className="rd-panel-title">{w.contents}</h2>
      <div className="rd-contents-chapter">{chapter.titulo}</div>
      {entry?.numero ? <div className="rd-eyebrow">{w.chapter(entry.numero)}</div> : null}
      <ol className="rd-contents-list">
        {items.map((item) => (
          <li key={item.block}>
            <button
              type="button"
              data-entry={item.block}
              aria-current={item.block === marked ? 'location' : undefined}
              className="rd-contents-entry"
              onClick={() => onScroll(item.block)}
            >
              {item.label}
            </button>
          </li>
        ))}
      </ol>
      <h3 className="rd-panel-subtitle">{w.otherChapters}</h3>
      <ol className="rd-contents-list">
        {book.capitulos.map((other) => (
          <li key={other.ficheiro}>
            <button
              type="button"
              className="rd-contents-entry"
              aria-current={other.ficheiro === chapter.ficheiro ? 'page' : undefined}
              onClick={() => other.ficheiro !== chapter.ficheiro && onChapter(other.ficheiro)}
            >
              {other.numero ? `${other.numero} · ` : ''}
              {other.titulo}
            </button>
          </li>
        ))}
      </ol>
    </nav>
  );
});

// Entries drawn in full either side of the current one.
export const MARGIN_ENTRIES_DRAWN = 12;

export interface MarginItem {
  block: Block;
  position: number;
}

// Blocks with something in the margin: notes, scenes the catalogue has,
// ideas or lessons, or asides beside them.
export function marginItems(chapter: ChapterRecord, index: ChapterIndex): MarginItem[] {
  const items: MarginItem[] = [];
  chapter.blocos.forEach((block, position) => {
    if (hasMarginLinks(chapter.margem[block.id]) || index.notasDeAparte.has(block.id)) items.push({ block, position });
  });
  return items;
}

export const MarginPanel = memo(function MarginPanel({ text, items, current, onScroll }: { text: ReaderText; items: MarginItem[]; current: number; onScroll(block: string): void }) {
  const w = words.bookReaderWords;
  const markedItem = itemAt(items, current);
  const marked = markedItem?.block.id ?? null;
  const markedAt = markedItem ? items.indexOf(markedItem) : 0;
  const list = useKeptInView(marked);
  const articles = useMemo(() => items.map(({ block }) => articleOfBlock(block.id)), [items]);
  return (
    <aside className="rd-margin" aria-label={w.kelvrasMargin} ref={list}>
      <h2 className="rd-panel-title">{w.kelvrasMargin}</h2>
      <TextProvider text={text}>
        {items.map(({ block }, at) => {
          const article = articles[at];
          // Far from the place being read an entry shows only where it is.
          const full = Math.abs(at - markedAt) <= MARGIN_ENTRIES_DRAWN;
          return (
            <section key={block.id} className="rd-margin-entry" data-entry={block.id} aria-current={block.id === marked ? 'location' : undefined}>
              <button type="button" className="rd-margin-where" onClick={() => onScroll(block.id)}>
                {article !== null ? w.inArticle(article) : (text.index.secaoDe.get(block.id) ?? '')}
              </button>
              {full ? <MarginEntryBody text={text} block={block} /> : null}
            </section>
          );
        })}
      </TextProvider>
    </aside>
  );
});

function MarginEntryBody({ text, block }: { text: ReaderText; block: Block }) {
  const entry = text.chapter.margem[block.id];
  const notes = entry?.notas ?? [];
  return (
    <>
      {notes.map((note, at) => (
        <p key={at} className="rd-margin-note">
          <Markup text={note.texto} />
        </p>
      ))}
      {(text.index.notasDeAparte.get(block.id) ?? []).map((aside) => (
        <MarginAside key={aside.blocks[0].id} aside={aside} />
      ))}
      <MarginRibbons entry={entry} />
      {notes.length > 0 ? <LearnLink entry={entry} /> : null}
    </>
  );
}

// A border between two columns: dragged or moved with the arrow keys, the
// width kept within bounds and stored once the move ends.
export function ColumnBorder({
  label,
  width,
  grows,
  onChange,
  onCommit,
}: {
  label: string;
  width: number;
  // Moving right widens the column (the contents) or narrows it (the margin).
  grows: 1 | -1;
  onChange(width: number): void;
  onCommit(width: number): void;
}) {
  const drag = useRef<{ pointer: number; start: number; latest: number } | null>(null);
  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    if (event.button !== 0) return;
    event.preventDefault();
    event.currentTarget.setPointerCapture?.(event.pointerId);
    drag.current = { pointer: event.clientX, start: width, latest: width };
  };
  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    if (!drag.current) return;
    drag.current.latest = clampPanelWidth(drag.current.start + (event.clientX - drag.current.pointer) * grows);
    onChange(drag.current.latest);
  };
  const onPointerUp = () => {
    if (!drag.current) return;
    const { latest } = drag.current;
    drag.current = null;
    onCommit(latest);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const step = event.key === 'ArrowRight' ? PANEL_KEY_STEP : event.key === 'ArrowLeft' ? -PANEL_KEY_STEP : 0;
    if (step === 0) return;
    event.preventDefault();
    const next = clampPanelWidth(width + step * grows);
    onChange(next);
    onCommit(next);
  };
  return (
    <div
      role="separator"
      tabIndex={0}
      className="rd-border"
      aria-orientation="vertical"
      aria-label={label}
      aria-valuenow={width}
      aria-valuemin={PANEL_WIDTH.min}
      aria-valuemax={PANEL_WIDTH.max}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={onPointerUp}
      onPointerCancel={onPointerUp}
      onKeyDown={onKeyDown}
    />
  );
}
