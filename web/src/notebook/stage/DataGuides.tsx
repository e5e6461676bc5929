// The steps of a guide about a data item: each checked card with its status
// and the analysis it ran at the saved observations, drawn as the data
// workspace draws it, named by the captured specification. A data guide
// never changes the observations: a passed card's recipe is used through
// the captured item ("Use this recipe", which stores it as the item's
// analysis and returns to the notebook), and its analysis can be kept in
// Working as the workspace keeps one.
import { useState } from 'react';
import { errorText } from '../../texts/errors';
import { dataGuideWords as words } from '../../texts/data-words';
import { guideWords } from '../../texts/notebook-words';
import { Button } from '../../ui/button';
import { AnalysisResult } from '../../workspaces/data/results';
import { PROFILE, readSpecification } from '../../workspaces/data/model';
import { documentIdOf } from '../document/commands';
import { useNotebook } from '../notebook-context';
import { isRecord } from '../service-values';
import { capturedMeaningPayload, stepCases, type GuideRecord, type GuideStep, type MathCard, type ResolvedGuide } from './guide';
import { GuideCardHead } from './GuideCardHead';

// The analysis a card rests on: the data operation's request and answer.
export function cardAnalysis(card: MathCard): { request: Record<string, unknown>; result: Record<string, unknown> } | null {
  const evidence = isRecord(card.evidence) ? card.evidence : null;
  if (!evidence || !isRecord(evidence.arguments) || !isRecord(evidence.result)) return null;
  return { request: evidence.arguments, result: evidence.result };
}

// The item version the guide captured, which a recipe is applied against.
export function capturedItemVersion(record: GuideRecord): string | null {
  const snapshot = isRecord(record.anchor.snapshot) ? record.anchor.snapshot : {};
  const item = isRecord(snapshot.item) ? snapshot.item : {};
  return typeof item.id === 'string' ? item.id : record.anchor.mathRevisionId;
}

export function DataGuideStep({
  record,
  guide,
  step,
  guideId,
  onReturn,
}: {
  record: GuideRecord;
  guide: ResolvedGuide;
  step: GuideStep;
  guideId: string;
  onReturn: () => void;
}) {
  const { controller, notebookId } = useNotebook();
  const [busy, setBusy] = useState(false);
  const [kept, setKept] = useState<number | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const specification = readSpecification(capturedMeaningPayload(record));
  const cases = stepCases(guide, step);

  const work = async (action: () => Promise<unknown>) => {
    setBusy(true);
    setFailure(null);
    try {
      await action();
    } catch (refusal) {
      setFailure(errorText(refusal));
    } finally {
      setBusy(false);
    }
  };
  // A card is the outcome of one of the step's cases, which it is labelled by.
  const caseOf = (card: MathCard) => cases.find((entry) => entry.label === card.label) ?? null;
  const applyRecipe = (caseId: string) =>
    work(async () => {
      await controller.applyGuidedCase(guideId, caseId, capturedItemVersion(record), { stepId: step.id });
      onReturn();
    });
  const keep = (index: number, request: Record<string, unknown>) =>
    work(async () => {
      setKept(null);
      await controller.flushDrafts(notebookId);
      const baseDocumentId = documentIdOf(controller.viewOf(notebookId));
      await controller.mutateFor(notebookId, 'append_working_step', { ...request, baseDocumentId, profile: PROFILE }, true);
      setKept(index);
    });

  return (
    <>
      {step.cards.length > 0 ? (
        <ol className="guide-cards">
          {step.cards.map((card, index) => {
            const analysis = cardAnalysis(card);
            const recipeCase = card.status === 'passed' ? caseOf(card) : null;
            return (
              <li key={index} className="guide-card" data-status={card.status}>
                <GuideCardHead card={card} />
                {card.status === 'passed' ? <p className="nb-eyebrow">{guideWords.checkedRelation}</p> : null}
                {analysis ? (
                  <section className="data-guide-analysis" aria-label={words.analysisAtSaved}>
                    <p className="nb-eyebrow">{words.analysisAtSaved}</p>
                    {specification ? <AnalysisResult request={analysis.request} result={analysis.result} specification={specification} /> : null}
                  </section>
                ) : null}
                <div className="guide-apply">
                  {recipeCase ? (
                    <Button size="sm" variant="outline" busy={busy || controller.saving} onClick={() => void applyRecipe(recipeCase.id)}>
                      {words.useThisRecipe}
                    </Button>
                  ) : null}
                  {analysis ? (
                    <Button size="sm" variant="ghost" busy={busy || controller.saving} onClick={() => void keep(index, analysis.request)}>
                      {words.keepInWorking}
                    </Button>
                  ) : null}
                  {kept === index ? (
                    <p className="muted" role="status">
                      {words.kept}
                    </p>
                  ) : null}
                </div>
              </li>
            );
          })}
        </ol>
      ) : null}
      {failure ? (
        <p className="guide-error" role="alert">
          {failure}
        </p>
      ) : null}
    </>
  );
}
