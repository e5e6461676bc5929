// The steps of a guide about an argument: each step's checked cards (the
// meaning of the argument, its truth table, a model evaluated or searched
// for, or a proposed proof line checked against the captured proof), and
// the guide's cases as the arguments they propose. A case is applied only
// from the dialog "Review the proposed case", which shows the argument it
// makes; applying it makes a successor argument, and the proof it replaces
// stays among the argument's earlier versions.
import { useEffect } from 'react';
import { MarkdownText } from '../../math/MarkdownText';
import { logicGuideWords as words } from '../../texts/logic-words';
import { TruthTable } from '../../workspaces/logic/LogicWorkspace';
import { EvaluationView, ModelView } from '../../workspaces/logic/ModelView';
import { SignatureView } from '../../workspaces/logic/MeaningView';
import { formulaText, readSymbols, type NamedSymbol } from '../../workspaces/logic/formula-text';
import { ruleName, searchSentence, truthSentence, type RuleDefinition } from '../../workspaces/logic/model';
import { useProfileRules } from '../../workspaces/logic/profile';
import { readMathDocument } from '../document/types';
import { isRecord, textOr, textOrNull } from '../service-values';
import { anchorIsCurrent, type GuideCase, type MathCard, type GuideRecord } from './guide';
import { ReviewedCases } from './ReviewedCases';
import type { NotebookView } from '../controller/view';
import type { GeometryStepProps } from './GeometryGuides';
import { GuideCardHead } from './GuideCardHead';
import { useNotebook } from '../notebook-context';

const member = (value: unknown, key: string): Record<string, unknown> => {
  const found = isRecord(value) ? value[key] : undefined;
  return isRecord(found) ? found : {};
};

// The argument a case proposes, read from its snapshot's proof input
// ("kernel"): the signature, the premises in the order of their keys, the
// goal, and the interpretation the case gives, if any. The meaning card of
// a step holds the same three entries.
export interface ProposedArgument {
  symbols: NamedSymbol[];
  premises: string[];
  goal: string | null;
  interpretation: unknown;
}

export function readProposedArgument(snapshot: unknown): ProposedArgument {
  const kernel = member(snapshot, 'kernel');
  const symbols = readSymbols(kernel.signature);
  const premises = member(kernel, 'premises');
  const values = member(snapshot, 'values');
  return {
    symbols,
    premises: Object.keys(premises)
      .sort()
      .map((key) => formulaText(premises[key], symbols)),
    goal: isRecord(kernel.goal) ? formulaText(kernel.goal, symbols) : null,
    interpretation: 'interpretation' in values ? values.interpretation : null,
  };
}

// A case applies to the proof version the guide captured: once the
// argument has moved on, the guide belongs to its earlier version.
export function capturedProofIsCurrent(view: NotebookView, record: GuideRecord): boolean {
  const captured = member(record.anchor.snapshot, 'proofRef');
  if (typeof captured.versionId !== 'string') return anchorIsCurrent(view, record);
  return readMathDocument(view.mathDocument)?.logic.proofs.some((proof) => proof.versionId === captured.versionId) ?? false;
}

function ArgumentView({ argument }: { argument: ProposedArgument }) {
  return (
    <dl className="guide-case-context logic-proposed">
      <div>
        <dt>{words.premises}</dt>
        <dd>
          {argument.premises.length === 0 ? words.noPremises : null}
          <ol>
            {argument.premises.map((premise, index) => (
              <li key={index}>
                <code>{premise}</code>
              </li>
            ))}
          </ol>
        </dd>
      </div>
      <div>
        <dt>{words.goal}</dt>
        <dd>{argument.goal !== null ? <code>{argument.goal}</code> : words.noGoal}</dd>
      </div>
      {argument.interpretation !== null ? (
        <div>
          <dt>{words.interpretation}</dt>
          <dd>
            <ModelView interpretation={argument.interpretation} symbols={argument.symbols} />
          </dd>
        </div>
      ) : null}
    </dl>
  );
}

// What a card's evidence shows, by its kind (the engines' own records for
// the truth table, the model evaluation and the search).
function CardEvidence({ card, ruleId, entry, rules }: { card: MathCard; ruleId: string; entry: ProposedArgument; rules: readonly RuleDefinition[] }) {
  const evidence = isRecord(card.evidence) ? card.evidence : null;
  if (!evidence) return null;
  if (evidence.kind === 'logicMeaning') {
    const meaning = readProposedArgument({ kernel: evidence });
    return (
      <div className="logic-meaning-card">
        <SignatureView symbols={meaning.symbols} />
        <ArgumentView argument={meaning} />
      </div>
    );
  }
  if (evidence.kind === 'logicProposal') {
    const action = isRecord(evidence.action) ? evidence.action : {};
    const check = isRecord(evidence.check) ? evidence.check : {};
    const diagnostic = isRecord(check.diagnostic) ? textOrNull(check.diagnostic.message) : null;
    return (
      <div className="logic-proposal">
        <p className="nb-eyebrow">{words.proposedLine}</p>
        <p>
          <code>{textOr(action.conclusion)}</code> <span className="muted">{words.ruleOf(ruleName(rules, textOr(member(action, 'rule').id)))}</span>
        </p>
        <p className={check.outcome === 'established' ? 'muted' : 'guide-diagnostic'}>{check.outcome === 'established' ? words.lineEstablished : (diagnostic ?? textOr(check.outcome))}</p>
      </div>
    );
  }
  if (ruleId === 'truth_table') {
    return (
      <>
        <p className="logic-sentence">{truthSentence(evidence)}</p>
        <TruthTable result={evidence} />
      </>
    );
  }
  if (ruleId === 'find_countermodel') {
    return (
      <>
        <p className="logic-sentence">{searchSentence(evidence)}</p>
        {isRecord(evidence.model) ? <ModelView interpretation={evidence.model} symbols={entry.symbols} /> : null}
        {isRecord(evidence.evaluation) ? <EvaluationView evaluation={evidence.evaluation} /> : null}
      </>
    );
  }
  if (ruleId === 'evaluate_model') {
    return (
      <>
        {entry.interpretation !== null ? <ModelView interpretation={entry.interpretation} symbols={entry.symbols} /> : null}
        <EvaluationView evaluation={evidence} />
      </>
    );
  }
  return null;
}

// The whole review of a case in its dialog. `onShown` runs once it is on
// the screen.
function CaseReview({ entry, onShown }: { entry: GuideCase; onShown: () => void }) {
  useEffect(() => {
    onShown();
  }, [onShown]);
  return (
    <div className="logic-case-review" data-case-id={entry.id}>
      <p className="guide-card-label">{entry.label}</p>
      <ArgumentView argument={readProposedArgument(entry.snapshot)} />
    </div>
  );
}

export function LogicGuideStep({ view, record, guide, step, guideId }: GeometryStepProps) {
  const { controller } = useNotebook();
  const captured = readProposedArgument(record.anchor.snapshot);
  const rules = useProfileRules(controller);
  // A card is labelled with its case's label.
  const argumentOfCard = (card: MathCard) => {
    const entry = guide.cases.find((candidate) => candidate.label === card.label);
    return entry ? readProposedArgument(entry.snapshot) : captured;
  };
  return (
    <>
      {step.cards.length > 0 ? (
        <ol className="guide-cards">
          {step.cards.map((card, index) => (
            <li key={index} className="guide-card" data-status={card.status}>
              <GuideCardHead card={card} />
              {card.text ? <MarkdownText text={card.text} /> : null}
              <CardEvidence card={card} ruleId={step.operation.ruleId} entry={argumentOfCard(card)} rules={rules} />
            </li>
          ))}
        </ol>
      ) : null}
      <ReviewedCases
        cases={guide.cases}
        className="guide-logic-cases"
        current={capturedProofIsCurrent(view, record)}
        saving={controller.saving}
        texts={{ review: words.reviewProposedCase, description: words.reviewProposedCaseDescription, apply: words.applyReviewedCase, earlier: words.keepsEarlierArgument }}
        proposal={(entry) => <ArgumentView argument={readProposedArgument(entry.snapshot)} />}
        review={(entry, onShown) => <CaseReview key={entry.id} entry={entry} onShown={onShown} />}
        // A logic case is applied by its guide and case alone: the service
        // checks it against the proof version the guide captured.
        onApply={(entry) => controller.mutateFor(view.notebook.id, 'apply_guided_case', { guideId, caseId: entry.id }, true)}
      />
    </>
  );
}
