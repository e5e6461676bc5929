import { describe, expect, it } from 'vitest';
import type { NotebookController } from '../../notebook/controller/controller';
import { readMathDocument, type MathDocumentView } from '../../notebook/document/types';
import { click, enter, labelled, mount, until } from '../../notebook/testing/page';
import { ArgumentEditor } from './ArgumentEditor';
import { InNotebook } from '../../notebook/testing/notebook';

describe('the argument editor', () => {
  it('declares the symbols its premises and goal use and creates the argument under them', async () => {
    const sent: Record<string, unknown>[] = [];
    const controller = {
      mutateFor: async (_notebookId: string, _command: string, payload: Record<string, unknown>) => void sent.push(payload),
    } as unknown as NotebookController;
    const document = { document: { id: 'doc-1' } } as unknown as MathDocumentView;
    const page = await mount(
      <InNotebook controller={controller}>
        <ArgumentEditor document={document} onDone={() => {}} />
      </InNotebook>,
    );
    enter(labelled(page, 'Premises'), '∀x (P(x) → Q(x))\nP(c)');
    enter(labelled(page, 'Goal'), 'Q(c)');
    await click(page, 'Declare the symbols these formulas use');
    await click(page, 'Create argument');
    await until('the argument', () => sent.length === 1);
    expect(sent[0]).toEqual({
      baseDocumentId: 'doc-1',
      title: 'An argument',
      signature: [
        { id: expect.any(String), name: 'P', role: 'predicate', arity: 1 },
        { id: expect.any(String), name: 'Q', role: 'predicate', arity: 1 },
        { id: expect.any(String), name: 'c', role: 'constant', arity: 0 },
      ],
      premises: ['∀x (P(x) → Q(x))', 'P(c)'],
      goal: 'Q(c)',
    });
  });

  it('moves the stage to the argument it created, away from the construction shown until then', async () => {
    const proof = (proofId: string) => ({ proofId, versionId: `${proofId}-v1`, title: proofId });
    const before = {
      document: { id: 'doc-1' },
      geometry: { viewState: { selection: { constructionId: 'c-1' } }, constructions: [] },
      logic: { viewState: { selection: null }, proofs: [proof('p-old')] },
    };
    let mathDocument: Record<string, unknown> = before;
    const edits: [string, unknown][] = [];
    const controller = {
      mutateFor: async () => {
        mathDocument = { ...before, document: { id: 'doc-2' }, logic: { viewState: { selection: null }, proofs: [proof('p-old'), proof('p-new')] } };
      },
      viewOf: () => ({ mathDocument }),
      flushDrafts: async () => {},
      editView: (_notebookId: string, area: string, _itemId: string | null, patch: unknown) => void edits.push([area, patch]),
    } as unknown as NotebookController;
    let done = false;
    const page = await mount(
      <InNotebook controller={controller}>
        <ArgumentEditor document={readMathDocument(before)!} onDone={() => (done = true)} />
      </InNotebook>,
    );
    enter(labelled(page, 'Premises'), 'P');
    await click(page, 'Declare the symbols these formulas use');
    await click(page, 'Create argument');
    await until('the new argument chosen', () => edits.length === 3);
    expect(done).toBe(true);
    expect(edits).toEqual([
      ['geometry', { selection: null }],
      ['algebra', { selection: null }],
      ['logic', { selection: { kind: 'proof', proofId: 'p-new' } }],
    ]);
  });
});
