import { describe, expect, it } from 'vitest';
import { CURRENT_CONTEXT } from '../controller/draft-buffer';
import type { Message } from '../controller/view';
import { readMathDocument } from '../document/types';
import { groupDocument } from '../testing/guide-fixture';
import {
  algebraItemContext,
  algebraSystemContext,
  algebraTargetRead,
  algebraTargetText,
  canContinue,
  contextForEdit,
  derivedQuestionContext,
  guideOffer,
  guideStepContext,
  itemContext,
  logicProofContext,
  logicStepContext,
  messageEnding,
  offersSelection,
  sameContext,
  shownContext,
  workingStepContext,
  type ContextState,
  type GuideConditions,
  type QuestionContext,
} from './question';

const tutor = (status: string, extra: Partial<Message> = {}): Message => ({ id: 't', role: 'tutor', text: 'Partly $x$', status, ...extra });

describe('how an answer ended', () => {
  it.each<[string, Message, string | null, boolean]>([
    ['a complete answer', tutor('complete', { terminalReason: 'stop' }), null, false],
    ['a streaming answer', tutor('streaming'), null, false],
    ['an answer cut off by its length', tutor('incomplete', { terminalReason: 'length' }), 'Incomplete · received text retained · length', true],
    ['an answer the filter stopped', tutor('incomplete', { terminalReason: 'filtered' }), 'Incomplete · received text retained · filtered', false],
    ['a canceled answer', tutor('canceled', { terminalReason: 'user_canceled' }), 'Canceled · received text retained · user canceled', false],
    ['an interrupted answer', tutor('interrupted', { terminalReason: 'app_stopped' }), 'Interrupted · received text retained · app stopped', false],
    ['a failed answer', tutor('failed', { terminalReason: 'network_error' }), 'Request failed · network error', false],
    ['a failed answer without reason', tutor('failed'), 'Request failed', false],
    ['a cut-off answer without text', tutor('incomplete', { text: ' ' }), 'Incomplete · received text retained', false],
    ['a cut-off guide', tutor('incomplete', { guideId: 'g1' }), 'Incomplete · received text retained', false],
    ['a question of the student', { id: 'u', role: 'user', text: 'Why?', status: 'incomplete' }, 'Incomplete · received text retained', false],
  ])('%s', (_, message, ending, continues) => {
    expect(messageEnding(message)).toBe(ending);
    expect(canContinue(message)).toBe(continues);
  });
});

describe('the question context', () => {
  const item = itemContext({ itemId: 'i1', versionId: 'v1' }, 'c1');
  const state = (overrides: Partial<ContextState>): ContextState => ({
    stored: CURRENT_CONTEXT,
    text: '',
    derived: item,
    generalChosen: false,
    ...overrides,
  });

  it('compares contexts whatever the order of their keys', () => {
    const reordered = { contextVersionId: 'c1', itemRef: { versionId: 'v1', itemId: 'i1' }, kind: 'item' };
    expect(sameContext(item, reordered)).toBe(true);
    expect(sameContext(item, itemContext({ itemId: 'i1', versionId: 'v2' }, 'c1'))).toBe(false);
  });

  it.each<[string, Partial<ContextState>, string, object, object | undefined, boolean]>([
    // name, state, next text, shown context, context stored with the edit, "Use current selection"
    ['an empty question follows the selection', {}, 'W', item, item, false],
    ['the general discussion, once chosen, is kept', { generalChosen: true }, 'W', CURRENT_CONTEXT, undefined, true],
    ['a question with text keeps its context', { text: 'Why', stored: CURRENT_CONTEXT }, 'Why?', CURRENT_CONTEXT, undefined, true],
    ['clearing lets go of the selection', { text: 'W', stored: item }, '', item, CURRENT_CONTEXT, false],
    ['clearing keeps a chosen step', { text: 'W', stored: workingStepContext('s1') }, '', workingStepContext('s1'), undefined, true],
    ['without a selection nothing follows', { derived: null }, 'W', CURRENT_CONTEXT, undefined, false],
  ])('%s', (_, overrides, next, shown, stored, offered) => {
    const current = state(overrides);
    expect(shownContext(current)).toEqual(shown);
    expect(contextForEdit(current, next)).toEqual(stored);
    expect(offersSelection(current)).toBe(offered);
  });

  it('is the selected plain item with its context version, and nothing for a workspace of its own', () => {
    const documentWith = (kind: string) =>
      readMathDocument({
        document: { id: 'doc1', items: [{ itemId: 'i1', versionId: 'v1' }, { itemId: 'i2', versionId: 'v2' }] },
        items: [
          { itemId: 'i1', versionId: 'v1', authoredText: 'x = 1', kind: 'relation', contextVersionId: 'c1' },
          { itemId: 'i2', versionId: 'v2', authoredText: 'f(x) = x', kind, contextVersionId: 'c2' },
        ],
        selectedItemId: 'i2',
      });
    expect(derivedQuestionContext(documentWith('expression'))).toEqual(itemContext({ itemId: 'i2', versionId: 'v2' }, 'c2'));
    expect(derivedQuestionContext(documentWith('functionSpec'))).toBeNull();
    expect(derivedQuestionContext(null)).toBeNull();
  });

  it.each([
    ['dataInvestigation', 'data', 'dataSelection', { kind: 'operation', arguments: { operation: 'data_frequency', columnId: 'face' }, resultPath: '/bins/5' }],
    ['probabilityInvestigation', 'probability', 'probabilitySelection', { kind: 'input', inputId: 'w-a' }],
    ['countingInvestigation', 'counting', 'countingSelection', { kind: 'operation', arguments: { operation: 'counting_count' }, resultPath: '/count' }],
    ['integerInvestigation', 'integers', 'integerSelection', { kind: 'input', inputId: 'a' }],
    ['sequence', 'sequences', 'sequenceSelection', { kind: 'term', index: 3 }],
  ])('is a %s item with its stored selection, else the item', (kind, state, contextKind, selection) => {
    const documentWith = (items: Record<string, unknown>) =>
      readMathDocument({
        document: { id: 'doc1', items: [{ itemId: 'i1', versionId: 'v1' }] },
        items: [{ itemId: 'i1', versionId: 'v1', authoredText: 'a = 240', kind, contextVersionId: 'c1' }],
        [state]: { generation: 3, items },
      });
    const ref = { itemId: 'i1', versionId: 'v1' };
    expect(derivedQuestionContext(documentWith({ i1: { lens: 'terms', selection } }))).toEqual({ kind: contextKind, itemRef: ref, contextId: 'c1', selection });
    expect(derivedQuestionContext(documentWith({ i1: { selection: null } }))).toEqual(itemContext(ref, 'c1'));
    // Another item's selection is not this item's.
    expect(derivedQuestionContext(documentWith({ i9: { selection } }))).toEqual(itemContext(ref, 'c1'));
  });

  it('is the item without a context version when the item has none, whatever its workspace selected', () => {
    const document = readMathDocument({
      document: { id: 'doc1', items: [{ itemId: 'i1', versionId: 'v1' }] },
      items: [{ itemId: 'i1', versionId: 'v1', authoredText: 'Die rolls', kind: 'dataInvestigation', contextVersionId: null }],
      data: { generation: 3, items: { i1: { selection: { kind: 'operation', arguments: {}, resultPath: '/mean' } } } },
    });
    expect(derivedQuestionContext(document)).toEqual(itemContext({ itemId: 'i1', versionId: 'v1' }, null));
  });

  it('asks about a saved trial at the item version and context the run was made with', () => {
    const documentWith = (selection: Record<string, unknown>) =>
      readMathDocument({
        document: { id: 'doc1', items: [{ itemId: 'i1', versionId: 'v2' }] },
        items: [{ itemId: 'i1', versionId: 'v2', authoredText: 'Weighted outcomes', kind: 'probabilityInvestigation', contextVersionId: 'c2' }],
        probability: { viewState: { generation: 1, items: { i1: { lens: 'trials', selection } } }, runTargets: { r1: { itemRef: { itemId: 'i1', versionId: 'v1' }, contextId: 'c1' } } },
      });
    const trial = { kind: 'trial', runId: 'r1' };
    expect(derivedQuestionContext(documentWith(trial))).toEqual({ kind: 'probabilitySelection', itemRef: { itemId: 'i1', versionId: 'v1' }, contextId: 'c1', selection: trial });
    const input = { kind: 'input', inputId: 'w-a' };
    expect(derivedQuestionContext(documentWith(input))).toEqual({ kind: 'probabilitySelection', itemRef: { itemId: 'i1', versionId: 'v2' }, contextId: 'c2', selection: input });
  });
});

describe('the question context of a connected group', () => {
  const scopeRef = { scopeId: 's1', versionId: 'sv1' };
  const selected = (selection: unknown, selectedItemId: string | null = null) => {
    const view = groupDocument();
    return readMathDocument({ ...view, selectedItemId, connected: { ...view.connected, selection } });
  };
  it.each<[string, ReturnType<typeof selected>, QuestionContext | null]>([
    ['a selected system', selected({ scopeId: 's1', systemId: 'y1', itemId: null }), algebraSystemContext({ systemId: 'y1', versionId: 'yv1' })],
    ['a selected member', selected({ scopeId: 's1', systemId: null, itemId: 'i2' }), algebraItemContext(scopeRef, { itemId: 'i2', versionId: 'v2' })],
    ['the group alone: its first member', selected({ scopeId: 's1' }), algebraItemContext(scopeRef, { itemId: 'i1', versionId: 'v1' })],
    ['a member chosen as a plain item', selected(null, 'i2'), algebraItemContext(scopeRef, { itemId: 'i2', versionId: 'v2' })],
  ])('follows %s', (_, document, context) => {
    expect(derivedQuestionContext(document)).toEqual(context);
  });

  it.each<[string, QuestionContext, unknown, string]>([
    ['a member by its text', algebraItemContext(scopeRef, { itemId: 'i1', versionId: 'v1' }), { item: { authoredText: 'x + y = a' } }, 'x + y = a'],
    [
      'a function by its left side',
      algebraItemContext(scopeRef, { itemId: 'i3', versionId: 'v3' }),
      { item: { authoredText: 'f(x) = x + a', meaning: { payload: { kind: 'functionSpec' } } } },
      'f(x)',
    ],
    [
      'a system by its equations, a removed one named so',
      algebraSystemContext({ systemId: 'y1', versionId: 'yv1' }),
      { equations: [{ authoredText: 'x + y = a' }, null, { authoredText: 'x - y = 1' }] },
      'x + y = a; Removed equation; x - y = 1',
    ],
    ['an argument by its title', logicProofContext({ proofId: 'p', versionId: 'pv' }), { proof: { title: 'Some but not all' } }, 'Some but not all'],
    ['a line by its argument', logicStepContext({ proofId: 'p', versionId: 'pv' }, 's1'), { proof: { title: 'Some but not all' } }, 'Some but not all'],
  ])('names %s', (_, context, answer, text) => {
    expect(algebraTargetText(context, answer)).toBe(text);
  });

  it('reads an argument at the proof version asked about', () => {
    expect(algebraTargetRead(logicStepContext({ proofId: 'p', versionId: 'pv' }, 's1'), 'n1')).toEqual(['read_logic_proof', { notebookId: 'n1', proofRef: { proofId: 'p', versionId: 'pv' } }]);
  });
});

describe('Guide me', () => {
  const ready = { canAsk: true, hasResult: true };
  const proof: QuestionContext = { kind: 'logicProof', proofRef: { proofId: 'p1' } };
  const selection: QuestionContext = { kind: 'dataSelection', itemRef: { itemId: 'd', versionId: 'dv' }, contextId: 'dc', selection: {} };
  it.each<[string, QuestionContext, GuideConditions, boolean, string]>([
    ['the current mathematics', CURRENT_CONTEXT, ready, true, 'Follow a guided mathematical investigation'],
    ['the current mathematics without a result', CURRENT_CONTEXT, { canAsk: true, hasResult: false }, false, 'Accept mathematics to begin a guide'],
    ['an empty question, or a tutor that is busy or absent', CURRENT_CONTEXT, { canAsk: false, hasResult: true }, false, 'Follow a guided mathematical investigation'],
    ['an item with its context', itemContext({ itemId: 'i', versionId: 'v' }, 'c'), ready, true, 'Follow a guide for this item'],
    ['an item without a context version', itemContext({ itemId: 'i', versionId: 'v' }, null), ready, false, 'Follow a guide for this item'],
    ['a domain selection, whatever the current mathematics', selection, { canAsk: true, hasResult: false }, true, 'Follow a guide for this item'],
    ['an argument', proof, ready, true, 'Follow a guide for this argument'],
    ['the current mathematics with an argument selected and no result', CURRENT_CONTEXT, { canAsk: true, hasResult: false, proofSelected: true }, true, 'Follow a guide for this argument'],
    ['a member of a connected group', algebraItemContext({ scopeId: 's', versionId: 'sv' }, { itemId: 'i', versionId: 'v' }), ready, true, 'Follow a guide for this item'],
    ['a system of a connected group', algebraSystemContext({ systemId: 'y', versionId: 'yv' }), { canAsk: true, hasResult: false }, true, 'Follow a guide for this item'],
    ['a working step', workingStepContext('w'), ready, false, 'Return the question to current mathematics to begin a guide'],
    ['a guide step', guideStepContext('g', 's'), ready, false, 'Return the question to current mathematics to begin a guide'],
    ['a page reading', { kind: 'sourceReading', passages: [] }, ready, false, 'Return the question to current mathematics to begin a guide'],
  ])('for %s', (_, context, conditions, enabled, hint) => {
    expect(guideOffer(context, conditions)).toEqual({ enabled, hint });
  });
});

describe('the text that names a selected part', () => {
  const answer = { specification: { name: 'Pair', inputs: [{ id: 'ia', name: 'a' }] } };
  it.each([
    ['dataSelection', { kind: 'operation', arguments: { operation: 'data_group_summary', groupColumnId: 'g' }, resultPath: '/groups/0/count' }, 'Pair · data group summary'],
    ['probabilitySelection', { kind: 'operation', arguments: { operation: 'probability_event_probability' }, resultPath: '/probability' }, 'Pair · event probability'],
    ['probabilitySelection', { kind: 'trial', runId: 'r1' }, 'Pair · saved trial'],
    ['countingSelection', { kind: 'parameter', parameterId: 'n' }, 'Pair · parameter'],
    ['countingSelection', { kind: 'operation', arguments: { operation: 'counting_count' }, resultPath: '/count' }, 'Pair · count'],
    ['integerSelection', { kind: 'input', inputId: 'ia' }, 'Pair · a'],
    ['integerSelection', { kind: 'operation', arguments: { operation: 'integer_euclid' }, resultPath: '/gcd' }, 'Pair · integer euclid'],
    ['sequenceSelection', { kind: 'term', index: 4 }, 'Pair · index 4'],
    ['sequenceSelection', { kind: 'prefix', count: 3 }, 'Pair · 3 initial terms'],
    ['sequenceSelection', { kind: 'range', from: 2, count: 5 }, 'Pair · 5 terms from 2'],
  ])('%s %j', (kind, selection, text) => {
    const context = { kind, itemRef: { itemId: 'i1', versionId: 'v1' }, contextId: 'c1', selection };
    expect(algebraTargetRead(context, 'n1')).toEqual(['read_math_item', { notebookId: 'n1', versionId: 'v1' }]);
    expect(algebraTargetText(context, answer)).toBe(text);
  });
});
