// The counting editor: a specification started from one of six starting
// points and edited pool by pool and choice by choice, its parameters
// each with a typed value or a symbol of a shared group, reviewed by the
// service and accepted once the review of exactly these fields is
// confirmed. The fields are kept as the counting view's review draft.
import { countingWords as words } from '../../texts/counting-words';
import { Button } from '../../ui/button';
import { canonicalKey, isRecord } from '../../notebook/service-values';
import type { MathDocumentView } from '../../notebook/document/types';
import { TextField } from '../../workspace-parts/parts';
import { GroupField } from '../../workspace-parts/group-choice';
import { DraftText, ReviewFoot, WithStoredDraft, readReviewBase, useReviewedDraft, type ReviewBase } from '../../workspace-parts/review-editor';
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

interface Review extends ReviewBase {
  values: { name: string; value: string | null; note: string | null }[];
}

function readReview(answer: unknown, key: string, specification: CountingSpecification): Review | null {
  if (!isRecord(answer)) return null;
  const values = isRecord(answer.values) ? answer.values : {};
  return {
    ...readReviewBase(answer, key),
    values: specification.parameters.map((parameter) => {
      const value = readParameterValue(values[parameter.id]);
      return { name: parameter.name, value: value.value, note: value.diagnostic };
    }),
  };
}

function EditorBody({ document, start, onDone, stored }: CountingEditorProps & { stored: CountingDraft | null }) {
  const editor = useReviewedDraft<CountingDraft, Review>({ area: 'counting', document, start, stored, purposeOf, dropOnEdit: true, onDone });
  const { draft, setDraft, review, group } = editor;
  const request = countingReviewRequest(draft, group.scopeRef);
  const key = canonicalKey(request);
  const current = editor.currentFor(key);
  const setSpecification = (specification: CountingSpecification) => setDraft(withSpecification(draft, specification));
  const { specification } = draft;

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
      <DraftText label={words.text} maxLength={FIELD_MAX} value={draft.text} words={words} onChange={(text) => setDraft({ ...draft, text })} onStart={editor.startFromDraft} />
      <GroupField label={words.sharedGroup} none={words.noGroup} choice={group} value={draft.scopeId} onChange={(scopeId) => setDraft({ ...draft, scopeId })} />
      <ReviewFoot
        editor={editor}
        area="counting"
        current={current}
        words={words}
        onReview={() => void editor.askReview('review_counting', request, (answer) => readReview(answer, key, specification))}
        onAccept={() => void (current && editor.accept('accept_counting', request, { distinctLabelsConfirmed: true }))}
        onCancel={onDone}
      >
        <ul>
          {review?.values.map((value, index) => (
            <li key={index}>
              {value.name} = {value.value ?? <span className="muted">{value.note}</span>}
            </li>
          ))}
        </ul>
      </ReviewFoot>
    </section>
  );
}

// The editor opens on the stored review draft of the same purpose, read
// once with `read_counting_view`.
export function CountingEditor(props: CountingEditorProps) {
  return <WithStoredDraft command="read_counting_view" readDraft={storedCountingDraft}>{(stored) => <EditorBody {...props} stored={stored} />}</WithStoredDraft>;
}
