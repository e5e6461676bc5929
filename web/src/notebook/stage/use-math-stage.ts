// The state of the current mathematics stage that outlives one panel: the
// parameter preview with its request numbers, the animation of c, the graph
// mode and the typed exact values.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { PreviewAnswer } from '../../bridge';
import type { NotebookController } from '../controller/controller';
import {
  addRational,
  parseRational,
  rationalText,
  rationalToNumber,
  roundedRational,
  sameRational,
  type Rational,
} from '../rational';
import type { GraphMode } from './graph';

export const SLIDER = { min: -2, max: 4, step: 0.1 } as const;
export const ANIMATION_STEPS = 20;
export const ANIMATION_STEP_MS = 200;
export const EXACT_INPUT_MAX = 256;
export const TENTH: Rational = { numerator: '1', denominator: '10' };
export const MINUS_TENTH: Rational = { numerator: '-1', denominator: '10' };

export type { PreviewAnswer };

export interface ParameterPreview {
  value: Rational;
  revisionId: string;
  domain: string;
  answer: PreviewAnswer | null;
}

export function animationStart(accepted: number): number {
  const start = Math.min(SLIDER.max, Math.max(SLIDER.min, accepted));
  return start === SLIDER.max ? SLIDER.min : start;
}

export function animationValue(start: number, step: number): Rational {
  return roundedRational(start + ((SLIDER.max - start) * step) / ANIMATION_STEPS);
}

export function useMathStage(controller: NotebookController, notebookId: string, showGraph: () => void) {
  const view = controller.viewOf(notebookId);
  const revision = view?.mathRevision ?? null;
  const [preview, setPreview] = useState<ParameterPreview | null>(null);
  const [animating, setAnimating] = useState(false);
  const [keeping, setKeeping] = useState(false);
  const [graphMode, setGraphMode] = useState<GraphMode>('features');
  const [typedC, setTypedC] = useState('');
  const [typedX, setTypedX] = useState('');
  const requests = useRef(0);
  // The previewed value not yet sent to be kept. It is cleared as soon as a
  // keep starts, so leaving the slider or the page during that keep does
  // not send the same value twice.
  const pending = useRef<Rational | null>(null);
  const timer = useRef<ReturnType<typeof setInterval> | null>(null);
  const latest = useRef({ revision, preview, animating });
  latest.current = { revision, preview, animating };

  const stopAnimation = useCallback(() => {
    if (timer.current !== null) clearInterval(timer.current);
    timer.current = null;
    setAnimating(false);
  }, []);

  useEffect(() => stopAnimation, [stopAnimation]);

  // A new accepted revision ends the preview and refills x from it.
  const evaluationArgument = view?.evaluation?.argument ?? null;
  useEffect(() => {
    stopAnimation();
    requests.current += 1;
    pending.current = null;
    setPreview(null);
    setTypedC('');
    setTypedX(evaluationArgument ? rationalText(evaluationArgument) : '');
    // Only a change of revision resets the typed values.
  }, [revision?.id, stopAnimation]);

  const previewValue = useCallback(
    (value: Rational) => {
      const current = latest.current.revision;
      if (!current) return;
      const number = ++requests.current;
      const { id: revisionId, domain } = current;
      pending.current = value;
      setPreview((held) =>
        held && held.revisionId === revisionId && sameRational(held.value, value)
          ? held
          : { value, revisionId, domain, answer: null },
      );
      const stillCurrent = () =>
        number === requests.current &&
        latest.current.revision?.id === revisionId &&
        latest.current.revision?.domain === domain &&
        sameRational(latest.current.preview?.value, value);
      controller
        .previewMath(notebookId, revisionId, value, domain)
        .then((preview) => {
          if (!stillCurrent() || preview?.mathRevisionId !== revisionId) return;
          setPreview({ value, revisionId, domain, answer: preview });
        })
        .catch((failure) => {
          if (stillCurrent()) controller.showFailure(failure);
        });
    },
    [controller, notebookId],
  );

  const keep = useCallback(
    async (value?: Rational | null) => {
      stopAnimation();
      const chosen = value ?? pending.current;
      pending.current = null;
      requests.current += 1;
      if (!chosen) {
        setPreview(null);
        return;
      }
      setKeeping(true);
      try {
        await controller.mutateFor(notebookId, 'set_parameter', { parameter: chosen });
      } catch {
        // The controller shows the failure.
      } finally {
        setPreview(null);
        setKeeping(false);
      }
    },
    [controller, notebookId, stopAnimation],
  );

  const keepPending = useCallback(async () => {
    if (pending.current) await keep(pending.current);
  }, [keep]);

  const step = useCallback(
    (by: Rational) => {
      const base = pending.current ?? latest.current.preview?.value ?? latest.current.revision?.parameter;
      if (base) void keep(addRational(base, by));
    },
    [keep],
  );

  const keepTypedC = useCallback(() => {
    const read = parseRational(typedC);
    if (!read.ok) {
      controller.setError(read.error);
      return;
    }
    void keep(read.value);
  }, [controller, keep, typedC]);

  const animate = useCallback(() => {
    if (latest.current.animating) {
      void keep(pending.current);
      return;
    }
    const current = latest.current.revision;
    if (!current) return;
    const start = animationStart(rationalToNumber(current.parameter));
    let count = 0;
    setAnimating(true);
    timer.current = setInterval(() => {
      count += 1;
      const value = animationValue(start, count);
      if (count >= ANIMATION_STEPS) {
        void keep(value);
        return;
      }
      previewValue(value);
    }, ANIMATION_STEP_MS);
  }, [keep, previewValue]);

  const switchDomain = useCallback(async () => {
    const current = latest.current.revision;
    if (!current) return;
    await keepPending();
    await controller
      .mutateFor(notebookId, 'set_domain', { domain: current.domain === 'real' ? 'complex' : 'real' })
      .catch(() => {});
  }, [controller, keepPending, notebookId]);

  const submitX = useCallback(async () => {
    const read = parseRational(typedX);
    if (!read.ok) {
      controller.setError(read.error);
      return;
    }
    await keepPending();
    await controller.mutateFor(notebookId, 'set_evaluation_argument', { value: read.value }).catch(() => {});
  }, [controller, keepPending, notebookId, typedX]);

  const clearX = useCallback(async () => {
    await keepPending();
    await controller.mutateFor(notebookId, 'set_evaluation_argument', { value: null }).catch(() => {});
  }, [controller, keepPending, notebookId]);

  const fitEvaluation = useCallback(() => {
    setGraphMode('evaluation');
    showGraph();
  }, [showGraph]);

  // Before the page is left: a pending preview is kept, else the animation
  // stops.
  const beforeLeave = useCallback(async () => {
    if (pending.current) await keep(pending.current);
    else stopAnimation();
  }, [keep, stopAnimation]);

  const endPreview = useCallback(() => {
    stopAnimation();
    requests.current += 1;
    pending.current = null;
    setPreview(null);
  }, [stopAnimation]);

  return {
    preview,
    animating,
    keeping,
    graphMode,
    setGraphMode,
    typedC,
    setTypedC,
    typedX,
    setTypedX,
    previewValue,
    keep,
    step,
    keepTypedC,
    animate,
    stopAnimation,
    endPreview,
    switchDomain,
    submitX,
    clearX,
    fitEvaluation,
    beforeLeave,
    keepPending,
  };
}

export type MathStage = ReturnType<typeof useMathStage>;
