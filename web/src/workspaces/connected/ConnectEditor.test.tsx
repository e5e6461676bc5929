import { describe, expect, it } from 'vitest';
import { act } from 'react';
import { NotebookController } from '../../notebook/controller/controller';
import { readMathDocument } from '../../notebook/document/types';
import { button, click, enter, mount, until, unavailable } from '../../notebook/testing/page';
import { ConnectEditor } from './ConnectEditor';
import { InNotebook } from '../../notebook/testing/notebook';

const documentView = (id: string) => ({
  document: { id, reviewBatchId: null, items: [], workingStepIds: [] },
  items: [
    { itemId: 'i-1', versionId: 'v-1', authoredText: 'x + t = 4', kind: 'relation', contextVersionId: null },
    { itemId: 'i-2', versionId: 'v-2', authoredText: 'a = 3', kind: 'relation', contextVersionId: null },
  ],
  nextItemCursor: null,
  selectedItemId: null,
});

// The service answers the review of whatever it is sent, with x and t as
// the first line's letters.
function editorService() {
  const calls: { name: string; args: Record<string, unknown> }[] = [];
  const invoke = async (name: string, given: object = {}) => {
    const args = given as Record<string, unknown>;
    calls.push({ name, args });
    if (name === 'review_algebra_scope') {
      return {
        baseDocumentId: 'doc-1',
        proposal: args,
        mappingRequiresConfirmation: true,
        items: [
          { index: 0, mode: 'acceptMeaning', text: 'x + t = 4', symbols: [{ id: 'g:t', name: 't', role: 'scalar' }, { id: 'g:x', name: 'x', role: 'scalar' }] },
          { index: 1, mode: 'given', text: 'a = 3', given: {} },
        ],
      };
    }
    if (name === 'accept_algebra_scope') return { kind: 'notebookMutation', notebook: { id: 'n1', revision: 2 }, baseRevision: 1, changes: {} };
    return null;
  };
  return { invoke, calls: (name: string) => calls.filter((call) => call.name === name).map((call) => call.args) };
}

async function render(documentId: string, service = editorService()) {
  const controller = new NotebookController({ invoke: service.invoke, newId: () => 'c-1' });
  controller.adoptPrepared({ notebook: { id: 'n1', title: 'Pair', revision: 1 }, messages: [], history: [], mathDocument: documentView('doc-1') });
  const document = readMathDocument(documentView(documentId))!;
  const page = await mount(
    <InNotebook controller={controller}>
      <ConnectEditor document={document} items={document.items} batch={null} />
    </InNotebook>,
  );
  for (const box of page.querySelectorAll<HTMLInputElement>('input[type=checkbox]')) await act(async () => box.click());
  return { service, page };
}

const accept = 'Connect with these roles and letters';

describe('the connect editor', () => {
  it('sends the reviewed proposal back with the mapping confirmed, and asks for a new review after a letter changes', async () => {
    const { service, page } = await render('doc-1');
    expect(unavailable(button(page, accept))).toBe(true);
    await click(page, 'Review connection');
    await until('the reviewed letters', () => page.querySelector('.connect-letter input') !== null);
    expect(service.calls('review_algebra_scope')).toEqual([
      { notebookId: 'n1', items: [{ itemId: 'i-1', versionId: 'v-1' }, { itemId: 'i-2', versionId: 'v-2' }], choices: [{ mode: 'acceptMeaning' }, { mode: 'given' }] },
    ]);

    const [t] = page.querySelectorAll<HTMLInputElement>('.connect-letter input');
    enter(t, 'a');
    expect(unavailable(button(page, accept))).toBe(true);
    await click(page, 'Review connection');
    await until('the second review', () => unavailable(button(page, accept)) === false);
    await click(page, accept);
    await until('the acceptance', () => service.calls('accept_algebra_scope').length === 1);
    expect(service.calls('accept_algebra_scope')[0].payload).toEqual({
      items: [{ itemId: 'i-1', versionId: 'v-1' }, { itemId: 'i-2', versionId: 'v-2' }],
      choices: [{ mode: 'acceptMeaning', symbols: { t: 'a' } }, { mode: 'given' }],
      baseDocumentId: 'doc-1',
      mappingConfirmed: true,
    });
  });

  it('asks for a new review when the document changed since', async () => {
    const { page } = await render('doc-2');
    await click(page, 'Review connection');
    await until('the review', () => page.textContent?.includes('The document changed. Review this connection again.') === true);
    expect(unavailable(button(page, accept))).toBe(true);
  });
});
