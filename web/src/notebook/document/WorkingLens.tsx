// The Working view of a scalar item: the next statement with its premise,
// relationship and rule, kept as a checked step, and the document's saved
// steps with their stored checks.
import { useRef, useState } from 'react';
import { MathText } from '../../math/MathText';
import { companionWords, workingWords as words } from '../../texts/notebook-words';
import { Button, busyControl } from '../../ui/button';
import { useAskAbout } from '../companion/ask';
import { workingStepContext } from '../companion/question';
import { useNotebook } from '../notebook-context';
import { documentIdOf } from './commands';
import { leading, type ItemDetail, type ItemRef, type ItemSummary, type MathDocumentView } from './types';
import {
  PREMISE_LABEL_CHARACTERS,
  WORKING_LINE_MAX,
  WORKING_RELATIONS,
  WORKING_RULES,
  currentPremise,
  evidenceLines,
  outcomeWord,
  stepOutcome,
  workingRulePayload,
  type EvidencePart,
  type WorkingRelation,
  type WorkingRule,
  type WorkingStep,
} from './working';
import { StepConclusion, StepHead, useStepChecks, useWorkingSteps } from './WorkingSteps';

export function EvidenceLine({ parts }: { parts: EvidencePart[] }) {
  return (
    <li>
      {parts.map((part, index) => (typeof part === 'string' ? <span key={index}>{part}</span> : <MathText key={index} text={part.tex} />))}
    </li>
  );
}

// A choice among fixed names, each shown by its word.
function NamedChoice<Name extends string>({
  label,
  names,
  labels,
  value,
  onChange,
}: {
  label: string;
  names: readonly Name[];
  labels: Record<string, string>;
  value: Name;
  onChange: (name: Name) => void;
}) {
  return (
    <label className="field">
      <span>{label}</span>
      <select value={value} onChange={(event) => onChange(names.find((name) => name === event.target.value) ?? value)}>
        {names.map((name) => (
          <option key={name} value={name}>
            {labels[name]}
          </option>
        ))}
      </select>
    </label>
  );
}

export function WorkingLens({
  document,
  items,
  item,
  detail,
  busy,
  run,
  onFailure,
  onContext,
}: {
  document: MathDocumentView;
  items: readonly ItemSummary[];
  item: ItemSummary;
  detail: ItemDetail;
  busy: boolean;
  run: (work: () => Promise<unknown>) => Promise<void>;
  onFailure: (text: string | null) => void;
  onContext: (changes: Record<string, unknown>) => Promise<unknown>;
}) {
  const { controller, notebookId } = useNotebook();
  // What the student chose last: the change not yet sent over the stored view.
  const saved = { ...(document.selectedItemId === item.itemId ? document.itemView : null), ...controller.pendingView(notebookId, 'working', item.itemId) };
  const ref: ItemRef = { itemId: item.itemId, versionId: item.versionId };
  const premise = currentPremise(saved.workingPremise, document.document.items, ref);
  const [text, setText] = useState(typeof saved.workingDraft === 'string' ? saved.workingDraft : '');
  const [relation, setRelation] = useState<WorkingRelation>(
    WORKING_RELATIONS.find((name) => name === saved.workingRelation) ?? 'equivalent',
  );
  const [rule, setRule] = useState<WorkingRule>(WORKING_RULES.find((name) => name === saved.workingRule) ?? '');
  const [argument, setArgument] = useState(typeof saved.workingTerm === 'string' ? saved.workingTerm : '');
  const [pages, setPages] = useState(1);
  const askAbout = useAskAbout(controller);
  const documentId = document.document.id;
  const listed = useWorkingSteps(controller, notebookId, documentId, pages, onFailure);
  const steps = listed?.documentId === documentId ? listed.steps : (listed?.steps ?? []);
  // Each stored check is read once, as its step is listed; a read that
  // failed is tried again by "Inspect the check". `shown` holds the steps
  // whose check is open.
  const { checks, read: readCheck } = useStepChecks(controller, notebookId, steps);
  const [shown, setShown] = useState<Set<string>>(new Set());
  const keepButton = useRef<HTMLButtonElement>(null);
  const nextField = useRef<HTMLInputElement>(null);
  // The step just kept, found as the one the list did not hold before: its
  // outcome is said once, where the student keeps writing.
  const [kept, setKept] = useState<{ before: ReadonlySet<string>; statement: string } | null>(null);
  const keptStep = kept ? steps.find((step) => !kept.before.has(step.id)) : undefined;
  const keptCheck = keptStep ? checks[keptStep.id] : undefined;
  const keptSaid = kept && keptCheck ? words.keptOutcome(kept.statement, outcomeWord(stepOutcome(keptCheck))) : '';

  const patch = (changes: Record<string, unknown>) => controller.editView(notebookId, 'working', item.itemId, changes);

  // Items a step continued from are not in the item list: they are named by
  // the statement that concluded them.
  const premiseOptions = items.map((entry) => ({ itemId: entry.itemId, label: entry.authoredText }));
  if (!premiseOptions.some((entry) => entry.itemId === premise.itemId)) {
    const step = steps.find((entry) => entry.conclusion.ref?.itemId === premise.itemId);
    premiseOptions.push({ itemId: premise.itemId, label: step?.conclusion.authoredText ?? '' });
  }

  const keep = () => {
    const sent = workingRulePayload(rule, argument);
    if (!sent.ok) {
      onFailure(sent.error);
      return;
    }
    const before = new Set(steps.map((step) => step.id));
    const statement = text.trim();
    setKept(null);
    void run(async () => {
      await controller.flushDrafts(notebookId);
      await controller.mutateFor(
        notebookId,
        'append_working_step',
        { item: premise, baseDocumentId: documentIdOf(controller.viewOf(notebookId)), conclusion: text, relation, rule: sent.rule },
        true,
      );
      setKept({ before, statement });
      setText('');
      controller.editView(notebookId, 'working', item.itemId, { workingDraft: '' });
      // The emptied statement leaves nothing to keep: the focus goes where
      // the next step is written, not to the page.
      if (window.document.activeElement === keepButton.current) nextField.current?.focus();
    });
  };

  const inspect = (step: WorkingStep) => {
    const next = new Set(shown);
    if (next.has(step.id)) {
      next.delete(step.id);
      setShown(next);
      return;
    }
    next.add(step.id);
    if (step.id in checks) {
      setShown(next);
      return;
    }
    void run(async () => {
      await readCheck(step.id);
      setShown(next);
    });
  };

  const symbolName = (symbolId: string) => detail.context?.symbols.find((symbol) => symbol.id === symbolId)?.name;

  const context = detail.context;
  const count = document.document.workingStepIds.length;

  return (
    <section className="item-working" aria-labelledby="item-working-heading">
      <form
        className="working-next"
        onSubmit={(event) => {
          event.preventDefault();
          if (text.trim() !== '' && !busy) keep();
        }}
      >
        <label className="field">
          <span>{words.startingFrom}</span>
          <select
            value={premise.itemId}
            {...busyControl(busy)}
            onChange={(event) => {
              const chosen = document.document.items.find((entry) => entry.itemId === event.target.value);
              if (chosen) patch({ workingPremise: chosen });
            }}
          >
            {premiseOptions.map((entry) => (
              <option key={entry.itemId} value={entry.itemId}>
                {leading(entry.label, PREMISE_LABEL_CHARACTERS)}
              </option>
            ))}
          </select>
        </label>
        <label className="field">
          <span>{words.nextStatement}</span>
          <input
            ref={nextField}
            type="text"
            maxLength={WORKING_LINE_MAX}
            placeholder={words.writeNextStep}
            value={text}
            onChange={(event) => {
              setText(event.target.value);
              controller.editView(notebookId, 'working', item.itemId, { workingDraft: event.target.value });
            }}
          />
        </label>
        <NamedChoice
          label={words.relationship}
          names={WORKING_RELATIONS}
          labels={words.relations}
          value={relation}
          onChange={(chosen) => {
            setRelation(chosen);
            controller.editView(notebookId, 'working', item.itemId, { workingRelation: chosen });
          }}
        />
        <NamedChoice
          label={words.rule}
          names={WORKING_RULES}
          labels={words.rules}
          value={rule}
          onChange={(chosen) => {
            setRule(chosen);
            patch({ workingRule: chosen });
          }}
        />
        {rule !== '' ? (
          <label className="field">
            <span>{rule === 'add_both_sides' ? words.expressionToAdd : words.nonzeroMultiplier}</span>
            <input
              type="text"
              maxLength={WORKING_LINE_MAX}
              value={argument}
              onChange={(event) => {
                setArgument(event.target.value);
                patch({ workingTerm: event.target.value });
              }}
            />
          </label>
        ) : null}
        <Button ref={keepButton} type="submit" size="sm" busy={busy} disabled={text.trim() === ''}>
          {words.keepAndCheck}
        </Button>
        <p className="working-kept" role="status">
          {keptSaid}
        </p>
      </form>
      <h2 id="item-working-heading" className="nb-eyebrow">
        {words.savedAttempts(count)}
      </h2>
      <ol className="working-steps" aria-label={words.savedWorking}>
        {steps.map((step) => {
          const ref = step.conclusion.ref;
          const checked = checks[step.id];
          return (
            <li key={step.id} className="working-step">
              <StepHead step={step} check={checked} />
              <StepConclusion conclusion={step.conclusion} />
              <div className="working-step-actions">
                <Button
                  size="sm"
                  variant="ghost"
                  busy={busy}
                  onClick={() =>
                    void run(() =>
                      controller.mutateFor(
                        notebookId,
                        'remove_working_step',
                        { stepId: step.id, baseDocumentId: documentIdOf(controller.viewOf(notebookId)) },
                        true,
                      ),
                    )
                  }
                >
                  {words.removeStep}
                </Button>
                <Button size="sm" variant="ghost" aria-expanded={shown.has(step.id)} onClick={() => inspect(step)}>
                  {words.inspectCheck}
                </Button>
                <Button size="sm" variant="ghost" onClick={() => askAbout(workingStepContext(step.id))}>
                  {companionWords.askAboutStep}
                </Button>
                {ref && step.premisesCurrent ? (
                  <Button size="sm" variant="ghost" busy={busy} onClick={() => patch({ workingPremise: ref })}>
                    {words.continueFromHere}
                  </Button>
                ) : null}
                {ref && context ? (
                  <Button
                    size="sm"
                    variant="ghost"
                    busy={busy}
                    onClick={() =>
                      void onContext({
                        assumptions: [
                          ...context.assumptions.filter((entry) => entry.itemId !== ref.itemId || entry.versionId !== ref.versionId),
                          ref,
                        ],
                      })
                    }
                  >
                    {words.useAsAssumption}
                  </Button>
                ) : null}
              </div>
              {checked && shown.has(step.id)
                ? checked.map((evidence, index) => {
                    const shownCheck = evidenceLines(evidence, symbolName);
                    return (
                      <div key={index} className="working-evidence">
                        <p className="working-outcome">{shownCheck.outcome}</p>
                        <ul>
                          {shownCheck.lines.map((parts, line) => (
                            <EvidenceLine key={line} parts={parts} />
                          ))}
                        </ul>
                      </div>
                    );
                  })
                : null}
            </li>
          );
        })}
      </ol>
      {listed?.nextCursor !== null && listed?.nextCursor !== undefined ? (
        <Button size="sm" variant="outline" onClick={() => setPages(pages + 1)}>
          {words.loadEarlier}
        </Button>
      ) : null}
    </section>
  );
}
