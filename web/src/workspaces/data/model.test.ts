import { describe, expect, it } from 'vitest';
import {
  claimArguments,
  columnWithFields,
  levelsFromPreview,
  readAliases,
  readDataView,
  readEdges,
  readLevels,
  readSpecification,
  reviewRequest,
  newDataDraft,
  pastedCells,
  type PreviewRow,
} from './model';

const column = (id: string, kind: string, extra: Record<string, unknown> = {}) => ({ id, name: id, kind, unitLabel: '', categoryLevels: [], ...extra });
const SPECIFICATION = readSpecification({
  kind: 'dataInvestigation',
  name: 'Heights',
  columns: [column('student', 'text'), column('group', 'categorical'), column('height', 'numeric', { unitLabel: 'cm' })],
})!;
const row = (id: string, texts: Record<string, string>, missing: string[] = []): PreviewRow => ({
  id,
  cells: Object.fromEntries(Object.entries(texts).map(([columnId, rawText]) => [columnId, { rawText, value: missing.includes(columnId) ? { kind: 'missing', reason: 'blank' } : { kind: 'text', value: rawText } }])),
});

describe('the column fields', () => {
  it.each([
    ['splits each alias at its first "="', 'yes=Y\nlevel=a=b', { yes: 'Y', level: 'a=b' }],
    ['skips lines without a token before "="', '=A\nnothing\n\nB=b', { B: 'b' }],
    ['reads lines ending in a carriage return', 'x=1\r\ny=2\r\n', { x: '1', y: '2' }],
  ])('%s', (_, text, aliases) => {
    expect(readAliases(text)).toEqual(aliases);
  });

  it('gives new levels their label as id, keeps the id of a label kept, and drops a repeated label', () => {
    const before = [{ id: 'lvl-1', label: 'A' }];
    expect(readLevels('A\nB\nB\nC', before, () => 'fresh')).toEqual([
      { id: 'lvl-1', label: 'A' },
      { id: 'B', label: 'B' },
      { id: 'C', label: 'C' },
    ]);
    // A label equal to another level's id cannot take that id.
    expect(readLevels('lvl-1', before, () => 'fresh')).toEqual([{ id: 'fresh', label: 'lvl-1' }]);
  });

  it('reads the boolean tokens of a column, comma separated, and its missing tokens one a line', () => {
    const flag = readSpecification({ kind: 'dataInvestigation', name: 'n', columns: [column('left', 'boolean')] })!.columns[0];
    const read = columnWithFields(flag, { missingTokens: 'NA\n\n-', categoryLevels: '', tokenAliases: '', trueTokens: 'yes, Y ,', falseTokens: 'no' });
    expect(read.interpretation.booleanTokenMap).toEqual({ yes: true, Y: true, no: false });
    expect(read.interpretation.missingTokens).toEqual(['NA', '-']);
  });

  it('proposes at most 256 distinct preview entries of at most 128 characters, leaving out missing ones', () => {
    const long = 'x'.repeat(129);
    const exactly = 'é'.repeat(128);
    const rows = [row('r0', { group: 'A' }), row('r1', { group: long }), row('r2', { group: 'A' }), row('r3', { group: exactly }), row('r4', { group: 'NA' }, ['group']), row('r5', { group: '' })];
    expect(levelsFromPreview(rows, 'group')).toEqual(['A', exactly]);
    const many = Array.from({ length: 300 }, (_, index) => row(`r${index}`, { group: `g${index}` }));
    const levels = levelsFromPreview(many, 'group');
    expect(levels).toHaveLength(256);
    expect(levels.at(-1)).toBe('g255');
  });
});

describe('histogram edges', () => {
  it.each([
    ['150, 160, 170, 180, 190', ['150', '160', '170', '180', '190']],
    ['0;1/2 ; 1', ['0', '1/2', '1']],
    ['  1\t2\n3,,4 ', ['1', '2', '3', '4']],
    ['2.50 -1', ['5/2', '-1']],
  ])('reads "%s"', (text, edges) => {
    expect(readEdges(text)).toEqual({ ok: true, edges });
  });

  it('refuses an edge that is no exact number', () => {
    expect(readEdges('1, two').ok).toBe(false);
  });
});

describe('the view and its requests', () => {
  it('falls back to the first numeric column and to the claim path "/mean"', () => {
    const view = readDataView({ columnId: 'gone', claimDraft: { value: '162' } }, SPECIFICATION);
    expect(view).toMatchObject({ lens: 'data', columnId: 'height', groupColumnId: 'group', claimDraft: { path: '/mean', value: '162' } });
  });

  it('checks a claim on the analysis shown, with its own arguments and without the item', () => {
    const shown = { operation: 'data_summary', columnId: 'height', recipe: { missing: 'excludeWithCounts' }, offset: 0, item: { itemId: 'i', versionId: 'v' }, contextId: 'c' };
    const claim = claimArguments(shown, { path: ' ', value: ' 162 ' }, { filter: null, missing: 'excludeWithCounts' });
    expect(claim).toEqual({
      operation: 'check_data_claim',
      recipe: { missing: 'excludeWithCounts' },
      claim: { operation: 'data_summary', arguments: { columnId: 'height', recipe: { missing: 'excludeWithCounts' }, offset: 0 }, path: '/mean', value: '162', relation: 'eq' },
    });
  });

  it('reviews an import, typed text or a draft by the one source each names', () => {
    expect(reviewRequest(newDataDraft({ importId: 'imp', text: 'ignored' }))).toEqual({ delimiter: ',', header: true, importId: 'imp' });
    expect(reviewRequest(newDataDraft({ text: 'a\n1' }))).toEqual({ delimiter: ',', header: true, text: 'a\n1' });
    expect(reviewRequest(newDataDraft({ text: 'a\n1', fromDraft: true, baseDraftId: 'd1', delimiter: '\t' }))).toEqual({ delimiter: '\t', header: true, fromDraft: true, text: 'a\n1', baseDraftId: 'd1' });
  });
});

describe('pasted replacement cells', () => {
  const rows = [row('r0', {}), row('r1', {}), row('r2', {})];
  const columns = ['a', 'b', 'c'];
  it('lays tab-separated lines from the chosen cell', () => {
    expect(pastedCells('1\t2\n3\t4\n', { rowId: 'r1', columnId: 'b' }, rows, columns)).toEqual([
      { rowId: 'r1', columnId: 'b', rawText: '1' },
      { rowId: 'r1', columnId: 'c', rawText: '2' },
      { rowId: 'r2', columnId: 'b', rawText: '3' },
      { rowId: 'r2', columnId: 'c', rawText: '4' },
    ]);
  });
  it.each([
    ['past the last column', '1\t2\t3', { rowId: 'r0', columnId: 'b' }],
    ['past the last row shown', '1\n2\n3', { rowId: 'r1', columnId: 'a' }],
  ])('refuses a paste %s', (_, text, from) => {
    expect(pastedCells(text, from, rows, columns)).toBeNull();
  });
});
