import { describe, expect, it } from 'vitest';
import { readGivenValues } from './commands';
import { acceptDisabled, batchIsStale, choicesPayload, initialChoices, withMode } from './review';
import { selectWorkspace } from './select';
import { exactRootLatex } from './solutions';
import { readMathDocument, readReviewBatch, type ItemContext, type ReviewBatch } from './types';

// A batch as the service answers it: one equation with a context, one line
// that did not read.
const answer = {
  baseDocumentId: 'doc-1',
  batchId: 'batch-1',
  draftText: 'x^2 = 4\nwhat',
  draftVersionId: 'draft-1',
  items: [
    {
      index: 0,
      text: 'x^2 = 4',
      sources: [],
      replaceItem: null,
      meaning: { family: { id: 'scalar-v1', version: 1 }, payload: { kind: 'relation' } },
      notation: 'x^{2}=4',
      context: { domain: 'complex', symbols: [{ id: 's-x', name: 'x', role: 'scalar' }], targetSymbolId: 's-x' },
      conditions: [],
      capability: { diagnostic: null },
    },
    { index: 1, text: 'what', sources: [], replaceItem: null, meaning: null, diagnostic: { code: 'syntax', message: 'Unreadable.' } },
  ],
};

const batch = readReviewBatch(answer) as ReviewBatch;

describe('the item review', () => {
  it('starts with the meaning accepted where there is one and the context domain, else the text kept in the real numbers', () => {
    expect(initialChoices(batch)).toEqual([
      { mode: 'acceptMeaning', domain: 'complex' },
      { mode: 'keepText', domain: 'real' },
    ]);
  });

  it.each([
    ['the same draft, document and text', { draftId: 'draft-1', documentId: 'doc-1', draftText: 'a', rememberedText: 'a' }, false],
    ['a newer draft version', { draftId: 'draft-2', documentId: 'doc-1', draftText: 'a', rememberedText: 'a' }, true],
    ['another document accepted meanwhile', { draftId: 'draft-1', documentId: 'doc-2', draftText: 'a', rememberedText: 'a' }, true],
    ['a batch made with a document, seen without one', { draftId: 'draft-1', documentId: null, draftText: 'a', rememberedText: 'a' }, true],
    ['typing since the batch was made', { draftId: 'draft-1', documentId: 'doc-1', draftText: 'ab', rememberedText: 'a' }, true],
    ['typing, for a batch not made from the current draft', { draftId: 'draft-1', documentId: 'doc-1', draftText: 'ab', rememberedText: null }, false],
  ])('with %s the batch is stale: %s', (_case, situation, stale) => {
    expect(batchIsStale(batch, situation)).toBe(stale);
  });

  it('a batch without a draft version is stale only through its document', () => {
    const noDraft = { ...batch, draftVersionId: null, baseDocumentId: null };
    expect(batchIsStale(noDraft, { draftId: 'draft-9', documentId: null, draftText: '', rememberedText: null })).toBe(false);
    expect(batchIsStale(noDraft, { draftId: 'draft-9', documentId: 'doc-1', draftText: '', rememberedText: null })).toBe(true);
  });

  it('disables "Use mathematics" while saving, accepting, stale, or a corrected reading is unchecked', () => {
    const choices = initialChoices(batch);
    const ready = { saving: false, accepting: false, stale: false };
    expect(acceptDisabled(batch, choices, ready)).toBe(false);
    expect(acceptDisabled(null, [], ready)).toBe(true);
    expect(acceptDisabled(batch, choices, { ...ready, saving: true })).toBe(true);
    expect(acceptDisabled(batch, choices, { ...ready, accepting: true })).toBe(true);
    expect(acceptDisabled(batch, choices, { ...ready, stale: true })).toBe(true);

    const corrected = [choices[0], { ...choices[1], mode: 'acceptMeaning' as const, text: 'x = 2' }];
    expect(acceptDisabled(batch, corrected, ready)).toBe(true);
    // The check answers with the item read from the corrected text.
    const checked = { ...batch, items: [batch.items[0], { ...batch.items[1], text: 'x = 2' }] };
    expect(acceptDisabled(checked, corrected, ready)).toBe(false);
    // A correction typed back to the original reading needs no check.
    expect(acceptDisabled(batch, [{ ...choices[0], text: 'x^2 = 4' }, choices[1]], ready)).toBe(false);
  });

  it('aims a supplied value at the first batch item, or for the first item at the selected document item, and sends only that target', () => {
    const selected = { itemId: 'item-a', versionId: 'v-a' };
    const later = withMode({ mode: 'keepText', domain: 'real' }, 'given', 1, selected);
    const first = withMode({ mode: 'keepText', domain: 'real' }, 'evaluation', 0, selected);
    expect(later).toEqual({ mode: 'given', domain: 'real', forIndex: 0 });
    expect(first).toEqual({ mode: 'evaluation', domain: 'real', forItem: selected });
    expect(choicesPayload([withMode(later, 'retainDraft', 1, selected)])).toEqual([{ mode: 'retainDraft', domain: 'real' }]);
  });
});

describe('the given values of an item', () => {
  const context: ItemContext = {
    id: 'c-1',
    domain: 'real',
    symbols: [],
    targetSymbolId: 's-x',
    givenValues: [{ symbolId: 's-a', value: { numerator: '1', denominator: '2' }, sources: [{ kind: 'page' }] }],
    evaluationArgument: { value: { numerator: '3', denominator: '1' }, sources: [{ kind: 'ink' }] },
    assumptions: [],
  };

  it('keeps the sources of unchanged values, drops empty fields and sends no evaluation for an empty field', () => {
    const read = readGivenValues(context, { 's-a': '0.5', 's-b': '-2/4', 's-c': ' ' }, '');
    expect(read).toEqual({
      ok: true,
      givenValues: [
        { symbolId: 's-a', value: { numerator: '1', denominator: '2' }, sources: [{ kind: 'page' }] },
        { symbolId: 's-b', value: { numerator: '-1', denominator: '2' }, sources: [] },
      ],
      evaluationArgument: null,
    });
    expect(readGivenValues(context, {}, '4')).toMatchObject({ evaluationArgument: { value: { numerator: '4', denominator: '1' }, sources: [] } });
    expect(readGivenValues(context, {}, '3')).toMatchObject({ evaluationArgument: { sources: [{ kind: 'ink' }] } });
  });

  it('refuses a value that is not a number with the reader sentence', () => {
    expect(readGivenValues(context, { 's-a': 'two' }, '')).toEqual({ ok: false, error: 'Use a whole number, decimal or fraction.' });
    expect(readGivenValues(context, {}, '1/0')).toEqual({ ok: false, error: 'The denominator must be nonzero.' });
  });
});

describe('choosing the workspace', () => {
  const item = (itemId: string, kind = 'relation') => ({ itemId, versionId: `v-${itemId}`, authoredText: itemId, kind, functionDomain: null, contextVersionId: null });
  const documentWith = (extra: Record<string, unknown>) =>
    readMathDocument({
      document: { id: 'doc-1', reviewBatchId: null, items: [], workingStepIds: [] },
      items: [item('a'), item('b', 'sequence'), item('c')],
      nextItemCursor: null,
      selectedItemId: null,
      ...extra,
    })!;

  it.each([
    ['the first item without a selection', {}, { kind: 'scalar', item: { itemId: 'a' } }],
    ['the selected item', { selectedItemId: 'c' }, { kind: 'scalar', item: { itemId: 'c' } }],
    ['an item of another family', { selectedItemId: 'b' }, { kind: 'family', family: 'sequence' }],
    [
      'an item in a connected group',
      { selectedItemId: 'c', connected: { groups: [{ ref: { scopeId: 'g-1' }, title: 'G', members: [{ itemId: 'c', versionId: 'v-c' }] }] } },
      { kind: 'connected', scopeId: 'g-1', itemId: 'c', systemId: null },
    ],
    [
      'a construction selection whose construction exists',
      {
        selectedItemId: 'c',
        geometry: { viewState: { selection: { constructionId: 'k-1' } }, constructions: [{ ref: { constructionId: 'k-1' }, title: 'K', members: [] }] },
      },
      { kind: 'construction', constructionId: 'k-1' },
    ],
    ['a construction selection whose construction is gone', { geometry: { viewState: { selection: { constructionId: 'k-1' } }, constructions: [] } }, { kind: 'scalar' }],
    ['a proof selection whose proof is gone', { logic: { viewState: { selection: { kind: 'proof', proofId: 'p-1' } }, proofs: [] } }, { kind: 'scalar' }],
  ])('for %s', (_case, extra, expected) => {
    expect(selectWorkspace(documentWith(extra))).toMatchObject(expected);
  });

  it('shows no workspace without items', () => {
    expect(selectWorkspace(documentWith({ items: [] }))).toEqual({ kind: 'none' });
  });
});

describe('exact solutions', () => {
  const q = (numerator: string, denominator = '1') => ({ numerator, denominator });
  it.each([
    [{ kind: 'rational', value: q('-3', '2') }, '-\\frac{3}{2}'],
    // x² = 2: the minus branch of (−0 ± √8) / 2.
    [{ kind: 'quadraticRoot', a: q('1'), b: q('0'), c: q('-2'), branch: 'minus' }, '\\frac{0 - \\sqrt{8}}{2}'],
    [{ kind: 'quadraticRoot', a: q('1', '2'), b: q('1'), c: q('1', '3'), branch: 'plus' }, '\\frac{-1 + \\sqrt{\\frac{1}{3}}}{1}'],
    [{ kind: 'unknown' }, ''],
  ])('%j reads %s', (exact, latex) => {
    expect(exactRootLatex(exact)).toBe(latex);
  });
});
