// How the counting workspace and its guides show a counting result: a count
// with the rule it rests on, a page of outcomes, a tree of prefixes, the
// order groups of a draw and a claim's verdict. Outcomes are named by the
// labels of the specification they were counted in.
import { isRecord, listOf, textOr } from '../../notebook/service-values';
import { countingWords as words } from '../../texts/counting-words';
import { Button } from '../../ui/button';
import { outcomeText } from '../../workspace-parts/choices';
import { PartButton, type SelectPart } from '../../workspace-parts/parts';
import { ClaimVerdict } from '../../workspace-parts/investigation';

interface Shown {
  labels: ReadonlyMap<string, string>;
  onSelect?: SelectPart;
}

const diagnosticOf = (value: unknown): string | null => (isRecord(value) && typeof value.message === 'string' ? value.message : null);

// A count: its exact value, or the status that stands in for it, and in
// `reasoning` the rule with its numbers and the counts of the parts.
export function CountView({ result, labels, onSelect, reasoning = false }: Shown & { result: Record<string, unknown>; reasoning?: boolean }) {
  const status = textOr(result.status, 'unavailable');
  const evidence = isRecord(result.evidence) ? result.evidence : {};
  const rule = textOr(evidence.rule);
  const diagnostic = diagnosticOf(result.diagnostic);
  return (
    <section className="counting-count" data-status={status} data-value={textOr(result.value)} data-rule={rule}>
      <p className="counting-count-value">
        {status === 'exact' ? (
          <>
            {words.countIs} <strong>{textOr(result.value)}</strong>
          </>
        ) : status === 'partial' ? (
          words.partialCount(textOr(result.matchedSoFar), textOr(result.scanned))
        ) : (
          (words.statuses[status] ?? status)
        )}
        {rule ? <span className="muted"> · {words.rules[rule] ?? rule}</span> : null}
        {diagnostic ? <span className="muted"> · {diagnostic}</span> : null}
        <PartButton onSelect={onSelect} path="/value" />
      </p>
      {reasoning ? <Reasoning evidence={evidence} labels={labels} /> : null}
    </section>
  );
}

function Reasoning({ evidence, labels }: { evidence: Record<string, unknown>; labels: ReadonlyMap<string, string> }) {
  const conditions = isRecord(evidence.conditions) ? evidence.conditions : null;
  const children = listOf<unknown>(evidence.children).filter(isRecord);
  return (
    <div className="counting-reasoning">
      {conditions ? (
        <p className="counting-conditions">
          {words.conditions(textOr(conditions.n), textOr(conditions.k), words.orders[textOr(conditions.order)] ?? '', words.repetitions[textOr(conditions.repetition)] ?? '')}
          {Array.isArray(conditions.inventory) ? ` · ${words.inventory(conditions.inventory.join(', '))}` : null}
        </p>
      ) : null}
      {evidence.rule === 'exhaustiveFilter' ? <p className="counting-conditions">{words.scanned(textOr(evidence.scanned))}</p> : null}
      {children.length > 0 ? (
        <ul className="counting-children">
          {children.map((child) => (
            <li key={textOr(child.id)} data-part={textOr(child.id)}>
              {labels.get(textOr(child.id)) ?? textOr(child.id)}: {isRecord(child.count) ? <CountView result={child.count} labels={labels} reasoning /> : null}
            </li>
          ))}
        </ul>
      ) : null}
    </div>
  );
}

// A page of outcomes in rank order, with the node's total.
export function OutcomesTable({ result, labels, onSelect }: Shown & { result: Record<string, unknown> }) {
  const rows = listOf<unknown>(result.rows).filter(isRecord);
  return (
    <section className="counting-outcomes" aria-label={words.outcomesTable}>
      <table>
        <thead>
          <tr>
            <th>{words.rank}</th>
            <th>{words.outcome}</th>
          </tr>
        </thead>
        <tbody>
          {rows.map((row, index) => (
            <tr key={textOr(row.rank, String(index))} className="counting-outcome-row" data-rank={textOr(row.rank)}>
              <td>{textOr(row.rank)}</td>
              <td>
                {outcomeText(row.outcome, labels)}
                <PartButton onSelect={onSelect} path={`/rows/${index}`} />
              </td>
            </tr>
          ))}
        </tbody>
      </table>
      {rows.length === 0 ? <p className="muted">{words.noOutcomes}</p> : null}
    </section>
  );
}

const completionsText = (value: unknown): string => {
  if (!isRecord(value)) return '';
  if (value.status === 'exact') return textOr(value.value);
  return words.statuses[textOr(value.status)] ?? textOr(value.status);
};

// The values that can fill the next position after a prefix, each with the
// outcomes that complete it; choosing one walks down that branch.
export function TreeView({ result, labels, onPrefix }: Shown & { result: Record<string, unknown>; onPrefix?: (prefix: unknown[]) => void }) {
  const prefix = listOf<unknown>(result.prefix);
  const rows = listOf<unknown>(result.rows).filter(isRecord);
  return (
    <section className="counting-tree" aria-label={words.tree}>
      <p className="counting-prefix">
        {words.prefix}: {prefix.length > 0 ? outcomeText(prefix, labels) : words.emptyPrefix}
        {prefix.length > 0 && onPrefix ? (
          <Button size="sm" variant="ghost" onClick={() => onPrefix(prefix.slice(0, -1))}>
            {words.up}
          </Button>
        ) : null}
      </p>
      {result.baseOnly === true ? <p className="muted">{words.baseOnly}</p> : null}
      <ul>
        {rows.map((row, index) => (
          <li key={index} className="counting-tree-row" data-completions={completionsText(row.completions)}>
            {onPrefix && row.complete !== true ? (
              <Button size="sm" variant="outline" onClick={() => onPrefix(listOf<unknown>(row.prefix))}>
                {outcomeText([row.member], labels).slice(1, -1)}
              </Button>
            ) : (
              <span>{outcomeText([row.member], labels).slice(1, -1)}</span>
            )}{' '}
            <span className="muted">{words.completions(completionsText(row.completions))}</span>
          </li>
        ))}
      </ul>
    </section>
  );
}

const multiplicityText = (value: unknown): string => (isRecord(value) && value.status === 'exact' ? textOr(value.value) : words.statuses.limitExceeded);

// The groups of a draw's ordered outcomes that hold the same members, one
// group opened to its orderings.
export function GroupsView({ result, labels, onGroup }: Shown & { result: Record<string, unknown>; onGroup?: (rank: string) => void }) {
  const groups = listOf<unknown>(result.groups).filter(isRecord);
  const members = listOf<unknown>(result.members).filter(isRecord);
  const relation = textOr(result.relation);
  const total = (value: unknown) => (isRecord(value) && value.status === 'exact' ? textOr(value.value) : '?');
  return (
    <section className="counting-groups" aria-label={words.groups} data-relation={relation}>
      <p>
        {words.groupTotals(total(result.orderedTotal), total(result.unorderedTotal))}
        <span className="muted"> · {words.relations[relation] ?? relation}</span>
      </p>
      <ul>
        {groups.map((group) => (
          <li key={textOr(group.rank)} className="counting-group-row" data-rank={textOr(group.rank)} data-multiplicity={multiplicityText(group.multiplicity)}>
            {onGroup ? (
              <Button size="sm" variant={group.rank === result.groupRank ? 'outline' : 'ghost'} onClick={() => onGroup(textOr(group.rank))}>
                {outcomeText(group.outcome, labels)}
              </Button>
            ) : (
              <span>{outcomeText(group.outcome, labels)}</span>
            )}{' '}
            <span className="muted">{words.orderings(multiplicityText(group.multiplicity))}</span>
          </li>
        ))}
      </ul>
      {result.selectedGroup ? (
        <>
          <p className="nb-eyebrow">{words.orderingsOf(outcomeText(result.selectedGroup, labels))}</p>
          <ol className="counting-group-members">
            {members.map((member) => (
              <li key={textOr(member.rank)}>{outcomeText(member.outcome, labels)}</li>
            ))}
          </ol>
        </>
      ) : null}
    </section>
  );
}

// Any counting result, by its kind.
export function CountingResult({
  result,
  labels,
  onSelect = null,
  onPrefix,
  onGroup,
  reasoning = false,
}: Shown & { result: unknown; onPrefix?: (prefix: unknown[]) => void; onGroup?: (rank: string) => void; reasoning?: boolean }) {
  if (!isRecord(result)) return null;
  if (result.kind === 'claim') return <ClaimVerdict area="counting" result={result} verdicts={words.verdicts} />;
  if (result.kind === 'outcomes') return <OutcomesTable result={result} labels={labels} onSelect={onSelect} />;
  if (result.kind === 'tree') return <TreeView result={result} labels={labels} onPrefix={onPrefix} />;
  if (result.kind === 'groups') return <GroupsView result={result} labels={labels} onGroup={onGroup} />;
  return <CountView result={result} labels={labels} onSelect={onSelect} reasoning={reasoning} />;
}
