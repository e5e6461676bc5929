// How the Numbers workspace and its guides show an integer result: the
// Euclid table, a claim's verdict, a factorisation or any other record by
// the service's own LaTeX, and its listed rows.
import { MathText } from '../../math/MathText';
import { isRecord, listOf } from '../../notebook/service-values';
import { integersWords as words } from '../../texts/integers-words';
import { readEuclid } from './model';
import { ClaimVerdict } from '../../workspace-parts/investigation';
import { PartButton, type SelectPart } from '../../workspace-parts/parts';

export function EuclidView({ result, onSelect = null }: { result: unknown; onSelect?: SelectPart }) {
  const euclid = readEuclid(result);
  if (!euclid) return null;
  return (
    <section className="integer-euclid" aria-label={words.euclidTable}>
      <table>
        <tbody>
          {euclid.rows.map((row, index) => (
            <tr key={index} className="euclid-row">
              <td>
                <MathText text={row.latex} />
              </td>
              <td>
                <MathText text={`u=${row.u},\\; v=${row.v}`} />
              </td>
            </tr>
          ))}
        </tbody>
      </table>
      <p className="integer-euclid-summary" data-gcd={euclid.gcd} data-lcm={euclid.lcm ?? ''} data-u={euclid.u} data-v={euclid.v}>
        <MathText text={euclid.latex || `\\gcd=${euclid.gcd}`} />
        {euclid.lcm !== null ? (
          <>
            {' · '}
            <MathText text={`\\operatorname{lcm}=${euclid.lcm}`} />
          </>
        ) : null}
        {' · '}
        {words.bezout}: <MathText text={`u=${euclid.u},\\; v=${euclid.v}`} />
      </p>
      <PartButton onSelect={onSelect} path="/gcd" />
    </section>
  );
}

const shownValue = (value: unknown): string | null =>
  typeof value === 'string' || typeof value === 'number' || typeof value === 'boolean' ? String(value) : isRecord(value) && typeof value.latex === 'string' ? value.latex : null;

export function IntegerResult({ result, onSelect = null }: { result: unknown; onSelect?: SelectPart }) {
  if (!isRecord(result)) return null;
  if (result.kind === 'euclid') return <EuclidView result={result} onSelect={onSelect} />;
  if (result.kind === 'claim') {
    const diagnostic = isRecord(result.diagnostic) && typeof result.diagnostic.message === 'string' ? result.diagnostic.message : null;
    return <ClaimVerdict area="integer" result={result} verdicts={words.outcomes} note={diagnostic} />;
  }
  const rows = listOf<unknown>(result.rows);
  const members = Object.entries(result).filter(([key, value]) => key !== 'kind' && key !== 'latex' && shownValue(value) !== null);
  return (
    <section className="integer-result" data-kind={typeof result.kind === 'string' ? result.kind : ''}>
      {typeof result.latex === 'string' ? (
        <p className="integer-result-latex">
          <MathText text={result.latex} />
          <PartButton onSelect={onSelect} path="" />
        </p>
      ) : (
        <dl>
          {members.map(([key, value]) => (
            <div key={key}>
              <dt>{key}</dt>
              <dd>
                {shownValue(value)}
                <PartButton onSelect={onSelect} path={`/${key}`} />
              </dd>
            </div>
          ))}
        </dl>
      )}
      {rows.length > 0 ? (
        <ol className="integer-rows">
          {rows.map((row, index) => {
            const latex = typeof row === 'string' ? row : isRecord(row) && typeof row.latex === 'string' ? row.latex : shownValue(isRecord(row) ? row.value : null);
            return (
              <li key={index}>
                {latex !== null ? <MathText text={latex} /> : null}
                <PartButton onSelect={onSelect} path={`/rows/${index}`} />
              </li>
            );
          })}
        </ol>
      ) : null}
    </section>
  );
}
