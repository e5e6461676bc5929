// The sequence editor: name, index, first and last index, a definition in
// its form (terms, explicit formula or recurrence) and the parameters,
// reviewed by the service with its first terms and accepted once the review
// of exactly these fields is confirmed. The fields are kept as the sequence
// view's review draft.
import { MathText } from '../../math/MathText';
import { sequencesWords as words } from '../../texts/sequences-words';
import { Button } from '../../ui/button';
import { canonicalKey, isRecord } from '../../notebook/service-values';
import type { MathDocumentView } from '../../notebook/document/types';
import { TextField } from '../../workspace-parts/parts';
import { GroupField } from '../../workspace-parts/group-choice';
import { DraftText, ReviewFoot, WithStoredDraft, readReviewBase, useReviewedDraft, type ReviewBase } from '../../workspace-parts/review-editor';
import {
  FIELD_MAX,
  FORMS,
  PARAMETERS_MAX,
  readTermRows,
  readVerdict,
  sequenceReviewRequest,
  storedSequenceDraft,
  type DefinitionForm,
  type ParameterRow,
  type SequenceDraft,
  type TermRow,
  type Verdict,
} from './model';
import { TotalityVerdict } from './results';
import { shownSequenceLatex } from './shown-latex';
import './sequences.css';

export interface SequenceEditorProps {
  // Null while the notebook holds no document yet.
  document: MathDocumentView | null;
  start: SequenceDraft;
  onDone: () => void;
}

const purposeOf = (draft: SequenceDraft) => (draft.replaceItem ? `item:${draft.replaceItem.itemId}` : 'new');

interface Review extends ReviewBase {
  preview: TermRow[];
  previewFailure: string | null;
  totality: Verdict | null;
}

function readReview(answer: unknown, key: string): Review | null {
  if (!isRecord(answer) || !isRecord(answer.specification)) return null;
  const preview = isRecord(answer.preview) ? answer.preview : {};
  const diagnostic = isRecord(preview.diagnostic) && typeof preview.diagnostic.message === 'string' ? preview.diagnostic.message : null;
  return {
    ...readReviewBase(answer, key),
    notation: typeof answer.notation === 'string' ? shownSequenceLatex(answer.notation) : '',
    preview: readTermRows(preview),
    previewFailure: diagnostic,
    totality: readVerdict(answer.totality),
  };
}

function EditorBody({ document, start, onDone, stored }: SequenceEditorProps & { stored: SequenceDraft | null }) {
  const editor = useReviewedDraft<SequenceDraft, Review>({ area: 'sequence', document, start, stored, purposeOf, dropOnEdit: false, onDone });
  const { draft, setDraft, review, group } = editor;
  const built = sequenceReviewRequest(draft, group.scopeRef);
  const key = built.ok ? canonicalKey(built.value) : null;
  // The function items of the document, whose rule a sequence can copy.
  const functions = (document?.items ?? []).filter((entry) => entry.kind === 'functionSpec');
  const current = editor.currentFor(key);

  const setParameter = (index: number, change: Partial<ParameterRow>) =>
    setDraft({ ...draft, parameters: draft.parameters.map((row, at) => (at === index ? { ...row, ...change } : row)) });

  const reviewSequence = () => {
    if (!built.ok) {
      editor.setFailure(built.error);
      return;
    }
    void editor.askReview('review_sequence', built.value, (answer) => readReview(answer, canonicalKey(built.value)));
  };

  return (
    <section className="sequence-editor" aria-label={words.newSequence}>
      <p>{words.editorHint}</p>
      <div className="sequence-fields">
        <TextField label={words.name} value={draft.name} onChange={(name) => setDraft({ ...draft, name })} />
        <TextField label={words.index} value={draft.index} onChange={(index) => setDraft({ ...draft, index })} />
        <TextField label={words.first} value={draft.first} onChange={(first) => setDraft({ ...draft, first })} />
        <TextField label={words.last} value={draft.last} disabled={draft.unbounded} onChange={(last) => setDraft({ ...draft, last })} />
        <label className="check-field">
          <input type="checkbox" checked={draft.unbounded} onChange={(event) => setDraft({ ...draft, unbounded: event.target.checked })} />
          {words.unbounded}
        </label>
      </div>
      {functions.length > 0 ? (
        <label className="field">
          <span>{words.fromFunction}</span>
          <select
            value={draft.sourceFunction?.itemId ?? ''}
            onChange={(event) => {
              const chosen = functions.find((entry) => entry.itemId === event.target.value);
              setDraft({ ...draft, sourceFunction: chosen ? { itemId: chosen.itemId, versionId: chosen.versionId } : null });
            }}
          >
            <option value="">{words.typedDefinition}</option>
            {functions.map((entry) => (
              <option key={entry.itemId} value={entry.itemId}>
                {entry.authoredText}
              </option>
            ))}
          </select>
        </label>
      ) : null}
      <label className="field">
        <span>{words.form}</span>
        <select value={draft.mode} disabled={draft.sourceFunction !== null} onChange={(event) => setDraft({ ...draft, mode: event.target.value as DefinitionForm })}>
          {FORMS.map((form) => (
            <option key={form} value={form}>
              {words.forms[form]}
            </option>
          ))}
        </select>
      </label>
      <DraftText label={words.definition} maxLength={FIELD_MAX} value={draft.text} words={words} onChange={(text) => setDraft({ ...draft, text })} onStart={editor.startFromDraft} />
      <GroupField label={words.sharedGroup} none={words.noGroup} choice={group} value={draft.scopeId} onChange={(scopeId) => setDraft({ ...draft, scopeId })} />
      <fieldset className="sequence-parameters">
        <legend>{words.parameters}</legend>
        {draft.parameters.map((row, index) => (
          <div key={index} className="sequence-parameter">
            <TextField label={words.parameterName(index + 1)} value={row.name} onChange={(name) => setParameter(index, { name })} />
            {group.symbols.length > 0 ? (
              <select
                aria-label={words.sharedGroup}
                value={row.scalarSymbolId ?? ''}
                onChange={(event) => setParameter(index, { scalarSymbolId: event.target.value === '' ? undefined : event.target.value })}
              >
                <option value="">—</option>
                {group.symbols.map((symbol) => (
                  <option key={symbol.id} value={symbol.id}>
                    {symbol.name}
                  </option>
                ))}
              </select>
            ) : null}
            {row.scalarSymbolId ? null : <TextField label={words.parameterValue(index + 1)} value={row.value} onChange={(value) => setParameter(index, { value })} />}
            <Button size="sm" variant="ghost" onClick={() => setDraft({ ...draft, parameters: draft.parameters.filter((_, at) => at !== index) })}>
              {words.removeParameter(index + 1)}
            </Button>
          </div>
        ))}
        {draft.parameters.length < PARAMETERS_MAX ? (
          <Button size="sm" variant="outline" onClick={() => setDraft({ ...draft, parameters: [...draft.parameters, { name: '', value: '' }] })}>
            {words.addParameter}
          </Button>
        ) : null}
      </fieldset>
      <ReviewFoot
        editor={editor}
        area="sequence"
        current={current}
        words={words}
        display
        onReview={reviewSequence}
        onAccept={() => void (built.ok && current && editor.accept('accept_sequence', built.value))}
        onCancel={onDone}
      >
        {review ? (
          <>
            <p className="nb-eyebrow">{words.firstTerms}</p>
            {review.previewFailure ? <p className="muted">{review.previewFailure}</p> : null}
            <ol className="sequence-preview">
              {review.preview.map((row) => (
                <li key={row.n} data-index={row.n}>
                  {row.term.latex !== null ? <MathText text={row.term.latex} /> : <span className="muted">{row.term.diagnostic}</span>}
                </li>
              ))}
            </ol>
            {review.totality ? <TotalityVerdict verdict={review.totality} /> : null}
          </>
        ) : null}
      </ReviewFoot>
    </section>
  );
}

// The editor opens on the stored review draft of the same purpose, read
// once with `read_sequence_view`.
export function SequenceEditor(props: SequenceEditorProps) {
  return <WithStoredDraft command="read_sequence_view" readDraft={storedSequenceDraft}>{(stored) => <EditorBody {...props} stored={stored} />}</WithStoredDraft>;
}
