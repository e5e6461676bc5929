// The Working view of a scalar item: the next statement with its premise,
// relationship and rule, kept as a checked step, and the document's saved
// steps with their stored checks.
import { useEffect, useRef, useState } from 'react';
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
  type StepOutcome,
  type WorkingRelation,
  type WorkingRule,
  type WorkingStep,
} from './working';
import { StepConclusion, useWorkingSteps } from './WorkingSteps';

export function EvidenceLine({ parts }: { parts: EvidencePart[] }) {
  return (
    <li>
      {parts.map((part, index) => (typeof part === 'string' ? <span key={index}>{part}</span> : <MathText key={index} text={part.tex} />))}
    </li>
  );
}

// What a saved step's check came to, marked as a right or a wrong line is.
function StepOutcomeMark({ outcome }: { outcome: StepOutcome }) {
  return <span className={`working-mark working-mark-${outcome}`}>{outcomeWord(outcome)}</span>;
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
  // Each stored check is read once; `shown` holds the steps whose check is open.
  const [checks, setChecks] = useState<Record<string, unknown[]>>({});
  const [shown, setShown] = useState<Set<string>>(new Set());
  // A step's check is read as the step is listed, so that the list says
  // what each check came to; a read that failed is tried again by
  // "Inspect the check".
  const asked = useRef(new Set<string>());
  const keepButton = useRef<HTMLButtonElement>(null);
  const nextField = useRef<HTMLInputElement>(null);
  useEffect(() => {
    for (const step of steps) {
      if (asked.current.has(step.id)) continue;
      asked.current.add(step.id);
      controller.call('read_working_step', { notebookId, stepId: step.id }).then(
        (answer) => setChecks((current) => ({ ...current, [step.id]: Array.isArray(answer?.evidence) ? answer.evidence : [] })),
        () => asked.current.delete(step.id),
      );
    }
  }, [steps, controller, notebookId]);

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
    void run(async () => {
      await controller.flushDrafts(notebookId);
      await controller.mutateFor(
        notebookId,
        'append_working_step',
        { item: premise, baseDocumentId: documentIdOf(controller.viewOf(notebookId)), conclusion: text, relation, rule: sent.rule },
        true,
      );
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
      const answer = await controller.call('read_working_step', { notebookId, stepId: step.id });
      setChecks((current) => ({ ...current, [step.id]: Array.isArray(answer?.evidence) ? answer.evidence : [] }));
      setShown(next);
    });
  };

  const symbolName = (symbolId: string) =>
    detail.context?.symbols.find((symbol) => symbol.id === symbolId)?.name ?? detail.capability.result?.targetName ?? symbolId;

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
      </form>
      <h3 id="item-working-heading" className="nb-eyebrow">
        {words.savedAttempts(count)}
      </h3>
      <ol className="working-steps" aria-label={words.savedWorking}>
        {steps.map((step) => {
          const ref = step.conclusion.ref;
          const checked = checks[step.id];
          return (
            <li key={step.id} className="working-step">
              <p className="working-step-head">
                <span className="nb-eyebrow">
                  {words.relations[step.relation] ?? step.relation}
                  {step.premisesCurrent ? null : words.earlierPremises}
                </span>
                {checked ? <StepOutcomeMark outcome={stepOutcome(checked)} /> : null}
              </p>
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
