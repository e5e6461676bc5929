// The probability editor: a specification started from one of four
// starting points, its sample space, law, events and random variables
// edited in place, each declared input with a typed value or a symbol of a
// shared group, reviewed by the service with a preview of its law and
// accepted once the review of exactly these fields is confirmed. The fields
// are kept as the probability view's review draft.
import { useRef, useState } from 'react';
import { MathText } from '../../math/MathText';
import { probabilityWords as words } from '../../texts/probability-words';
import { Button } from '../../ui/button';
import { useNotebook } from '../../notebook/notebook-context';
import { useStoredReviewDraft } from '../../notebook/document/domain-item';
import { canonicalKey, isRecord, listOf } from '../../notebook/service-values';
import type { MathDocumentView } from '../../notebook/document/types';
import { CheckList, FailureLine, ReviewActions, ReviewConfirmation, TextField, useWork } from '../connected/parts';
import { GroupField, useGroupChoice, type GroupChoice } from '../connected/group-choice';
import { newUuid } from '../../bridge/ids';
import {
  FIELD_MAX,
  LABEL_MAX,
  LAW_KINDS,
  STARTING_POINTS,
  atomOutcome,
  declaredInputs,
  lawOfKind,
  lawOverOutcomes,
  outcomeLabels,
  outcomeText,
  probabilityReviewRequest,
  readReview,
  storedProbabilityDraft,
  tableOutcomes,
  tableReviewSpecification,
  valueTableOver,
  wireText,
  withAtoms,
  withSpecification,
  withStartingPoint,
  type Atom,
  type InputBinding,
  type LawKind,
  type ProbabilityDraft,
  type ProbabilityEvent,
  type ProbabilityReview,
  type ProbabilitySpecification,
  type Variable,
} from './model';
import './probability.css';

export interface ProbabilityEditorProps {
  // Null while the notebook holds no document yet.
  document: MathDocumentView | null;
  // What the editor starts from when no draft for the same purpose waits.
  start: ProbabilityDraft;
  // Shown above the fields, such as the events a copy left behind.
  note?: string | null;
  onDone: () => void;
}

// A stored draft is taken up by the editor of the same purpose only.
const purposeOf = (draft: ProbabilityDraft) => {
  if (draft.replaceItem) return `item:${draft.replaceItem.itemId}`;
  if (draft.sourceValue) return `value:${draft.sourceValue.item.versionId}`;
  if (draft.sourceModel && isRecord(draft.sourceModel.item)) return `copy:${String(draft.sourceModel.item.versionId)}:${String(draft.sourceModel.mode)}`;
  if (draft.sourceData) return `data:${canonicalKey(draft.sourceData)}`;
  return 'new';
};

// A JSON field: text that does not read as JSON stays in the field and is
// not taken.
function JsonField({ label, value, onChange }: { label: string; value: unknown; onChange: (value: unknown) => void }) {
  const [text, setText] = useState(() => JSON.stringify(value ?? null));
  const [unread, setUnread] = useState(false);
  return (
    <>
      <TextField
        label={label}
        wide
        maxLength={FIELD_MAX * 32}
        value={text}
        onChange={(next) => {
          setText(next);
          try {
            onChange(JSON.parse(next));
            setUnread(false);
          } catch {
            setUnread(true);
          }
        }}
      />
      {unread ? <p className="muted">{words.asJson}</p> : null}
    </>
  );
}

function SpaceEditor({ specification, onChange }: { specification: ProbabilitySpecification; onChange: (specification: ProbabilitySpecification) => void }) {
  const space = specification.space;
  return (
    <fieldset className="probability-space-editor">
      <legend>{words.space}</legend>
      <label className="field">
        <span>{words.spaceKind}</span>
        <select
          value={space.kind}
          onChange={(event) => {
            if (event.target.value === space.kind) return;
            if (event.target.value === 'atoms') onChange(withAtoms({ ...specification, law: null }, []));
            else
              onChange({
                ...specification,
                law: null,
                space: {
                  kind: 'counting',
                  specification: { kind: 'countingInvestigation', name: specification.name, parameters: [], pools: [], root: { kind: 'multisetArrangement', id: newUuid(), types: [] } },
                },
              });
          }}
        >
          <option value="atoms">{words.spaceKinds.atoms}</option>
          <option value="counting">{words.spaceKinds.counting}</option>
        </select>
      </label>
      {space.kind === 'atoms' ? (
        <ol className="probability-rows">
          {space.outcomes.map((atom, index) => (
            <li key={atom.id}>
              <TextField
                label={words.outcomeLabel(index + 1)}
                maxLength={LABEL_MAX}
                value={atom.label}
                onChange={(label) => onChange(withAtoms(specification, space.outcomes.map((entry, at) => (at === index ? { ...entry, label } : entry))))}
              />
              <Button size="sm" variant="ghost" onClick={() => onChange(withAtoms(specification, space.outcomes.filter((_, at) => at !== index)))}>
                {words.removeOutcome(index + 1)}
              </Button>
            </li>
          ))}
          <li>
            <Button size="sm" variant="outline" onClick={() => onChange(withAtoms(specification, [...space.outcomes, { id: newUuid(), label: '' } as Atom]))}>
              {words.addOutcome}
            </Button>
          </li>
        </ol>
      ) : (
        <JsonField
          key="counting"
          label={words.countingJson}
          value={space.specification}
          onChange={(value) => (isRecord(value) ? onChange({ ...specification, space: { kind: 'counting', specification: value as never } }) : undefined)}
        />
      )}
    </fieldset>
  );
}

// The law: its kind with the sentence that says what it means; a law of
// probabilities or weights over a counting space takes its outcomes from a
// table the service prepares.
function LawEditor({
  specification,
  busy,
  onChange,
  onPrepareTable,
}: {
  specification: ProbabilitySpecification;
  busy: boolean;
  onChange: (specification: ProbabilitySpecification) => void;
  onPrepareTable: (kind: 'probabilities' | 'relativeWeights') => void;
}) {
  const law = specification.law;
  return (
    <fieldset className="probability-law-editor">
      <legend>{words.law}</legend>
      <label className="field">
        <span>{words.lawKind}</span>
        <select
          value={law?.kind ?? ''}
          onChange={(event) => onChange({ ...specification, law: lawOfKind(specification, event.target.value === '' ? null : (event.target.value as LawKind)) })}
        >
          <option value="">{words.noLaw}</option>
          {LAW_KINDS.map((kind) => (
            <option key={kind} value={kind}>
              {words.lawKinds[kind]}
            </option>
          ))}
        </select>
      </label>
      {law ? <p className="muted">{words.lawNotes[law.kind]}</p> : null}
      {law && law.kind !== 'uniform' && specification.space.kind === 'counting' ? (
        <Button size="sm" variant="outline" disabled={busy} onClick={() => onPrepareTable(law.kind as 'probabilities' | 'relativeWeights')}>
          {words.prepareTable}
        </Button>
      ) : null}
    </fieldset>
  );
}

type EventKind = 'outcomes' | 'not' | 'typed';

function eventKindOf(expression: unknown, atomSpace: boolean): EventKind {
  if (!isRecord(expression)) return 'typed';
  if (atomSpace && expression.kind === 'outcomes') return 'outcomes';
  if (expression.kind === 'not' && isRecord(expression.term) && expression.term.kind === 'ref') return 'not';
  return 'typed';
}

function EventsEditor({ specification, onChange }: { specification: ProbabilitySpecification; onChange: (events: ProbabilityEvent[]) => void }) {
  const { events, space } = specification;
  const atoms = space.kind === 'atoms' ? space.outcomes : [];
  const setEvent = (index: number, change: Partial<ProbabilityEvent>) => onChange(events.map((entry, at) => (at === index ? { ...entry, ...change } : entry)));
  return (
    <fieldset className="probability-events-editor">
      <legend>{words.events}</legend>
      <ol className="probability-rows">
        {events.map((event, index) => {
          const kind = eventKindOf(event.expression, space.kind === 'atoms');
          const expression = isRecord(event.expression) ? event.expression : {};
          const keys = listOf<unknown>(expression.keys).filter(isRecord);
          const chosen = atoms.filter((atom) => keys.some((key) => key.id === atom.id)).map((atom) => atom.id);
          const others = events.filter((entry) => entry.id !== event.id);
          return (
            <li key={event.id} className="probability-event-editor">
              <TextField label={words.eventName(index + 1)} maxLength={LABEL_MAX} value={event.name} onChange={(name) => setEvent(index, { name })} />
              <label className="field">
                <span>{words.eventKind(index + 1)}</span>
                <select
                  value={kind}
                  onChange={(change) => {
                    const next = change.target.value as EventKind;
                    if (next === 'outcomes') setEvent(index, { expression: { kind: 'outcomes', keys: [] } });
                    else if (next === 'not') setEvent(index, { expression: { kind: 'not', term: { kind: 'ref', eventId: others[0]?.id ?? '' } } });
                    else setEvent(index, { expression: event.expression ?? { kind: 'empty' } });
                  }}
                >
                  {space.kind === 'atoms' ? <option value="outcomes">{words.eventKinds.outcomes}</option> : null}
                  <option value="not">{words.eventKinds.not}</option>
                  <option value="typed">{words.eventKinds.typed}</option>
                </select>
              </label>
              {kind === 'outcomes' ? (
                <CheckList
                  legend={words.eventOutcomes(index + 1)}
                  entries={atoms}
                  keyOf={(atom) => atom.id}
                  labelOf={(atom) => atom.label || atom.id}
                  chosen={chosen}
                  onChosen={(ids) => setEvent(index, { expression: { kind: 'outcomes', keys: atoms.filter((atom) => ids.includes(atom.id)).map((atom) => atomOutcome(atom.id)) } })}
                  className="probability-event-outcomes"
                />
              ) : null}
              {kind === 'not' ? (
                <label className="field">
                  <span>{words.eventOpposite(index + 1)}</span>
                  <select
                    value={isRecord(expression.term) ? String(expression.term.eventId) : ''}
                    onChange={(change) => setEvent(index, { expression: { kind: 'not', term: { kind: 'ref', eventId: change.target.value } } })}
                  >
                    {others.map((other) => (
                      <option key={other.id} value={other.id}>
                        {other.name}
                      </option>
                    ))}
                  </select>
                </label>
              ) : null}
              {kind === 'typed' ? <JsonField label={words.eventJson(index + 1)} value={event.expression} onChange={(value) => setEvent(index, { expression: value })} /> : null}
              <Button size="sm" variant="ghost" onClick={() => onChange(events.filter((_, at) => at !== index))}>
                {words.removeEvent(index + 1)}
              </Button>
            </li>
          );
        })}
        <li>
          <Button
            size="sm"
            variant="outline"
            onClick={() =>
              onChange([
                ...events,
                { id: newUuid(), name: words.newEvent(events.length + 1), expression: space.kind === 'atoms' ? { kind: 'outcomes', keys: [] } : { kind: 'whole' } },
              ])
            }
          >
            {words.addEvent}
          </Button>
        </li>
      </ol>
    </fieldset>
  );
}

type VariableKind = 'valueTable' | 'indicator' | 'typed';

function variableKindOf(definition: unknown, atomSpace: boolean): VariableKind {
  if (!isRecord(definition)) return 'typed';
  if (atomSpace && definition.kind === 'valueTable') return 'valueTable';
  if (definition.kind === 'indicator') return 'indicator';
  return 'typed';
}

function VariablesEditor({ specification, onChange }: { specification: ProbabilitySpecification; onChange: (variables: Variable[]) => void }) {
  const { variables, space, events } = specification;
  const atoms = space.kind === 'atoms' ? space.outcomes : [];
  const setVariable = (index: number, change: Partial<Variable>) => onChange(variables.map((entry, at) => (at === index ? { ...entry, ...change } : entry)));
  return (
    <fieldset className="probability-variables-editor">
      <legend>{words.variables}</legend>
      <ol className="probability-rows">
        {variables.map((variable, index) => {
          const kind = variableKindOf(variable.definition, space.kind === 'atoms');
          const definition = isRecord(variable.definition) ? variable.definition : {};
          return (
            <li key={variable.id}>
              <TextField label={words.variableName(index + 1)} maxLength={LABEL_MAX} value={variable.name} onChange={(name) => setVariable(index, { name })} />
              <label className="field">
                <span>{words.variableKind(index + 1)}</span>
                <select
                  value={kind}
                  onChange={(change) => {
                    const next = change.target.value as VariableKind;
                    if (next === 'valueTable') setVariable(index, { definition: valueTableOver(atoms, null) });
                    else if (next === 'indicator') setVariable(index, { definition: { kind: 'indicator', eventId: events[0]?.id ?? '' } });
                    else setVariable(index, { definition: variable.definition ?? { kind: 'indicator', eventId: '' } });
                  }}
                >
                  {space.kind === 'atoms' ? <option value="valueTable">{words.variableKinds.valueTable}</option> : null}
                  <option value="indicator">{words.variableKinds.indicator}</option>
                  <option value="typed">{words.variableKinds.typed}</option>
                </select>
              </label>
              {kind === 'indicator' ? (
                <label className="field">
                  <span>{words.variableEvent(index + 1)}</span>
                  <select value={String(definition.eventId ?? '')} onChange={(change) => setVariable(index, { definition: { kind: 'indicator', eventId: change.target.value } })}>
                    {events.map((event) => (
                      <option key={event.id} value={event.id}>
                        {event.name}
                      </option>
                    ))}
                  </select>
                </label>
              ) : null}
              {kind === 'typed' ? <JsonField label={words.variableJson(index + 1)} value={variable.definition} onChange={(value) => setVariable(index, { definition: value })} /> : null}
              <Button size="sm" variant="ghost" onClick={() => onChange(variables.filter((_, at) => at !== index))}>
                {words.removeVariable(index + 1)}
              </Button>
            </li>
          );
        })}
        <li>
          <Button
            size="sm"
            variant="outline"
            onClick={() =>
              onChange([
                ...variables,
                {
                  id: newUuid(),
                  name: words.newVariable(variables.length + 1),
                  definition: space.kind === 'atoms' ? valueTableOver(atoms, null) : { kind: 'indicator', eventId: events[0]?.id ?? '' },
                },
              ])
            }
          >
            {words.addVariable}
          </Button>
        </li>
      </ol>
    </fieldset>
  );
}

function ParametersEditor({ specification, onChange }: { specification: ProbabilitySpecification; onChange: (specification: ProbabilitySpecification) => void }) {
  const { parameters } = specification;
  return (
    <fieldset className="probability-parameters">
      <legend>{words.parameters}</legend>
      <ol className="probability-rows">
        {parameters.map((parameter, index) => (
          <li key={parameter.id}>
            <TextField
              label={words.parameterName(index + 1)}
              maxLength={32}
              value={parameter.name}
              onChange={(name) => onChange({ ...specification, parameters: parameters.map((entry) => (entry.id === parameter.id ? { ...entry, name } : entry)) })}
            />
            <Button size="sm" variant="ghost" onClick={() => onChange({ ...specification, parameters: parameters.filter((entry) => entry.id !== parameter.id) })}>
              {words.removeParameter(index + 1)}
            </Button>
          </li>
        ))}
        <li>
          <Button size="sm" variant="outline" onClick={() => onChange({ ...specification, parameters: [...parameters, { id: newUuid(), name: `p${parameters.length + 1}` }] })}>
            {words.addParameter}
          </Button>
        </li>
      </ol>
    </fieldset>
  );
}

// Each declared input with its binding: a typed value, or a symbol of the
// chosen shared group.
function InputsEditor({ draft, group, onBindings }: { draft: ProbabilityDraft; group: GroupChoice; onBindings: (bindings: InputBinding[]) => void }) {
  const inputs = declaredInputs(draft.specification);
  if (inputs.length === 0) return null;
  const setBinding = (inputId: string, binding: InputBinding['binding']) =>
    onBindings(draft.bindings.map((entry) => (entry.inputId === inputId ? { ...entry, binding } : entry)));
  return (
    <fieldset className="probability-inputs">
      <legend>{words.inputs}</legend>
      <ol className="probability-rows">
        {inputs.map((input) => {
          const binding = draft.bindings.find((entry) => entry.inputId === input.id)?.binding ?? { kind: 'local' as const, value: null };
          return (
            <li key={input.id}>
              {group.symbols.length > 0 ? (
                <label className="field">
                  <span>{words.inputLink(input.label)}</span>
                  <select
                    value={binding.kind === 'scalar' ? binding.symbolId : ''}
                    onChange={(event) => setBinding(input.id, event.target.value === '' ? { kind: 'local', value: null } : { kind: 'scalar', symbolId: event.target.value })}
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
              {binding.kind === 'local' ? (
                <TextField label={input.label} maxLength={160} value={binding.value ?? ''} onChange={(value) => setBinding(input.id, { kind: 'local', value })} />
              ) : null}
            </li>
          );
        })}
      </ol>
    </fieldset>
  );
}

function ReviewShown({ review, specification }: { review: ProbabilityReview; specification: ProbabilitySpecification }) {
  const labels = outcomeLabels(specification);
  const rows = listOf<unknown>(review.preview?.rows).filter(isRecord);
  return (
    <>
      {review.notation ? <MathText text={review.notation} /> : null}
      {review.normalization !== null ? <p className="probability-law-checked">{words.lawChecked(review.normalization)}</p> : null}
      <ul className="probability-preview">
        {rows.map((row, index) => (
          <li key={index} className="probability-preview-row" data-outcome={outcomeText(row.outcome, labels)} data-mass={wireText(row.mass)}>
            {outcomeText(row.outcome, labels)}: {wireText(row.mass)}
            {isRecord(row.diagnostic) && typeof row.diagnostic.message === 'string' ? <span className="muted"> · {row.diagnostic.message}</span> : null}
          </li>
        ))}
      </ul>
      {review.preview && review.preview.status !== 'exact' && isRecord(review.preview.diagnostic) ? (
        <p className="muted">{String(review.preview.diagnostic.message ?? '')}</p>
      ) : null}
    </>
  );
}

function EditorBody({ document, start, note, onDone, stored }: ProbabilityEditorProps & { stored: ProbabilityDraft | null }) {
  const { controller, notebookId } = useNotebook();
  const [draft, setShownDraft] = useState<ProbabilityDraft>(() => (stored && purposeOf(stored) === purposeOf(start) ? stored : start));
  const [review, setReview] = useState<(ProbabilityReview & { key: string }) | null>(null);
  const [confirmed, setConfirmed] = useState(false);
  // Raised by every edit: a review answer for an older draft is dropped.
  const edits = useRef(0);
  const { busy, failure, setFailure, work } = useWork();
  const group = useGroupChoice(document, draft.scopeId);
  const request = probabilityReviewRequest(draft, group.scopeRef);
  const key = canonicalKey(request);
  const baseDocumentId = document?.document.id ?? null;
  const current = review !== null && review.key === key && review.baseDocumentId === baseDocumentId;

  const setDraft = (next: ProbabilityDraft) => {
    edits.current += 1;
    setShownDraft(next);
    setReview(null);
    setConfirmed(false);
    controller.editProbabilityView(notebookId, null, { reviewDraft: next });
  };
  const setSpecification = (specification: ProbabilitySpecification) => setDraft(withSpecification(draft, specification));
  const { specification } = draft;

  const reviewed = async (payload: Record<string, unknown>) => {
    await controller.flushDrafts(notebookId);
    const baseDraftId = controller.viewOf(notebookId)?.draft?.id ?? null;
    return controller.call('review_probability', { notebookId, baseDocumentId, baseDraftId, ...payload });
  };

  const reviewProbability = () =>
    work(async () => {
      const edit = edits.current;
      const answer = readReview(await reviewed(request));
      if (edit === edits.current && answer) setReview({ ...answer, key });
    });

  // The outcomes of a counting space listed once under a uniform law become
  // the entries of the law chosen.
  const prepareTable = (kind: 'probabilities' | 'relativeWeights') =>
    work(async () => {
      const edit = edits.current;
      const table = { ...draft, specification: tableReviewSpecification(specification), bindings: [] };
      const answer = readReview(await reviewed(probabilityReviewRequest(table, group.scopeRef)));
      if (edit !== edits.current) return;
      const outcomes = tableOutcomes(answer?.preview ?? null);
      if (!outcomes.ok) {
        setFailure(outcomes.error);
        return;
      }
      setSpecification({ ...specification, law: lawOverOutcomes(kind, outcomes.outcomes) });
    });

  const accept = () =>
    work(async () => {
      if (!current || !review) return;
      await controller.flushDrafts(notebookId);
      await controller.mutateFor(
        notebookId,
        'accept_probability',
        { ...request, baseDocumentId: review.baseDocumentId, baseDraftId: review.baseDraftId, mappingConfirmed: true, distinctLabelsConfirmed: true },
        true,
      );
      controller.editProbabilityView(notebookId, null, { reviewDraft: null });
      onDone();
    });

  const startFromDraft = () => {
    const view = controller.viewOf(notebookId);
    const text = controller.draft(notebookId, 'expression')?.text ?? '';
    setDraft({ ...draft, text, sourceDraftId: view?.draft?.id ?? null });
  };

  return (
    <section className="probability-editor" aria-label={words.newProbability}>
      <div role="group" aria-label={words.startingPointsLabel} className="probability-starting-points">
        {STARTING_POINTS.map((point) => (
          <Button key={point} size="sm" variant="outline" onClick={() => setDraft(withStartingPoint(draft, point))}>
            {words.startingPoints[point]}
          </Button>
        ))}
      </div>
      {note ? <p className="probability-note">{note}</p> : null}
      {draft.sourceModel ? <p className="muted">{words.copiedModel}</p> : null}
      {draft.sourceData ? <p className="muted">{words.estimatedModel}</p> : null}
      {draft.sourceValue ? <p className="muted">{words.copiedValue}</p> : null}
      <TextField label={words.name} maxLength={LABEL_MAX} value={specification.name} onChange={(name) => setSpecification({ ...specification, name })} />
      <TextField label={words.experiment} maxLength={FIELD_MAX} value={specification.experiment} onChange={(experiment) => setSpecification({ ...specification, experiment })} />
      <ParametersEditor specification={specification} onChange={setSpecification} />
      <SpaceEditor key={specification.space.kind} specification={specification} onChange={setSpecification} />
      <LawEditor specification={specification} busy={busy} onChange={setSpecification} onPrepareTable={(kind) => void prepareTable(kind)} />
      <EventsEditor specification={specification} onChange={(events) => setSpecification({ ...specification, events })} />
      <VariablesEditor specification={specification} onChange={(variables) => setSpecification({ ...specification, variables })} />
      <InputsEditor draft={draft} group={group} onBindings={(bindings) => setDraft({ ...draft, bindings })} />
      <TextField label={words.text} wide maxLength={FIELD_MAX} value={draft.text} onChange={(text) => setDraft({ ...draft, text })} />
      <Button size="sm" variant="ghost" onClick={startFromDraft}>
        {words.startFromDraft}
      </Button>
      <GroupField label={words.sharedGroup} none={words.noGroup} choice={group} value={draft.scopeId} onChange={(scopeId) => setDraft({ ...draft, scopeId })} />
      <FailureLine text={failure} />
      {review ? (
        <section className="probability-review" aria-label={words.reviewed}>
          <p className="nb-eyebrow">{words.reviewed}</p>
          <ReviewShown review={review} specification={specification} />
          <ReviewConfirmation current={current} confirmed={confirmed} onConfirmed={setConfirmed} confirm={words.confirm} changed={words.changedSinceReview} />
        </section>
      ) : null}
      <ReviewActions
        className="probability-actions"
        busy={busy}
        current={current}
        canAccept={current && confirmed}
        labels={words}
        onReview={() => void reviewProbability()}
        onAccept={() => void accept()}
        onCancel={onDone}
      />
    </section>
  );
}

// The editor opens on the stored review draft of the same purpose, read
// once with `read_probability_view`.
export function ProbabilityEditor(props: ProbabilityEditorProps) {
  const { controller, notebookId } = useNotebook();
  const read = useStoredReviewDraft(controller, notebookId, 'read_probability_view', storedProbabilityDraft);
  if (!read) return <p className="muted">…</p>;
  return <EditorBody {...props} stored={read.value} />;
}
