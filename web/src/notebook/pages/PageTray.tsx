// The page tray: the notebook's pages twelve at a time, each tile with its
// thumbnail, its place and name and what is saved of it, moved with its
// buttons, by dragging onto another tile, or with Alt and the arrow keys.
import { useState, type DragEvent, type KeyboardEvent } from 'react';
import { pageReadingWords, sourcePagesWords as words, useSourcePagesWords } from '../../texts/notebook-words';
import { Button, cn } from '../../ui/button';
import { usePageImage, type PageAsset } from './page-images';
import { useFollowPages, type PageEntry, type SourcePages } from './use-source-pages';
import './pages.css';

export const TRAY_PAGE_SIZE = 12;
// The data type that carries a dragged page's id.
export const PAGE_DRAG_TYPE = 'text/x-kelvra-page';

// The tiles shown from `start`, kept inside the list as it shrinks.
export function trayWindow(total: number, start: number): { first: number; last: number } {
  const first = total === 0 ? 0 : Math.min(Math.max(0, start - (start % TRAY_PAGE_SIZE)), Math.floor((total - 1) / TRAY_PAGE_SIZE) * TRAY_PAGE_SIZE);
  return { first, last: Math.min(total, first + TRAY_PAGE_SIZE) };
}

export function tileStatus(page: PageEntry): string {
  if (page.extraction) return words.extractionStatuses[page.extraction.status] ?? page.extraction.status;
  return page.readingId ? words.readingSaved : words.originalSaved;
}

export function PagePicture({ notebookId, asset, alt, className }: { notebookId: string; asset: PageAsset | null; alt: string; className?: string }) {
  const image = usePageImage(notebookId, asset);
  if (!asset) return null;
  if (image.url) return <img className={cn('page-picture', className)} src={image.url} alt={alt} />;
  return (
    <span className={cn('page-picture page-picture-waiting', className)} role={image.failure ? 'alert' : 'status'}>
      {image.failure ?? useSourcePagesWords.loadingPage}
    </span>
  );
}

const EARLIER_KEYS = new Set(['ArrowLeft', 'ArrowUp']);
const LATER_KEYS = new Set(['ArrowRight', 'ArrowDown']);

// The capture dialog's choice of pages to extract, one checkbox per tile.
export interface TrayExtraction {
  checked: readonly string[];
  onToggle: (page: PageEntry, checked: boolean) => void;
}

export function PageTray({ pages, onSelect, extraction }: { pages: SourcePages; onSelect?: (page: PageEntry) => void; extraction?: TrayExtraction }) {
  useFollowPages(pages);
  const entries = pages.entries;
  const [start, setStart] = useState(0);
  const { first, last } = trayWindow(entries.length, start);
  const selectedId = pages.selected?.pageId ?? null;

  const move = (page: PageEntry, index: number) => {
    // The tray follows a page moved beyond the tiles shown.
    if (index >= 0 && index < entries.length) setStart(index);
    void pages.movePage(page.pageId, index);
  };
  const onKeyDown = (event: KeyboardEvent, page: PageEntry, index: number) => {
    if (!event.altKey) return;
    const by = EARLIER_KEYS.has(event.key) ? -1 : LATER_KEYS.has(event.key) ? 1 : 0;
    if (by === 0) return;
    event.preventDefault();
    move(page, index + by);
  };
  const onDrop = (event: DragEvent, index: number) => {
    const pageId = event.dataTransfer.getData(PAGE_DRAG_TYPE);
    const page = entries.find((entry) => entry.pageId === pageId);
    if (!page) return;
    event.preventDefault();
    move(page, index);
  };

  return (
    <section className="page-tray" aria-label={words.pageTray}>
      <p className="page-tray-count">{words.pageCount(entries.length)}</p>
      {entries.length === 0 ? (
        <p className="page-tray-empty muted">{words.emptyTray}</p>
      ) : (
        <ol className="page-tiles" start={first + 1}>
          {entries.slice(first, last).map((page, at) => {
            const index = first + at;
            const label = words.tile(index + 1, page.name);
            return (
              <li
                key={page.pageId}
                className={cn('page-tile', page.pageId === selectedId && 'page-tile-selected')}
                draggable
                onDragStart={(event) => {
                  event.dataTransfer.setData(PAGE_DRAG_TYPE, page.pageId);
                  event.dataTransfer.effectAllowed = 'move';
                }}
                onDragOver={(event) => {
                  if (event.dataTransfer.types.includes(PAGE_DRAG_TYPE)) event.preventDefault();
                }}
                onDrop={(event) => onDrop(event, index)}
              >
                <button
                  type="button"
                  className="page-tile-select"
                  aria-pressed={page.pageId === selectedId}
                  onClick={() => (onSelect ? onSelect(page) : void pages.select(page))}
                  onKeyDown={(event) => onKeyDown(event, page, index)}
                >
                  <PagePicture notebookId={pages.notebookId} asset={page.thumbnail} alt="" className="page-tile-thumbnail" />
                  <span className="page-tile-name">{label}</span>
                  <span className="page-tile-status muted">{tileStatus(page)}</span>
                </button>
                {extraction ? (
                  <label className="page-tile-extract">
                    <input
                      type="checkbox"
                      aria-label={pageReadingWords.extractPageNamed(label)}
                      checked={extraction.checked.includes(page.pageVersionId)}
                      onChange={(event) => extraction.onToggle(page, event.target.checked)}
                    />
                    <span aria-hidden="true">{pageReadingWords.extractPages}</span>
                  </label>
                ) : null}
                <span className="page-tile-actions">
                  <Button variant="ghost" size="sm" aria-label={words.moveEarlier(label)} disabled={index === 0} onClick={() => move(page, index - 1)}>
                    ←
                  </Button>
                  <Button
                    variant="ghost"
                    size="sm"
                    aria-label={words.moveLater(label)}
                    disabled={index === entries.length - 1}
                    onClick={() => move(page, index + 1)}
                  >
                    →
                  </Button>
                  <Button variant="ghost" size="sm" aria-label={words.removePage(label)} onClick={() => void pages.remove(page)}>
                    ×
                  </Button>
                </span>
              </li>
            );
          })}
        </ol>
      )}
      {entries.length > TRAY_PAGE_SIZE ? (
        <div className="page-tray-paging">
          <Button variant="outline" size="sm" disabled={first === 0} onClick={() => setStart(first - TRAY_PAGE_SIZE)}>
            {words.previousPages}
          </Button>
          <span>{words.range(first + 1, last, entries.length)}</span>
          <Button variant="outline" size="sm" disabled={last >= entries.length} onClick={() => setStart(first + TRAY_PAGE_SIZE)}>
            {words.nextPages}
          </Button>
        </div>
      ) : null}
    </section>
  );
}
