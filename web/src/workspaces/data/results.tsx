// How the data workspace shows an analysis: the quality of each column, a
// numeric summary, a frequency table, a histogram drawn as bars, the groups
// with their summaries, pairs as a scatter (a column with itself as
// observations on a line) and a claim's verdict. Every number is the
// service's exact value, written as a fraction.
import { MathText } from '../../math/MathText';
import { isRational, rationalLatex, rationalText } from '../../notebook/rational';
import { isRecord, listOf, textOr } from '../../notebook/service-values';
import { dataWords as words } from '../../texts/data-words';
import { POINTS_PAGE, RESULT_PAGE, cellValueText, columnOf, type DataSpecification } from './model';

const countOf = (value: unknown): number => (typeof value === 'number' ? value : 0);

// An exact value typeset, with its text for whoever reads the page.
export function Exact({ value }: { value: unknown }) {
  if (!isRational(value)) return <span className="data-exact muted">{words.undefinedValue}</span>;
  return (
    <span className="data-exact" data-value={rationalText(value)}>
      <MathText text={rationalLatex(value)} />
    </span>
  );
}

function CountsLine({ counts }: { counts: unknown }) {
  const entry = isRecord(counts) ? counts : {};
  return (
    <p className="muted data-counts">
      {words.filterCounts(countOf(entry.filterIncluded), countOf(entry.totalRows))}
      {typeof entry.contributing === 'number' ? ` · ${words.countsLine(countOf(entry.contributing), countOf(entry.missing), countOf(entry.invalid))}` : null}
    </p>
  );
}

const STATISTICS = ['n', 'mean', 'median', 'minimum', 'q1', 'q3', 'maximum', 'range', 'iqr', 'sum', 'varianceN', 'varianceSample'] as const;

export function SummaryView({ result }: { result: Record<string, unknown> }) {
  const unit = textOr(result.unitLabel);
  return (
    <section className="data-summary" aria-label={words.summary}>
      <CountsLine counts={result.counts} />
      <dl>
        {STATISTICS.map((key) => (
          <div key={key} className="data-statistic" data-stat={key}>
            <dt>{words.statistics[key]}</dt>
            <dd>
              {key === 'n' ? <span data-value={String(countOf(result.n))}>{countOf(result.n)}</span> : <Exact value={result[key]} />}
              {unit && key !== 'n' && !key.startsWith('variance') ? <span className="muted"> {unit}</span> : null}
            </dd>
          </div>
        ))}
      </dl>
    </section>
  );
}

export function QualityView({ result, specification }: { result: Record<string, unknown>; specification: DataSpecification }) {
  return (
    <section className="data-quality" aria-label={words.columnQuality}>
      <ul>
        {listOf<unknown>(result.columns)
          .filter(isRecord)
          .map((entry) => {
            const columnId = textOr(entry.columnId);
            return (
              <li key={columnId} data-column={columnId}>
                {columnOf(specification, columnId)?.name ?? columnId}: {words.quality(countOf(entry.valid), countOf(entry.missing), countOf(entry.invalid))}
              </li>
            );
          })}
      </ul>
    </section>
  );
}

// A row that selects its result part: its observations become the
// selection, and the row shows it is chosen.
export interface PartSelection {
  onSelect?: (resultPath: string) => void;
  selectedPath?: string | null;
}

function selectable({ onSelect, selectedPath }: PartSelection, path: string) {
  if (!onSelect) return {};
  return {
    onClick: () => onSelect(path),
    onKeyDown: (event: { key: string; preventDefault: () => void }) => {
      if (event.key === 'Enter' || event.key === ' ') {
        event.preventDefault();
        onSelect(path);
      }
    },
    tabIndex: 0,
    title: words.selectPart,
    'aria-selected': selectedPath === path,
    'data-selectable': true,
  };
}

// Bars in proportion to the largest count.
function Bar({ count, largest }: { count: number; largest: number }) {
  return <span className="data-bar" style={{ width: `${largest > 0 ? (100 * count) / largest : 0}%` }} />;
}

export function FrequencyView({ result, specification, columnId, ...parts }: { result: Record<string, unknown>; specification: DataSpecification; columnId: string | null } & PartSelection) {
  const column = columnOf(specification, columnId);
  const bins = listOf<unknown>(result.bins).filter(isRecord);
  const largest = Math.max(0, ...bins.map((bin) => countOf(bin.count)));
  return (
    <section className="data-frequency" aria-label={words.frequencies}>
      <CountsLine counts={result.counts} />
      <table>
        <thead>
          <tr>
            <th>{words.value}</th>
            <th>{words.count}</th>
            <th>{words.frequency}</th>
            <th />
          </tr>
        </thead>
        <tbody>
          {bins.map((bin, index) => (
            <tr key={textOr(bin.key)} className="data-bin" data-key={textOr(bin.key)} data-count={countOf(bin.count)} {...selectable(parts, `/bins/${index}`)}>
              <td>{cellValueText(bin.value, column)}</td>
              <td>{countOf(bin.count)}</td>
              <td>
                <Exact value={bin.frequency} />
              </td>
              <td className="data-bar-cell">
                <Bar count={countOf(bin.count)} largest={largest} />
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </section>
  );
}

export function HistogramView({ result, ...parts }: { result: Record<string, unknown> } & PartSelection) {
  const bins = listOf<unknown>(result.bins).filter(isRecord);
  const largest = Math.max(0, ...bins.map((bin) => countOf(bin.count)));
  return (
    <section className="data-histogram" aria-label={words.histogram}>
      <CountsLine counts={result.counts} />
      <table>
        <thead>
          <tr>
            <th>{words.bin}</th>
            <th>{words.count}</th>
            <th>{words.frequency}</th>
            <th>{words.density}</th>
            <th />
          </tr>
        </thead>
        <tbody>
          {bins.map((bin, index) => {
            const lower = isRational(bin.lower) ? rationalText(bin.lower) : '?';
            const upper = isRational(bin.upper) ? rationalText(bin.upper) : '?';
            return (
              <tr key={index} className="data-bin" data-lower={lower} data-upper={upper} data-count={countOf(bin.count)} {...selectable(parts, `/bins/${index}`)}>
                <td>{`[${lower}, ${upper}${bin.upperClosed === true ? ']' : ')'}`}</td>
                <td>{countOf(bin.count)}</td>
                <td>
                  <Exact value={bin.frequency} />
                </td>
                <td>
                  <Exact value={bin.density} />
                </td>
                <td className="data-bar-cell">
                  <Bar count={countOf(bin.count)} largest={largest} />
                </td>
              </tr>
            );
          })}
        </tbody>
      </table>
    </section>
  );
}

export function GroupsView({ result, specification, groupColumnId, ...parts }: { result: Record<string, unknown>; specification: DataSpecification; groupColumnId: string | null } & PartSelection) {
  const column = columnOf(specification, groupColumnId);
  const excluded = countOf(result.excludedMissingKeys);
  return (
    <section className="data-groups" aria-label={words.group}>
      <CountsLine counts={result.counts} />
      {excluded > 0 ? <p className="muted">{words.excludedKeys(excluded)}</p> : null}
      <table>
        <thead>
          <tr>
            <th>{words.group}</th>
            <th>{words.rows}</th>
            <th>{words.statistics.mean}</th>
            <th>{words.statistics.median}</th>
            <th>{words.statistics.minimum}</th>
            <th>{words.statistics.maximum}</th>
          </tr>
        </thead>
        <tbody>
          {listOf<unknown>(result.groups)
            .filter(isRecord)
            .map((group, index) => {
              const summary = isRecord(group.summary) ? group.summary : {};
              const key = textOr(group.key);
              return (
                <tr key={key} className="data-group" data-key={key} {...selectable(parts, `/groups/${index}`)}>
                  <td>{key === 'missing' ? words.missingGroup : cellValueText(group.value, column)}</td>
                  <td>{countOf(group.rows)}</td>
                  <td data-stat="mean">
                    <Exact value={summary.mean} />
                  </td>
                  <td data-stat="median">
                    <Exact value={summary.median} />
                  </td>
                  <td data-stat="minimum">
                    <Exact value={summary.minimum} />
                  </td>
                  <td data-stat="maximum">
                    <Exact value={summary.maximum} />
                  </td>
                </tr>
              );
            })}
        </tbody>
      </table>
    </section>
  );
}

const asNumber = (value: unknown): number => (isRational(value) ? Number(value.numerator) / Number(value.denominator) : 0);

// Pairs as a scatter; a column paired with itself as dots on one line.
export function PairsView({ result }: { result: Record<string, unknown> }) {
  const points = listOf<unknown>(result.points).filter(isRecord);
  const line = result.xColumnId === result.yColumnId;
  const xs = points.map((point) => asNumber(point.x));
  const ys = points.map((point) => asNumber(point.y));
  const span = (values: number[]) => {
    const low = Math.min(...values);
    const high = Math.max(...values);
    return { low, width: high > low ? high - low : 1 };
  };
  const x = span(xs.length ? xs : [0]);
  const y = span(ys.length ? ys : [0]);
  const counts = isRecord(result.counts) ? result.counts : {};
  return (
    <section className="data-pairs" aria-label={line ? words.onALine : words.showPairs}>
      <p className="muted">{words.points(points.length, countOf(counts.contributing))}</p>
      <svg viewBox="0 0 104 104" className="data-scatter" data-points={points.length}>
        {points.map((point, index) => (
          <circle
            key={textOr(point.rowId, String(index))}
            cx={2 + (100 * (xs[index] - x.low)) / x.width}
            cy={line ? 52 : 102 - (100 * (ys[index] - y.low)) / y.width}
            r={1.4}
          >
            <title>{`${textOr(point.rowId)}: ${isRational(point.x) ? rationalText(point.x) : '?'}${line ? '' : `, ${isRational(point.y) ? rationalText(point.y) : '?'}`}`}</title>
          </circle>
        ))}
      </svg>
    </section>
  );
}

// The observations beside the model, outcome by outcome: the observed
// count, the model's probability, the count it expects of as many
// observations and the difference; a category observed outside the model
// says so.
export function ComparisonView({ result, specification, columnId, ...parts }: { result: Record<string, unknown>; specification: DataSpecification; columnId: string | null } & PartSelection) {
  const column = columnOf(specification, columnId);
  const unit = textOr(result.unitLabel);
  const modelSpecification = isRecord(result.modelSpecification) ? result.modelSpecification : {};
  const space = isRecord(modelSpecification.space) ? modelSpecification.space : {};
  const atoms = listOf<unknown>(space.outcomes).filter(isRecord);
  const shown = (value: unknown) => {
    if (isRecord(value) && value.kind === 'atom') return textOr(atoms.find((atom) => atom.id === value.id)?.label) || textOr(value.id);
    return isRecord(value) && 'value' in value ? cellValueText(value, column) : outcomeText(value);
  };
  return (
    <section className="data-comparison" aria-label={words.lenses.model}>
      <CountsLine counts={result.counts} />
      {result.estimatedFromSameData === true ? <p className="muted data-estimated">{words.estimatedFromSameData}</p> : null}
      <table>
        <thead>
          <tr>
            <th>{words.value}</th>
            <th>{words.count}</th>
            <th>{words.probability}</th>
            <th>{words.expectedCount}</th>
            <th>{words.difference}</th>
          </tr>
        </thead>
        <tbody>
          {listOf<unknown>(result.bins)
            .filter(isRecord)
            .map((bin, index) => (
              <tr
                key={textOr(bin.key, String(index))}
                className="data-comparison-row"
                data-key={textOr(bin.key)}
                data-count={countOf(bin.count)}
                data-outside={bin.outsideSupport === true}
                {...selectable(parts, `/bins/${index}`)}
              >
                <td>
                  {shown(bin.value)}
                  {unit && column?.kind === 'numeric' ? <span className="muted"> {unit}</span> : null}
                  {bin.outsideSupport === true ? <span className="muted data-outside"> · {words.outsideTheModel}</span> : null}
                </td>
                <td>{countOf(bin.count)}</td>
                <td data-field="probability">
                  <Exact value={bin.probability} />
                </td>
                <td data-field="expectedCount">
                  <Exact value={bin.expectedCount} />
                </td>
                <td data-field="countDifference">
                  <Exact value={bin.countDifference} />
                </td>
              </tr>
            ))}
        </tbody>
      </table>
    </section>
  );
}

// An outcome of the model that is no atom: an arrangement by its members.
function outcomeText(value: unknown): string {
  if (Array.isArray(value)) return value.map((member) => (isRecord(member) ? textOr(member.memberId, JSON.stringify(member)) : String(member))).join(', ');
  return typeof value === 'string' ? value : JSON.stringify(value);
}

export function ClaimView({ result }: { result: Record<string, unknown> }) {
  const status = textOr(result.status);
  return (
    <p className="data-claim-verdict" data-status={status}>
      <strong>{words.verdicts[status] ?? status}</strong>{' '}
      {words.claimLine(isRational(result.actual) ? rationalText(result.actual) : '?', isRational(result.proposed) ? rationalText(result.proposed) : '?')}
    </p>
  );
}

// Any analysis answer, by the operation that asked for it.
export function AnalysisResult({
  request,
  result,
  specification,
  ...parts
}: { request: Record<string, unknown>; result: Record<string, unknown>; specification: DataSpecification } & PartSelection) {
  switch (request.operation) {
    case 'data_summary':
      return <SummaryView result={result} />;
    case 'data_frequency':
      return <FrequencyView result={result} specification={specification} columnId={textOr(request.columnId) || null} {...parts} />;
    case 'data_histogram':
      return <HistogramView result={result} {...parts} />;
    case 'data_group_summary':
      return <GroupsView result={result} specification={specification} groupColumnId={textOr(request.groupColumnId) || null} {...parts} />;
    case 'data_model_comparison':
      return <ComparisonView result={result} specification={specification} columnId={textOr(request.columnId) || null} {...parts} />;
    case 'data_pairs':
      return <PairsView result={result} />;
    case 'check_data_claim':
      return <ClaimView result={result} />;
    case 'data_quality':
      return <QualityView result={result} specification={specification} />;
    default:
      return null;
  }
}

// The window of a paged result: where it starts, how many it shows a page
// and how many there are; null when it is not paged.
export function resultWindow(request: Record<string, unknown>, result: Record<string, unknown>): { offset: number; page: number; total: number } | null {
  const offset = countOf(request.offset);
  if (typeof result.totalBins === 'number') return { offset, page: RESULT_PAGE, total: result.totalBins };
  if (typeof result.totalGroups === 'number') return { offset, page: RESULT_PAGE, total: result.totalGroups };
  if (Array.isArray(result.points) && isRecord(result.counts)) return { offset, page: POINTS_PAGE, total: countOf(result.counts.contributing) };
  return null;
}
