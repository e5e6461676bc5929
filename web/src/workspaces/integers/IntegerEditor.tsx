// The Numbers editor: a name and the integers, typed as text or input by
// input (a value, or a link to a symbol of a shared group), reviewed by the
// service and accepted once the review of exactly these fields is
// confirmed. The fields are kept as the integer view's review draft.
import { useState } from 'react';
import { MathText } from '../../math/MathText';
import { integersWords as words } from '../../texts/integers-words';
import { Button } from '../../ui/button';
import { useNotebook } from '../../notebook/notebook-context';
import { useStoredReviewDraft } from '../../notebook/document/domain-item';
import { canonicalKey, isRecord, textOrNull } from '../../notebook/service-values';
import type { MathDocumentView } from '../../notebook/document/types';
import { FailureLine, ReviewActions, ReviewConfirmation, TextField, useWork } from '../../workspace-parts/parts';
import { GroupField, useGroupChoice } from '../../workspace-parts/group-choice';
import { newUuid } from '../../bridge/ids';
import {
  FIELD_MAX,
  INPUTS_MAX,
  integerReviewRequest,
  readInputValue,
  storedIntegerDraft,
  type IntegerDraft,
  type InputRow,
} from './model';
import './integers.css';

export interface IntegerEditorProps {
  // Null while the notebook holds no document yet.
  document: MathDocumentView | null;
  // What the editor starts from when no draft for the same purpose waits.
  start: IntegerDraft;
  // The identities of the replaced item's inputs, which a row may keep.
  declaredIds?: ReadonlySet<string>;
  onDone: () => void;
}

// A stored draft is taken up by the editor of the same purpose only.
const purposeOf = (draft: IntegerDraft) =>
  draft.replaceItem ? `item:${draft.replaceItem.itemId}` : draft.sourceValue ? `copy:${draft.sourceValue.item.versionId}` : 'new';

interface Review {
  key: string;
  baseDocumentId: string | null;
  baseDraftId: string | null;
  notation: string;
  values: { name: string; latex: string | null; note: string | null }[];
}

function readReview(answer: unknown, key: string): Review | null {
  if (!isRecord(answer) || !isRecord(answer.specification)) return null;
  const values = isRecord(answer.values) ? answer.values : {};
  const inputs = Array.isArray(answer.specification.inputs) ? answer.specification.inputs.filter(isRecord) : [];
  return {
    key,
    baseDocumentId: textOrNull(answer.baseDocumentId),
    baseDraftId: textOrNull(answer.baseDraftId),
    notation: typeof answer.notation === 'string' ? answer.notation : '',
    values: inputs.map((input) => {
      const value = readInputValue(values[String(input.id)]);
      return { name: String(input.name ?? ''), latex: value.latex, note: value.diagnostic };
    }),
  };
}

function EditorBody({ document, start, declaredIds, onDone, stored }: IntegerEditorProps & { stored: IntegerDraft | null }) {
  const { controller, notebookId } = useNotebook();
  const [draft, setShownDraft] = useState<IntegerDraft>(() => (stored && purposeOf(stored) === purposeOf(start) ? stored : start));
  const [review, setReview] = useState<Review | null>(null);
  const [confirmed, setConfirmed] = useState(false);
  const { busy, failure, work } = useWork();
  const group = useGroupChoice(document, draft.scopeId);
  const request = integerReviewRequest(draft, group.scopeRef, declaredIds);
  const key = canonicalKey(request);
  const baseDocumentId = document?.document.id ?? null;
  const current = review !== null && review.key === key && review.baseDocumentId === baseDocumentId;

  const setDraft = (next: IntegerDraft) => {
    setShownDraft(next);
    setConfirmed(false);
    controller.editView(notebookId, 'integer', null, { reviewDraft: next });
  };
  const setRow = (index: number, change: Partial<InputRow>) =>
    setDraft({ ...draft, inputs: draft.inputs.map((row, at) => (at === index ? { ...row, ...change } : row)) });

  const reviewIntegers = () =>
    work(async () => {
      await controller.flushDrafts(notebookId);
      const baseDraftId = controller.viewOf(notebookId)?.draft?.id ?? null;
      const answer = await controller.call('review_integer', { notebookId, baseDocumentId, baseDraftId, ...request });
      setReview(readReview(answer, key));
    });

  const accept = () =>
    work(async () => {
      if (!current || !review) return;
      await controller.flushDrafts(notebookId);
      await controller.mutateFor(
        notebookId,
        'accept_integer',
        { ...request, baseDocumentId: review.baseDocumentId, baseDraftId: review.baseDraftId, mappingConfirmed: true },
        true,
      );
      controller.editView(notebookId, 'integer', null, { reviewDraft: null });
      onDone();
    });

  const startFromDraft = () => {
    const view = controller.viewOf(notebookId);
    const text = controller.draft(notebookId, 'expression')?.text ?? '';
    setDraft({ ...draft, text, sourceDraftId: view?.draft?.id ?? null });
  };

  return (
    <section className="integer-editor" aria-label={words.newNumbers}>
      <p>{words.editorHint}</p>
      <TextField label={words.name} maxLength={128} value={draft.name} onChange={(name) => setDraft({ ...draft, name })} />
      {draft.sourceValue ? <p className="muted">{words.copiedValue}</p> : null}
      <label className="check-field">
        <input
          type="checkbox"
          checked={draft.structured}
          onChange={(event) =>
            setDraft({ ...draft, structured: event.target.checked, inputs: draft.inputs.length > 0 ? draft.inputs : [{ id: newUuid(), name: 'a', value: '' }] })
          }
        />
        {words.structured}
      </label>
      {draft.structured ? (
        <ol className="integer-inputs">
          {draft.inputs.map((row, index) => (
            <li key={row.id}>
              <TextField label={words.inputName(index + 1)} maxLength={32} value={row.name} onChange={(name) => setRow(index, { name })} />
              {group.symbols.length > 0 ? (
                <label className="field">
                  <span>{words.inputLink(index + 1)}</span>
                  <select
                    value={row.scalarSymbolId ?? ''}
                    onChange={(event) => setRow(index, { scalarSymbolId: event.target.value === '' ? undefined : event.target.value })}
                  >
                    <option value="">{words.localValue}</option>
                    {group.symbols.map((symbol) => (
                      <option key={symbol.id} value={symbol.id}>
                        {symbol.name}
                      </option>
                    ))}
                  </select>
                </label>
              ) : null}
              {row.scalarSymbolId ? null : (
                <TextField label={words.inputValue(index + 1)} maxLength={FIELD_MAX} value={row.value} onChange={(value) => setRow(index, { value })} />
              )}
              {draft.inputs.length > 1 ? (
                <Button size="sm" variant="ghost" onClick={() => setDraft({ ...draft, inputs: draft.inputs.filter((_, at) => at !== index) })}>
                  {words.removeInput(index + 1)}
                </Button>
              ) : null}
            </li>
          ))}
          {draft.inputs.length < INPUTS_MAX ? (
            <li>
              <Button size="sm" variant="outline" onClick={() => setDraft({ ...draft, inputs: [...draft.inputs, { id: newUuid(), name: '', value: '' }] })}>
                {words.addInput}
              </Button>
            </li>
          ) : null}
        </ol>
      ) : (
        <>
          <TextField label={words.text} wide maxLength={FIELD_MAX} value={draft.text} onChange={(text) => setDraft({ ...draft, text })} />
          <Button size="sm" variant="ghost" onClick={startFromDraft}>
            {words.startFromDraft}
          </Button>
        </>
      )}
      <GroupField label={words.sharedGroup} none={words.noGroup} choice={group} value={draft.scopeId} onChange={(scopeId) => setDraft({ ...draft, scopeId })} />
      <FailureLine text={failure} />
      {review ? (
        <section className="integer-review" aria-label={words.reviewed}>
          <p className="nb-eyebrow">{words.reviewed}</p>
          {review.notation ? <MathText text={review.notation} /> : null}
          <ul>
            {review.values.map((value, index) => (
              <li key={index}>
                {value.name}: {value.latex !== null ? <MathText text={value.latex} /> : <span className="muted">{value.note}</span>}
              </li>
            ))}
          </ul>
          <ReviewConfirmation current={current} confirmed={confirmed} onConfirmed={setConfirmed} confirm={words.confirm} changed={words.changedSinceReview} />
        </section>
      ) : null}
      <ReviewActions
        className="integer-actions"
        busy={busy}
        current={current}
        canAccept={current && confirmed}
        labels={words}
        onReview={() => void reviewIntegers()}
        onAccept={() => void accept()}
        onCancel={onDone}
      />
    </section>
  );
}

// The editor opens on the stored review draft of the same purpose, read
// once with `read_integer_view`.
export function IntegerEditor(props: IntegerEditorProps) {
  const { controller, notebookId } = useNotebook();
  const read = useStoredReviewDraft(controller, notebookId, 'read_integer_view', storedIntegerDraft);
  if (!read) return <p className="muted">…</p>;
  return <EditorBody {...props} stored={read.value} />;
}
