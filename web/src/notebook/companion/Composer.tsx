// The foot of the companion: what the question is about, the tutor request
// running elsewhere, the question field and the provider's state.
import { useState } from 'react';
import { useCompositionGuard } from '../../frame/hooks';
import { companionWords as words } from '../../texts/notebook-words';
import { Button } from '../../ui/button';
import type { NotebookController } from '../controller/controller';
import { CURRENT_CONTEXT } from '../controller/draft-buffer';
import type { NotebookView } from '../controller/view';
import { DraftRetry } from '../DraftRetry';
import { documentIdOf } from '../document/commands';
import { useItemDetail } from '../document/item-detail';
import { isItemRef, leading } from '../document/types';
import type { MathStage } from '../stage/use-math-stage';
import { QUESTION_FIELD_ID } from './ask';
import { asksAboutTarget, contextTargetKind, offersSelection, shownContext, type QuestionContext } from './question';

export const QUESTION_MAX = 6000;
// The target of a question is named by its first characters.
export const CONTEXT_TARGET_CHARACTERS = 160;

function ContextLine({
  controller,
  view,
  context,
}: {
  controller: NotebookController;
  view: NotebookView;
  context: QuestionContext;
}) {
  const notebookId = view.notebook.id;
  const documentId = documentIdOf(view);
  const itemRef = context.kind === 'item' && isItemRef(context.itemRef) ? context.itemRef : null;
  const target = useItemDetail(controller, notebookId, itemRef?.versionId ?? null, documentId);
  if (context.kind === 'current') return documentId ? <p className="companion-context">{words.generalNoItem}</p> : null;
  if (!asksAboutTarget(context)) return null;
  const text = target?.detail ? leading(target.detail.item.authoredText, CONTEXT_TARGET_CHARACTERS) : '';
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

// A tutor request of another notebook: only one runs at a time.
function ActivityLine({
  controller,
  notebookId,
  onOpenNotebook,
}: {
  controller: NotebookController;
  notebookId: string;
  onOpenNotebook: (notebookId: string) => void;
}) {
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
  controller,
  view,
  stage,
  showLatest,
  onJumpToLatest,
  onOpenNotebook,
}: {
  controller: NotebookController;
  view: NotebookView;
  stage: MathStage;
  showLatest: boolean;
  onJumpToLatest: () => void;
  onOpenNotebook: (notebookId: string) => void;
}) {
  const notebookId = view.notebook.id;
  const composition = useCompositionGuard();
  const [sending, setSending] = useState(false);
  const buffer = controller.draft(notebookId, 'question');
  const state = controller.questionState(notebookId);
  const context = shownContext(state);
  const derived = state.derived;
  const providers = controller.providers;
  const diagnostic = providers?.configuration?.diagnostic?.message;

  const send = async () => {
    if (sending || !controller.canAsk(notebookId)) return;
    setSending(true);
    try {
      await stage.keepPending();
      const question = await controller.prepareQuestion(notebookId);
      await controller.askPrepared(question);
      onJumpToLatest();
    } catch {
      // The controller shows the failure; the question stays in its field.
    } finally {
      setSending(false);
    }
  };

  return (
    <div className="companion-bottom">
      <ContextLine controller={controller} view={view} context={context} />
      {derived && offersSelection(state) ? (
        <Button size="sm" variant="ghost" onClick={() => controller.chooseQuestionContext(derived)}>
          {words.useCurrentSelection}
        </Button>
      ) : null}
      <ActivityLine controller={controller} notebookId={notebookId} onOpenNotebook={onOpenNotebook} />
      {showLatest ? (
        <Button size="sm" variant="ghost" onClick={onJumpToLatest}>
          {words.jumpToLatest}
        </Button>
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
        <Button type="submit" size="sm" disabled={sending || !controller.canAsk(notebookId)}>
          {words.sendQuestion}
        </Button>
      </form>
      <DraftRetry controller={controller} buffer={buffer} />
      <p className="companion-provider muted">{providers?.tutorAvailable ? words.configured : words.credentialsNeeded}</p>
      {diagnostic ? (
        <p className="companion-provider muted">
          {diagnostic} {providers?.configuration?.path ? <code>{providers.configuration.path}</code> : null}
        </p>
      ) : null}
    </div>
  );
}
