// The page list ("Notebook"): every page, newest first, split into this week
// and earlier, with filters. On the wide layout the selected page (or the
// first one shown) stands beside the list.
//
// A filter chooses the pages, not the rows on screen, and each part draws
// only the rows near the view: a list of thousands of pages holds a few
// dozen rows, and a filter switch draws only those.
import { useCallback, useEffect, useMemo, useRef } from 'react';
import words from '../../texts/corrector-words';
import type { Destination, PageFilter } from '../place';
import { PageHost } from '../pages/PageHost';
import { usePageSummaries, useShell } from '../shell';
import { BackBar } from '../shell/BackBar';
import { filterSummaries, isPageFilter, PAGE_FILTERS, splitByWeek, type PageSummary } from './summaries';
import { PageRow } from './PageRow';
import { useRowWindow } from './row-window';
import { markNow, markPainted, usePaintedOnce } from '../timing';
import './home.css';

const home = () => words.homeWords;

interface WeekPartProps {
  id: string;
  title: string;
  pages: readonly PageSummary[];
  selected: string | null;
  onOpen(notebookId: string): void;
}

function WeekRows({ pages, selected, onOpen }: Omit<WeekPartProps, 'id' | 'title'>) {
  const keys = useMemo(() => pages.map((page) => page.notebookId), [pages]);
  const { listRef, rows, listStyle, onFocus, onBlur, onPointerDown } = useRowWindow(keys);
  return (
    <ul ref={listRef} className="cx-rows" style={listStyle} onFocus={onFocus} onBlur={onBlur} onPointerDown={onPointerDown}>
      {rows.map(({ index, style }) => {
        const page = pages[index];
        return (
          <PageRow
            key={page.notebookId}
            summary={page}
            index={index}
            count={pages.length}
            placed={style}
            selected={page.notebookId === selected}
            onOpen={onOpen}
          />
        );
      })}
    </ul>
  );
}

function WeekPart({ id, title, ...rows }: WeekPartProps) {
  if (rows.pages.length === 0) return null;
  return (
    <section className="cx-week" aria-labelledby={id}>
      <h2 id={id} className="cx-part-title">{title}</h2>
      <WeekRows {...rows} />
    </section>
  );
}

export function PageList() {
  const shell = useShell();
  const { place, wide } = shell;
  const pages = usePageSummaries();
  const filter: PageFilter = 'filter' in place && isPageFilter(place.filter) ? place.filter : 'all';
  const chosen = place.screen !== 'notebook' && 'notebookId' in place && place.notebookId ? place.notebookId : null;

  const split = useMemo(() => splitByWeek(pages ?? [], new Date()), [pages]);
  const kept = useMemo(
    () => ({ thisWeek: filterSummaries(split.thisWeek, filter), earlier: filterSummaries(split.earlier, filter) }),
    [split, filter],
  );
  const firstShown = kept.thisWeek[0] ?? kept.earlier[0];
  const beside = wide ? (chosen ?? firstShown?.notebookId ?? null) : null;

  // The place a filter or an opened page leads to. The wide layout swaps the
  // page beside the list in place; the narrow one opens it over the list.
  const pageOf = (notebookId: string, next: PageFilter): Destination => ({
    screen: 'page',
    notebookId,
    ...(next !== 'all' ? { filter: next } : {}),
  });
  const latest = useRef({ open: (_id: string) => {} });
  latest.current.open = (notebookId: string) => shell.go_to(pageOf(notebookId, filter), wide);
  // Stable for the memoised rows: a filter switch must not redraw them.
  const open = useCallback((notebookId: string) => latest.current.open(notebookId), []);

  const choose = (next: PageFilter) => {
    if (next === filter) return;
    markNow('kelvra-filter-chosen');
    if (chosen !== null) shell.go_to(pageOf(chosen, next), true);
    else {
      const theme = place.screen === 'notebook' ? place.theme : undefined;
      shell.go_to({ screen: 'notebook', ...(theme ? { theme } : {}), ...(next !== 'all' ? { filter: next } : {}) }, true);
    }
  };

  usePaintedOnce('kelvra-list-painted', pages !== null);
  const lastFilter = useRef(filter);
  useEffect(() => {
    if (lastFilter.current === filter) return;
    lastFilter.current = filter;
    markPainted('kelvra-filter-switched');
  }, [filter]);

  let empty: string | null = null;
  if (pages !== null && kept.thisWeek.length === 0 && kept.earlier.length === 0) {
    if (filter !== 'all') empty = home().noPagesLikeThat;
    else empty = shell.phone ? home().noPagesYetPhone : home().noPagesYet;
  }

  const list = (
    <section className="cx-screen cx-list">
      <BackBar />
      <h1 className="cx-title">{home().yourPages}</h1>
      <div className="cx-filters" role="group" aria-label={home().filters.label}>
        {PAGE_FILTERS.map((name) => (
          <button
            key={name}
            type="button"
            className={`cx-filter${name === filter ? ' cx-filter-on' : ''}`}
            aria-pressed={name === filter}
            onClick={() => choose(name)}
          >
            {home().filters[name]}
          </button>
        ))}
      </div>
      {empty !== null ? <p className="cx-empty">{empty}</p> : null}
      <WeekPart id="cx-week-this" title={home().weeks.thisWeek} pages={kept.thisWeek} selected={beside} onOpen={open} />
      <WeekPart id="cx-week-earlier" title={home().weeks.earlier} pages={kept.earlier} selected={beside} onOpen={open} />
      <p className="cx-list-footer">{home().listFooter}</p>
    </section>
  );
  if (!wide) return list;
  return (
    <div className="cx-list-beside">
      {list}
      {/* A move to a page chosen beside the list lands on the page's heading;
          a move to the list lands on the list's, whatever page stands beside it. */}
      <div className="cx-beside-page" data-notebook={beside ?? undefined} data-screen-lead={chosen !== null ? '' : undefined}>{beside !== null ? <PageHost key={beside} notebookId={beside} /> : null}</div>
    </div>
  );
}
