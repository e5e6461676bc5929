// Recognition that follows the writing: 700 ms after the ink rests the
// current source revision is read, and a new candidate is taken into the
// draft when the student's own text is not at stake.
import { useEffect } from 'react';
import type { NotebookController } from '../controller/controller';
import { readCandidate } from '../controller/recognition';

export const RECOGNITION_REST_MS = 700;

export function useInkRecognition(controller: NotebookController, notebookId: string): void {
  const view = controller.viewOf(notebookId);
  const sourceId = view?.sourceRevision?.id ?? null;
  const candidate = readCandidate(view?.candidate);
  const attempt = view?.recognition.currentSourceAttempt;
  const attemptKey = attempt ? `${String(attempt.requestId)}:${String(attempt.status)}` : null;
  const available = controller.providers?.recognitionAvailable === true;
  const queued = controller.queue.size;

  useEffect(() => {
    if (!sourceId || !available) return;
    // Ink still being saved holds an automatic request back by itself, so
    // the stroke being drawn is never cut short for one.
    const timer = setTimeout(() => void controller.recognize(false, notebookId).catch(() => {}), RECOGNITION_REST_MS);
    return () => clearTimeout(timer);
  }, [controller, notebookId, sourceId, candidate?.id, attemptKey, available, queued]);

  useEffect(() => {
    if (candidate) void controller.adoptCandidate(candidate, { explicit: false }).catch(() => {});
    // A candidate is considered when it first appears.
  }, [controller, notebookId, candidate?.id]);
}
