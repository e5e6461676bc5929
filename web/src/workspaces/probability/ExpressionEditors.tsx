// The editors of an event and of a random variable's definition, kind by
// kind. Parts of a counting space, its alternatives and members are chosen
// from the construction; a condition on a part is edited with the counting
// editor's condition editor. `where` names the fields after the event (and
// the terms) they belong to.
import { canonicalKey } from '../../notebook/service-values';
import { probabilityWords as words } from '../../texts/probability-words';
import { Button } from '../../ui/button';
import { CheckList, SelectField } from '../../workspace-parts/parts';
import { MemberField, NumberRefField } from '../../workspace-parts/choice-fields';
import { PredicateEditor } from '../../workspace-parts/PredicateEditor';
import { arrangementOf, memberOptions } from '../../workspace-parts/predicates';
import type { CountingSpecification } from '../../workspace-parts/choices';
import {
  EVENT_TERMS_MAX,
  EVENT_TERMS_MIN,
  VALUE_COMPARISONS,
  arrangementTargets,
  eventOfKind,
  memberValuesAt,
  offeredEventKinds,
  offeredVariableKinds,
  readEventExpr,
  readVariableExpr,
  targetAt,
  totalTargets,
  unionTargets,
  variableOfKind,
  type EventExpr,
  type PathStep,
  type PathTarget,
  type VariableExpr,
} from './expressions';
import { outcomeLabels, outcomeText } from './model';
import { atomOutcome, type ProbabilitySpecification } from '../../workspace-parts/probability-model';
import './probability.css';

// The part of the counting construction a path leads to, among `targets`.
function PathField({ label, targets, path, onChange }: { label: string; targets: readonly PathTarget[]; path: readonly PathStep[]; onChange: (target: PathTarget) => void }) {
  return (
    <SelectField
      label={label}
      value={canonicalKey(path)}
      options={targets.map((target) => ({ value: target.key, label: target.labels.join(' · ') || words.wholeOutcome }))}
      none={words.choosePart}
      onChange={(key) => {
        const target = targets.find((entry) => entry.key === key);
        if (target) onChange(target);
      }}
    />
  );
}

export interface EventEditorProps {
  where: string;
  // The expression as stored; one that does not read is shown as not
  // chosen and kept until the student picks a kind.
  value: unknown;
  specification: ProbabilitySpecification;
  // The event being defined, which its own expression cannot refer to.
  eventId: string;
  onChange: (expression: EventExpr) => void;
}

export function EventExprEditor({ where, value, specification, eventId, onChange }: EventEditorProps) {
  const expression = readEventExpr(value);
  const kinds = offeredEventKinds(specification, eventId, expression);
  const { space } = specification;
  const counting = space.kind === 'counting' ? space.specification : null;
  const nested = (nestedWhere: string, term: EventExpr, set: (term: EventExpr) => void) => (
    <EventExprEditor where={nestedWhere} value={term} specification={specification} eventId={eventId} onChange={set} />
  );
  return (
    <div className="probability-expression">
      <div className="probability-fields">
        <SelectField
          label={words.eventKind(where)}
          value={expression?.kind ?? ''}
          options={kinds.map((kind) => ({ value: kind, label: words.eventKinds[kind] }))}
          none={words.chooseEvent}
          onChange={(kind) => onChange(eventOfKind(kind, expression, specification, eventId))}
        />
        {expression?.kind === 'primitive' && counting ? (
          <PathField label={words.eventPart(where)} targets={arrangementTargets(counting.root)} path={expression.path} onChange={(target) => onChange({ ...expression, path: target.path })} />
        ) : null}
        {expression?.kind === 'tagIs' && counting ? <AlternativeFields where={where} expression={expression} counting={counting} onChange={onChange} /> : null}
        {expression?.kind === 'ref' ? (
          <SelectField
            label={words.eventOther(where)}
            value={expression.eventId}
            options={specification.events.filter((event) => event.id !== eventId).map((event) => ({ value: event.id, label: event.name }))}
            none={words.chooseOtherEvent}
            onChange={(id) => onChange({ kind: 'ref', eventId: id })}
          />
        ) : null}
        {expression?.kind === 'valueCompare' ? (
          <>
            <SelectField
              label={words.eventVariable(where)}
              value={expression.variableId}
              options={specification.variables.map((variable) => ({ value: variable.id, label: variable.name }))}
              none={words.chooseVariable}
              onChange={(id) => onChange({ ...expression, variableId: id })}
            />
            <SelectField
              label={words.eventComparison(where)}
              value={expression.comparison}
              options={VALUE_COMPARISONS.map((comparison) => ({ value: comparison, label: words.valueComparisons[comparison] }))}
              onChange={(comparison) => onChange({ ...expression, comparison })}
            />
            <NumberRefField label={words.eventValue(where)} value={expression.value} parameters={specification.parameters} onChange={(compared) => onChange({ ...expression, value: compared })} />
          </>
        ) : null}
      </div>
      {expression === null && value !== null && value !== undefined ? <p className="muted">{words.unreadDefinition}</p> : null}
      {expression?.kind === 'outcomes' && space.kind === 'atoms' ? (
        <CheckList
          legend={words.eventOutcomes(where)}
          entries={space.outcomes}
          keyOf={(atom) => atom.id}
          labelOf={(atom) => atom.label || atom.id}
          chosen={space.outcomes.filter((atom) => expression.keys.some((key) => canonicalKey(key) === canonicalKey(atomOutcome(atom.id)))).map((atom) => atom.id)}
          onChosen={(ids) => onChange({ kind: 'outcomes', keys: space.outcomes.filter((atom) => ids.includes(atom.id)).map((atom) => atomOutcome(atom.id)) })}
          className="probability-event-outcomes"
        />
      ) : null}
      {expression?.kind === 'outcomes' && space.kind === 'counting' ? <ListedOutcomes legend={words.eventOutcomes(where)} keys={expression.keys} specification={specification} /> : null}
      {expression?.kind === 'primitive' && counting ? (
        <PredicateEditor
          where={words.eventCondition(where)}
          value={expression.predicate}
          arrangement={arrangementOf(targetAt(arrangementTargets(counting.root), expression.path)?.choice ?? null)}
          specification={counting}
          onChange={(predicate) => onChange({ ...expression, predicate })}
        />
      ) : null}
      {expression?.kind === 'not' ? nested(words.negatedEvent(where), expression.term, (term) => onChange({ ...expression, term })) : null}
      {expression?.kind === 'all' || expression?.kind === 'any' ? (
        <ol className="probability-rows probability-terms">
          {expression.terms.map((term, index) => {
            const setTerms = (terms: EventExpr[]) => onChange({ ...expression, terms });
            const termWhere = words.eventTerm(where, index + 1);
            return (
              <li key={index} className="probability-term">
                {nested(termWhere, term, (next) => setTerms(expression.terms.map((entry, at) => (at === index ? next : entry))))}
                {expression.terms.length > EVENT_TERMS_MIN ? (
                  <Button size="sm" variant="ghost" onClick={() => setTerms(expression.terms.filter((_, at) => at !== index))}>
                    {words.removeTerm(termWhere)}
                  </Button>
                ) : null}
              </li>
            );
          })}
          {expression.terms.length < EVENT_TERMS_MAX ? (
            <li>
              <Button size="sm" variant="outline" onClick={() => onChange({ ...expression, terms: [...expression.terms, { kind: 'whole' }] })}>
                {words.addTerm(where)}
              </Button>
            </li>
          ) : null}
        </ol>
      ) : null}
    </div>
  );
}

// The tagged union a "tagIs" event looks at, and the alternative it names.
function AlternativeFields({
  where,
  expression,
  counting,
  onChange,
}: {
  where: string;
  expression: Extract<EventExpr, { kind: 'tagIs' }>;
  counting: CountingSpecification;
  onChange: (expression: EventExpr) => void;
}) {
  const targets = unionTargets(counting.root);
  const union = targetAt(targets, expression.path)?.choice;
  const alternatives = union?.kind === 'taggedUnion' ? union.alternatives : [];
  return (
    <>
      <PathField
        label={words.eventPart(where)}
        targets={targets}
        path={expression.path}
        onChange={(target) => onChange({ ...expression, path: target.path, alternativeId: target.choice.kind === 'taggedUnion' ? (target.choice.alternatives[0]?.id ?? '') : '' })}
      />
      <SelectField
        label={words.eventAlternative(where)}
        value={expression.alternativeId}
        options={alternatives.map((part, index) => ({ value: part.id, label: part.label || String(index + 1) }))}
        none={words.chooseAlternative}
        onChange={(id) => onChange({ ...expression, alternativeId: id })}
      />
    </>
  );
}

// Outcomes of a counting space an event lists (a copy of a model keeps
// them so), shown as the student named their members.
function ListedOutcomes({ legend, keys, specification }: { legend: string; keys: readonly unknown[]; specification: ProbabilitySpecification }) {
  const labels = outcomeLabels(specification);
  return (
    <fieldset className="probability-event-outcomes">
      <legend>{legend}</legend>
      <ul>
        {keys.map((key, index) => (
          <li key={index}>{outcomeText(key, labels)}</li>
        ))}
      </ul>
    </fieldset>
  );
}

export interface VariableEditorProps {
  // The variable's position in the list, from 1, which names its fields.
  number: number;
  value: unknown;
  specification: ProbabilitySpecification;
  onChange: (definition: VariableExpr) => void;
}

export function VariableDefinitionEditor({ number, value, specification, onChange }: VariableEditorProps) {
  const definition = readVariableExpr(value);
  const kinds = offeredVariableKinds(specification, definition);
  const counting = specification.space.kind === 'counting' ? specification.space.specification : null;
  const targets = counting ? totalTargets(counting.root) : [];
  const options = counting && (definition?.kind === 'occurrences' || definition?.kind === 'memberSum') ? memberOptions(counting, arrangementOf(targetAt(targets, definition.path)?.choice ?? null)) : null;
  return (
    <div className="probability-expression">
      <div className="probability-fields">
        <SelectField
          label={words.variableKind(number)}
          value={definition?.kind ?? ''}
          options={kinds.map((kind) => ({ value: kind, label: words.variableKinds[kind] }))}
          none={words.chooseVariableKind}
          onChange={(kind) => onChange(variableOfKind(kind, definition, specification))}
        />
        {definition?.kind === 'indicator' ? (
          <SelectField
            label={words.variableEvent(number)}
            value={definition.eventId}
            options={specification.events.map((event) => ({ value: event.id, label: event.name }))}
            none={words.chooseOtherEvent}
            onChange={(id) => onChange({ kind: 'indicator', eventId: id })}
          />
        ) : null}
        {(definition?.kind === 'occurrences' || definition?.kind === 'memberSum') && counting ? (
          <PathField
            label={words.variablePart(number)}
            targets={targets}
            path={definition.path}
            onChange={(target) =>
              onChange(definition.kind === 'occurrences' ? { ...definition, path: target.path } : { ...definition, path: target.path, values: memberValuesAt(counting, target.path, definition.values) })
            }
          />
        ) : null}
        {definition?.kind === 'occurrences' && options ? (
          <MemberField label={words.variableMember(number)} member={definition.member} options={options} onChange={(member) => onChange({ ...definition, member })} />
        ) : null}
      </div>
      {definition === null && value !== null && value !== undefined ? <p className="muted">{words.unreadDefinition}</p> : null}
      {definition?.kind === 'valueTable' || (definition?.kind === 'memberSum' && definition.values.length > 0) ? <p className="muted">{words.valuesUnderInputs}</p> : null}
      {definition?.kind === 'memberSum' && options?.kind === 'numbered' ? <p className="muted">{words.noMemberValues}</p> : null}
    </div>
  );
}
