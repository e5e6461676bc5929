// The steps of a guide about a connected group: each step's checked cards,
// and the guide's cases, which the student may apply to the notebook. A
// connected case is a set of shared values reviewed before it becomes one
// undoable change of the group's context.
import { useState } from 'react';
import { Dialog } from '../../frame/Dialog';
import { MathText } from '../../math/MathText';
import { errorText } from '../../texts/errors';
import { guideWords as words } from '../../texts/notebook-words';
import { Button } from '../../ui/button';
import { useNotebook } from '../notebook-context';
import { isRecord } from '../service-values';
import { connectedResultLatex } from '../../workspaces/connected/results';
import { CaseContextList, ViewerError, evidenceOf, useViewerWork, type ContextCaseStepProps } from './ContextCases';
import { GuideCardHead } from './GuideCardHead';
import { CURRENT_CASE, anchorIsCurrent, connectedAnchorScope, type GuideCase, type GuideStep } from './guide';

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

export function ConnectedGuideStep({ view, record, guide, step, guideId }: ContextCaseStepProps) {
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
                  busy={busy || controller.saving} disabled={!applicable || entry.diagnostic !== null}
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
          <Button busy={busy} disabled={!applicable} onClick={() => (reviewed ? void apply(reviewed) : undefined)}>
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
