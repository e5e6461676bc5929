import { describe, expect, it } from 'vitest';
import { adoptView, mergeAdmission, mergeMessage, normalizeNotebookView, type Admission, type NotebookView } from './view';

const revision = (id: string, parameter = '1') => ({
  id,
  expression: 'x^2 - c',
  parameter: { numerator: parameter, denominator: '1' },
  domain: 'real' as const,
  reason: 'accepted',
});

function held(revisionNumber: number, extra: Record<string, unknown> = {}): NotebookView {
  return normalizeNotebookView({
    notebook: { id: 'n1', title: 'T', revision: revisionNumber, updatedAt: 'u' },
    strokes: [{ id: 's1' }],
    history: [revision('m1')],
    mathRevision: revision('m1'),
    draft: { id: 'd1', text: 'x^2 - c' },
    messages: [{ id: 'a', text: 'Hel', status: 'streaming' }],
    ...extra,
  });
}

function admission(base: number, next: number, changes: Record<string, unknown> = {}, id = 'n1'): Admission {
  return { kind: 'notebookMutation', notebook: { id, title: 'T', revision: next, updatedAt: 'v' }, baseRevision: base, changes };
}

describe('merging an admission into the held view', () => {
  it.each([
    ['nothing held', null, admission(4, 5), 'refused'],
    ['another notebook', held(4), admission(4, 5, {}, 'n2'), 'refused'],
    ['a held view newer than the admission', held(6), admission(4, 5), 'kept'],
    ['an admission already held', held(5), admission(4, 5), 'kept'],
    ['a base that is not the held revision', held(3), admission(4, 5), 'refused'],
    ['the held revision as base', held(4), admission(4, 5), 'merged'],
  ])('with %s: %s', (_name, view, incoming, outcome) => {
    expect(mergeAdmission(view, incoming).kind).toBe(outcome);
  });

  it('replaces what the changes name and keeps the rest', () => {
    const outcome = mergeAdmission(
      held(4),
      admission(4, 5, {
        source: { revision: { id: 'r2', activeStrokeIds: ['s1', 's2'] }, addedStrokes: [{ id: 's2' }, { id: 's1' }], candidate: null },
        mathematics: { revision: revision('m2', '2'), result: null, evaluation: null, origin: { kind: 'typed' }, computationDiagnostic: null },
        draft: null,
        editing: { headActionId: 'a1', undo: { id: 'a1', kind: 'parameter' } },
        messages: [{ id: 'a', text: 'Hello', status: 'complete' }, { id: 'b', text: 'Next' }],
      }),
    );
    if (outcome.kind !== 'merged') throw new Error(outcome.kind);
    const view = outcome.view;
    expect(view.notebook.revision).toBe(5);
    expect(view.strokes.map((stroke) => stroke.id)).toEqual(['s1', 's2']);
    expect(view.recognition).toEqual({ currentSourceAttempt: null, activeAttempt: null });
    expect(view.mathRevision?.id).toBe('m2');
    expect(view.history.map((entry) => entry.id)).toEqual(['m1', 'm2']);
    expect(view.mathOrigin).toEqual({ kind: 'typed' });
    expect([view.draft, view.draftExpression]).toEqual([null, '']);
    expect(view.editing).toEqual({ headActionId: 'a1', undo: { id: 'a1', kind: 'parameter' }, redo: null });
    expect(view.messages.map((message) => [message.id, message.text, message.status])).toEqual([
      ['a', 'Hello', 'complete'],
      ['b', 'Next', undefined],
    ]);
    expect(view.paperExtent).toEqual({ width: 300, height: 280 });
  });

  it('applies a source revision answered as its change to the held one, and refuses a change of another', () => {
    const withSource = held(4, { sourceRevision: { id: 'r1', activeStrokeIds: ['s1', 's2', 's3'] } });
    const change = (parentId: string) =>
      admission(4, 5, { source: { revision: { id: 'r2', parentId, addedStrokeIds: ['s4'], removedStrokeIds: ['s2'] }, addedStrokes: [{ id: 's4' }] } });
    const outcome = mergeAdmission(withSource, change('r1'));
    if (outcome.kind !== 'merged') throw new Error(outcome.kind);
    expect(outcome.view.sourceRevision).toEqual({ id: 'r2', activeStrokeIds: ['s1', 's3', 's4'] });
    expect(mergeAdmission(withSource, change('r0')).kind).toBe('refused');
    expect(mergeAdmission(held(4), change('r1')).kind).toBe('refused');
  });

  it('does not add a revision to the history twice', () => {
    const outcome = mergeAdmission(held(4), admission(4, 5, { mathematics: { revision: revision('m1') } }));
    expect(outcome.kind === 'merged' && outcome.view.history.map((entry) => entry.id)).toEqual(['m1']);
  });
});

describe('adopting a fetched view', () => {
  it('never replaces a newer held revision unless forced', () => {
    expect(adoptView(held(5), held(4), false)).toBeNull();
    expect(adoptView(held(5), held(4), true)?.notebook.revision).toBe(4);
    expect(adoptView(held(4), held(4), false)).not.toBeNull();
  });

  it('merges messages and keeps an older page flag false when more is already held', () => {
    const many = held(4, {
      messages: [{ id: 'o' }, { id: 'a', text: 'Hello there', status: 'complete', terminalReason: 'done' }].map((m) => ({ text: '', ...m })),
      messagesHasMore: false,
    });
    const fetched = held(5, { messages: [{ id: 'a', text: 'Hel', status: 'streaming' }], messagesHasMore: true });
    const adopted = adoptView(many, fetched, false)!;
    expect(adopted.messages.map((message) => [message.id, message.text, message.status, message.terminalReason])).toEqual([
      ['o', '', undefined, undefined],
      ['a', 'Hello there', 'complete', 'done'],
    ]);
    expect(adopted.messagesHasMore).toBe(false);
  });

  it('takes the finished status whichever side holds it', () => {
    const merged = mergeMessage({ id: 'a', text: 'Longer text', status: 'failed', terminalReason: 'x' }, { id: 'a', text: 'Lo', status: 'pending' });
    expect(merged).toMatchObject({ text: 'Longer text', status: 'failed', terminalReason: 'x' });
  });
});
