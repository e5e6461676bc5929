// The document's saved working steps as the service lists them, and a
// step's conclusion as the Working view and the path so far show it.
import { useEffect, useState } from 'react';
import { MathText } from '../../math/MathText';
import { errorText } from '../../texts/errors';
import type { NotebookController } from '../controller/controller';
import { isRecord } from '../service-values';
import { readWorkingSteps, solutionSetLatex, type WorkingStep } from './working';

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
