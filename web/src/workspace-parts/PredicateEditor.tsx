// The editor of a condition on one arrangement: how often a member occurs,
// which member stands at a position, and conditions combined or negated.
// A constrained choice of the counting editor and a probability event on a
// counting space both edit their condition here. `where` names the fields
// after what the condition belongs to.
import { countingWords as words } from '../texts/counting-words';
import { Button } from '../ui/button';
import { SelectField } from './parts';
import { MemberField, NumberRefField } from './choice-fields';
import type { CountingSpecification } from './choices';
import {
  CONDITION_TERMS_MAX,
  CONDITION_TERMS_MIN,
  OCCURRENCE_COMPARISONS,
  memberOptions,
  offeredPredicateKinds,
  positionLabels,
  predicateOfKind,
  readPredicate,
  type Arrangement,
  type Predicate,
} from './predicates';
import './choices.css';

export interface PredicateEditorProps {
  where: string;
  // The condition as stored; one that does not read is shown as not chosen
  // and kept until the student picks a kind.
  value: unknown;
  // The arrangement the condition is checked on; null when the choice it
  // belongs to is none.
  arrangement: Arrangement | null;
  specification: CountingSpecification;
  onChange: (predicate: Predicate) => void;
}

export function PredicateEditor({ where, value, arrangement, specification, onChange }: PredicateEditorProps) {
  const predicate = readPredicate(value);
  const options = memberOptions(specification, arrangement);
  const kinds = offeredPredicateKinds(arrangement, predicate);
  return (
    <div className="counting-condition">
      <div className="counting-fields">
        <SelectField
          label={words.conditionKind(where)}
          value={predicate?.kind ?? ''}
          options={kinds.map((kind) => ({ value: kind, label: words.conditionKinds[kind] }))}
          none={words.chooseCondition}
          onChange={(kind) => onChange(predicateOfKind(kind, predicate, options))}
        />
        {predicate?.kind === 'occurrences' ? (
          <>
            <MemberField label={words.conditionMember(where)} member={predicate.member} options={options} onChange={(member) => onChange({ ...predicate, member })} />
            <SelectField
              label={words.conditionComparison(where)}
              value={predicate.comparison}
              options={OCCURRENCE_COMPARISONS.map((comparison) => ({ value: comparison, label: words.occurrenceComparisons[comparison] }))}
              onChange={(comparison) => onChange({ ...predicate, comparison })}
            />
            <NumberRefField label={words.conditionBound(where)} value={predicate.bound} parameters={specification.parameters} onChange={(bound) => onChange({ ...predicate, bound })} />
          </>
        ) : null}
        {predicate?.kind === 'positionIs' ? (
          <>
            <PositionField label={words.conditionPosition(where)} position={predicate.position} positions={positionLabels(arrangement)} onChange={(position) => onChange({ ...predicate, position })} />
            <MemberField label={words.conditionMember(where)} member={predicate.member} options={options} onChange={(member) => onChange({ ...predicate, member })} />
          </>
        ) : null}
      </div>
      {predicate === null && value !== null && value !== undefined ? <p className="muted">{words.unreadCondition}</p> : null}
      {predicate?.kind === 'not' ? (
        <PredicateEditor
          where={words.negatedCondition(where)}
          value={predicate.term}
          arrangement={arrangement}
          specification={specification}
          onChange={(term) => onChange({ ...predicate, term })}
        />
      ) : null}
      {predicate?.kind === 'all' || predicate?.kind === 'any' ? (
        <ol className="counting-rows">
          {predicate.terms.map((term, index) => {
            const setTerms = (terms: Predicate[]) => onChange({ ...predicate, terms });
            return (
              <li key={index} className="counting-part">
                <PredicateEditor
                  where={words.conditionTerm(where, index + 1)}
                  value={term}
                  arrangement={arrangement}
                  specification={specification}
                  onChange={(next) => setTerms(predicate.terms.map((entry, at) => (at === index ? next : entry)))}
                />
                {predicate.terms.length > CONDITION_TERMS_MIN ? (
                  <Button size="sm" variant="ghost" onClick={() => setTerms(predicate.terms.filter((_, at) => at !== index))}>
                    {words.removeCondition(words.conditionTerm(where, index + 1))}
                  </Button>
                ) : null}
              </li>
            );
          })}
          {predicate.terms.length < CONDITION_TERMS_MAX ? (
            <li>
              <Button size="sm" variant="outline" onClick={() => onChange({ ...predicate, terms: [...predicate.terms, predicateOfKind('occurrences', null, options)] })}>
                {words.addCondition(where)}
              </Button>
            </li>
          ) : null}
        </ol>
      ) : null}
    </div>
  );
}

// A position among the arrangement's slots; counted from 1 in a number
// field when the length comes from a parameter.
function PositionField({ label, position, positions, onChange }: { label: string; position: number; positions: string[] | null; onChange: (position: number) => void }) {
  if (positions === null) {
    return (
      <label className="field">
        <span>{label}</span>
        <input type="number" min={1} step={1} value={position + 1} onChange={(event) => Number.isInteger(event.target.valueAsNumber) && event.target.valueAsNumber >= 1 && onChange(event.target.valueAsNumber - 1)} />
      </label>
    );
  }
  return (
    <SelectField
      label={label}
      value={String(position)}
      options={positions.map((name, index) => ({ value: String(index), label: name }))}
      none={words.position(position + 1)}
      onChange={(chosen) => onChange(Number(chosen))}
    />
  );
}
