// The sequence editor: name, index, first and last index, a definition in
// its form (terms, explicit formula or recurrence) and the parameters,
// reviewed by the service with its first terms and accepted once the review
// of exactly these fields is confirmed. The fields are kept as the sequence
// view's review draft.
import { useState } from 'react';
import { MathText } from '../../math/MathText';
import { sequencesWords as words } from '../../texts/sequences-words';
import { Button } from '../../ui/button';
import { useNotebook } from '../../notebook/notebook-context';
import { useStoredReviewDraft } from '../../notebook/document/domain-item';
import { canonicalKey, isRecord, textOrNull } from '../../notebook/service-values';
import type { MathDocumentView } from '../../notebook/document/types';
import { FailureLine, ReviewActions, ReviewConfirmation, TextField, useWork } from '../../workspace-parts/parts';
import { GroupField, useGroupChoice } from '../../workspace-parts/group-choice';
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
import { shownSequenceLatex } from './shown-latex';
import './sequences.css';

export interface SequenceEditorProps {
  // Null while the notebook holds no document yet.
  document: MathDocumentView | null;
  start: SequenceDraft;
  onDone: () => void;
}

const purposeOf = (draft: SequenceDraft) => (draft.replaceItem ? `item:${draft.replaceItem.itemId}` : 'new');

interface Review {
  key: string;
  baseDocumentId: string | null;
  baseDraftId: string | null;
  notation: string;
  preview: TermRow[];
  previewFailure: string | null;
  totality: Verdict | null;
}

function readReview(answer: unknown, key: string): Review | null {
  if (!isRecord(answer) || !isRecord(answer.specification)) return null;
  const preview = isRecord(answer.preview) ? answer.preview : {};
  const diagnostic = isRecord(preview.diagnostic) && typeof preview.diagnostic.message === 'string' ? preview.diagnostic.message : null;
  return {
    key,
    baseDocumentId: textOrNull(answer.baseDocumentId),
    baseDraftId: textOrNull(answer.baseDraftId),
    notation: typeof answer.notation === 'string' ? shownSequenceLatex(answer.notation) : '',
    preview: readTermRows(preview),
    previewFailure: diagnostic,
    totality: readVerdict(answer.totality),
  };
}

function EditorBody({ document, start, onDone, stored }: SequenceEditorProps & { stored: SequenceDraft | null }) {
  const { controller, notebookId } = useNotebook();
  const [draft, setShownDraft] = useState<SequenceDraft>(() => (stored && purposeOf(stored) === purposeOf(start) ? stored : start));
  const [review, setReview] = useState<Review | null>(null);
  const [confirmed, setConfirmed] = useState(false);
  const { busy, failure, setFailure, work } = useWork();
  const group = useGroupChoice(document, draft.scopeId);
  const built = sequenceReviewRequest(draft, group.scopeRef);
  const key = built.ok ? canonicalKey(built.value) : null;
  const baseDocumentId = document?.document.id ?? null;
  // The function items of the document, whose rule a sequence can copy.
  const functions = (document?.items ?? []).filter((entry) => entry.kind === 'functionSpec');
  const current = review !== null && review.key === key && review.baseDocumentId === baseDocumentId;

  const setDraft = (next: SequenceDraft) => {
    setShownDraft(next);
    setConfirmed(false);
    controller.editView(notebookId, 'sequence', null, { reviewDraft: next });
  };
  const setParameter = (index: number, change: Partial<ParameterRow>) =>
    setDraft({ ...draft, parameters: draft.parameters.map((row, at) => (at === index ? { ...row, ...change } : row)) });

  const reviewSequence = () =>
    work(async () => {
      if (!built.ok) {
        setFailure(built.error);
        return;
      }
      await controller.flushDrafts(notebookId);
      const baseDraftId = controller.viewOf(notebookId)?.draft?.id ?? null;
      const answer = await controller.call('review_sequence', { notebookId, baseDocumentId, baseDraftId, ...built.value });
      setReview(readReview(answer, canonicalKey(built.value)));
    });

  const accept = () =>
    work(async () => {
      if (!built.ok || !current || !review) return;
      await controller.flushDrafts(notebookId);
      await controller.mutateFor(
        notebookId,
        'accept_sequence',
        { ...built.value, baseDocumentId: review.baseDocumentId, baseDraftId: review.baseDraftId, mappingConfirmed: true },
        true,
      );
      controller.editView(notebookId, 'sequence', null, { reviewDraft: null });
      onDone();
    });

  const startFromDraft = () => {
    const text = controller.draft(notebookId, 'expression')?.text ?? '';
    setDraft({ ...draft, text, sourceDraftId: controller.viewOf(notebookId)?.draft?.id ?? null });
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
      <TextField label={words.definition} wide maxLength={FIELD_MAX} value={draft.text} onChange={(text) => setDraft({ ...draft, text })} />
      <Button size="sm" variant="ghost" onClick={startFromDraft}>
        {words.startFromDraft}
      </Button>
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
      <FailureLine text={failure} />
      {review ? (
        <section className="sequence-review" aria-label={words.reviewed}>
          <p className="nb-eyebrow">{words.reviewed}</p>
          {review.notation ? <MathText text={review.notation} display /> : null}
          <p className="nb-eyebrow">{words.firstTerms}</p>
          {review.previewFailure ? <p className="muted">{review.previewFailure}</p> : null}
          <ol className="sequence-preview">
            {review.preview.map((row) => (
              <li key={row.n} data-index={row.n}>
                {row.term.latex !== null ? <MathText text={row.term.latex} /> : <span className="muted">{row.term.diagnostic}</span>}
              </li>
            ))}
          </ol>
          {review.totality ? (
            <p className="sequence-totality" data-outcome={review.totality.outcome}>
              {words.totality}: {words.outcomes[review.totality.outcome] ?? review.totality.outcome}
              {review.totality.detail ? <span className="muted"> · {review.totality.detail}</span> : null}
            </p>
          ) : null}
          <ReviewConfirmation current={current} confirmed={confirmed} onConfirmed={setConfirmed} confirm={words.confirm} changed={words.changedSinceReview} />
        </section>
      ) : null}
      <ReviewActions
        className="sequence-actions"
        busy={busy}
        current={current}
        canAccept={current && confirmed}
        labels={words}
        onReview={() => void reviewSequence()}
        onAccept={() => void accept()}
        onCancel={onDone}
      />
    </section>
  );
}

// The editor opens on the stored review draft of the same purpose, read
// once with `read_sequence_view`.
export function SequenceEditor(props: SequenceEditorProps) {
  const { controller, notebookId } = useNotebook();
  const read = useStoredReviewDraft(controller, notebookId, 'read_sequence_view', storedSequenceDraft);
  if (!read) return <p className="muted">…</p>;
  return <EditorBody {...props} stored={read.value} />;
}
