// A saved guide in the stage: its steps one at a time, the checked cards of
// each step, and the step's cases seen through the polynomial lenses, with
// the one that may be applied to the notebook. Guides about a connected
// group, a plain item, a function, a construction, an argument or a domain
// investigation (data among them) show their steps in viewers of their own.
import { useState } from 'react';
import { MarkdownText } from '../../math/MarkdownText';
import { MathText } from '../../math/MathText';
import { errorText } from '../../texts/errors';
import { companionWords, guideWords as words } from '../../texts/notebook-words';
import { Button } from '../../ui/button';
import { useAskAbout } from '../companion/ask';
import { guideStepContext } from '../companion/question';
import { useNotebook } from '../notebook-context';
import type { NotebookView } from '../controller/view';
import type { LatestRead } from '../latest-read';
import type { Lens } from '../routes';
import { ConnectedGuideStep } from './ConnectedGuides';
import { ScalarGuideStep } from './ScalarGuides';
import { GeometryGuideStep } from './GeometryGuides';
import { LogicGuideStep } from './LogicGuides';
import { IntegersGuideStep } from './IntegersGuides';
import { SequencesGuideStep } from './SequencesGuides';
import { CountingGuideStep } from './CountingGuides';
import { ProbabilityGuideStep } from './ProbabilityGuides';
import { DataGuideStep } from './DataGuides';
import { LensPanel, LensTabs } from './CurrentMath';
import {
  anchorIsCurrent,
  drawsPolynomialCases,
  guideViewerKind,
  polynomialEvidence,
  readCaseSnapshot,
  stepCases,
  type GuideCase,
  type GuidePosition,
  type GuideRecord,
  type GuideStep,
  type MathCard,
  type ResolvedGuide,
} from './guide';
import type { GraphMode } from './graph';
import './guide.css';
import { GuideCardHead } from './GuideCardHead';

// The lenses a saved case is seen through (its connections are the
// current mathematics' own).
const GUIDE_LENSES: readonly Lens[] = ['graph', 'forms', 'roots', 'geometry'];
const GUIDE_LENS_PREFIX = 'guide-lens';

const lensOfStep = (step: GuideStep): Lens => (GUIDE_LENSES as readonly string[]).includes(step.lens) ? (step.lens as Lens) : 'graph';

function CardDetails({ card, step, cases, polynomial }: { card: MathCard; step: GuideStep; cases: GuideCase[]; polynomial: boolean }) {
  const evidence = polynomial ? polynomialEvidence(card, step.operation.ruleId) : null;
  if (card.prerequisites.length === 0 && evidence === null) {
    return (
      <details className="guide-card-details">
        <summary>{words.caseContext}</summary>
        <ul>
          {cases.map((entry) => (
            <li key={entry.id}>{entry.label}</li>
          ))}
        </ul>
      </details>
    );
  }
  return (
    <details className="guide-card-details">
      <summary>{words.conditionsAndEvidence}</summary>
      {card.prerequisites.length > 0 ? (
        <p>
          {words.prerequisites}: {card.prerequisites.map((name) => name.replace(/_/g, ' ')).join(', ')}
        </p>
      ) : null}
      {evidence && evidence.values.length > 0 ? (
        <ul className="guide-evidence">
          {evidence.values.map(([symbol, value]) => (
            <li key={symbol}>
              <MathText text={`${symbol} = ${value}`} />
            </li>
          ))}
        </ul>
      ) : null}
      {evidence?.sentence ? <p>{evidence.sentence}</p> : null}
    </details>
  );
}

function GuideCards({ step, cases, polynomial }: { step: GuideStep; cases: GuideCase[]; polynomial: boolean }) {
  if (step.cards.length === 0) return null;
  return (
    <ol className="guide-cards">
      {step.cards.map((card, index) => (
        <li key={index} className="guide-card" data-status={card.status}>
          <GuideCardHead card={card} />
          {card.status === 'passed' ? <p className="nb-eyebrow">{words.checkedRelation}</p> : null}
          {card.latex ? <MathText text={card.latex} display /> : null}
          {card.text ? <MarkdownText text={card.text} /> : null}
          <CardDetails card={card} step={step} cases={cases} polynomial={polynomial} />
        </li>
      ))}
    </ol>
  );
}

// The step's cases; the one viewed can be applied while the guide belongs
// to the mathematics on the page.
function CaseView({
  guideId,
  record,
  step,
  cases,
  current,
}: {
  guideId: string;
  record: GuideRecord;
  step: GuideStep;
  cases: GuideCase[];
  current: boolean;
}) {
  const { controller } = useNotebook();
  const [chosen, setChosen] = useState<string | null>(null);
  const [lens, setLens] = useState<Lens>(() => lensOfStep(step));
  const [graphMode, setGraphMode] = useState<GraphMode>('features');
  const [applying, setApplying] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const viewed = cases.find((entry) => entry.id === chosen) ?? cases[0] ?? null;
  if (!viewed) return null;
  const snapshot = readCaseSnapshot(viewed);

  const apply = async () => {
    setApplying(true);
    setFailure(null);
    try {
      await controller.applyGuidedCase(guideId, viewed.id, record.anchor.mathRevisionId);
    } catch (refusal) {
      setFailure(errorText(refusal));
    } finally {
      setApplying(false);
    }
  };

  return (
    <section className="guide-visual" aria-label={words.viewing}>
      <div className="guide-cases" role="group" aria-label={words.guideCases}>
        <span className="nb-eyebrow">{words.viewing}</span>
        {cases.map((entry) => (
          <Button
            key={entry.id}
            size="sm"
            variant={entry.id === viewed.id ? 'secondary' : 'ghost'}
            aria-pressed={entry.id === viewed.id}
            data-case-id={entry.id}
            onClick={() => setChosen(entry.id)}
          >
            {entry.label}
          </Button>
        ))}
      </div>
      {drawsPolynomialCases(record) ? (
        <>
          <LensTabs lens={lens} onLens={setLens} lenses={GUIDE_LENSES} idPrefix={GUIDE_LENS_PREFIX} />
          {snapshot ? (
            <LensPanel
              lens={lens}
              onLens={setLens}
              result={snapshot.result}
              evaluation={snapshot.evaluation}
              graphMode={graphMode}
              onGraphMode={setGraphMode}
              idPrefix={GUIDE_LENS_PREFIX}
            />
          ) : null}
        </>
      ) : (
        <p className="muted">{words.needsCompatibleProfile}</p>
      )}
      {viewed.diagnostic ? <p className="guide-diagnostic">{errorText(viewed.diagnostic)}</p> : null}
      <div className="guide-apply">
        <Button
          variant="outline"
          size="sm"
          busy={controller.saving || applying} disabled={!current || viewed.diagnostic !== null}
          onClick={() => void apply()}
        >
          {words.applyThisCase}
        </Button>
        {!current ? <p className="muted">{words.keepsEarlierContext}</p> : null}
      </div>
      {failure ? (
        <p className="guide-error" role="alert">
          {failure}
        </p>
      ) : null}
    </section>
  );
}

function GuideViewer({
  view,
  record,
  guide,
  position,
  onClose,
}: {
  view: NotebookView;
  record: GuideRecord;
  guide: ResolvedGuide;
  position: GuidePosition;
  onClose: () => void;
}) {
  const { controller } = useNotebook();
  const askAbout = useAskAbout(controller);
  const count = guide.steps.length;
  const index = Math.max(0, guide.steps.findIndex((entry) => entry.id === position.stepId));
  const step = guide.steps[index];
  const cases = stepCases(guide, step);
  const polynomial = drawsPolynomialCases(record);
  const kind = guideViewerKind(record);
  const go = (at: number) => void controller.setGuideView({ guideId: position.guideId, stepId: guide.steps[at].id, open: true });
  return (
    <article className="guide-viewer" data-guide-id={position.guideId}>
      <header className="guide-header">
        <p className="nb-eyebrow">{words.savedGuide(count)}</p>
        <div role="heading" aria-level={1} className="guide-title">
          <MarkdownText text={guide.title} />
        </div>
        <Button variant="ghost" size="sm" onClick={onClose}>
          {words.returnToNotebook}
        </Button>
      </header>
      <nav className="guide-nav" aria-label={words.guideSteps}>
        <Button variant="outline" size="sm" disabled={index === 0} onClick={() => go(index - 1)}>
          {words.previous}
        </Button>
        <span className="guide-position">{words.stepPosition(index + 1, count)}</span>
        <Button variant="outline" size="sm" disabled={index === count - 1} onClick={() => go(index + 1)}>
          {words.next}
        </Button>
      </nav>
      <section className="guide-step" data-step-id={step.id} data-step-status={step.status}>
        <div role="heading" aria-level={2} className="guide-step-title">
          <MarkdownText text={step.title} />
        </div>
        <MarkdownText text={step.explanation} className="guide-explanation" />
        {step.diagnostic ? <p className="guide-diagnostic">{errorText(step.diagnostic)}</p> : null}
        <Button variant="ghost" size="sm" onClick={() => askAbout(guideStepContext(position.guideId, step.id))}>
          {companionWords.askAboutStep}
        </Button>
        {kind === 'connected' ? (
          <ConnectedGuideStep key={step.id} view={view} record={record} guide={guide} step={step} guideId={position.guideId} />
        ) : kind === 'scalar' ? (
          <ScalarGuideStep key={step.id} view={view} record={record} guide={guide} step={step} guideId={position.guideId} />
        ) : kind === 'geometry' ? (
          <GeometryGuideStep key={step.id} view={view} record={record} guide={guide} step={step} guideId={position.guideId} />
        ) : kind === 'logic' ? (
          <LogicGuideStep key={step.id} view={view} record={record} guide={guide} step={step} guideId={position.guideId} />
        ) : kind === 'integer' ? (
          <IntegersGuideStep key={step.id} guide={guide} step={step} />
        ) : kind === 'sequence' ? (
          <SequencesGuideStep key={step.id} guide={guide} step={step} />
        ) : kind === 'counting' ? (
          <CountingGuideStep key={step.id} record={record} guide={guide} step={step} />
        ) : kind === 'probability' ? (
          <ProbabilityGuideStep key={step.id} record={record} guide={guide} step={step} />
        ) : kind === 'data' ? (
          <DataGuideStep key={step.id} record={record} guide={guide} step={step} guideId={position.guideId} onReturn={onClose} />
        ) : (
          <>
            <GuideCards step={step} cases={cases} polynomial={polynomial} />
            {/* A new step fades its visual in: the key starts it afresh. */}
            <CaseView
              key={step.id}
              guideId={position.guideId}
              record={record}
              step={step}
              cases={cases}
              current={anchorIsCurrent(view, record)}
            />
          </>
        )}
      </section>
    </article>
  );
}

// The stage while the notebook's guide is open.
export function GuideStage({
  view,
  position,
  read,
  onClose,
}: {
  view: NotebookView;
  position: GuidePosition;
  read: LatestRead<GuideRecord> | null;
  onClose: (position: GuidePosition) => void;
}) {
  const close = () => onClose(position);
  if (!read) {
    return (
      <p className="guide-opening" role="status">
        {words.opening}
      </p>
    );
  }
  const record = read.value;
  const guide = record?.result;
  if (!record || !guide || guide.steps.length === 0) {
    return (
      <div className="guide-unavailable">
        <p>{words.couldNotOpen}</p>
        <Button variant="outline" onClick={close}>
          {words.returnToNotebook}
        </Button>
      </div>
    );
  }
  return <GuideViewer view={view} record={record} guide={guide} position={position} onClose={close} />;
}
