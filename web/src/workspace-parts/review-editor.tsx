// The editor of an investigation item (counting, integers, sequences,
// probability): fields kept as the domain's review draft, reviewed by the
// service on the notebook's saved state and accepted once the review of
// exactly these fields is confirmed. Each domain draws its own fields and
// what its review shows; the draft, the review and its foot are shared.
import { useRef, useState, type ReactNode } from 'react';
import { useStoredReviewDraft } from '../notebook/document/domain-item';
import type { MathDocumentView } from '../notebook/document/types';
import { useNotebook } from '../notebook/notebook-context';
import { textOr, textOrNull } from '../notebook/service-values';
import { MathText } from '../math/MathText';
import { Button } from '../ui/button';
import { useGroupChoice } from './group-choice';
import type { InvestigationArea } from './investigation';
import { FailureLine, ReviewActions, ReviewConfirmation, TextField, useWork } from './parts';


// What every draft of an investigation editor holds.
export interface ReviewDraft {
  text: string;
  sourceDraftId: string | null;
  scopeId: string;
}

// What every review answer carries: the saved state it was made on and
// the item's notation as the service wrote it.
export interface ReviewBase {
  // The canonical request the review is of.
  key: string;
  baseDocumentId: string | null;
  baseDraftId: string | null;
  notation: string;
}

export const readReviewBase = (answer: Record<string, unknown>, key: string): ReviewBase => ({
  key,
  baseDocumentId: textOrNull(answer.baseDocumentId),
  baseDraftId: textOrNull(answer.baseDraftId),
  notation: textOr(answer.notation),
});

export interface ReviewedDraftOptions<D> {
  area: InvestigationArea;
  // Null while the notebook holds no document yet.
  document: MathDocumentView | null;
  // What the editor starts from when no draft for the same purpose waits.
  start: D;
  stored: D | null;
  // A stored draft is taken up by the editor of the same purpose only.
  purposeOf: (draft: D) => string;
  // An edit takes the review away (and drops the answer to a review asked
  // before it); else the review stays, noted as changed since.
  dropOnEdit: boolean;
  onDone: () => void;
}

export function useReviewedDraft<D extends ReviewDraft, R extends ReviewBase>({ area, document, start, stored, purposeOf, dropOnEdit, onDone }: ReviewedDraftOptions<D>) {
  const { controller, notebookId } = useNotebook();
  const [draft, setShownDraft] = useState<D>(() => (stored && purposeOf(stored) === purposeOf(start) ? stored : start));
  const [review, setReview] = useState<R | null>(null);
  const [confirmed, setConfirmed] = useState(false);
  // Raised by every edit: where an edit drops the review, an answer for an
  // older draft is dropped too.
  const edits = useRef(0);
  const { busy, failure, setFailure, work } = useWork();
  const group = useGroupChoice(document, draft.scopeId);
  const baseDocumentId = document?.document.id ?? null;
  // The review shown is of exactly the request `key` on the document shown.
  const currentFor = (key: string | null) => review !== null && review.key === key && review.baseDocumentId === baseDocumentId;

  const setDraft = (next: D) => {
    edits.current += 1;
    setShownDraft(next);
    if (dropOnEdit) setReview(null);
    setConfirmed(false);
    controller.editView(notebookId, area, null, { reviewDraft: next });
  };

  // The service's review of a request, on the notebook's saved state.
  const reviewed = async (command: 'review_counting' | 'review_integer' | 'review_sequence' | 'review_probability', request: Record<string, unknown>) => {
    await controller.flushDrafts(notebookId);
    const baseDraftId = controller.viewOf(notebookId)?.draft?.id ?? null;
    return controller.call(command, { notebookId, baseDocumentId, baseDraftId, ...request });
  };
  // Whether no edit came since `edit`, where edits drop reviews.
  const unchangedSince = (edit: number) => !dropOnEdit || edit === edits.current;
  const askReview = (command: Parameters<typeof reviewed>[0], request: Record<string, unknown>, read: (answer: unknown) => R | null) =>
    work(async () => {
      const edit = edits.current;
      const answer = read(await reviewed(command, request));
      if (unchangedSince(edit)) setReview(answer);
    });

  // Accepts the request reviewed, on the saved state its review was made on.
  const accept = (command: 'accept_counting' | 'accept_integer' | 'accept_sequence' | 'accept_probability', request: Record<string, unknown>, confirmations: Record<string, true> = {}) =>
    work(async () => {
      if (review === null) return;
      await controller.flushDrafts(notebookId);
      await controller.mutateFor(notebookId, command, { ...request, baseDocumentId: review.baseDocumentId, baseDraftId: review.baseDraftId, mappingConfirmed: true, ...confirmations }, true);
      controller.editView(notebookId, area, null, { reviewDraft: null });
      onDone();
    });

  // The text of the notebook's expression draft becomes the item's text.
  const startFromDraft = () => {
    const view = controller.viewOf(notebookId);
    const text = controller.draft(notebookId, 'expression')?.text ?? '';
    setDraft({ ...draft, text, sourceDraftId: view?.draft?.id ?? null });
  };

  return { draft, setDraft, review, confirmed, setConfirmed, currentFor, edits, unchangedSince, reviewed, askReview, accept, startFromDraft, busy, failure, setFailure, work, group, baseDocumentId };
}

// The item's text, and taking it from the notebook's expression draft.
export function DraftText({ label, maxLength, value, words, onChange, onStart }: { label: string; maxLength: number; value: string; words: { startFromDraft: string }; onChange: (text: string) => void; onStart: () => void }) {
  return (
    <>
      <TextField label={label} wide maxLength={maxLength} value={value} onChange={onChange} />
      <Button size="sm" variant="ghost" onClick={onStart}>
        {words.startFromDraft}
      </Button>
    </>
  );
}

export interface ReviewFootWords {
  reviewed: string;
  confirm: string;
  changedSinceReview: string;
  review: string;
  reviewing: string;
  accept: string;
  accepting: string;
  cancel: string;
}

// Under the fields: the editor's last failure, its review (the notation,
// then what the domain shows of it) with its confirmation, then review,
// accept and cancel.
export function ReviewFoot({
  editor,
  area,
  current,
  words,
  display = false,
  onReview,
  onAccept,
  onCancel,
  children,
}: {
  editor: Pick<ReturnType<typeof useReviewedDraft>, 'review' | 'failure' | 'confirmed' | 'setConfirmed' | 'busy'>;
  area: InvestigationArea;
  current: boolean;
  words: ReviewFootWords;
  // The notation shows as a display formula.
  display?: boolean;
  onReview: () => void;
  onAccept: () => void;
  onCancel: () => void;
  // What the domain shows of the review, while there is one.
  children?: ReactNode;
}) {
  const { review, failure, confirmed, setConfirmed, busy } = editor;
  return (
    <>
      <FailureLine text={failure} />
      {review ? (
        <section className={`${area}-review`} aria-label={words.reviewed}>
          <p className="nb-eyebrow">{words.reviewed}</p>
          {review.notation ? <MathText text={review.notation} display={display} /> : null}
          {children}
          <ReviewConfirmation current={current} confirmed={confirmed} onConfirmed={setConfirmed} confirm={words.confirm} changed={words.changedSinceReview} />
        </section>
      ) : null}
      <ReviewActions className={`${area}-actions`} busy={busy} current={current} canAccept={current && confirmed} labels={words} onReview={onReview} onAccept={onAccept} onCancel={onCancel} />
    </>
  );
}

// The editor on the stored review draft, read once with the domain's view.
export function WithStoredDraft<D>({
  command,
  readDraft,
  children,
}: {
  command: 'read_integer_view' | 'read_sequence_view' | 'read_counting_view' | 'read_probability_view';
  readDraft: (value: unknown) => D | null;
  children: (stored: D | null) => ReactNode;
}) {
  const { controller, notebookId } = useNotebook();
  const read = useStoredReviewDraft(controller, notebookId, command, readDraft);
  if (!read) return <p className="muted">…</p>;
  return <>{children(read.value)}</>;
}
