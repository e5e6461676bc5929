// How the sequence workspace and its guides show a sequence result: a
// formula check's verdict with its induction step or counterexample, a
// window of terms, a sum or one term, each by the service's LaTeX.
import { MathText } from '../../math/MathText';
import { isRecord } from '../../notebook/service-values';
import { sequencesWords as words } from '../../texts/sequences-words';
import { readFormulaOutcome, readTermRows, readTermValue, type Verdict } from './model';

// Whether the sequence is defined on its whole index domain, as the service judged it.
export function TotalityVerdict({ verdict }: { verdict: Verdict }) {
  return (
    <p className="sequence-totality" data-outcome={verdict.outcome}>
      {words.totality}: {words.outcomes[verdict.outcome] ?? verdict.outcome}
      {verdict.detail ? <span className="muted"> · {verdict.detail}</span> : null}
    </p>
  );
}

export function FormulaResult({ result, first = null }: { result: unknown; first?: number | null }) {
  const outcome = readFormulaOutcome(result, first);
  if (!outcome) return null;
  return (
    <section className="sequence-formula-result" data-outcome={outcome.outcome} data-candidate={outcome.candidate}>
      <p>
        {words.outcomes[outcome.outcome] ?? outcome.outcome}
        {outcome.candidateLatex ? (
          <>
            {' · '}
            <MathText text={outcome.candidateLatex} />
          </>
        ) : null}
      </p>
      {outcome.step ? (
        <p className="sequence-induction-step">
          {words.inductionStep}: <MathText text={outcome.step} />
        </p>
      ) : null}
      {outcome.counterexampleIndex !== null ? (
        <p className="sequence-counterexample" data-index={outcome.counterexampleIndex}>
          {words.counterexample(String(outcome.counterexampleIndex))}
        </p>
      ) : null}
      {outcome.diagnostic ? <p className="muted">{outcome.diagnostic}</p> : null}
    </section>
  );
}

function TermValueText({ value }: { value: unknown }) {
  const term = readTermValue(value);
  return term.latex !== null ? <MathText text={term.latex} /> : <span className="muted">{term.diagnostic}</span>;
}

export function SequenceResult({ result }: { result: unknown }) {
  if (!isRecord(result)) return null;
  if (result.kind === 'formulaCheck') return <FormulaResult result={result} />;
  if (result.kind === 'terms') {
    return (
      <ol className="sequence-preview">
        {readTermRows(result).map((row) => (
          <li key={row.n} data-index={row.n}>
            <TermValueText value={row.term.latex !== null ? { latex: row.term.latex } : null} />
          </li>
        ))}
      </ol>
    );
  }
  if (result.kind === 'sum') return <TermValueText value={result.value} />;
  return <TermValueText value={result.value ?? result} />;
}
