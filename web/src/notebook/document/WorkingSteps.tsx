// The document's saved working steps as the service lists them, and a
// step's conclusion as the Working view and the path so far show it.
import { useCallback, useEffect, useRef, useState } from 'react';
import { MathText } from '../../math/MathText';
import { errorText } from '../../texts/errors';
import { workingWords } from '../../texts/notebook-words';
import { Button } from '../../ui/button';
import type { NotebookController } from '../controller/controller';
import { useNotebook } from '../notebook-context';
import { isRecord } from '../service-values';
import {
  outcomeWord,
  readWorkingSteps,
  solutionSetLatex,
  stepOutcome,
  type StepOutcome,
  type WorkingStep,
} from './working';

// The document's steps, page after page up to `pages`; a newer document
// replaces the read of an older one.
export function useWorkingSteps(controller: NotebookController, notebookId: string, documentId: string, pages: number, onFailure: (text: string) => void) {
  const [read, setRead] = useState<{ documentId: string; steps: WorkingStep[]; nextCursor: number | null } | null>(null);
  useEffect(() => {
    let live = true;
    (async () => {
      const steps: WorkingStep[] = [];
      let cursor: number | null = 0;
      for (let page = 0; page < pages && cursor !== null; page += 1) {
        const answer = readWorkingSteps(await controller.call('list_working_steps', { notebookId, documentId, cursor }));
        steps.push(...answer.steps);
        cursor = answer.nextCursor;
      }
      if (live) setRead({ documentId, steps, nextCursor: cursor });
    })().catch((refusal) => {
      if (live) onFailure(errorText(refusal));
    });
    return () => {
      live = false;
    };
  }, [controller, notebookId, documentId, pages, onFailure]);
  return read;
}

// The stored check of each listed step, read once as the step is listed, so
// that every list of the steps says what each check came to; a read that
// failed is read again by `read`.
export function useStepChecks(controller: NotebookController, notebookId: string, steps: readonly WorkingStep[]) {
  const [checks, setChecks] = useState<Record<string, unknown[]>>({});
  const asked = useRef(new Set<string>());
  const read = useCallback(
    async (stepId: string) => {
      asked.current.add(stepId);
      try {
        const answer = await controller.call('read_working_step', { notebookId, stepId });
        setChecks((current) => ({ ...current, [stepId]: Array.isArray(answer?.evidence) ? answer.evidence : [] }));
      } catch (refusal) {
        asked.current.delete(stepId);
        throw refusal;
      }
    },
    [controller, notebookId],
  );
  useEffect(() => {
    for (const step of steps) if (!asked.current.has(step.id)) read(step.id).catch(() => undefined);
  }, [steps, read]);
  return { checks, read };
}

// What a saved step's check came to, marked as a right or a wrong line is.
export function StepOutcomeMark({ outcome }: { outcome: StepOutcome }) {
  return <span className={`working-mark working-mark-${outcome}`}>{outcomeWord(outcome)}</span>;
}

// A saved step's head: its relation and, once its check is read, what the
// check came to.
export function StepHead({ step, check }: { step: WorkingStep; check: readonly unknown[] | undefined }) {
  return (
    <p className="working-step-head">
      <span className="nb-eyebrow">
        {workingWords.relations[step.relation] ?? step.relation}
        {step.premisesCurrent ? null : workingWords.earlierPremises}
      </span>
      {check ? <StepOutcomeMark outcome={stepOutcome(check)} /> : null}
    </p>
  );
}

export function StepConclusion({ conclusion }: { conclusion: WorkingStep['conclusion'] }) {
  if (conclusion.authoredText !== undefined) return <p className="working-conclusion">{conclusion.authoredText}</p>;
  const value = conclusion.value;
  const latex = conclusion.notation ?? (isRecord(value) && typeof value.notation === 'string' ? value.notation : solutionSetLatex(value));
  return latex ? (
    <p className="working-conclusion">
      <MathText text={latex} />
    </p>
  ) : null;
}

// Steps of a document are read this many pages deep by a workspace.
export const WORKSPACE_WORKING_PAGES = 4;

// A workspace's own Working: the document's steps that rest on one of its
// items (`members`, item ids), each shown by `latexOf` or as its conclusion,
// with a button that removes it.
export function KeptSteps({
  documentId,
  members,
  latexOf,
  className,
  heading,
  empty,
  busy = false,
  onRemove,
  onFailure,
}: {
  documentId: string;
  members: ReadonlySet<string>;
  latexOf: (step: WorkingStep) => string | null;
  className: string;
  heading: string;
  empty: string;
  busy?: boolean;
  onRemove: (stepId: string) => void;
  onFailure: (text: string) => void;
}) {
  const { controller, notebookId } = useNotebook();
  const read = useWorkingSteps(controller, notebookId, documentId, WORKSPACE_WORKING_PAGES, onFailure);
  const steps = (read?.steps ?? []).filter((step) => (step.premises ?? []).some((premise) => members.has(premise.itemId)));
  return (
    <section className={className} aria-label={heading}>
      <p className="nb-eyebrow">{heading}</p>
      {steps.length === 0 ? <p className="muted">{empty}</p> : null}
      <ol>
        {steps.map((step) => {
          const latex = latexOf(step);
          return (
            <li key={step.id}>
              {latex ? <MathText text={latex} /> : <StepConclusion conclusion={step.conclusion} />}
              <Button size="sm" variant="ghost" busy={busy} onClick={() => onRemove(step.id)}>
                {workingWords.removeStep}
              </Button>
            </li>
          );
        })}
      </ol>
    </section>
  );
}
