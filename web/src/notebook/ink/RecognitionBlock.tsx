// What the interpretation area says about reading the handwriting: where
// the draft came from, a running attempt (which can be cancelled), its
// failure, and the actions to interpret the writing or load what was read.
import { errorText } from '../../texts/errors';
import { inkWords as words } from '../../texts/notebook-words';
import { Button } from '../../ui/button';
import { STARTING_REQUEST } from '../controller/controller';
import { useNotebook } from '../notebook-context';
import { readCandidate } from '../controller/recognition';
import { isRecord } from '../service-values';

export interface RecognitionBlockProps {
  onInterpret: () => void;
}

export function RecognitionBlock({ onInterpret }: RecognitionBlockProps) {
  const { controller, notebookId } = useNotebook();
  const view = controller.viewOf(notebookId);
  if (!view) return null;
  const buffer = controller.draft(notebookId, 'expression');
  const hasStrokes = (view.sourceRevision?.activeStrokeIds.length ?? 0) > 0;
  const running = controller.recognitionRunning(notebookId);
  const attempt = view.recognition.currentSourceAttempt;
  const candidate = readCandidate(view.candidate);
  const current = candidate !== null && candidate.sourceRevisionId === view.sourceRevision?.id ? candidate : null;
  if (!hasStrokes && !running && !current) return null;
  const requestId =
    controller.recognitionAttempt(notebookId)?.requestId ??
    (isRecord(view.recognition.activeAttempt) ? String(view.recognition.activeAttempt.requestId ?? '') : '');
  const failure = attempt && attempt.error && !running ? errorText(attempt.error, controller.providers?.configuration?.path || null) : null;
  const available = controller.providers?.recognitionAvailable === true;

  return (
    <section className="recognition-block" aria-label={words.mathematicalReading}>
      <p className="nb-eyebrow">{buffer?.origin.kind === 'ink' ? words.fromHandwriting : words.mathematicalReading}</p>
      {running ? (
        <div className="ink-status-line">
          <p className="muted">{words.interpretingYourWriting}</p>
          {requestId && requestId !== STARTING_REQUEST ? (
            <Button variant="ghost" size="sm" onClick={() => void controller.cancel(requestId, notebookId)}>
              {words.cancelInterpretation}
            </Button>
          ) : null}
        </div>
      ) : null}
      {failure ? <p className="foundation-error">{failure}</p> : null}
      <div className="transcription-actions">
        {hasStrokes && !running ? (
          <Button variant="outline" size="sm" disabled={!available} onClick={onInterpret}>
            {words.interpretWriting}
          </Button>
        ) : null}
        {current && current.latex !== (buffer?.text ?? '') ? (
          <Button
            variant="outline"
            size="sm"
            onClick={() => void controller.adoptCandidate(current, { explicit: true }).catch((refusal) => controller.showFailure(refusal))}
          >
            {words.loadInterpretation}
          </Button>
        ) : null}
      </div>
    </section>
  );
}
