// The construction editor: title, objects with their labels and
// relationships, parameters and shared givens. The draft lives in the
// geometry view state; it is reviewed with the document id, and accepted
// with the reviewed bindings confirmed only once that review is shown for
// exactly the construction on the page.
import { useMemo, useState } from 'react';
import { newUuid } from '../../bridge/ids';
import { errorText } from '../../texts/errors';
import { geometryWords as words } from '../../texts/geometry-words';
import { Button } from '../../ui/button';
import type { NotebookController } from '../../notebook/controller/controller';
import { useNotebook } from '../../notebook/notebook-context';
import { isRecord, listOf, textOr } from '../../notebook/service-values';
import type { ItemSummary, MathDocumentView } from '../../notebook/document/types';
import { FailureLine } from '../../workspace-parts/parts';
import { draftFits } from '../../workspace-parts/plane';
import {
  BRANCHES,
  CONSTRUCTOR_FIELDS,
  CONSTRUCTOR_KINDS,
  constructionRequest,
  type ConstructionDraft,
  type ObjectDraft,
} from './model';
import './geometry.css';

export interface ConstructionEditorProps {
  document: MathDocumentView | null;
  items: readonly ItemSummary[];
  // The draft the editor opens with (a stored construction's, or a new one).
  initial: ConstructionDraft;
  onDone: () => void;
}

// A new construction starts empty; the stored draft of one, if any, wins.
export const emptyDraft = (): ConstructionDraft => ({ constructionRef: null, title: '', objects: [], parameters: [], givens: '' });

export const newObject = (kind = 'freePoint'): ObjectDraft => ({ id: newUuid(), label: '', kind, fields: {} });

// The stored (or pending) `constructionDraft` of the notebook's geometry
// view, when it is a draft of the construction asked for (null: a new one).
export function storedConstructionDraft(controller: NotebookController, notebookId: string, constructionId: string | null): ConstructionDraft | null {
  const pending = controller.pendingView(notebookId, 'geometry', null);
  const document = controller.viewOf(notebookId)?.mathDocument as Record<string, unknown> | null | undefined;
  const geometry = isRecord(document?.geometry) ? document.geometry : null;
  const state = isRecord(geometry?.viewState) ? geometry.viewState : null;
  const draft = pending && 'constructionDraft' in pending ? pending.constructionDraft : state?.constructionDraft;
  if (!isRecord(draft) || !Array.isArray(draft.objects)) return null;
  const ref = isRecord(draft.constructionRef) ? draft.constructionRef : null;
  if ((ref ? textOr(ref.constructionId) : null) !== constructionId) return null;
  return draft as unknown as ConstructionDraft;
}

interface Review {
  key: string;
  answer: Record<string, unknown>;
}

function ReviewAnswer({ answer }: { answer: Record<string, unknown> }) {
  const evaluation = listOf<unknown>(answer.evaluation).filter(isRecord);
  const symbols = listOf<unknown>(answer.symbols).filter(isRecord);
  return (
    <section className="geometry-review" aria-label={words.reviewedObjects}>
      <p className="nb-eyebrow">{words.reviewedObjects}</p>
      <ul>
        {evaluation.map((entry) => (
          <li key={textOr(entry.id)} data-object-id={textOr(entry.id)} data-status={textOr(entry.status)}>
            <span className="geometry-object-label">{textOr(entry.label)}</span>{' '}
            <span className="muted">{words.statuses[textOr(entry.status)] ?? textOr(entry.status)}</span>
            {isRecord(entry.diagnostic) ? <span className="guide-diagnostic"> {errorText(entry.diagnostic)}</span> : null}
          </li>
        ))}
      </ul>
      <p className="nb-eyebrow">{words.reviewedSymbols}</p>
      {symbols.length === 0 ? <p className="muted">{words.noSymbols}</p> : null}
      <ul>
        {symbols.map((symbol) => (
          <li key={textOr(symbol.id)}>{textOr(symbol.name, textOr(symbol.id))}</li>
        ))}
      </ul>
    </section>
  );
}

function ObjectRow({
  object,
  functions,
  onChange,
  onRemove,
}: {
  object: ObjectDraft;
  functions: readonly ItemSummary[];
  onChange: (object: ObjectDraft) => void;
  onRemove: () => void;
}) {
  const fields = CONSTRUCTOR_FIELDS[object.kind] ?? [];
  const setField = (field: string, value: string) => onChange({ ...object, fields: { ...object.fields, [field]: value } });
  return (
    <li className="geometry-object-row" data-object-id={object.id}>
      <label className="field">
        <span>{words.label}</span>
        <input type="text" maxLength={80} value={object.label} onChange={(event) => onChange({ ...object, label: event.target.value })} />
      </label>
      <label className="field">
        <span>{words.kind}</span>
        <select value={object.kind} onChange={(event) => onChange({ ...object, kind: event.target.value })}>
          {CONSTRUCTOR_KINDS.map((kind) => (
            <option key={kind} value={kind}>
              {words.kinds[kind] ?? kind}
            </option>
          ))}
        </select>
      </label>
      {fields.map(([field, kind]) => (
        <label key={field} className="field">
          <span>{words.fields[field] ?? field}</span>
          {kind === 'function' ? (
            <select value={object.fields[field] ?? ''} onChange={(event) => setField(field, event.target.value)}>
              <option value="" />
              {functions.map((item) => (
                <option key={item.itemId} value={item.itemId}>
                  {item.authoredText}
                </option>
              ))}
            </select>
          ) : kind === 'branch' ? (
            <select value={object.fields[field] || 'lower'} onChange={(event) => setField(field, event.target.value)}>
              {BRANCHES.map((branch) => (
                <option key={branch} value={branch}>
                  {words.branches[branch]}
                </option>
              ))}
            </select>
          ) : (
            <input type="text" maxLength={256} value={object.fields[field] ?? ''} onChange={(event) => setField(field, event.target.value)} />
          )}
        </label>
      ))}
      <Button size="sm" variant="ghost" onClick={onRemove}>
        {words.removeObject}
      </Button>
    </li>
  );
}

export function ConstructionEditor({ document, items, initial, onDone }: ConstructionEditorProps) {
  const { controller, notebookId } = useNotebook();
  const [draft, setShownDraft] = useState<ConstructionDraft>(initial);
  const [review, setReview] = useState<Review | null>(null);
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const functions = useMemo(() => items.filter((item) => item.kind === 'functionSpec'), [items]);
  const request = useMemo(() => constructionRequest(draft), [draft]);
  const key = request.ok ? JSON.stringify(request.value) : null;
  const reviewed = review !== null && review.key === key;

  const setDraft = (next: ConstructionDraft) => {
    setShownDraft(next);
    if (draftFits(next)) {
      controller.editView(notebookId, 'geometry', null, { constructionDraft: next });
      setFailure(null);
    } else setFailure(words.draftTooLarge);
  };
  const setObject = (index: number, object: ObjectDraft) => setDraft({ ...draft, objects: draft.objects.map((entry, at) => (at === index ? object : entry)) });
  const baseDocumentId = document?.document.id ?? null;

  const run = async (work: () => Promise<void>) => {
    setBusy(true);
    setFailure(null);
    try {
      // The draft is stored before the service sees it.
      await controller.flushDrafts(notebookId);
      await work();
    } catch (refusal) {
      setFailure(errorText(refusal));
    } finally {
      setBusy(false);
    }
  };

  const onReview = () => {
    if (!request.ok) {
      setFailure(request.error);
      return;
    }
    const sent = key as string;
    void run(async () => {
      const answer = await controller.call('review_geometry_construction', { notebookId, baseDocumentId, ...request.value });
      setReview({ key: sent, answer: isRecord(answer) ? answer : {} });
    });
  };

  const onAccept = () => {
    if (!request.ok || !reviewed) return;
    void run(async () => {
      await controller.mutateFor(notebookId, 'accept_geometry_construction', { baseDocumentId, mappingConfirmed: true, ...request.value }, true);
      controller.editView(notebookId, 'geometry', null, { constructionDraft: null });
      await controller.flushDrafts(notebookId);
      onDone();
    });
  };

  return (
    <div className="geometry-editor">
      <p className="muted">{words.editorHint}</p>
      <label className="field">
        <span>{words.title}</span>
        <input type="text" maxLength={120} value={draft.title} placeholder={words.defaultTitle} onChange={(event) => setDraft({ ...draft, title: event.target.value })} />
      </label>
      <fieldset className="geometry-objects">
        <legend>{words.objects}</legend>
        <ol>
          {draft.objects.map((object, index) => (
            <ObjectRow
              key={object.id}
              object={object}
              functions={functions}
              onChange={(next) => setObject(index, next)}
              onRemove={() => setDraft({ ...draft, objects: draft.objects.filter((_, at) => at !== index) })}
            />
          ))}
        </ol>
        <Button size="sm" variant="outline" onClick={() => setDraft({ ...draft, objects: [...draft.objects, newObject()] })}>
          {words.addObject}
        </Button>
      </fieldset>
      <fieldset className="geometry-parameters">
        <legend>{words.parameters}</legend>
        <p className="muted">{words.parametersUnset}</p>
        <ul>
          {draft.parameters.map((parameter, index) => (
            <li key={index}>
              <label className="field">
                <span>{words.parameterName}</span>
                <input
                  type="text"
                  maxLength={64}
                  value={parameter.name}
                  onChange={(event) =>
                    setDraft({ ...draft, parameters: draft.parameters.map((entry, at) => (at === index ? { ...entry, name: event.target.value } : entry)) })
                  }
                />
              </label>
              <Button size="sm" variant="ghost" onClick={() => setDraft({ ...draft, parameters: draft.parameters.filter((_, at) => at !== index) })}>
                {words.removeObject}
              </Button>
            </li>
          ))}
        </ul>
        <Button size="sm" variant="outline" onClick={() => setDraft({ ...draft, parameters: [...draft.parameters, { name: '' }] })}>
          {words.addParameter}
        </Button>
      </fieldset>
      <label className="field">
        <span>{words.givens}</span>
        <textarea rows={2} placeholder={words.givensHint} value={draft.givens} onChange={(event) => setDraft({ ...draft, givens: event.target.value })} />
      </label>
      <FailureLine text={failure} />
      {review && !reviewed ? <p className="muted">{words.reviewAgain}</p> : null}
      {reviewed ? <ReviewAnswer answer={review.answer} /> : null}
      <div className="geometry-editor-actions">
        <Button variant="outline" busy={busy} onClick={onReview}>
          {busy && !reviewed ? words.reviewing : words.review}
        </Button>
        <Button busy={busy} disabled={!reviewed} onClick={onAccept}>
          {words.accept}
        </Button>
        <Button variant="ghost" busy={busy} onClick={onDone}>
          {words.cancel}
        </Button>
      </div>
    </div>
  );
}
