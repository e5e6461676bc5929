// The Numbers editor: a name and the integers, typed as text or input by
// input (a value, or a link to a symbol of a shared group), reviewed by the
// service and accepted once the review of exactly these fields is
// confirmed. The fields are kept as the integer view's review draft.
import { MathText } from '../../math/MathText';
import { integersWords as words } from '../../texts/integers-words';
import { Button } from '../../ui/button';
import { canonicalKey, isRecord } from '../../notebook/service-values';
import type { MathDocumentView } from '../../notebook/document/types';
import { EntryField, TextField } from '../../workspace-parts/parts';
import { GroupField } from '../../workspace-parts/group-choice';
import { DraftText, ReviewFoot, WithStoredDraft, readReviewBase, useReviewedDraft, type ReviewBase } from '../../workspace-parts/review-editor';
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

interface Review extends ReviewBase {
  values: { name: string; latex: string | null; note: string | null }[];
}

function readReview(answer: unknown, key: string): Review | null {
  if (!isRecord(answer) || !isRecord(answer.specification)) return null;
  const values = isRecord(answer.values) ? answer.values : {};
  const inputs = Array.isArray(answer.specification.inputs) ? answer.specification.inputs.filter(isRecord) : [];
  return {
    ...readReviewBase(answer, key),
    values: inputs.map((input) => {
      const value = readInputValue(values[String(input.id)]);
      return { name: String(input.name ?? ''), latex: value.latex, note: value.diagnostic };
    }),
  };
}

function EditorBody({ document, start, declaredIds, onDone, stored }: IntegerEditorProps & { stored: IntegerDraft | null }) {
  const editor = useReviewedDraft<IntegerDraft, Review>({ area: 'integer', document, start, stored, purposeOf, dropOnEdit: false, onDone });
  const { draft, setDraft, review, group } = editor;
  const request = integerReviewRequest(draft, group.scopeRef, declaredIds);
  const key = canonicalKey(request);
  const current = editor.currentFor(key);
  const setRow = (index: number, change: Partial<InputRow>) =>
    setDraft({ ...draft, inputs: draft.inputs.map((row, at) => (at === index ? { ...row, ...change } : row)) });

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
                <EntryField label={words.inputLink(index + 1)} none={words.localValue} entries={group.symbols} value={row.scalarSymbolId ?? null} onChange={(symbolId) => setRow(index, { scalarSymbolId: symbolId ?? undefined })} />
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
        <DraftText label={words.text} maxLength={FIELD_MAX} value={draft.text} words={words} onChange={(text) => setDraft({ ...draft, text })} onStart={editor.startFromDraft} />
      )}
      <GroupField label={words.sharedGroup} none={words.noGroup} choice={group} value={draft.scopeId} onChange={(scopeId) => setDraft({ ...draft, scopeId })} />
      <ReviewFoot
        editor={editor}
        area="integer"
        current={current}
        words={words}
        onReview={() => void editor.askReview('review_integer', request, (answer) => readReview(answer, key))}
        onAccept={() => void (current && editor.accept('accept_integer', request))}
        onCancel={onDone}
      >
        <ul>
          {review?.values.map((value, index) => (
            <li key={index}>
              {value.name}: {value.latex !== null ? <MathText text={value.latex} /> : <span className="muted">{value.note}</span>}
            </li>
          ))}
        </ul>
      </ReviewFoot>
    </section>
  );
}

// The editor opens on the stored review draft of the same purpose, read
// once with `read_integer_view`.
export function IntegerEditor(props: IntegerEditorProps) {
  return <WithStoredDraft command="read_integer_view" readDraft={storedIntegerDraft}>{(stored) => <EditorBody {...props} stored={stored} />}</WithStoredDraft>;
}
