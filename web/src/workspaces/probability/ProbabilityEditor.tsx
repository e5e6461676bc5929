// The probability editor: a specification started from one of four
// starting points, its sample space (listed outcomes, or a counting
// construction edited with the counting editor's fields), law, events and
// random variables edited in place, each declared input with a typed value
// or a symbol of a shared group, reviewed by the service with a preview of
// its law and accepted once the review of exactly these fields is
// confirmed. The fields are kept as the probability view's review draft.
import { probabilityWords as words } from '../../texts/probability-words';
import { Button } from '../../ui/button';
import { canonicalKey, isRecord, listOf } from '../../notebook/service-values';
import type { MathDocumentView } from '../../notebook/document/types';
import { countingWords } from '../../texts/counting-words';
import { EntryField, TextField } from '../../workspace-parts/parts';
import { GroupField, type GroupChoice } from '../../workspace-parts/group-choice';
import { DraftText, ReviewFoot, WithStoredDraft, useReviewedDraft, type ReviewBase } from '../../workspace-parts/review-editor';
import { ChoiceEditor, ParametersEditor, PoolsEditor } from '../../workspace-parts/ChoiceEditors';
import { newUuid } from '../../bridge/ids';
import { EventExprEditor, VariableDefinitionEditor } from './ExpressionEditors';
import { withCountingSpace } from './expressions';
import { FIELD_MAX, LABEL_MAX, STARTING_POINTS, declaredInputs, lawOfKind, lawOverOutcomes, outcomeLabels, outcomeText, probabilityReviewRequest, readReview, storedProbabilityDraft, tableOutcomes, tableReviewSpecification, valueTableOver, wireText, withAtoms, withParameters, withSpecification, withStartingPoint, type ProbabilityDraft, type ProbabilityReview } from './model';
import { LAW_KINDS, type Atom, type InputBinding, type LawKind, type ProbabilityEvent, type ProbabilitySpecification, type Variable } from '../../workspace-parts/probability-model';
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

// A stored draft is taken up by the editor of the same purpose only; a
// value copied into an item is a purpose apart from editing it.
const purposeOf = (draft: ProbabilityDraft) => {
  if (draft.sourceValue) return `value:${draft.sourceValue.item.versionId}:${draft.replaceItem?.itemId ?? ''}:${draft.sourceValue.inputId}`;
  if (draft.replaceItem) return `item:${draft.replaceItem.itemId}`;
  if (draft.sourceModel && isRecord(draft.sourceModel.item)) return `copy:${String(draft.sourceModel.item.versionId)}:${String(draft.sourceModel.mode)}`;
  if (draft.sourceData) return `data:${canonicalKey(draft.sourceData)}`;
  return 'new';
};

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
              onChange(
                withCountingSpace(
                  { ...specification, law: null },
                  { kind: 'countingInvestigation', name: specification.name, parameters: [], pools: [], root: { kind: 'multisetArrangement', id: newUuid(), types: [] } },
                ),
              );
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
        <>
          <PoolsEditor specification={space.specification} onChange={(counting) => onChange(withCountingSpace(specification, counting))} />
          <fieldset className="counting-choice">
            <legend>{countingWords.choice}</legend>
            <ChoiceEditor
              choice={space.specification.root}
              path={[]}
              specification={space.specification}
              onChange={(root) => onChange(withCountingSpace(specification, { ...space.specification, root }))}
            />
          </fieldset>
        </>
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
        <Button size="sm" variant="outline" busy={busy} onClick={() => onPrepareTable(law.kind as 'probabilities' | 'relativeWeights')}>
          {words.prepareTable}
        </Button>
      ) : null}
    </fieldset>
  );
}

function EventsEditor({ specification, onChange }: { specification: ProbabilitySpecification; onChange: (events: ProbabilityEvent[]) => void }) {
  const { events, space } = specification;
  const setEvent = (index: number, change: Partial<ProbabilityEvent>) => onChange(events.map((entry, at) => (at === index ? { ...entry, ...change } : entry)));
  return (
    <fieldset className="probability-events-editor">
      <legend>{words.events}</legend>
      <ol className="probability-rows">
        {events.map((event, index) => (
          <li key={event.id} className="probability-event-editor">
            <TextField label={words.eventName(index + 1)} maxLength={LABEL_MAX} value={event.name} onChange={(name) => setEvent(index, { name })} />
            <EventExprEditor where={words.eventWhere(index + 1)} value={event.expression} specification={specification} eventId={event.id} onChange={(expression) => setEvent(index, { expression })} />
            <Button size="sm" variant="ghost" onClick={() => onChange(events.filter((_, at) => at !== index))}>
              {words.removeEvent(index + 1)}
            </Button>
          </li>
        ))}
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

function VariablesEditor({ specification, onChange }: { specification: ProbabilitySpecification; onChange: (variables: Variable[]) => void }) {
  const { variables, space, events } = specification;
  const atoms = space.kind === 'atoms' ? space.outcomes : [];
  const setVariable = (index: number, change: Partial<Variable>) => onChange(variables.map((entry, at) => (at === index ? { ...entry, ...change } : entry)));
  return (
    <fieldset className="probability-variables-editor">
      <legend>{words.variables}</legend>
      <ol className="probability-rows">
        {variables.map((variable, index) => (
          <li key={variable.id}>
            <TextField label={words.variableName(index + 1)} maxLength={LABEL_MAX} value={variable.name} onChange={(name) => setVariable(index, { name })} />
            <VariableDefinitionEditor number={index + 1} value={variable.definition} specification={specification} onChange={(definition) => setVariable(index, { definition })} />
            <Button size="sm" variant="ghost" onClick={() => onChange(variables.filter((_, at) => at !== index))}>
              {words.removeVariable(index + 1)}
            </Button>
          </li>
        ))}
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
                <EntryField
                  label={words.inputLink(input.label)}
                  none={words.localValue}
                  entries={group.symbols}
                  value={binding.kind === 'scalar' ? binding.symbolId : null}
                  onChange={(symbolId) => setBinding(input.id, symbolId === null ? { kind: 'local', value: null } : { kind: 'scalar', symbolId })}
                />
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
  const editor = useReviewedDraft<ProbabilityDraft, ProbabilityReview & ReviewBase>({ area: 'probability', document, start, stored, purposeOf, dropOnEdit: true, onDone });
  const { draft, setDraft, review, group, busy, setFailure, work } = editor;
  const request = probabilityReviewRequest(draft, group.scopeRef);
  const key = canonicalKey(request);
  const current = editor.currentFor(key);
  const setSpecification = (specification: ProbabilitySpecification) => setDraft(withSpecification(draft, specification));
  const { specification } = draft;

  // The outcomes of a counting space listed once under a uniform law become
  // the entries of the law chosen.
  const prepareTable = (kind: 'probabilities' | 'relativeWeights') =>
    work(async () => {
      const edit = editor.edits.current;
      const table = { ...draft, specification: tableReviewSpecification(specification), bindings: [] };
      const answer = readReview(await editor.reviewed('review_probability', probabilityReviewRequest(table, group.scopeRef)));
      if (!editor.unchangedSince(edit)) return;
      const outcomes = tableOutcomes(answer?.preview ?? null);
      if (!outcomes.ok) {
        setFailure(outcomes.error);
        return;
      }
      setSpecification({ ...specification, law: lawOverOutcomes(kind, outcomes.outcomes) });
    });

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
      <ParametersEditor parameters={specification.parameters} onChange={(parameters) => setSpecification(withParameters(specification, parameters))} />
      <SpaceEditor key={specification.space.kind} specification={specification} onChange={setSpecification} />
      <LawEditor specification={specification} busy={busy} onChange={setSpecification} onPrepareTable={(kind) => void prepareTable(kind)} />
      <EventsEditor specification={specification} onChange={(events) => setSpecification({ ...specification, events })} />
      <VariablesEditor specification={specification} onChange={(variables) => setSpecification({ ...specification, variables })} />
      <InputsEditor draft={draft} group={group} onBindings={(bindings) => setDraft({ ...draft, bindings })} />
      <DraftText label={words.text} maxLength={FIELD_MAX} value={draft.text} words={words} onChange={(text) => setDraft({ ...draft, text })} onStart={editor.startFromDraft} />
      <GroupField label={words.sharedGroup} none={words.noGroup} choice={group} value={draft.scopeId} onChange={(scopeId) => setDraft({ ...draft, scopeId })} />
      <ReviewFoot
        editor={editor}
        area="probability"
        current={current}
        words={words}
        onReview={() => void editor.askReview('review_probability', request, (answer) => {
          const read = readReview(answer);
          return read ? { ...read, key } : null;
        })}
        onAccept={() => void (current && editor.accept('accept_probability', request, { distinctLabelsConfirmed: true }))}
        onCancel={onDone}
      >
        {review ? <ReviewShown review={review} specification={specification} /> : null}
      </ReviewFoot>
    </section>
  );
}

// The editor opens on the stored review draft of the same purpose, read
// once with `read_probability_view`.
export function ProbabilityEditor(props: ProbabilityEditorProps) {
  return <WithStoredDraft command="read_probability_view" readDraft={storedProbabilityDraft}>{(stored) => <EditorBody {...props} stored={stored} />}</WithStoredDraft>;
}
