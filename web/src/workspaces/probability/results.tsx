// How the probability workspace and its guides show a probability result: a
// page of the law, a tree of a counting space with the mass of each branch,
// order groups, an event's probability, the relation of two events, a
// distribution with E and Var, and a claim's verdict. Outcomes are named by
// the labels of the specification they were computed in.
import { isRecord, listOf, textOr } from '../../notebook/service-values';
import { probabilityWords as words } from '../../texts/probability-words';
import { Button } from '../../ui/button';
import { PartButton, type SelectPart } from '../../workspace-parts/parts';
import { ClaimVerdict } from '../../workspace-parts/investigation';
import { outcomeText, wireText } from './model';

interface Shown {
  labels: ReadonlyMap<string, string>;
  onSelect?: SelectPart;
}

const diagnosticOf = (value: unknown): string | null => (isRecord(value) && typeof value.message === 'string' ? value.message : null);

// A result the engine could not give, with its reason.
function Unavailable({ result }: { result: Record<string, unknown> }) {
  const status = textOr(result.status, 'unavailable');
  return (
    <p className="probability-unavailable" data-status={status}>
      {words.statuses[status] ?? status}
      {diagnosticOf(result.diagnostic) ? <span className="muted"> · {diagnosticOf(result.diagnostic)}</span> : null}
    </p>
  );
}

export function LawPage({ result, labels, onSelect }: Shown & { result: Record<string, unknown> }) {
  const rows = listOf<unknown>(result.rows).filter(isRecord);
  return (
    <section className="probability-law" aria-label={words.spaceModes.mass}>
      <p className="muted">{words.lawSummary(textOr(result.cardinality), textOr(result.supportCardinality), wireText(result.normalization))}</p>
      <table>
        <thead>
          <tr>
            <th>{words.outcome}</th>
            <th>{words.mass}</th>
            <th>{words.conditional}</th>
          </tr>
        </thead>
        <tbody>
          {rows.map((row, index) => (
            <tr
              key={textOr(row.rank, String(index))}
              className="probability-law-row"
              data-outcome={outcomeText(row.outcome, labels)}
              data-mass={wireText(row.mass)}
              data-probability={wireText(row.probability)}
              data-included={row.included === true ? 'true' : 'false'}
            >
              <td>{outcomeText(row.outcome, labels)}</td>
              <td>{wireText(row.mass)}</td>
              <td>
                {wireText(row.probability)}
                <PartButton onSelect={onSelect} path={`/rows/${index}/probability`} />
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </section>
  );
}

// The branches after the node's prefix, each with the mass of the outcomes
// that begin so and the probability of taking it; choosing one walks down.
export function ProbabilityTree({ result, labels, onPrefix }: Shown & { result: Record<string, unknown>; onPrefix?: (prefix: unknown[]) => void }) {
  const prefix = listOf<unknown>(result.prefix);
  const rows = listOf<unknown>(result.rows).filter(isRecord);
  const member = (value: unknown) => outcomeText([value], labels).slice(1, -1);
  return (
    <section className="probability-tree" aria-label={words.spaceModes.tree}>
      <p>
        {words.treePath}: {prefix.length > 0 ? outcomeText(prefix, labels) : words.emptyPrefix} · {wireText(result.parentMass)}
        {prefix.length > 0 && onPrefix ? (
          <Button size="sm" variant="ghost" onClick={() => onPrefix(prefix.slice(0, -1))}>
            {words.up}
          </Button>
        ) : null}
      </p>
      <ul>
        {rows.map((row, index) => (
          <li key={index} className="probability-tree-row" data-mass={wireText(row.mass)} data-probability={row.probability === null ? '' : wireText(row.probability)}>
            {onPrefix && row.complete !== true ? (
              <Button size="sm" variant="outline" onClick={() => onPrefix(listOf<unknown>(row.prefix))}>
                {member(row.member)}
              </Button>
            ) : (
              <span>{member(row.member)}</span>
            )}{' '}
            <span className="muted">{words.branchMass(wireText(row.mass), row.probability === null ? '—' : wireText(row.probability))}</span>
          </li>
        ))}
      </ul>
    </section>
  );
}

export function ProbabilityGroups({ result, labels }: Shown & { result: Record<string, unknown> }) {
  const groups = listOf<unknown>(result.groups).filter(isRecord);
  return (
    <section className="probability-groups" aria-label={words.spaceModes.groups}>
      <ul>
        {groups.map((group, index) => (
          <li key={textOr(group.rank, String(index))} className="probability-group-row" data-probability={wireText(group.probability)}>
            {outcomeText(group.outcome, labels)} <span className="muted">{words.groupProbability(wireText(group.probability))}</span>
          </li>
        ))}
      </ul>
    </section>
  );
}

function EventView({ result, name, onSelect }: { result: Record<string, unknown>; name: string; onSelect?: SelectPart }) {
  if (result.status === 'partial') {
    return <p className="probability-event" data-status="partial">{words.partialEvent(wireText(result.probabilityLowerBound), String(result.scanned ?? ''))}</p>;
  }
  return (
    <p className="probability-event" data-status={textOr(result.status)} data-probability={wireText(result.probability)}>
      {words.eventProbability(name)} = <strong>{wireText(result.probability)}</strong>
      <PartButton onSelect={onSelect} path="/probability" />
    </p>
  );
}

const RELATION_KEYS = ['left', 'right', 'intersection', 'union', 'product', 'leftGivenRight', 'rightGivenLeft'] as const;

function RelationView({ result, onSelect }: { result: Record<string, unknown>; onSelect?: SelectPart }) {
  if (result.status !== 'exact') return <p className="probability-relation" data-status={textOr(result.status)}>{words.statuses[textOr(result.status)] ?? textOr(result.status)}</p>;
  return (
    <section className="probability-relation" aria-label={words.relation} data-independent={String(result.independent === true)} data-disjoint={String(result.disjoint === true)}>
      <ul>
        {RELATION_KEYS.map((key) => (
          <li key={key} data-key={key}>
            {words.relationKeys[key]} = {result[key] === null ? '—' : wireText(result[key])}
            <PartButton onSelect={onSelect} path={`/${key}`} />
          </li>
        ))}
      </ul>
      <p>{result.independent === true ? words.independent : words.dependent}</p>
      <p>{result.disjoint === true ? words.disjoint : words.overlapping}</p>
    </section>
  );
}

function DistributionView({ result, labels, onSelect }: Shown & { result: Record<string, unknown> }) {
  if (result.status !== 'exact') return <Unavailable result={result} />;
  const rows = listOf<unknown>(result.rows).filter(isRecord);
  return (
    <section className="probability-distribution" aria-label={words.variable} data-expectation={wireText(result.expectation)} data-variance={wireText(result.variance)}>
      {result.distributionStatus === 'limitExceeded' ? <p className="muted">{words.tooManyValues}</p> : null}
      <table>
        <thead>
          <tr>
            <th>{words.value}</th>
            <th>{words.probabilityColumn}</th>
            <th>{words.outcome}</th>
          </tr>
        </thead>
        <tbody>
          {rows.map((row, index) => (
            <tr key={index} className="probability-distribution-row" data-value={wireText(row.value)} data-probability={wireText(row.probability)}>
              <td>{wireText(row.value)}</td>
              <td>{wireText(row.probability)}</td>
              <td>{listOf<unknown>(row.members).map((member) => outcomeText(member, labels)).join(', ')}</td>
            </tr>
          ))}
        </tbody>
      </table>
      <p>
        {words.expectation} = <strong>{wireText(result.expectation)}</strong>
        <PartButton onSelect={onSelect} path="/expectation" /> · {words.variance} = <strong>{wireText(result.variance)}</strong>
        <PartButton onSelect={onSelect} path="/variance" />
      </p>
    </section>
  );
}

// Any probability result, by its kind; `eventName` names the event of an
// event result.
export function ProbabilityResult({
  result,
  labels,
  onSelect = null,
  onPrefix,
  eventName = '',
}: Shown & { result: unknown; onPrefix?: (prefix: unknown[]) => void; eventName?: string }) {
  if (!isRecord(result)) return null;
  if (result.status === 'unavailable') return <Unavailable result={result} />;
  if (result.kind === 'claim') return <ClaimVerdict area="probability" result={result} verdicts={words.verdicts} />;
  if (result.kind === 'law') return <LawPage result={result} labels={labels} onSelect={onSelect} />;
  if (result.kind === 'tree') return <ProbabilityTree result={result} labels={labels} onPrefix={onPrefix} />;
  if (result.kind === 'groups') return <ProbabilityGroups result={result} labels={labels} />;
  if (result.kind === 'event') return <EventView result={result} name={eventName} onSelect={onSelect} />;
  if (result.kind === 'relation') return <RelationView result={result} onSelect={onSelect} />;
  if (result.kind === 'distribution') return <DistributionView result={result} labels={labels} onSelect={onSelect} />;
  return <Unavailable result={result} />;
}
