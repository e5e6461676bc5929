// The counting editor: a specification started from one of six starting
// points and edited pool by pool and choice by choice, its parameters
// each with a typed value or a symbol of a shared group, reviewed by the
// service and accepted once the review of exactly these fields is
// confirmed. The fields are kept as the counting view's review draft.
import { useRef, useState } from 'react';
import { MathText } from '../../math/MathText';
import { countingWords as words } from '../../texts/counting-words';
import { Button } from '../../ui/button';
import { useNotebook } from '../../notebook/notebook-context';
import { useStoredReviewDraft } from '../../notebook/document/domain-item';
import { canonicalKey, isRecord, textOrNull } from '../../notebook/service-values';
import type { MathDocumentView } from '../../notebook/document/types';
import { FailureLine, ReviewActions, ReviewConfirmation, TextField, useWork } from '../../workspace-parts/parts';
import { GroupField, useGroupChoice } from '../../workspace-parts/group-choice';
import { ChoiceEditor, ParametersEditor, PoolsEditor } from '../../workspace-parts/ChoiceEditors';
import { FIELD_MAX, STARTING_POINTS, countingReviewRequest, readParameterValue, startingSpecification, storedCountingDraft, withSpecification, type CountingDraft } from './model';
import { LABEL_MAX, type CountingSpecification } from '../../workspace-parts/choices';
import './counting.css';

export interface CountingEditorProps {
  // Null while the notebook holds no document yet.
  document: MathDocumentView | null;
  // What the editor starts from when no draft for the same purpose waits.
  start: CountingDraft;
  onDone: () => void;
}

// A stored draft is taken up by the editor of the same purpose only; a
// value copied into an item is a purpose apart from editing it.
const purposeOf = (draft: CountingDraft) =>
  draft.sourceValue
    ? `copy:${draft.sourceValue.item.versionId}:${draft.replaceItem?.itemId ?? ''}:${draft.sourceValue.parameterId}`
    : draft.replaceItem
      ? `item:${draft.replaceItem.itemId}`
      : 'new';

interface Review {
  key: string;
  baseDocumentId: string | null;
  baseDraftId: string | null;
  notation: string;
  values: { name: string; value: string | null; note: string | null }[];
}

function readReview(answer: unknown, key: string, specification: CountingSpecification): Review | null {
  if (!isRecord(answer)) return null;
  const values = isRecord(answer.values) ? answer.values : {};
  return {
    key,
    baseDocumentId: textOrNull(answer.baseDocumentId),
    baseDraftId: textOrNull(answer.baseDraftId),
    notation: typeof answer.notation === 'string' ? answer.notation : '',
    values: specification.parameters.map((parameter) => {
      const value = readParameterValue(values[parameter.id]);
      return { name: parameter.name, value: value.value, note: value.diagnostic };
    }),
  };
}

function EditorBody({ document, start, onDone, stored }: CountingEditorProps & { stored: CountingDraft | null }) {
  const { controller, notebookId } = useNotebook();
  const [draft, setShownDraft] = useState<CountingDraft>(() => (stored && purposeOf(stored) === purposeOf(start) ? stored : start));
  const [review, setReview] = useState<Review | null>(null);
  const [confirmed, setConfirmed] = useState(false);
  // Raised by every edit: a review answer for an older draft is dropped.
  const edits = useRef(0);
  const { busy, failure, work } = useWork();
  const group = useGroupChoice(document, draft.scopeId);
  const request = countingReviewRequest(draft, group.scopeRef);
  const key = canonicalKey(request);
  const baseDocumentId = document?.document.id ?? null;
  const current = review !== null && review.key === key && review.baseDocumentId === baseDocumentId;

  const setDraft = (next: CountingDraft) => {
    edits.current += 1;
    setShownDraft(next);
    setReview(null);
    setConfirmed(false);
    controller.editView(notebookId, 'counting', null, { reviewDraft: next });
  };
  const setSpecification = (specification: CountingSpecification) => setDraft(withSpecification(draft, specification));
  const { specification } = draft;

  const reviewCounting = () =>
    work(async () => {
      const edit = edits.current;
      await controller.flushDrafts(notebookId);
      const baseDraftId = controller.viewOf(notebookId)?.draft?.id ?? null;
      const answer = await controller.call('review_counting', { notebookId, baseDocumentId, baseDraftId, ...request });
      if (edit === edits.current) setReview(readReview(answer, key, specification));
    });

  const accept = () =>
    work(async () => {
      if (!current || !review) return;
      await controller.flushDrafts(notebookId);
      await controller.mutateFor(
        notebookId,
        'accept_counting',
        { ...request, baseDocumentId: review.baseDocumentId, baseDraftId: review.baseDraftId, mappingConfirmed: true, distinctLabelsConfirmed: true },
        true,
      );
      controller.editView(notebookId, 'counting', null, { reviewDraft: null });
      onDone();
    });

  const startFromDraft = () => {
    const view = controller.viewOf(notebookId);
    const text = controller.draft(notebookId, 'expression')?.text ?? '';
    setDraft({ ...draft, text, sourceDraftId: view?.draft?.id ?? null });
  };

  return (
    <section className="counting-editor" aria-label={words.newCounting}>
      <div role="group" aria-label={words.startingPointsLabel} className="counting-starting-points">
        {STARTING_POINTS.map((point) => (
          <Button key={point} size="sm" variant="outline" onClick={() => setSpecification(startingSpecification(point))}>
            {words.startingPoints[point]}
          </Button>
        ))}
      </div>
      <TextField label={words.name} maxLength={LABEL_MAX} value={specification.name} onChange={(name) => setSpecification({ ...specification, name })} />
      {draft.sourceValue ? <p className="muted">{words.copiedValue}</p> : null}
      <ParametersEditor
        parameters={specification.parameters}
        onChange={(parameters) => setSpecification({ ...specification, parameters })}
        bindings={{
          group,
          bindingOf: (parameterId) => draft.bindings.find((entry) => entry.parameterId === parameterId)?.binding ?? { kind: 'local', value: null },
          onBinding: (parameterId, binding) => setDraft({ ...draft, bindings: draft.bindings.map((entry) => (entry.parameterId === parameterId ? { ...entry, binding } : entry)) }),
        }}
      />
      <PoolsEditor specification={specification} onChange={setSpecification} />
      <fieldset className="counting-choice">
        <legend>{words.choice}</legend>
        <ChoiceEditor
          choice={specification.root}
          path={[]}
          specification={specification}
          onChange={(root) => setSpecification({ ...specification, root })}
        />
      </fieldset>
      <TextField label={words.text} wide maxLength={FIELD_MAX} value={draft.text} onChange={(text) => setDraft({ ...draft, text })} />
      <Button size="sm" variant="ghost" onClick={startFromDraft}>
        {words.startFromDraft}
      </Button>
      <GroupField label={words.sharedGroup} none={words.noGroup} choice={group} value={draft.scopeId} onChange={(scopeId) => setDraft({ ...draft, scopeId })} />
      <FailureLine text={failure} />
      {review ? (
        <section className="counting-review" aria-label={words.reviewed}>
          <p className="nb-eyebrow">{words.reviewed}</p>
          {review.notation ? <MathText text={review.notation} /> : null}
          <ul>
            {review.values.map((value, index) => (
              <li key={index}>
                {value.name} = {value.value ?? <span className="muted">{value.note}</span>}
              </li>
            ))}
          </ul>
          <ReviewConfirmation current={current} confirmed={confirmed} onConfirmed={setConfirmed} confirm={words.confirm} changed={words.changedSinceReview} />
        </section>
      ) : null}
      <ReviewActions
        className="counting-actions"
        busy={busy}
        current={current}
        canAccept={current && confirmed}
        labels={words}
        onReview={() => void reviewCounting()}
        onAccept={() => void accept()}
        onCancel={onDone}
      />
    </section>
  );
}

// The editor opens on the stored review draft of the same purpose, read
// once with `read_counting_view`.
export function CountingEditor(props: CountingEditorProps) {
  const { controller, notebookId } = useNotebook();
  const read = useStoredReviewDraft(controller, notebookId, 'read_counting_view', storedCountingDraft);
  if (!read) return <p className="muted">…</p>;
  return <EditorBody {...props} stored={read.value} />;
}
