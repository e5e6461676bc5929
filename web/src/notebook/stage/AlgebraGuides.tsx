// The steps of a guide about a connected group or about one plain item:
// each step's checked cards, and the guide's cases, which the student may
// apply to the notebook. A connected case is a set of shared values reviewed
// before it becomes one undoable change of the group's context; a case of a
// plain item is applied through the item's own context.
import { useState } from 'react';
import { Dialog } from '../../frame/Dialog';
import { MarkdownText } from '../../math/MarkdownText';
import { MathText } from '../../math/MathText';
import { errorText } from '../../texts/errors';
import { guideWords as words } from '../../texts/notebook-words';
import { Button } from '../../ui/button';
import { useNotebook } from '../notebook-context';
import type { MathResult, NotebookView } from '../controller/view';
import { documentIdOf } from '../document/commands';
import { evidenceLines } from '../document/working';
import { EvidenceLine } from '../document/WorkingLens';
import { isRecord, listOf, textOr } from '../service-values';
import { connectedResultLatex } from '../../workspaces/connected/results';
import { GraphView } from './GraphView';
import { GuideCardHead } from './GuideCardHead';
import type { Curve, GraphMode } from './graph';
import {
  CURRENT_CASE,
  ORIGINAL_CONTEXT,
  anchorIsCurrent,
  anchorItemInDocument,
  connectedAnchorScope,
  keptRelation,
  readCaseContext,
  scalarAnchorItem,
  scalarResultLatex,
  stepCases,
  type GuideCase,
  type GuideRecord,
  type GuideStep,
  type MathCard,
  type ResolvedGuide,
} from './guide';

export interface AlgebraStepProps {
  view: NotebookView;
  record: GuideRecord;
  guide: ResolvedGuide;
  step: GuideStep;
  guideId: string;
}

// A piece of work of the viewer whose refusal is shown in its error line.
function useViewerWork() {
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const run = async (work: () => Promise<unknown>): Promise<boolean> => {
    setBusy(true);
    setFailure(null);
    try {
      await work();
      return true;
    } catch (refusal) {
      setFailure(errorText(refusal));
      return false;
    } finally {
      setBusy(false);
    }
  };
  return { busy, failure, run };
}

function ViewerError({ failure }: { failure: string | null }) {
  return failure ? (
    <p className="guide-error" role="alert">
      {failure}
    </p>
  ) : null;
}

const evidenceOf = (card: MathCard): Record<string, unknown> => (isRecord(card.evidence) ? card.evidence : {});

// The given values of a case (a group's shared values), the ones the case
// sets marked, then the domain and assumptions it sets. `changesOnly` keeps
// what the case changes.
function CaseContextList({ entry, label, changesOnly = false }: { entry: GuideCase; label: string; changesOnly?: boolean }) {
  const context = readCaseContext(entry);
  const values = changesOnly ? context.values.filter((value) => value.changed) : context.values;
  return (
    <dl className="guide-case-context">
      <div>
        <dt>{label}</dt>
        <dd>
          {values.length === 0 ? (
            words.noGivenValues
          ) : (
            <ul className="guide-shared-values">
              {values.map((value) => (
                <li key={value.symbolId} data-changed={value.changed}>
                  <MathText text={`${value.name} = ${value.latex}`} />
                </li>
              ))}
            </ul>
          )}
        </dd>
      </div>
      {context.domain !== null ? (
        <div>
          <dt>{words.caseDomain}</dt>
          <dd>{context.domain}</dd>
        </div>
      ) : null}
      {context.assumptions !== null ? (
        <div>
          <dt>{words.caseAssumptions}</dt>
          <dd>
            <ul>
              {context.assumptions.map((text, index) => (
                <li key={index}>{text}</li>
              ))}
            </ul>
          </dd>
        </div>
      ) : null}
    </dl>
  );
}

// ---- Connected groups --------------------------------------------------------

function ConnectedCards({ step }: { step: GuideStep }) {
  if (step.cards.length === 0) return null;
  return (
    <ol className="guide-cards">
      {step.cards.map((card, index) => {
        const evidence = evidenceOf(card);
        const latex = card.latex ?? connectedResultLatex(evidence.result);
        const diagnostic = isRecord(evidence.diagnostic) ? evidence.diagnostic : null;
        return (
          <li key={index} className="guide-card" data-status={card.status}>
            <GuideCardHead card={card} />
            {latex ? <MathText text={latex} display /> : null}
            {diagnostic ? <p className="guide-diagnostic">{errorText(diagnostic)}</p> : null}
          </li>
        );
      })}
    </ol>
  );
}

export function ConnectedGuideStep({ view, record, guide, step, guideId }: AlgebraStepProps) {
  const { controller } = useNotebook();
  const [reviewed, setReviewed] = useState<GuideCase | null>(null);
  const { busy, failure, run } = useViewerWork();
  const scope = connectedAnchorScope(record);
  const current = anchorIsCurrent(view, record);
  const applicable = current && scope !== null;

  const apply = async (entry: GuideCase) => {
    setReviewed(null);
    await run(() => controller.applyGuidedCase(guideId, entry.id, scope?.versionId ?? null));
  };

  return (
    <>
      <ConnectedCards step={step} />
      <section className="guide-shared-cases" aria-label={words.guideCases}>
        <ul className="guide-case-list">
          {guide.cases.map((entry) => (
            <li key={entry.id} className="guide-case" data-case-id={entry.id}>
              <p className="guide-card-label">{entry.label}</p>
              <CaseContextList entry={entry} label={words.sharedValues} />
              {entry.diagnostic ? <p className="guide-diagnostic">{errorText(entry.diagnostic)}</p> : null}
              {entry.id !== CURRENT_CASE ? (
                <Button
                  size="sm"
                  variant="outline"
                  disabled={!applicable || busy || controller.saving || entry.diagnostic !== null}
                  onClick={() => setReviewed(entry)}
                >
                  {words.reviewSharedValues}
                </Button>
              ) : null}
            </li>
          ))}
        </ul>
        {!current ? <p className="muted">{words.earlierGroupInputs}</p> : null}
        <ViewerError failure={failure} />
      </section>
      <Dialog
        open={reviewed !== null}
        onOpenChange={(open) => (open ? null : setReviewed(null))}
        title={words.reviewSharedValues}
        description={words.reviewSharedValuesDescription}
        footer={
          <Button disabled={busy || !applicable} onClick={() => (reviewed ? void apply(reviewed) : undefined)}>
            {words.applyReviewedCase}
          </Button>
        }
      >
        {reviewed ? (
          <>
            <p className="guide-card-label">{reviewed.label}</p>
            <CaseContextList entry={reviewed} label={words.sharedValues} changesOnly />
          </>
        ) : null}
      </Dialog>
    </>
  );
}

// ---- Plain items ---------------------------------------------------------------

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
  return (symbolId) => textOr(symbols.find((symbol) => symbol.id === symbolId)?.name, symbolId);
}

function CaseGraph({ curves, small = false }: { curves: Curve[]; small?: boolean }) {
  const [mode, setMode] = useState<GraphMode>('features');
  return curves.length > 0 ? <GraphView curves={curves} mode={mode} onMode={setMode} small={small} /> : null;
}

export function ScalarGuideStep({ view, record, guide, step, guideId }: AlgebraStepProps) {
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
                  <Button size="sm" variant="outline" disabled={busy || controller.saving} onClick={() => void keep(card)}>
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
                  disabled={busy || controller.saving}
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
