// The line under a typed draft whose save failed, or while the command queue
// holds a failed command: "Retry save" sends again what is waiting.
import { mathReviewWords as words } from '../texts/notebook-words';
import { Button } from '../ui/button';
import type { DraftBuffer } from './controller/draft-buffer';
import { useNotebook } from './notebook-context';

export function DraftRetry({ buffer }: { buffer: DraftBuffer | null }) {
  const { controller } = useNotebook();
  if (!buffer?.error && !controller.queue.failed) return null;
  return (
    <p role="status" className="draft-error">
      {buffer?.error ? words.draftWaitingToSave : null}{' '}
      <Button variant="outline" size="sm" onClick={() => void controller.retryPending().catch((refusal) => controller.showFailure(refusal))}>
        {words.retrySave}
      </Button>
    </p>
  );
}
