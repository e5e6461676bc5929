// The foot of the companion: what the question is about, the tutor request
// running elsewhere, the question field and the provider's state.
import { useState } from 'react';
import { sendCall } from '../../bridge';
import { useCompositionGuard } from '../../frame/hooks';
import { companionWords as words } from '../../texts/notebook-words';
import { Button } from '../../ui/button';
import { useNotebook } from '../notebook-context';
import { CURRENT_CONTEXT } from '../controller/draft-buffer';
import type { NotebookView } from '../controller/view';
import { DraftRetry } from '../DraftRetry';
import { documentIdOf } from '../document/commands';
import { useItemDetail } from '../document/item-detail';
import { isItemRef, leading, readMathDocument } from '../document/types';
import type { MathStage } from '../stage/use-math-stage';
import { QUESTION_FIELD_ID } from './ask';
import { MarkdownText } from '../../math/MarkdownText';
import { readPassages } from '../pages/passages';
import { usePassageText } from '../pages/use-passage-text';
import { useGuideRecord } from '../stage/use-guide';
import { useLatestRead } from '../latest-read';
import { canonicalKey } from '../service-values';
import {
  algebraTargetRead,
  algebraTargetText,
  asksAboutTarget,
  contextTargetKind,
  guideOffer,
  offersSelection,
  selectedProofContext,
  shownContext,
  type QuestionContext,
} from './question';

const QUESTION_MAX = 6000;
// The target of a question is named by its first characters.
const CONTEXT_TARGET_CHARACTERS = 160;
const GUIDE_HINT_ID = 'companion-guide-hint';

function ContextLine({
  view,
  context,
}: {
  view: NotebookView;
  context: QuestionContext;
}) {
  const { controller } = useNotebook();
  const notebookId = view.notebook.id;
  const documentId = documentIdOf(view);
  const itemRef = context.kind === 'item' && isItemRef(context.itemRef) ? context.itemRef : null;
  const target = useItemDetail(controller, notebookId, itemRef?.versionId ?? null, documentId);
  const guideId = context.kind === 'guideStep' && typeof context.guideId === 'string' ? context.guideId : null;
  const guide = useGuideRecord(controller, notebookId, guideId);
  const passage = context.kind === 'sourceReading' ? (readPassages(context.passages)[0] ?? null) : null;
  const passageText = usePassageText(controller, notebookId, passage);
  const algebraRead = algebraTargetRead(context, notebookId);
  // A group member or a system is named by its text at the version asked
  // about; objects of one construction share a read but not their names.
  const algebraTarget = useLatestRead(algebraRead ? `${canonicalKey(algebraRead)}:${canonicalKey(context)}:${documentId}` : null, async () => {
    return algebraTargetText(context, await sendCall(controller.call, algebraRead!));
  });
  if (context.kind === 'current') return documentId ? <p className="companion-context">{words.generalNoItem}</p> : null;
  if (context.kind === 'guideStep') {
    const step = guide?.value?.result?.steps.find((entry) => entry.id === context.stepId);
    return (
      <div className="companion-context">
        <div className="companion-context-step">
          <span className="companion-context-label">{words.questionAboutStep}</span>{' '}
          {step ? <MarkdownText text={step.title} className="companion-context-target" /> : words.savedGuideStep}
        </div>
        <Button size="sm" variant="ghost" onClick={() => controller.chooseQuestionContext(CURRENT_CONTEXT)}>
          {words.returnToCurrent}
        </Button>
      </div>
    );
  }
  if (!asksAboutTarget(context)) return null;
  const text = target?.value
    ? leading(target.value.item.authoredText, CONTEXT_TARGET_CHARACTERS)
    : algebraTarget?.value
      ? leading(algebraTarget.value, CONTEXT_TARGET_CHARACTERS)
      : passageText
      ? leading(passageText, CONTEXT_TARGET_CHARACTERS)
      : '';
  return (
    <div className="companion-context">
      <p>
        <span className="companion-context-label">{words.questionAbout}</span> {contextTargetKind(context)}
        {text ? <span className="companion-context-target"> {text}</span> : null}
      </p>
      <Button size="sm" variant="ghost" onClick={() => controller.chooseQuestionContext(CURRENT_CONTEXT)}>
        {words.generalDiscussion}
      </Button>
    </div>
  );
}

// A guide of this notebook being prepared or waiting to be saved (an answer
// of this notebook shows itself in the conversation).
function GuideActivityLine() {
  const { controller, notebookId } = useNotebook();
  const [retrying, setRetrying] = useState(false);
  const activity = controller.globalTutor;
  if (!activity?.guideId || activity.notebookId !== notebookId) return null;
  const guideId = activity.guideId;
  const retry = async () => {
    setRetrying(true);
    try {
      await controller.retryGuideSave(guideId);
    } finally {
      setRetrying(false);
    }
  };
  return (
    <div className="companion-activity" role="status">
      {activity.status === 'waiting_to_save' ? (
        <>
          <p>{words.guideWaitingToSave}</p>
          <Button size="sm" variant="outline" busy={retrying} onClick={() => void retry()}>
            {words.retrySaving}
          </Button>
        </>
      ) : (
        <>
          <p>{words.preparingGuideActivity}</p>
          <Button size="sm" variant="outline" onClick={() => void controller.cancel(activity.requestId, notebookId)}>
            {words.stopGuide}
          </Button>
        </>
      )}
    </div>
  );
}

// A tutor request of another notebook: only one runs at a time.
function ActivityLine({
  onOpenNotebook,
}: {
  onOpenNotebook: (notebookId: string) => void;
}) {
  const { controller, notebookId } = useNotebook();
  const activity = controller.globalTutor;
  if (!activity || activity.notebookId === notebookId) return null;
  const waiting = activity.status === 'waiting_to_save';
  return (
    <div className="companion-activity" role="status">
      <p>
        {waiting ? words.guideWaiting : words.responding} {words.inInvestigation(activity.title)}
      </p>
      <Button size="sm" variant="ghost" onClick={() => onOpenNotebook(activity.notebookId)}>
        {words.openInvestigation}
      </Button>
      {waiting ? null : (
        <Button size="sm" variant="outline" onClick={() => void controller.cancel(activity.requestId, activity.notebookId)}>
          {words.stopResponse}
        </Button>
      )}
    </div>
  );
}

export function Composer({
  view,
  stage,
  showLatest,
  onJumpToLatest,
  onOpenNotebook,
}: {
  view: NotebookView;
  stage: MathStage;
  showLatest: boolean;
  onJumpToLatest: () => void;
  onOpenNotebook: (notebookId: string) => void;
}) {
  const { controller } = useNotebook();
  const notebookId = view.notebook.id;
  const composition = useCompositionGuard();
  const [sending, setSending] = useState(false);
  const buffer = controller.draft(notebookId, 'question');
  const state = controller.questionState(notebookId);
  const context = shownContext(state);
  const derived = state.derived;
  const providers = controller.providers;
  const diagnostic = providers?.configuration?.diagnostic?.message;
  const settingsPath = providers?.configuration?.path || null;

  const proofSelected = selectedProofContext(readMathDocument(view.mathDocument)) !== null;
  const guide = guideOffer(context, { canAsk: controller.canAsk(notebookId), hasResult: view.result !== null, proofSelected });

  const send = async (asGuide = false) => {
    if (sending || !controller.canAsk(notebookId) || (asGuide && !guide.enabled)) return;
    setSending(true);
    try {
      await stage.keepPending();
      const question = await controller.prepareQuestion(notebookId);
      await controller.askPrepared(question, asGuide);
      onJumpToLatest();
    } catch {
      // The controller shows the failure; the question stays in its field.
    } finally {
      setSending(false);
    }
  };

  return (
    <div className="companion-bottom">
      <ContextLine view={view} context={context} />
      {derived && offersSelection(state) ? (
        <Button size="sm" variant="ghost" onClick={() => controller.chooseQuestionContext(derived)}>
          {words.useCurrentSelection}
        </Button>
      ) : null}
      <GuideActivityLine />
      <ActivityLine onOpenNotebook={onOpenNotebook} />
      {showLatest ? (
        <Button size="sm" variant="ghost" onClick={onJumpToLatest}>
          {words.jumpToLatest}
        </Button>
      ) : null}
      {/* Before a question is written: whether the companion can answer.
          Where its key goes is the README's to say, not a student's screen;
          a settings file that could not be used is named with its problem. */}
      <p className="companion-provider muted">{providers?.tutorAvailable ? words.configured : words.credentialsNeeded}</p>
      {diagnostic ? (
        <p className="companion-provider muted">
          {diagnostic} {settingsPath ? <code>{settingsPath}</code> : null}
        </p>
      ) : null}
      <form
        className="companion-ask"
        onSubmit={(event) => {
          event.preventDefault();
          void send();
        }}
      >
        <label className="field companion-question">
          <span>{words.askYourCompanion}</span>
          <textarea
            id={QUESTION_FIELD_ID}
            rows={2}
            maxLength={QUESTION_MAX}
            placeholder={words.questionPlaceholder}
            value={buffer?.text ?? ''}
            onChange={(event) => controller.editQuestion(event.target.value)}
            onCompositionStart={composition.onCompositionStart}
            onCompositionEnd={composition.onCompositionEnd}
            onKeyDown={(event) => {
              if (event.key !== 'Enter' || event.shiftKey || composition.isComposing(event)) return;
              event.preventDefault();
              void send();
            }}
          />
        </label>
        <div className="companion-ask-actions">
          <Button
            type="button"
            size="sm"
            variant="outline"
            aria-describedby={GUIDE_HINT_ID}
            busy={sending} disabled={!guide.enabled}
            onClick={() => void send(true)}
          >
            {words.guideMe}
          </Button>
          <Button type="submit" size="sm" busy={sending} disabled={!controller.canAsk(notebookId)}>
            {words.sendQuestion}
          </Button>
        </div>
        <p id={GUIDE_HINT_ID} className="companion-guide-hint muted">
          {guide.hint}
        </p>
      </form>
      <DraftRetry buffer={buffer} />
    </div>
  );
}
