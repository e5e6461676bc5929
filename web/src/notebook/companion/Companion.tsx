// The companion panel: its heading with the mathematics being wondered
// about, whatever the workspace lends it (the history of revisions), the
// conversation, and the composer at its foot.
import type { ReactNode } from 'react';
import { useStickToLatest } from '../../frame/hooks';
import { MathText } from '../../math/MathText';
import { companionWords as words } from '../../texts/notebook-words';
import { useNotebook } from '../notebook-context';
import type { NotebookView } from '../controller/view';
import { evaluationLatex } from '../rational';
import type { MathStage } from '../stage/use-math-stage';
import { Composer } from './Composer';
import { Conversation, type OpenGuide } from './Conversation';
import './companion.css';

function CompanionHeading({ view }: { view: NotebookView }) {
  const revision = view.mathRevision;
  return (
    <header className="companion-heading">
      <h2 className="panel-heading">{words.thinkingCompanion}</h2>
      <p className="muted">{words.followingCuriosity}</p>
      <p className="nb-eyebrow">{words.wonderingAbout}</p>
      <p className="companion-wondering">
        {revision ? <MathText text={revision.expression} /> : words.nextQuestion}
        {revision && view.evaluation ? (
          <span className="companion-evaluation">
            <MathText text={evaluationLatex(view.evaluation)} />
          </span>
        ) : null}
      </p>
    </header>
  );
}

export function Companion({
  stage,
  onOpenNotebook,
  onOpenGuide,
  children,
}: {
  stage: MathStage;
  onOpenNotebook: (notebookId: string) => void;
  onOpenGuide: OpenGuide;
  children?: ReactNode;
}) {
  const { controller, notebookId } = useNotebook();
  const view = controller.viewOf(notebookId);
  const live = controller.liveTutor?.notebookId === notebookId ? controller.liveTutor : null;
  const last = view?.messages[view.messages.length - 1];
  const stick = useStickToLatest(`${view?.messages.length}:${last?.id}:${last?.text?.length}:${live?.requestId}:${live?.text.length}`);
  if (!view) return null;
  return (
    <div className="companion">
      <div className="workspace-pane-body companion-scroll" ref={stick.ref}>
        <CompanionHeading view={view} />
        {children}
        <Conversation view={view} stage={stage} live={live} captureAnchor={stick.captureAnchor} onOpenGuide={onOpenGuide} />
      </div>
      <Composer
        view={view}
        stage={stage}
        showLatest={stick.showLatest}
        onJumpToLatest={stick.jumpToLatest}
        onOpenNotebook={onOpenNotebook}
      />
    </div>
  );
}
