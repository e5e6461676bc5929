// The conversation with the tutor: the notebook's messages, oldest first,
// and the answer that is streaming now.
import { useEffect, useRef, useState } from 'react';
import { MarkdownText } from '../../math/MarkdownText';
import { companionWords as words } from '../../texts/notebook-words';
import { Button, cn } from '../../ui/button';
import { STARTING_REQUEST, type LiveTutor } from '../controller/controller';
import type { Message, NotebookView } from '../controller/view';
import { errorText } from '../../texts/errors';
import { guideSummary } from '../stage/guide';
import { useRevisionInspection } from '../stage/History';
import type { MathStage } from '../stage/use-math-stage';
import { canContinue, guideMessageActions, isLive, isTutor, messageEnding, messageGuideStep } from './question';
import { useNotebook } from '../notebook-context';

export type OpenGuide = (guideId: string, stepId?: string | null) => void;

// A streaming answer is typeset again at most this often.
const LIVE_RENDER_MS = 50;

// The newest text, taken at most once per interval; the last one always
// arrives.
function useThrottledText(text: string, interval: number): string {
  const [shown, setShown] = useState(text);
  const last = useRef(0);
  useEffect(() => {
    if (text === shown) return;
    const wait = last.current + interval - Date.now();
    const take = () => {
      last.current = Date.now();
      setShown(text);
    };
    if (wait <= 0) {
      take();
      return;
    }
    const timer = setTimeout(take, wait);
    return () => clearTimeout(timer);
  }, [text, shown, interval]);
  return shown;
}

function MessageBody({ message, guideWaiting }: { message: Message; guideWaiting: boolean }) {
  if (message.guideId && isLive(message)) {
    return <p className="muted">{guideWaiting ? words.guideWaitingToSave : words.preparingGuide}</p>;
  }
  if (message.status === 'failed' && !message.text) return <p className="muted">{words.requestNotCompleted}</p>;
  return <MarkdownText text={message.text ?? ''} />;
}

function MessageEntry({
  view,
  message,
  guideWaiting,
  onOpenGuide,
  onViewContext,
}: {
  view: NotebookView;
  message: Message;
  guideWaiting: boolean;
  onOpenGuide: OpenGuide;
  // Opens the mathematical revision the message was asked about.
  onViewContext: (mathRevisionId: string) => void;
}) {
  const { controller } = useNotebook();
  const tutor = isTutor(message);
  const ending = messageEnding(message);
  const busy = controller.tutorBusy;
  const guide = message.guideId ? guideSummary(view, message.guideId) : null;
  const guideActions = guideMessageActions(message, guide?.checkStatus ?? null);
  const step = messageGuideStep(message);
  const guideId = message.guideId ?? '';
  return (
    <li className={cn('companion-message', tutor ? 'companion-message-tutor' : 'companion-message-student')} data-message-id={message.id}>
      <p className="nb-eyebrow companion-speaker">{tutor ? words.tutor : words.student}</p>
      <MessageBody message={message} guideWaiting={guideWaiting} />
      {guide?.diagnostic ? <p className="companion-ending companion-guide-diagnostic">{errorText(guide.diagnostic)}</p> : null}
      {ending ? <p className="companion-ending">{ending}</p> : null}
      <div className="companion-message-actions">
        {guideActions.open ? (
          <Button size="sm" variant="outline" onClick={() => onOpenGuide(guideId)}>
            {words.openGuide}
          </Button>
        ) : null}
        {guideActions.retry ? (
          <Button size="sm" variant="ghost" busy={busy} onClick={() => void controller.retryGuide(guideId).catch(() => {})}>
            {words.tryGuideAgain}
          </Button>
        ) : null}
        {step ? (
          <Button size="sm" variant="ghost" onClick={() => onOpenGuide(step.guideId, step.stepId)}>
            {words.viewGuideStep}
          </Button>
        ) : null}
        {message.mathRevisionId ? (
          <Button size="sm" variant="ghost" onClick={() => onViewContext(message.mathRevisionId as string)}>
            {words.viewMathContext}
          </Button>
        ) : null}
        {canContinue(message) ? (
          <Button size="sm" variant="outline" busy={busy} onClick={() => void controller.continueTutor(message.id).catch(() => {})}>
            {words.continueResponse}
          </Button>
        ) : null}
      </div>
    </li>
  );
}

function LiveAnswer({ live, currentRevisionId }: { live: LiveTutor; currentRevisionId: string | null }) {
  const { controller } = useNotebook();
  const text = useThrottledText(live.text, LIVE_RENDER_MS);
  const earlier = Boolean(live.mathRevisionId) && live.mathRevisionId !== currentRevisionId;
  return (
    <li className="companion-message companion-message-tutor companion-live" aria-busy="true">
      <p className="nb-eyebrow companion-speaker">{words.tutor}</p>
      {earlier ? <p className="muted companion-earlier">{words.earlierRevision}</p> : null}
      {text ? (
        <MarkdownText text={text} />
      ) : (
        <p className="companion-thinking" role="status" aria-label={words.thinking}>
          <span aria-hidden="true">.</span>
          <span aria-hidden="true">.</span>
          <span aria-hidden="true">.</span>
        </p>
      )}
      <Button
        size="sm"
        variant="outline"
        disabled={live.requestId === STARTING_REQUEST}
        onClick={() => void controller.cancel(live.requestId, live.notebookId)}
      >
        {words.stopResponse}
      </Button>
    </li>
  );
}

export function Conversation({
  view,
  stage,
  live,
  captureAnchor,
  onOpenGuide,
}: {
  view: NotebookView;
  stage: MathStage;
  // This notebook's answer streaming now.
  live: LiveTutor | null;
  captureAnchor: () => () => void;
  onOpenGuide: OpenGuide;
}) {
  const { controller } = useNotebook();
  const [loading, setLoading] = useState(false);
  const revision = useRevisionInspection(stage);
  const notebookId = view.notebook.id;
  const activity = controller.globalTutor;
  const guideWaiting = activity?.notebookId === notebookId && activity.status === 'waiting_to_save';
  // While the answer streams here, its stored copy stays out of sight.
  const messages = live ? view.messages.filter((message) => !(isTutor(message) && isLive(message))) : view.messages;

  const loadEarlier = async () => {
    const restore = captureAnchor();
    setLoading(true);
    try {
      await controller.loadEarlier('messages');
    } finally {
      setLoading(false);
      restore();
    }
  };

  return (
    <section className="companion-conversation" aria-label={words.conversation}>
      {view.messagesHasMore ? (
        <Button size="sm" variant="ghost" busy={loading} onClick={() => void loadEarlier()}>
          {loading ? words.loadingEarlier : words.loadEarlier}
        </Button>
      ) : null}
      {messages.length === 0 && !live ? (
        <div className="companion-empty">
          <p className="nb-eyebrow companion-speaker">{words.tutor}</p>
          <p>{words.emptyQuestion}</p>
          <p className="muted">{words.emptyLead}</p>
        </div>
      ) : (
        <ol className="companion-messages">
          {messages.map((message) => (
            <MessageEntry
              key={message.id}
              view={view}
              message={message}
              guideWaiting={guideWaiting}
              onOpenGuide={onOpenGuide}
              onViewContext={(mathRevisionId) => void revision.inspect(mathRevisionId)}
            />
          ))}
          {live ? <LiveAnswer live={live} currentRevisionId={view.mathRevision?.id ?? null} /> : null}
        </ol>
      )}
      {revision.dialog}
    </section>
  );
}
