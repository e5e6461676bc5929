// What the domain workspace tests share to check "Show the original page":
// a notebook page collection, the definitions' sources to try against it,
// and the check that the action is offered exactly for a collected page and
// writes the page review state the way choosing that page does.
import { expect } from 'vitest';
import { click, until } from './page';
import type { recordingService } from './recording-service';

// The notebook's page collection: page "page-1" at version "pgv-1".
export const SOURCE_PAGES = {
  collectionId: 'c-1',
  entries: [{ pageId: 'page-1', pageVersionId: 'pgv-1' }],
  review: { id: 'rv-1', selectedPageId: null, sourceMode: 'writing', interpretationMode: 'mathematics', passages: [] },
};

const PAGE_SOURCE = { kind: 'page', pageVersionId: 'pgv-1', readingVersionId: 'r-1', start: 0, end: 9 };
const TYPED_SOURCE = { kind: 'typed', draftVersionId: 'd-1' };

// Each row: the definition's sources and the page they show, if any.
export const SOURCE_CASES: [string, unknown[], string | null][] = [
  ['a passage of a collected page', [TYPED_SOURCE, PAGE_SOURCE], 'page-1'],
  ['a passage of a page version since replaced', [{ ...PAGE_SOURCE, pageVersionId: 'pgv-0' }], null],
  ['typed text only', [TYPED_SOURCE], null],
];

export async function expectSourcePageAction(service: ReturnType<typeof recordingService>, page: Element, pageId: string | null): Promise<void> {
  const actions = () => [...page.querySelectorAll<HTMLButtonElement>('.item-actions button')];
  // Branching is offered once the item is read.
  await until('the item', () => actions().some((button) => button.textContent === 'Create a branch' && !button.disabled));
  expect(actions().some((button) => button.textContent === 'Show the original page')).toBe(pageId !== null);
  if (pageId === null) return;
  await click(page, 'Show the original page');
  await until('the review state', () => service.calls('save_page_review_state').length === 1);
  expect(service.calls('save_page_review_state')[0].payload).toEqual({
    baseStateId: 'rv-1',
    state: { ...SOURCE_PAGES.review, sourceMode: 'pages', selectedPageId: pageId },
  });
}
