import { act } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import type { NotebookController } from '../notebook/controller/controller';
import type { MathDocumentView } from '../notebook/document/types';
import { InNotebook } from '../notebook/testing/notebook';
import { button, click, enter, labelled, mount, unavailable, unmountAll, until } from '../notebook/testing/page';
import { deferred } from '../notebook/testing/promises';
import { integersWords as words } from '../texts/integers-words';
import { ReviewFoot, readReviewBase, useReviewedDraft, type ReviewBase, type ReviewDraft } from './review-editor';
import { TextField } from './parts';

interface Draft extends ReviewDraft {
  name: string;
}

const START: Draft = { name: 'a', text: '', sourceDraftId: null, scopeId: '' };

// An editor with one field whose review answers name the field reviewed.
function Editor({ dropOnEdit, onDone }: { dropOnEdit: boolean; onDone: () => void }) {
  const document = { document: { id: 'doc-1' }, connected: { groups: [] } } as unknown as MathDocumentView;
  const editor = useReviewedDraft<Draft, ReviewBase & { name: string }>({ area: 'integer', document, start: START, stored: null, purposeOf: () => 'new', dropOnEdit, onDone });
  const request = { name: editor.draft.name };
  const key = JSON.stringify(request);
  const current = editor.currentFor(key);
  return (
    <section>
      <TextField label="Name" value={editor.draft.name} onChange={(name) => editor.setDraft({ ...editor.draft, name })} />
      <ReviewFoot
        editor={editor}
        area="integer"
        current={current}
        words={words}
        onReview={() => void editor.askReview('review_integer', request, (answer) => ({ ...readReviewBase(answer as Record<string, unknown>, key), name: request.name }))}
        onAccept={() => void (current && editor.accept('accept_integer', request, { distinctLabelsConfirmed: true }))}
        onCancel={onDone}
      >
        <p className="reviewed-name">{editor.review?.name}</p>
      </ReviewFoot>
    </section>
  );
}

// A controller whose reviews wait until the test answers them.
function reviewingController() {
  const reviews: { args: Record<string, unknown>; answer: ReturnType<typeof deferred<unknown>> }[] = [];
  const accepted: [string, Record<string, unknown>][] = [];
  const views: unknown[] = [];
  const controller = {
    flushDrafts: async () => {},
    viewOf: () => ({ draft: { id: 'draft-7' } }),
    call: (_command: string, args: Record<string, unknown>) => {
      const answer = deferred<unknown>();
      reviews.push({ args, answer });
      return answer.promise;
    },
    mutateFor: async (_notebookId: string, command: string, payload: Record<string, unknown>) => void accepted.push([command, payload]),
    editView: (_notebookId: string, _area: string, _itemId: string | null, patch: unknown) => void views.push(patch),
  } as unknown as NotebookController;
  return { controller, reviews, accepted, views };
}

const answer = (name: string) => ({ baseDocumentId: 'doc-1', baseDraftId: `based-on-${name}`, notation: `${name}=1` });

afterEach(unmountAll);

describe('the review editor', () => {
  it.each([
    // An edit takes the review away, and the answer to a review asked
    // before the edit is not shown.
    { dropOnEdit: true, afterEdit: null, lateAnswer: null },
    // An edit leaves the review, noted as changed, and a late answer shows
    // as a review of fields since changed.
    { dropOnEdit: false, afterEdit: 'a', lateAnswer: 'ab' },
  ])('keeps a review only while it is of the fields shown (dropOnEdit: $dropOnEdit)', async ({ dropOnEdit, afterEdit, lateAnswer }) => {
    const { controller, reviews } = reviewingController();
    const page = await mount(
      <InNotebook controller={controller}>
        <Editor dropOnEdit={dropOnEdit} onDone={() => {}} />
      </InNotebook>,
    );
    const reviewedName = () => page.querySelector('.integer-review .reviewed-name')?.textContent ?? null;

    await click(page, words.review);
    await until('the review asked', () => reviews.length === 1);
    reviews[0].answer.resolve(answer('a'));
    await until('the review shown', () => reviewedName() === 'a');
    expect(page.textContent).toContain('a=1');
    expect(page.textContent).not.toContain(words.changedSinceReview);

    enter(labelled(page, 'Name'), 'ab');
    await until('the edit shown', () => (dropOnEdit ? reviewedName() === null : page.textContent?.includes(words.changedSinceReview) === true));
    expect(reviewedName()).toBe(afterEdit);
    expect(unavailable(button(page, words.accept))).toBe(true);

    // A review asked, then an edit before its answer comes.
    await click(page, words.review);
    await until('the second review asked', () => reviews.length === 2);
    enter(labelled(page, 'Name'), 'abc');
    reviews[1].answer.resolve(answer('ab'));
    await until('the review ended', () => unavailable(button(page, words.review)) === false);
    expect(reviewedName()).toBe(lateAnswer);
    expect(unavailable(button(page, words.accept))).toBe(true);
  });

  it('accepts the confirmed review on the saved state it was made on, then leaves no draft behind', async () => {
    const { controller, reviews, accepted, views } = reviewingController();
    let done = false;
    const page = await mount(
      <InNotebook controller={controller}>
        <Editor dropOnEdit={false} onDone={() => (done = true)} />
      </InNotebook>,
    );
    enter(labelled(page, 'Name'), 'b');
    await click(page, words.review);
    await until('the review asked', () => reviews.length === 1);
    expect(reviews[0].args).toEqual({ notebookId: 'n1', baseDocumentId: 'doc-1', baseDraftId: 'draft-7', name: 'b' });
    reviews[0].answer.resolve(answer('b'));
    await until('the confirmation', () => page.textContent?.includes(words.confirm) === true);
    expect(unavailable(button(page, words.accept))).toBe(true);
    const confirm = [...page.querySelectorAll('label')].find((label) => label.textContent === words.confirm)!.querySelector('input')!;
    await act(async () => confirm.click());
    await until('accept offered', () => unavailable(button(page, words.accept)) === false);
    await click(page, words.accept);
    await until('done', () => done);
    expect(accepted).toEqual([
      ['accept_integer', { name: 'b', baseDocumentId: 'doc-1', baseDraftId: 'based-on-b', mappingConfirmed: true, distinctLabelsConfirmed: true }],
    ]);
    expect(views.at(-1)).toEqual({ reviewDraft: null });
  });
});
