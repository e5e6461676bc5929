// "Ask about this …" in the stage: the question takes the context, the
// companion comes into view and its question field takes the focus.
import { useCallback } from 'react';
import { useLayoutContext } from '../../frame/workspace-layout';
import type { NotebookController } from '../controller/controller';
import type { QuestionContext } from './question';

export const QUESTION_FIELD_ID = 'companion-question';

export function useAskAbout(controller: NotebookController): (context: QuestionContext) => void {
  const layout = useLayoutContext();
  return useCallback(
    (context: QuestionContext) => {
      controller.chooseQuestionContext(context);
      void Promise.resolve(layout?.revealCompanion()).then(() =>
        requestAnimationFrame(() => document.getElementById(QUESTION_FIELD_ID)?.focus()),
      );
    },
    [controller, layout],
  );
}
