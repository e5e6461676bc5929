// The steps of a guide about one plain item: each step's checked cards,
// which the student may keep in Working, and the guide's cases, each applied
// through the item's own context.
import { useState } from 'react';
import { MarkdownText } from '../../math/MarkdownText';
import { MathText } from '../../math/MathText';
import { errorText } from '../../texts/errors';
import { guideWords as words } from '../../texts/notebook-words';
import { Button } from '../../ui/button';
import { useNotebook } from '../notebook-context';
import type { MathResult } from '../controller/view';
import { documentIdOf } from '../document/commands';
import { evidenceLines } from '../document/working';
import { EvidenceLine } from '../document/WorkingLens';
import { isRecord, listOf, textOr } from '../service-values';
import { CaseContextList, ViewerError, evidenceOf, useViewerWork, type ContextCaseStepProps } from './ContextCases';
import { GraphView } from './GraphView';
import { GuideCardHead } from './GuideCardHead';
import type { Curve, GraphMode } from './graph';
import {
  CURRENT_CASE,
  ORIGINAL_CONTEXT,
  anchorItemInDocument,
  keptRelation,
  scalarAnchorItem,
  scalarResultLatex,
  stepCases,
  type GuideCase,
  type MathCard,
} from './guide';

// The curve a case's calculation workspace draws, when it has one.
function caseCurve(entry: GuideCase): Curve | null {
  const capability = isRecord(entry.snapshot) ? entry.snapshot.capability : null;
  const solution = isRecord(capability) ? capability.result : null;
  const result = isRecord(solution) ? solution.result : null;
  if (!isRecord(result) || !isRecord(result.forms) || !Array.isArray(result.roots)) return null;
  return { result: result as unknown as MathResult, evaluation: null };
}

// Names a symbol of a case's context, for the lines of its evidence.
function symbolNames(entry: GuideCase | undefined): (symbolId: string) => string {
  const context = isRecord(entry?.snapshot) ? entry.snapshot.context : null;
  const symbols = listOf<unknown>(isRecord(context) ? context.symbols : null).filter(isRecord);
  return (symbolId) => textOr(symbols.find((symbol) => symbol.id === symbolId)?.name, '');
}

function CaseGraph({ curves, small = false }: { curves: Curve[]; small?: boolean }) {
  const [mode, setMode] = useState<GraphMode>('features');
  return curves.length > 0 ? <GraphView curves={curves} mode={mode} onMode={setMode} small={small} /> : null;
}

export function ScalarGuideStep({ view, record, guide, step, guideId }: ContextCaseStepProps) {
  const { controller } = useNotebook();
  const { busy, failure, run } = useViewerWork();
  const item = scalarAnchorItem(record);
  const inDocument = anchorItemInDocument(view, record);
  const compared =
    step.operation.ruleId === 'compare'
      ? stepCases(guide, step)
          .map(caseCurve)
          .filter((curve): curve is Curve => curve !== null)
      : [];

  const keep = (card: MathCard) =>
    run(() =>
      controller.mutateFor(
        view.notebook.id,
        'append_working_step',
        {
          item,
          baseDocumentId: documentIdOf(view),
          conclusion: evidenceOf(card).result,
          relation: keptRelation(step.operation.ruleId),
          rule: null,
        },
        true,
      ),
    );

  return (
    <section className="guide-checked" aria-label={words.checkedMathematics}>
      <p className="nb-eyebrow">{words.checkedMathematics}</p>
      {compared.length > 0 ? (
        <figure className="guide-common-axes" aria-label={words.commonAxes}>
          <CaseGraph curves={compared} />
        </figure>
      ) : null}
      {step.cards.length > 0 ? (
        <ol className="guide-cards">
          {step.cards.map((card, index) => {
            const evidence = evidenceOf(card);
            const result = scalarResultLatex(evidence.result);
            const { outcome, lines } = evidenceLines(evidence, symbolNames(guide.cases.find((entry) => entry.label === card.label)));
            return (
              <li key={index} className="guide-card" data-status={card.status}>
                <GuideCardHead card={card} />
                {card.latex ? <MathText text={card.latex} display /> : null}
                {card.text ? <MarkdownText text={card.text} /> : null}
                {result ? (
                  <p className="guide-card-result">
                    <MathText text={result} />
                  </p>
                ) : null}
                <details className="guide-card-details">
                  <summary>{words.mathematicalEvidence}</summary>
                  <p>{outcome}</p>
                  {lines.length > 0 ? (
                    <ul className="guide-evidence">
                      {lines.map((parts, at) => (
                        <EvidenceLine key={at} parts={parts} />
                      ))}
                    </ul>
                  ) : null}
                </details>
                {card.label === ORIGINAL_CONTEXT && evidence.result != null && inDocument ? (
                  <Button size="sm" variant="outline" busy={busy || controller.saving} onClick={() => void keep(card)}>
                    {words.keepInWorking}
                  </Button>
                ) : null}
              </li>
            );
          })}
        </ol>
      ) : null}
      <ul className="guide-case-list" aria-label={words.guideCases}>
        {guide.cases.map((entry) => {
          const curve = caseCurve(entry);
          return (
            <li key={entry.id} className="guide-case" data-case-id={entry.id}>
              <p className="guide-card-label">{entry.label}</p>
              <CaseContextList entry={entry} label={words.givenValues} />
              {entry.diagnostic ? <p className="guide-diagnostic">{errorText(entry.diagnostic)}</p> : null}
              {curve ? <CaseGraph curves={[curve]} small /> : null}
              {entry.id !== CURRENT_CASE && inDocument && item ? (
                <Button
                  size="sm"
                  variant="outline"
                  busy={busy || controller.saving}
                  onClick={() => void run(() => controller.applyGuidedCase(guideId, entry.id, item.versionId))}
                >
                  {words.applyThisCase}
                </Button>
              ) : null}
            </li>
          );
        })}
      </ul>
      <ViewerError failure={failure} />
    </section>
  );
}
