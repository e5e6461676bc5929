import { describe, expect, it } from 'vitest';
import { act, useSyncExternalStore } from 'react';
import { mount, unavailable, until } from '../testing/page';
import { deferred } from '../testing/promises';
import { InNotebook } from '../testing/notebook';
import { blankNotebookService, openController } from '../testing/workspace-page';
import { MathematicsArea } from './ItemReview';

describe('the review of the transcription', () => {
  it('keeps the focus on "Review mathematics" while the review is prepared, and ignores its presses meanwhile', async () => {
    const prepared = deferred<unknown>();
    const service = blankNotebookService({
      // The draft saved as typed, as the service keeps it.
      save_expression_draft: (args) => ({
        kind: 'notebookMutation',
        notebook: { id: 'n1', title: 'Notebook', revision: 2, updatedAt: '2024-01-01' },
        baseRevision: 1,
        changes: { draft: { id: 'draft-2', text: (args.payload as { expression: string }).expression } },
      }),
      prepare_math_items: () => prepared.promise,
    });
    const controller = await openController(service);
    function Area() {
      useSyncExternalStore(controller.subscribe, controller.getVersion, controller.getVersion);
      return (
        <InNotebook controller={controller}>
          <MathematicsArea chosen="algebra" onChoose={() => undefined} />
        </InNotebook>
      );
    }
    const page = await mount(<Area />);
    await act(async () => controller.editExpression('2x + 1 = 5'));
    const review = page.querySelector<HTMLButtonElement>('.transcription-actions button')!;
    expect(review.textContent).toBe('Review mathematics');
    review.focus();
    await act(async () => review.click());
    await until('the review asked for', () => service.calls('prepare_math_items').length === 1);
    expect(unavailable(review)).toBe(true);
    expect(review.disabled).toBe(false);
    expect(page.ownerDocument.activeElement).toBe(review);
    await act(async () => review.click());
    expect(service.calls('prepare_math_items')).toHaveLength(1);
    await act(async () => prepared.reject({ code: 'store_failed', message: 'Not prepared.' }));
    await until('the review ended', () => unavailable(review) === false);
    expect(page.ownerDocument.activeElement).toBe(review);
  });
});
