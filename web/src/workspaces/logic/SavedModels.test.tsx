import { describe, expect, it } from 'vitest';
import type { NotebookController } from '../../notebook/controller/controller';
import { button, click, mount, until } from '../../notebook/testing/page';
import { AttachedModels, joinModelPage, modelNames, SavedModels, useSavedModels } from './SavedModels';

const model = (id: string) => ({ id, modelId: `${id}-m`, contextVersionId: 'ctx' });

// Two pages of saved models: m3 and m2, then m2 again (a model saved
// between the pages moved it) and m1.
function modelService() {
  const calls: Record<string, unknown>[] = [];
  const controller = {
    call: async (name: string, args: Record<string, unknown>) => {
      if (name !== 'list_logic_models') throw new Error(name);
      calls.push(args);
      return args.cursor === undefined ? { items: [model('m3'), model('m2')], nextCursor: 7 } : { items: [model('m2'), model('m1')], nextCursor: null };
    },
  } as unknown as NotebookController;
  return { controller, calls };
}

function Models({ controller }: { controller: NotebookController }) {
  const { page, reload, more } = useSavedModels(controller, 'n1', () => {});
  return (
    <>
      <button onClick={() => void reload()}>reload</button>
      <SavedModels page={page} busy={false} attached={new Set()} shown={null} symbols={[]} onMore={() => void more()} onShow={() => {}} onEvaluate={() => {}} onAttach={() => {}} />
    </>
  );
}

const listed = (page: HTMLElement) => [...page.querySelectorAll('.logic-saved li')].map((entry) => entry.getAttribute('data-model-id'));

describe('the saved models', () => {
  it('pages by the cursor the service answered, each model once, until there is no next page', async () => {
    const { controller, calls } = modelService();
    const page = await mount(<Models controller={controller} />);
    await click(page, 'reload');
    await until('the first page', () => listed(page).length === 2);
    await click(page, 'Load more models');
    await until('the second page', () => listed(page).length === 3);
    expect(listed(page)).toEqual(['m3', 'm2', 'm1']);
    // Each is named by its place in the list, never by its id.
    expect([...page.querySelectorAll('.logic-saved li .logic-model-name')].map((name) => name.textContent)).toEqual(['Model 1', 'Model 2', 'Model 3']);
    expect(calls).toEqual([{ notebookId: 'n1' }, { notebookId: 'n1', cursor: 7 }]);
    expect(button(page, 'Load more models')).toBeNull();

    // Listing again starts from the newest.
    await click(page, 'reload');
    await until('the first page again', () => listed(page).length === 2);
    expect(calls.at(-1)).toEqual({ notebookId: 'n1' });
  });
});

describe('the names of saved models', () => {
  const listedPage = joinModelPage([], { items: [model('m3'), model('m2')], nextCursor: null });
  it.each([
    ['a listed model, by its place in the list', [{ modelId: 'm2-m', versionId: 'm2' }], ['Model 2']],
    ['models not listed yet, by their place among the attached', [{ modelId: 'm0-m', versionId: 'm0' }, { modelId: 'm3-m', versionId: 'm3' }, { modelId: 'm9-m', versionId: 'm9' }], ['Attached model 1', 'Model 1', 'Attached model 3']],
  ])('an attached model: %s', async (_case, refs, names) => {
    const page = await mount(<AttachedModels refs={refs} names={modelNames(listedPage)} busy={false} shown={null} symbols={[]} onShow={() => {}} onEvaluate={() => {}} />);
    expect([...page.querySelectorAll('.logic-attached .logic-model-name')].map((name) => name.textContent)).toEqual(names);
    expect(page.textContent).not.toMatch(/m[0-9]/);
  });
});
