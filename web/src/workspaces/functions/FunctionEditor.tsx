// The function editor: name, input, pieces, domain, codomain and givens,
// reviewed by the service and accepted once the review has been shown. Only
// a review of exactly the fields shown, against the current document, can
// be accepted; the fields are kept in the geometry view state as typed.
import { useState } from 'react';
import { MathText } from '../../math/MathText';
import { functionsWords as words } from '../../texts/functions-words';
import { Button } from '../../ui/button';
import { useNotebook } from '../../notebook/notebook-context';
import { canonicalKey } from '../../notebook/service-values';
import { scopeIdOf } from '../../notebook/document/select';
import type { ItemRef, MathDocumentView } from '../../notebook/document/types';
import { FailureLine, ReviewActions, useWork } from '../../workspace-parts/parts';
import { domainLatex, domainText } from '../../workspace-parts/expressions';
import {
  FIELD_MAX,
  PIECES_MAX,
  imageCodomainOffer,
  naturalDomainOffer,
  readReview,
  specificationRequest,
  storedDraft,
  type FunctionDraft,
  type FunctionReview,
} from './model';
import { AnalysisList } from './parts';
import { geometryViewState, keepViewMember } from './view-state';
import './functions.css';

export interface FunctionEditorProps {
  // Null while the notebook holds no document yet.
  document: MathDocumentView | null;
  // What the editor starts from when no draft is stored under its key.
  start: FunctionDraft;
  // The scalar item studied as a function (its sources are kept).
  sourceItem?: ItemRef | null;
  // The function item version the accepted specification replaces.
  replaceItem?: ItemRef | null;
  onDone: () => void;
}

function Field({ label, value, onChange, wide = false }: { label: string; value: string; onChange: (value: string) => void; wide?: boolean }) {
  return (
    <label className="field">
      <span>{label}</span>
      {wide ? (
        <textarea rows={3} maxLength={FIELD_MAX} value={value} onChange={(event) => onChange(event.target.value)} />
      ) : (
        <input type="text" maxLength={FIELD_MAX} value={value} onChange={(event) => onChange(event.target.value)} />
      )}
    </label>
  );
}

export function FunctionEditor({ document, start, sourceItem = null, replaceItem = null, onDone }: FunctionEditorProps) {
  const { controller, notebookId } = useNotebook();
  const [draft, setShownDraft] = useState<FunctionDraft>(() => storedDraft(geometryViewState(controller, notebookId).functionDraft, start.key) ?? start);
  const [tooLong, setTooLong] = useState(false);
  const [review, setReview] = useState<{ key: string; documentId: string | null; review: FunctionReview } | null>(null);
  const { busy, failure, setFailure, work } = useWork();

  const setDraft = (next: FunctionDraft) => {
    setShownDraft(next);
    setTooLong(!keepViewMember(controller, notebookId, 'functionDraft', next));
  };
  const setPiece = (index: number, change: Partial<FunctionDraft['pieces'][number]>) =>
    setDraft({ ...draft, pieces: draft.pieces.map((piece, at) => (at === index ? { ...piece, ...change } : piece)) });

  // The group is named by the version the document lists now.
  const groups = (document?.connected.groups ?? []).filter((group) => scopeIdOf(group) !== null);
  const group = groups.find((entry) => scopeIdOf(entry) === draft.scopeId);
  const groupVersion = group ? (typeof group.ref.versionId === 'string' ? group.ref.versionId : typeof group.ref.id === 'string' ? group.ref.id : null) : null;
  const scopeRef = group && groupVersion ? { scopeId: draft.scopeId, versionId: groupVersion } : null;
  const built = specificationRequest(draft, { sourceItem, replaceItem, scopeRef });
  const requestKey = built.ok ? canonicalKey(built.request) : null;
  const baseDocumentId = document?.document.id ?? null;
  const current = review !== null && review.key === requestKey && review.documentId === baseDocumentId;
  const offered = review ? naturalDomainOffer(review.review.analysis, review.review.domain) : null;
  const image = review ? imageCodomainOffer(review.review.analysis, review.review.codomain) : null;

  const reviewFunction = () =>
    work(async () => {
      if (!built.ok) {
        setFailure(built.error);
        return;
      }
      const key = canonicalKey(built.request);
      await controller.flushDrafts(notebookId);
      const answer = await controller.call('review_function_specification', { notebookId, baseDocumentId, ...built.request });
      const read = readReview(answer);
      setReview(read ? { key, documentId: baseDocumentId, review: read } : null);
    });

  // Accepting confirms the bindings that the review showed.
  const accept = () =>
    work(async () => {
      if (!built.ok || !current) return;
      await controller.flushDrafts(notebookId);
      await controller.mutateFor(notebookId, 'accept_function_specification', { baseDocumentId, mappingConfirmed: true, ...built.request }, true);
      controller.editView(notebookId, 'geometry', null, { functionDraft: null });
      setReview(null);
      onDone();
    });

  return (
    <section className="function-editor" aria-label={words.editFunction}>
      <p>{words.editorHint}</p>
      <div className="function-fields">
        <Field label={words.name} value={draft.name} onChange={(name) => setDraft({ ...draft, name })} />
        <Field label={words.input} value={draft.argument} onChange={(argument) => setDraft({ ...draft, argument })} />
      </div>
      <ol className="function-pieces">
        {draft.pieces.map((piece, index) => (
          <li key={index}>
            <Field label={words.pieceInterval(index + 1)} value={piece.interval} onChange={(interval) => setPiece(index, { interval })} />
            <Field label={words.pieceExpression(index + 1)} value={piece.expression} onChange={(expression) => setPiece(index, { expression })} />
            {draft.pieces.length > 1 ? (
              <Button size="sm" variant="ghost" onClick={() => setDraft({ ...draft, pieces: draft.pieces.filter((_, at) => at !== index) })}>
                {words.removePiece(index + 1)}
              </Button>
            ) : null}
          </li>
        ))}
      </ol>
      {draft.pieces.length < PIECES_MAX ? (
        <div className="function-actions">
          <Button size="sm" variant="outline" onClick={() => setDraft({ ...draft, pieces: [...draft.pieces, { interval: '', expression: '' }] })}>
            {words.addPiece}
          </Button>
        </div>
      ) : null}
      <p className="muted">{words.radiansHint}</p>
      <div className="function-fields">
        <Field label={words.domain} value={draft.domain} onChange={(domain) => setDraft({ ...draft, domain })} />
        <Field label={words.codomain} value={draft.codomain} onChange={(codomain) => setDraft({ ...draft, codomain })} />
      </div>
      {groups.length > 0 ? (
        <label className="field">
          <span>{words.sharedGroup}</span>
          <select value={group ? draft.scopeId : ''} onChange={(event) => setDraft({ ...draft, scopeId: event.target.value })}>
            <option value="">{words.newGroup}</option>
            {groups.map((entry) => (
              <option key={scopeIdOf(entry)} value={scopeIdOf(entry) ?? ''}>
                {entry.title}
              </option>
            ))}
          </select>
        </label>
      ) : null}
      <Field label={words.givens} value={draft.givens} wide onChange={(givens) => setDraft({ ...draft, givens })} />
      <p className="muted">{words.givensHint}</p>
      {tooLong ? <p className="muted">{words.draftTooLong}</p> : null}
      <FailureLine text={failure} />
      {review ? (
        <section className="function-review" aria-label={words.reviewed}>
          <p className="nb-eyebrow">{words.reviewed}</p>
          <div className="function-notation">
            <MathText text={review.review.notation} />
          </div>
          <AnalysisList analysis={review.review.analysis} domain={review.review.domain} />
          {offered && current ? (
            <p className="function-natural-domain">
              {words.expressionDomain}: <MathText text={domainLatex(offered)} />{' '}
              <Button size="sm" variant="outline" busy={busy} onClick={() => setDraft({ ...draft, domain: domainText(offered) })}>
                {words.useExpressionDomain}
              </Button>
            </p>
          ) : null}
          {image && current ? (
            <p className="function-image-offer">
              {words.image}: <MathText text={domainLatex(image)} />{' '}
              <Button size="sm" variant="outline" busy={busy} onClick={() => setDraft({ ...draft, codomain: domainText(image) })}>
                {words.useImageAsCodomain}
              </Button>
            </p>
          ) : null}
          {review.review.symbols.length > 0 ? (
            <p>
              {words.symbols}: {review.review.symbols.map((symbol) => symbol.name).join(', ')}
            </p>
          ) : null}
          {!current ? <p className="muted">{words.changedSinceReview}</p> : null}
        </section>
      ) : null}
      <ReviewActions
        className="function-actions"
        busy={busy}
        current={current}
        canAccept={current}
        labels={words}
        onReview={() => void reviewFunction()}
        onAccept={() => void accept()}
        onCancel={onDone}
      />
    </section>
  );
}
