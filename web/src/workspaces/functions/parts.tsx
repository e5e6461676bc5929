// What the editor's review and the workspace both show of a function: its
// domain, its exact range and its injectivity, each with the service's
// reason.
import { MathText } from '../../math/MathText';
import { functionsWords as words } from '../../texts/functions-words';
import { domainLatex } from '../../workspace-parts/expressions';
import type { Decision, FunctionAnalysis } from './model';

function DecisionLine({ label, decision }: { label: string; decision: Decision | null }) {
  if (!decision) return null;
  return (
    <>
      <dt>{label}</dt>
      <dd>
        {words.outcomes[decision.outcome] ?? decision.outcome}
        {decision.detail ? <span className="muted"> · {decision.detail}</span> : null}
      </dd>
    </>
  );
}

export function AnalysisList({ analysis, domain }: { analysis: FunctionAnalysis; domain: unknown }) {
  return (
    <dl className="function-analysis">
      <dt>{words.domain}</dt>
      <dd className="function-domain">{domain ? <MathText text={domainLatex(domain)} /> : null}</dd>
      <dt>{words.range}</dt>
      <dd className="function-range">{analysis.range ? <MathText text={domainLatex(analysis.range)} /> : words.rangeUnknown}</dd>
      <DecisionLine label={words.injectivity} decision={analysis.injectivity} />
      <DecisionLine label={words.totality} decision={analysis.totality} />
      <DecisionLine label={words.codomainInclusion} decision={analysis.codomainInclusion} />
    </dl>
  );
}
