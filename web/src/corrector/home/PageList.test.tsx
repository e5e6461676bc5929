import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act } from 'react';
import { mountWithShell, shellForTests, type Mounted } from '../testing/shell-for-tests';
import type { Place } from '../place';
import { PageList } from './PageList';
import { ROW_PITCH_GUESS_PX } from './row-window';
import { screenHeading } from '../shell/screen-focus';

// The thumbnails asked for, by notebook: null while a row is out of view.
const asked: Array<[string, string | null]> = [];
vi.mock('../pages/images', () => ({
  usePageImage: (notebookId: string, assetId: string | null) => {
    asked.push([notebookId, assetId]);
    return { url: null, leftOut: false, failed: false };
  },
}));

const DAY = 86_400_000;
const ago = (days: number) => new Date(Date.now() - days * DAY).toISOString();
const secondsAgo = (seconds: number) => new Date(Date.now() - seconds * 1000).toISOString();

let mounted: Mounted | null = null;
afterEach(() => {
  mounted?.unmount();
  mounted = null;
});

const pages = [
  { notebookId: 'fault', updatedAt: secondsAgo(1), verdict: { code: 'fault_last', exercise: 0, line: 2 }, firstLine: 'x=3' },
  { notebookId: 'unread', updatedAt: secondsAgo(2), thumbnailAssetId: 'asset-1' },
  { notebookId: 'clean', updatedAt: ago(30), verdict: { code: 'answer_holds', exercise: 0, line: null, unchecked: 2 }, firstLine: 'y=1', byHand: true },
];

// The rows a reader sees, part by part.
function shown(container: HTMLElement): Record<string, string[]> {
  const parts: Record<string, string[]> = {};
  for (const part of container.querySelectorAll<HTMLElement>('.cx-week:not([hidden])')) {
    parts[part.querySelector('h2')!.textContent!] = [...part.querySelectorAll('.cx-row-item:not([hidden]) .cx-row')].map(
      (row) => row.getAttribute('data-notebook')!,
    );
  }
  return parts;
}

const notebook = (filter?: string): Place => ({ screen: 'notebook', depth: 1, ...(filter ? { filter } : {}) }) as Place;

describe('PageList', () => {
  it('splits the pages by week and labels each row', async () => {
    mounted = await mountWithShell(shellForTests(pages, { place: notebook() }), <PageList />);
    const { container } = mounted;
    expect(shown(container)).toEqual({ 'This week': ['fault', 'unread'], Earlier: ['clean'] });
    const row = (id: string) => container.querySelector(`[data-notebook="${id}"]`)!;
    expect(row('fault').querySelector('.cx-state')?.textContent).toBe('Mistake on line 3');
    expect(row('unread').querySelector('.cx-first-line')?.textContent).toBe('Photographed · today');
    expect(row('unread').querySelector('.cx-row-date')?.textContent).toBe('Read');
    expect(row('unread').querySelector('.cx-thumb-photo')).not.toBeNull();
    expect(row('clean').querySelector('.cx-state')?.textContent).toBe('No mistakes · 2 lines not checked');
    expect(row('clean').querySelector('.cx-thumb-hand')?.getAttribute('aria-label')).toBe('Written by hand');
    expect(container.querySelector('[role=group]')?.getAttribute('aria-label')).toBe('Which pages to show');
    expect(container.querySelector('.cx-list-footer')?.textContent).toBe('One exercise per page and good light help me read.');
  });

  it.each([
    ['faults', { 'This week': ['fault'] }],
    ['clean', { Earlier: ['clean'] }],
    ['unread', { 'This week': ['unread'] }],
    ['all', { 'This week': ['fault', 'unread'], Earlier: ['clean'] }],
  ])('keeps the rows of filter %s', async (filter, expected) => {
    mounted = await mountWithShell(shellForTests(pages, { place: notebook(filter) }), <PageList />);
    expect(shown(mounted.container)).toEqual(expected);
    expect(mounted.container.querySelector('[aria-pressed=true]')?.textContent).toBe(
      { faults: 'With mistakes', clean: 'Without mistakes', unread: 'Unread', all: 'All' }[filter],
    );
  });

  it.each([
    ['no pages on a computer', [], undefined, false, 'No pages yet. The first one appears here after you choose it or write it.'],
    ['no pages on a phone', [], undefined, true, 'No pages yet. The first one appears here after you photograph it.'],
    ['no pages and a filter', [], 'clean', false, 'No pages like that.'],
    ['none kept by the filter', pages.slice(0, 1), 'clean', false, 'No pages like that.'],
  ])('says so with %s', async (_name, listed, filter, phone, text) => {
    mounted = await mountWithShell(shellForTests(listed, { place: notebook(filter), phone }), <PageList />);
    expect(mounted.container.querySelector('.cx-empty')?.textContent).toBe(text);
    expect(shown(mounted.container)).toEqual({});
  });

  it('switches filters in place and opens a page over the narrow list', async () => {
    const shell = shellForTests(pages, { place: notebook() });
    mounted = await mountWithShell(shell, <PageList />);
    const { container } = mounted;
    const typeset = container.querySelector('[data-notebook="fault"] .katex');
    await act(() => [...container.querySelectorAll<HTMLElement>('.cx-filter')].find((b) => b.textContent === 'With mistakes')!.click());
    await mounted.update({ ...shell, place: notebook('faults') });
    expect(shown(container)).toEqual({ 'This week': ['fault'] });
    // The rows left out are gone; the row kept was not drawn again.
    expect(container.querySelectorAll('.cx-row-item')).toHaveLength(1);
    expect(container.querySelector('[data-notebook="fault"] .katex')).toBe(typeset);
    await act(() => container.querySelector<HTMLElement>('[data-notebook="fault"]')!.click());
    expect(shell.moves).toEqual([
      { to: { screen: 'notebook', filter: 'faults' }, replace: true },
      { to: { screen: 'page', notebookId: 'fault', filter: 'faults' }, replace: false },
    ]);
    expect(container.querySelector('.cx-page-host')).toBeNull();
  });

  it('shows the chosen page, or the first one shown, beside the wide list', async () => {
    const shell = shellForTests(pages, { wide: true, place: notebook('clean') });
    mounted = await mountWithShell(shell, <PageList />);
    const { container } = mounted;
    expect(container.querySelector('[aria-current=page]')?.getAttribute('data-notebook')).toBe('clean');
    expect(container.querySelector('.cx-beside-page')?.getAttribute('data-notebook')).toBe('clean');
    expect(container.querySelectorAll('.cx-beside-page .cx-page-host')).toHaveLength(1);
    // The list itself leads: a move to it lands on "Your pages".
    expect(container.querySelector('[data-screen-lead]')).toBeNull();
    expect(screenHeading(container)?.textContent).toBe('Your pages');

    await mounted.update({ ...shell, place: { screen: 'page', depth: 1, notebookId: 'fault' } });
    expect(container.querySelector('[aria-current=page]')?.getAttribute('data-notebook')).toBe('fault');
    expect(container.querySelector('.cx-beside-page')?.getAttribute('data-notebook')).toBe('fault');
    expect(container.querySelector('.cx-beside-page')?.hasAttribute('data-screen-lead')).toBe(true);
    await act(() => container.querySelector<HTMLElement>('[data-notebook="unread"]')!.click());
    await act(() => [...container.querySelectorAll<HTMLElement>('.cx-filter')].find((b) => b.textContent === 'Unread')!.click());
    expect(shell.moves).toEqual([
      { to: { screen: 'page', notebookId: 'unread' }, replace: true },
      { to: { screen: 'page', notebookId: 'fault', filter: 'unread' }, replace: true },
    ]);
  });

  // A control is named by its words (WCAG 2.5.3): every word and number it
  // shows, in order, is in its name, as an accessibility check reads both
  // (brackets' contents and signs left out).
  const words = (text: string) =>
    text
      .normalize('NFKD')
      .replace(/\([^()]*\)/g, '')
      .replace(/[^\p{L}\p{N}]+/gu, ' ')
      .toLowerCase()
      .split(' ')
      .filter(Boolean);
  const shownText = (element: Element) => {
    const copy = element.cloneNode(true) as Element;
    for (const hidden of copy.querySelectorAll('.katex-mathml, [aria-hidden="true"]:not(.katex-html)')) hidden.remove();
    return copy.textContent ?? '';
  };
  const holdsShownWords = (element: Element) => {
    const name = words(element.getAttribute('aria-label') ?? '').join(' ');
    return ` ${name} `.includes(` ${words(shownText(element)).join(' ')} `);
  };

  // A power of a fraction is named as the row shows it, before and once it
  // is typeset.
  it('typesets a row and reads its thumbnail only once it comes into view', async () => {
    let report: (targets: Element[]) => void = () => {};
    class Watcher {
      constructor(callback: (entries: Array<{ target: Element; isIntersecting: boolean }>) => void) {
        report = (targets) => callback(targets.map((target) => ({ target, isIntersecting: true })));
      }
      observe() {}
      unobserve() {}
      disconnect() {}
    }
    vi.stubGlobal('IntersectionObserver', Watcher);
    try {
      const photographed = { notebookId: 'photo', updatedAt: secondsAgo(3), verdict: { code: 'clean', exercise: 0, line: null }, firstLine: 'x=2', thumbnailAssetId: 'asset-2' };
      const power = { notebookId: 'power', updatedAt: secondsAgo(4), verdict: { code: 'clean', exercise: 0, line: null }, firstLine: 'y^(2/3) >= 9' };
      mounted = await mountWithShell(shellForTests([photographed, power, ...pages], { place: notebook() }), <PageList />);
      const item = mounted.container.querySelector('[data-notebook="photo"]')!.closest('li')!;
      const powerItem = mounted.container.querySelector('[data-notebook="power"]')!.closest('li')!;
      const powerRow = () => powerItem.querySelector('[data-notebook="power"]')!;
      expect(powerRow().getAttribute('aria-label')).toBe('Typed, y²⁄³ ≥ 9, No mistakes, today');
      expect(holdsShownWords(powerRow())).toBe(true);
      expect(item.querySelector('.katex')).toBeNull();
      expect(item.querySelector('.cx-first-line')?.textContent).toBe('x=2');
      expect(asked.filter(([id]) => id === 'photo').every(([, asset]) => asset === null)).toBe(true);
      await act(() => report([item]));
      expect(item.querySelector('.katex')).not.toBeNull();
      expect(asked.at(-1)).toEqual(['photo', 'asset-2']);
      expect(mounted.container.querySelectorAll('.katex')).toHaveLength(1);
      await act(() => report([powerItem]));
      expect(words(shownText(powerRow().querySelector('.cx-first-line')!))).toEqual(['y2', '3', '9']);
      expect(holdsShownWords(powerRow())).toBe(true);
    } finally {
      vi.unstubAllGlobals();
    }
  });

  describe('over many pages', () => {
    // Three hundred pages of this week, every third with a mistake. The test
    // browser lays nothing out, so each row counts as the guessed pitch. The
    // pages are dated back from a fixed Wednesday noon, where the clock is
    // set: run in the first minutes of a week, pages dated back from the
    // clock would fall partly in the week before, in a list of their own.
    const NOW = new Date(2027, 0, 6, 12, 0, 0);
    beforeEach(() => {
      vi.useFakeTimers({ toFake: ['Date'] });
      vi.setSystemTime(NOW);
    });
    afterEach(() => {
      vi.useRealTimers();
    });
    const many = Array.from({ length: 300 }, (_, k) => ({
      notebookId: `p${k}`,
      updatedAt: new Date(NOW.getTime() - (k + 1) * 1000).toISOString(),
      verdict: k % 3 === 0 ? { code: 'fault_last', exercise: 0, line: 0 } : { code: 'clean', exercise: 0, line: null },
      firstLine: 'x=1',
    }));
    const items = (container: HTMLElement) => [...container.querySelectorAll<HTMLLIElement>('.cx-row-item')];
    const positions = (container: HTMLElement) => items(container).map((item) => Number(item.getAttribute('aria-posinset')));
    const list = (container: HTMLElement) => container.querySelector<HTMLUListElement>('.cx-rows')!;
    // Moves the list as if scrolled until its top stands `top` pixels above
    // the view.
    const scrollTo = async (container: HTMLElement, top: number) => {
      vi.spyOn(list(container), 'getBoundingClientRect').mockReturnValue({ top: -top, bottom: 0, left: 0, right: 0, width: 0, height: 0, x: 0, y: -top, toJSON: () => ({}) });
      await act(() => window.dispatchEvent(new Event('scroll')));
    };

    it('draws only the rows near the view, each placed in the whole list', async () => {
      mounted = await mountWithShell(shellForTests(many, { place: notebook() }), <PageList />);
      const { container } = mounted;
      const drawn = positions(container);
      expect(drawn[0]).toBe(1);
      expect(drawn.length).toBeLessThan(30);
      expect(drawn).toEqual(drawn.map((_, k) => k + 1));
      expect(items(container).every((item) => item.getAttribute('aria-setsize') === '300')).toBe(true);
      expect(list(container).style.paddingBottom).toBe(`${(300 - drawn.length) * ROW_PITCH_GUESS_PX}px`);

      await scrollTo(container, 150 * ROW_PITCH_GUESS_PX);
      const later = positions(container);
      expect(later).toContain(151);
      expect(later.length).toBeLessThan(30);
      expect(list(container).style.paddingTop).toBe(`${(later[0] - 1) * ROW_PITCH_GUESS_PX}px`);
    });

    it('keeps the focused row and its neighbours drawn where they stand when scrolled away', async () => {
      mounted = await mountWithShell(shellForTests(many, { place: notebook() }), <PageList />);
      const { container } = mounted;
      await scrollTo(container, 150 * ROW_PITCH_GUESS_PX);
      await act(() => container.querySelector<HTMLElement>('[data-notebook="p150"]')!.focus());
      await scrollTo(container, 0);
      const kept = items(container).filter((item) => item.style.position === 'absolute');
      expect(kept.map((item) => item.getAttribute('aria-posinset'))).toEqual(['150', '151', '152']);
      expect(kept.map((item) => item.style.top)).toEqual([149, 150, 151].map((k) => `${k * ROW_PITCH_GUESS_PX}px`));
      expect(document.activeElement?.getAttribute('data-notebook')).toBe('p150');
      // The rows stand in the document in the list's order.
      expect(positions(container)).toEqual([...positions(container)].sort((a, b) => a - b));

      await act(() => (document.activeElement as HTMLElement).blur());
      expect(items(container).some((item) => item.style.position === 'absolute')).toBe(false);
    });

    it('brings the focus from the filters to the first row, and a click to the row clicked', async () => {
      mounted = await mountWithShell(shellForTests(many, { place: notebook() }), <PageList />);
      const { container } = mounted;
      await scrollTo(container, 150 * ROW_PITCH_GUESS_PX);
      const filter = container.querySelector<HTMLElement>('.cx-filter')!;
      const firstDrawn = () => items(container)[0].querySelector<HTMLElement>('button')!;
      await act(() => filter.focus());
      await act(() => firstDrawn().focus());
      expect(document.activeElement?.getAttribute('data-notebook')).toBe('p0');

      await act(() => filter.focus());
      const clicked = firstDrawn();
      await act(() => {
        clicked.dispatchEvent(new Event('pointerdown', { bubbles: true }));
        clicked.focus();
      });
      expect(document.activeElement).toBe(clicked);
    });

    it('filters the pages, drawing the rows of the filter from the top', async () => {
      const shell = shellForTests(many, { place: notebook() });
      mounted = await mountWithShell(shell, <PageList />);
      const { container } = mounted;
      await mounted.update({ ...shell, place: notebook('faults') });
      expect(items(container).every((item) => item.getAttribute('aria-setsize') === '100')).toBe(true);
      expect(shown(container)['This week'].slice(0, 3)).toEqual(['p0', 'p3', 'p6']);
      expect(positions(container)[0]).toBe(1);
    });
  });
});
