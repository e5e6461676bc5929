import { describe, expect, it } from 'vitest';
import { codePointSlice, MAX_PASSAGES, orderPassages, selectedRange, swappedPassages, withPassage, type PagePassage } from './passages';

// "x" then a two-unit emoji, then "=1": UTF-16 offsets 0 1 3 4 5 are
// code points 0 1 2 3 4.
const TEXT = 'x😀=1';

describe('a selection of the reading as a passage', () => {
  it.each([
    ['after the emoji', 3, 5, { ok: true, start: 2, end: 4 }],
    ['the emoji alone', 1, 3, { ok: true, start: 1, end: 2 }],
    ['the whole text', 0, 5, { ok: true, start: 0, end: 4 }],
    ['into the emoji', 0, 2, { ok: false, error: 'Select complete characters in the page reading.' }],
    ['out of the emoji', 2, 5, { ok: false, error: 'Select complete characters in the page reading.' }],
    ['empty', 3, 3, { ok: false, error: 'Select a nonempty passage in the page reading.' }],
    ['reversed', 4, 1, { ok: false, error: 'Select a nonempty passage in the page reading.' }],
    ['past the end', 3, 6, { ok: false, error: 'Select a nonempty passage in the page reading.' }],
  ])('%s (%i to %i)', (_, start, end, expected) => {
    expect(selectedRange(TEXT, start, end)).toEqual(expected);
  });

  it('cuts the same characters back out of the text', () => {
    const range = selectedRange(TEXT, 1, 5);
    expect(range.ok && codePointSlice(TEXT, range.start, range.end)).toBe('😀=1');
  });
});

const passage = (pageVersionId: string, start: number, readingVersionId = `r-${pageVersionId}`): PagePassage => ({
  pageVersionId,
  readingVersionId,
  start,
  end: start + 1,
});

describe('the list of passages', () => {
  it('keeps page order, earlier versions last, and starts within a page', () => {
    const shown = ['v2', 'v1'];
    const ordered = orderPassages([passage('old', 0), passage('v1', 7), passage('v2', 4), passage('v1', 2), passage('v2', 1)], shown);
    expect(ordered.map((entry) => `${entry.pageVersionId}@${entry.start}`)).toEqual(['v2@1', 'v2@4', 'v1@2', 'v1@7', 'old@0']);

    const added = withPassage(ordered, passage('v2', 2), shown);
    expect(added.ok && added.passages.map((entry) => `${entry.pageVersionId}@${entry.start}`)).toEqual(['v2@1', 'v2@2', 'v2@4', 'v1@2', 'v1@7', 'old@0']);
  });

  it('adds an equal passage once and refuses a twenty-first', () => {
    const twenty = Array.from({ length: MAX_PASSAGES }, (_, at) => passage('v1', at));
    expect(withPassage(twenty, passage('v1', 3), ['v1'])).toEqual({ ok: true, passages: twenty });
    expect(withPassage(twenty, passage('v1', 30), ['v1'])).toEqual({ ok: false, error: 'Review up to twenty passages at a time.' });
    // Another reading of the same range is another passage.
    expect(withPassage(twenty.slice(1), passage('v1', 3, 'r-newer'), ['v1'])).toMatchObject({ ok: true, passages: { length: 20 } });
  });

  it('moves a passage by swapping it with its neighbour', () => {
    const list = [passage('a', 0), passage('b', 0), passage('c', 0)];
    expect(swappedPassages(list, 1, -1)?.map((entry) => entry.pageVersionId)).toEqual(['b', 'a', 'c']);
    expect(swappedPassages(list, 1, 1)?.map((entry) => entry.pageVersionId)).toEqual(['a', 'c', 'b']);
    expect([swappedPassages(list, 0, -1), swappedPassages(list, 2, 1)]).toEqual([null, null]);
  });
});
