import { describe, expect, it } from 'vitest';
import { barCommands, barGroups, barKey, selectWorkspace } from '../../notebook/document/select';
import { readMathDocument, type ItemSummary } from '../../notebook/document/types';
import {
  connectRequest,
  contextGivenValues,
  givenFields,
  initialTarget,
  offeredOperations,
  operationArguments,
  readCatalogue,
} from './model';
import type { GroupContext } from '../../workspace-parts/group';
import { connectedResultLatex, rowOperationLines, verificationLine } from './results';

const q = (numerator: string, denominator = '1') => ({ numerator, denominator });
const item = (itemId: string, authoredText = itemId, kind = 'relation'): ItemSummary => ({
  itemId,
  versionId: `v-${itemId}`,
  authoredText,
  kind,
  functionDomain: null,
  contextVersionId: null,
});

// Two groups, one with a system, and an item in neither.
const view = {
  document: { id: 'doc-1', reviewBatchId: null, items: [], workingStepIds: [] },
  items: [item('i-1', 'x + y = a'), item('i-2', 'x - y = 1'), item('i-3', 'a = 3'), item('i-4', 'x + y = a'), item('i-5', 'z^2 = 4')],
  nextItemCursor: null,
  selectedItemId: 'i-5',
  connected: {
    groups: [
      { ref: { scopeId: 'g-1', versionId: 'gv-1' }, title: 'Connected algebra', members: [{ itemId: 'i-1', versionId: 'v-i-1' }, { itemId: 'i-2', versionId: 'v-i-2' }] },
      { ref: { scopeId: 'g-2', versionId: 'gv-2' }, title: 'Connected algebra · branch', members: [{ itemId: 'i-4', versionId: 'v-i-4' }] },
    ],
    systems: [{ systemId: 's-1', id: 'sv-1', scope: { scopeId: 'g-1', versionId: 'gv-1' }, unknowns: ['g-1:x', 'g-1:y'] }],
    viewState: { selection: null },
  },
};
const documentWith = (selection: unknown, selectedItemId = 'i-5') =>
  readMathDocument({ ...view, selectedItemId, connected: { ...view.connected, viewState: { selection } } })!;

describe('the item bar of connected groups', () => {
  it('lists each group with its members and systems, then the independent items', () => {
    const document = documentWith(null);
    const groups = barGroups(document, document.items).map((group) => ({ label: group.label, entries: group.entries.map((entry) => entry.label) }));
    expect(groups).toEqual([
      { label: 'Connected algebra', entries: ['x + y = a', 'x - y = 1', 'System 1 · x, y'] },
      { label: 'Connected algebra · branch', entries: ['x + y = a'] },
      { label: 'Independent items', entries: ['a = 3', 'z^2 = 4'] },
    ]);
  });

  it('leaves out a group with nothing to choose: no member listed and no system', () => {
    const document = readMathDocument({
      ...view,
      connected: { ...view.connected, groups: [...view.connected.groups, { ref: { scopeId: 'g-3', versionId: 'gv-3' }, title: 'Unlisted', members: [{ itemId: 'i-9', versionId: 'v-i-9' }] }] },
    })!;
    expect(barGroups(document, document.items).map((group) => group.label)).toEqual(['Connected algebra', 'Connected algebra · branch', 'Independent items']);
  });

  it('selects a system and a member through the algebra view', () => {
    expect(barCommands({ kind: 'system', scopeId: 'g-1', systemId: 's-1' })).toEqual([
      ['set_geometry_view', { selection: null }],
      ['set_algebra_view', { selection: { scopeId: 'g-1', systemId: 's-1', itemId: null } }],
    ]);
    expect(barCommands({ kind: 'groupItem', scopeId: 'g-2', itemId: 'i-4' })[1]).toEqual(['set_algebra_view', { selection: { scopeId: 'g-2', itemId: 'i-4', systemId: null } }]);
  });
});

describe('choosing the connected workspace', () => {
  it.each([
    ['a system selection', { scopeId: 'g-1', systemId: 's-1', itemId: null }, 'i-5', { kind: 'connected', scopeId: 'g-1', itemId: null, systemId: 's-1' }, 'system:g-1:s-1'],
    ['a member selection', { scopeId: 'g-2', itemId: 'i-4' }, 'i-5', { kind: 'connected', scopeId: 'g-2', itemId: 'i-4', systemId: null }, 'group:g-2:i-4'],
    ['a selection of a group that is gone', { scopeId: 'g-9', itemId: 'i-1' }, 'i-5', { kind: 'scalar', item: { itemId: 'i-5' } }, 'item:i-5'],
    ['no selection, a selected member', null, 'i-2', { kind: 'connected', scopeId: 'g-1', itemId: 'i-2', systemId: null }, 'group:g-1:i-2'],
  ])('for %s', (_case, selection, selectedItemId, expected, key) => {
    const choice = selectWorkspace(documentWith(selection, selectedItemId));
    expect(choice).toMatchObject(expected);
    expect(barKey(choice)).toBe(key);
  });
});

const catalogue = readCatalogue({
  operations: [
    { id: 'resolve', version: 1 },
    { id: 'evaluate', version: 1, arguments: ['targetSymbolId', 'value'] },
    { id: 'solve_system', version: 1 },
    { id: 'add_both_sides', version: 1, arguments: ['term'] },
  ],
});

describe('operations of the catalogue', () => {
  it('offers solve_system for a system only, never for an item', () => {
    expect(offeredOperations(catalogue, true).map((operation) => operation.id)).toEqual(['solve_system']);
    expect(offeredOperations(catalogue, false).map((operation) => operation.id)).toEqual(['resolve', 'evaluate', 'add_both_sides']);
  });

  const [, evaluate, , addBoth] = catalogue;
  it.each([
    ['a typed value, read exactly', evaluate, { targetSymbolId: 'g:x', value: ' 1.5 ' }, { ok: true, arguments: { targetSymbolId: 'g:x', value: q('3', '2') } }],
    ['no value when none is typed', evaluate, { targetSymbolId: 'g:x', value: '  ' }, { ok: true, arguments: { targetSymbolId: 'g:x' } }],
    ['the reader sentence for a value that is no number', evaluate, { value: 'two' }, { ok: false, error: 'Use a whole number, decimal or fraction.' }],
    ['only what the operation takes', addBoth, { term: ' 2y ', targetSymbolId: 'g:x', value: '3', conclusion: 'x' }, { ok: true, arguments: { term: '2y' } }],
    ['nothing for an empty term', addBoth, { term: '' }, { ok: true, arguments: {} }],
  ])('"Calculate" sends %s', (_case, operation, draft, expected) => {
    expect(operationArguments(operation, draft)).toEqual(expected);
  });

  it("targets the function's argument, else the stored target while it exists, else the first scalar", () => {
    const symbols = [
      { id: 'g:f', name: 'f', role: 'function' },
      { id: 'g:a', name: 'a', role: 'scalar' },
      { id: 'g:t', name: 't', role: 'scalar' },
    ];
    const definition = { id: 'v', itemId: 'i', authoredText: 'f(u) = u + a', sources: [], meaning: { payload: { kind: 'functionDefinition', argument: 'i:bound:u' } } };
    expect(initialTarget(symbols, definition, 'g:t')).toBe('i:bound:u');
    expect(initialTarget(symbols, null, 'g:t')).toBe('g:t');
    expect(initialTarget(symbols, null, 'g:gone')).toBe('g:a');
  });
});

describe('given values of the shared context', () => {
  const context: GroupContext = {
    id: 'c-1',
    domain: 'real',
    symbols: [],
    assumptions: [],
    targetSymbolId: null,
    givenValues: [
      { symbolId: 'g:a', value: { kind: 'rational', value: q('3') }, sources: [{ kind: 'page' }] },
      { symbolId: 'g:b', value: q('1', '2'), sources: [{ kind: 'ink' }] },
      { symbolId: 'g:r', value: { kind: 'root', text: 'sqrt(2)' }, sources: [{ kind: 'typed' }] },
    ],
  };

  it('keeps an unchanged value as stored, sources and all, sends a changed one without sources and drops an emptied one', () => {
    expect(contextGivenValues(context, { 'g:a': '3', 'g:b': '0.25', 'g:c': '' })).toEqual({
      ok: true,
      givenValues: [
        context.givenValues[2],
        context.givenValues[0],
        { symbolId: 'g:b', value: q('1', '4'), sources: [] },
      ],
    });
    expect(contextGivenValues(context, { 'g:a': '', 'g:b': '1/2', 'g:c': '-2' })).toEqual({
      ok: true,
      givenValues: [context.givenValues[2], context.givenValues[1], { symbolId: 'g:c', value: q('-2'), sources: [] }],
    });
    expect(contextGivenValues(context, { 'g:a': '1/0' })).toEqual({ ok: false, error: 'The denominator must be nonzero.' });
  });

  it('starts the fields from the stored values and leaves out what the editor cannot write', () => {
    const symbols = ['a', 'b', 'c', 'r'].map((name) => ({ id: `g:${name}`, name, role: 'scalar' }));
    expect(givenFields(context, symbols)).toEqual({ 'g:a': '3', 'g:b': '1/2', 'g:c': '' });
  });
});

describe('the connect request', () => {
  it('sends items with their roles, a letter only where it changes, new items when extending a group, and the title only when typed', () => {
    const request = connectRequest({
      items: [{ itemId: 'i-1', versionId: 'v-1' }, { itemId: 'i-3', versionId: 'v-3' }],
      batchId: 'ignored',
      choices: [
        { mode: 'acceptMeaning', symbols: { x: 'x', t: 'a', 'g:y': '' } },
        { mode: 'given', symbols: {}, replaceGiven: true },
      ],
      scope: null,
      title: '  ',
    });
    expect(request).toEqual({
      items: [{ itemId: 'i-1', versionId: 'v-1' }, { itemId: 'i-3', versionId: 'v-3' }],
      choices: [{ mode: 'acceptMeaning', symbols: { t: 'a' } }, { mode: 'given', replaceGiven: true }],
    });
    expect(
      connectRequest({
        items: [{ itemId: 'i-5', versionId: 'v-5' }],
        batchId: null,
        choices: [{ mode: 'acceptMeaning', symbols: {} }],
        scope: { scopeId: 'g', versionId: 'gv' },
        title: '',
      }).choices,
    ).toEqual([{ mode: 'acceptMeaning', replaceItem: null }]);
    expect(connectRequest({ items: null, batchId: 'b-1', choices: [], scope: { scopeId: 'g', versionId: 'gv' }, title: 'Pair' })).toEqual({
      batchId: 'b-1',
      choices: [],
      scope: { scopeId: 'g', versionId: 'gv' },
      title: 'Pair',
    });
  });
});

const PARAMETRISED = 'Every original equation holds identically under this exact parametrisation.';

describe('connected results', () => {
  const solved = (extra: Record<string, unknown>) => ({
    profile: { id: 'connected-algebra-v1', version: 1 },
    outcome: 'established',
    result: { kind: 'systemSolutions', unknowns: ['g:x', 'g:y'], ...extra },
  });
  it.each([
    ['one solution', solved({ set: 'affine', origin: [q('2'), q('1')], basis: [], parameters: [] }), 'x = 2,\\; y = 1'],
    [
      'a line of solutions',
      solved({ set: 'affine', origin: [q('1'), q('0')], basis: [[q('-1', '2'), q('1')]], parameters: [{ id: 'p', name: 's_1' }] }),
      'x = 1 - \\frac{1}{2}s_{1},\\; y = s_{1}',
    ],
    ['no solution', solved({ set: 'empty', origin: [], basis: [] }), '\\varnothing'],
    ['a form with its notation', { kind: 'form', notation: '(x+1)^{2}' }, '(x+1)^{2}'],
    ['a solution set', { kind: 'solutions', targetSymbolId: 'g:x', set: 'finite', values: [{ exact: { kind: 'rational', value: q('-3') } }] }, 'x \\in \\left\\{-3\\right\\}'],
    ['a check', { kind: 'resultCheck', equal: true }, null],
  ])('writes %s', (_case, answer, latex) => {
    expect(connectedResultLatex(answer)).toBe(latex);
  });

  it.each([
    ['one solution', solved({ set: 'affine', parameters: [], verification: PARAMETRISED }), 'SINGLE'],
    ['a line of solutions', solved({ set: 'affine', parameters: [{ id: 'p', name: 's_1' }], verification: PARAMETRISED }), PARAMETRISED],
    ['no solution', solved({ set: 'empty', parameters: [] }), null],
  ])('tells the check of %s in words that fit it', (_case, answer, line) => {
    expect(verificationLine(answer, 'SINGLE')).toBe(line);
  });

  it('writes the row operations with rows counted from 1, leaving out a scale by 1', () => {
    const answer = solved({
      rowOperations: [
        { kind: 'swap', rows: [0, 1] },
        { kind: 'scale', row: 0, value: q('1') },
        { kind: 'add', row: 1, from: 0, factor: q('-1') },
        { kind: 'scale', row: 1, value: q('-1', '2') },
        { kind: 'add', row: 0, from: 1, factor: q('3', '2') },
      ],
    });
    expect(rowOperationLines(answer)).toEqual([
      'R_{1} \\leftrightarrow R_{2}',
      'R_{2} \\to R_{2} - R_{1}',
      'R_{2} \\to -\\frac{1}{2}\\,R_{2}',
      'R_{1} \\to R_{1} + \\frac{3}{2}\\,R_{2}',
    ]);
  });
});
