// The path so far: every accepted revision, newest first, each open to
// inspection and restorable as a new action; in a notebook with a
// mathematical document, first the working kept in it and the items it
// accepted, newest first.
import { useState } from 'react';
import { MathText } from '../../math/MathText';
import { notebookAppWords, polynomialViewsWords as words } from '../../texts/notebook-words';
import { Dialog } from '../../frame/Dialog';
import { Button, cn } from '../../ui/button';
import type { CommandAnswer } from '../../bridge';
import { useNotebook } from '../notebook-context';
import type { MathRevision } from '../controller/view';
import { evaluationLatex, rationalLatex, rationalText } from '../rational';
import type { MathStage } from './use-math-stage';
import { StepConclusion, StepHead, useStepChecks, useWorkingSteps } from '../document/WorkingSteps';
import { itemLabel } from '../document/select';
import { readMathDocument, type ItemSummary, type MathDocumentView } from '../document/types';

export function reasonLabel(revision: MathRevision, history: readonly MathRevision[]): string {
  switch (revision.reason) {
    case 'set_parameter': {
      const parent = history.find((entry) => entry.id === revision.parentId);
      if (parent) return words.changedC(rationalText(parent.parameter), rationalText(revision.parameter));
      break;
    }
    case 'set_domain':
      return words.changedDomain(revision.domain === 'complex' ? 'complex' : 'real');
    case 'set_evaluation_argument':
      return revision.evaluationArgument ? words.evaluatedAt(rationalText(revision.evaluationArgument)) : words.clearedEvaluation;
    case 'accept_expression':
    case 'accepted':
      return words.acceptedDefinition;
    case 'restore_revision':
      return words.restoredState;
    default:
      if (notebookAppWords.actionKinds[revision.reason]) return notebookAppWords.actionKinds[revision.reason];
  }
  return revision.reason.replace(/_/g, ' ');
}

export function revisionFacts(revision: MathRevision): string {
  const domain = revision.domain === 'complex' ? 'ℂ' : 'ℝ';
  const x = revision.evaluationArgument ? ` · x = ${rationalText(revision.evaluationArgument)}` : '';
  return `c = ${rationalText(revision.parameter)} · ${domain}${x}`;
}

function formatTime(text: string | undefined): string {
  if (!text) return '';
  const date = new Date(text);
  return Number.isNaN(date.getTime()) ? text : date.toLocaleString();
}

// The path is a side view: a failed read leaves it as it was, and the next
// change of the document reads it again.
const ignoreFailure = () => {};

function DocumentPath({
  document,
  items,
}: {
  document: MathDocumentView;
  items: readonly ItemSummary[];
}) {
  const { controller, notebookId } = useNotebook();
  // A document keeps at most a hundred steps: the path reads them all, so
  // that the newest come first.
  const listed = useWorkingSteps(controller, notebookId, document.document.id, Number.POSITIVE_INFINITY, ignoreFailure);
  const steps = listed?.steps ?? [];
  // Each step says what its check came to, as the Working list does.
  const { checks } = useStepChecks(controller, notebookId, steps);
  // A step's conclusion is an item of the document: the step stands for it,
  // so that each step is listed once.
  const concluded = new Set(steps.flatMap((step) => (step.conclusion.ref ? [step.conclusion.ref.itemId] : [])));
  return (
    <>
      {[...steps].reverse().map((step) => (
        <li key={`step:${step.id}`} className="history-entry history-note">
          <StepHead step={step} check={checks[step.id]} />
          <StepConclusion conclusion={step.conclusion} />
        </li>
      ))}
      {[...items].reverse().filter((item) => !concluded.has(item.itemId)).map((item) => (
        <li key={`item:${item.itemId}`} className="history-entry history-note">
          <span className="history-item">{itemLabel(item)}</span>
        </li>
      ))}
    </>
  );
}

type Inspection = CommandAnswer<'inspect_math_revision'>;

// "Mathematical context" of one saved revision: the history and the
// conversation (an answer about an earlier revision) open the same dialog,
// whose "Restore this state" applies it as a new action.
export function useRevisionInspection(stage: MathStage): { inspect: (mathRevisionId: string) => Promise<void>; dialog: React.ReactNode } {
  const { controller, notebookId } = useNotebook();
  const view = controller.viewOf(notebookId);
  const [inspected, setInspected] = useState<Inspection | null>(null);
  const [restoring, setRestoring] = useState(false);

  const inspect = async (mathRevisionId: string) => {
    try {
      const answer = await controller.call('inspect_math_revision', { notebookId, mathRevisionId });
      const held = controller.viewOf(notebookId)?.history.find((entry) => entry.id === mathRevisionId);
      const revision = answer.revision ?? held;
      if (revision) setInspected({ ...answer, revision });
    } catch (failure) {
      controller.showFailure(failure);
    }
  };

  const restore = async () => {
    if (!inspected) return;
    stage.stopAnimation();
    setRestoring(true);
    try {
      await controller.flushInk().catch((failure) => {
        controller.showFailure(failure);
        throw failure;
      });
      await controller.mutateFor(notebookId, 'restore_revision', { mathRevisionId: inspected.revision.id });
      setInspected(null);
    } catch {
      // Shown as the interface error; the dialog stays.
    } finally {
      setRestoring(false);
    }
  };

  const shown = inspected;
  const history = view?.history ?? [];
  const dialog = (
    <Dialog
      open={shown !== null}
      onOpenChange={(open) => !open && setInspected(null)}
      title={words.mathematicalContext}
      description={words.inspectDescription}
      footer={
        <Button busy={restoring || controller.saving} onClick={() => void restore()}>
          {words.restoreThisState}
        </Button>
      }
    >
      {shown ? (
        <dl className="inspect-list">
          <div>
            <dt>{reasonLabel(shown.revision, history)}</dt>
            <dd>{formatTime(shown.createdAt ?? shown.revision.createdAt)}</dd>
          </div>
          <div>
            <dt>{words.acceptedInput}</dt>
            <dd>
              <code>{shown.revision.acceptedInput ?? shown.revision.expression}</code>
            </dd>
          </div>
          <div>
            <dt>c</dt>
            <dd>
              <MathText text={rationalLatex(shown.revision.parameter)} />
            </dd>
          </div>
          <div>
            <dt>{words.domainLabel}</dt>
            <dd>{shown.revision.domain === 'complex' ? words.complexNumbers : words.realNumbers}</dd>
          </div>
          {shown.revision.evaluationArgument ? (
            <div>
              <dt>x</dt>
              <dd>
                <MathText text={rationalLatex(shown.revision.evaluationArgument)} />
              </dd>
            </div>
          ) : null}
          {shown.result ? (
            <>
              <div>
                <dt>{words.expandedForm}</dt>
                <dd>
                  <MathText text={shown.result.forms.expanded} />
                </dd>
              </div>
              <div>
                <dt>{words.rootsLabel}</dt>
                <dd>
                  <MathText text={shown.result.roots.map((root) => root.exact).join(',\\;') || '\\varnothing'} />
                </dd>
              </div>
            </>
          ) : null}
          {shown.evaluation ? (
            <div>
              <dt>{words.evaluationLabel}</dt>
              <dd>
                <MathText
                  text={evaluationLatex(shown.evaluation)}
                />
              </dd>
            </div>
          ) : null}
          {shown.computationDiagnostic?.message ? (
            <div>
              <dt>{words.diagnosticLabel}</dt>
              <dd>{shown.computationDiagnostic.message}</dd>
            </div>
          ) : null}
        </dl>
      ) : null}
    </Dialog>
  );
  return { inspect, dialog };
}

export function History({
  stage,
  documentItems,
  headingRef,
}: {
  stage: MathStage;
  // The items of the notebook's document, as the workspace completed them.
  documentItems: readonly ItemSummary[];
  headingRef?: React.Ref<HTMLHeadingElement>;
}) {
  const { controller, notebookId } = useNotebook();
  const view = controller.viewOf(notebookId);
  const { inspect, dialog } = useRevisionInspection(stage);
  if (!view) return null;
  const newestFirst = [...view.history].reverse();
  const document = readMathDocument(view.mathDocument);

  return (
    <section className="math-history" aria-labelledby="math-history-heading">
      <h2 id="math-history-heading" className="nb-eyebrow" tabIndex={-1} ref={headingRef}>
        {words.historyHeading}
      </h2>
      <ol className="history-list">
        {document ? <DocumentPath document={document} items={documentItems} /> : null}
        {newestFirst.map((revision) => {
          const current = revision.id === view.mathRevision?.id;
          return (
            <li key={revision.id}>
              <button
                type="button"
                className={cn('history-entry', current && 'history-current')}
                aria-current={current ? 'true' : undefined}
                onClick={() => void inspect(revision.id)}
              >
                <span className="history-reason">{reasonLabel(revision, view.history)}</span>
                <MathText text={revision.expression} />
                <span className="history-facts">{revisionFacts(revision)}</span>
                {current ? <span className="history-badge">{words.currentRevision}</span> : null}
              </button>
            </li>
          );
        })}
      </ol>
      {view.historyHasMore ? (
        <Button variant="ghost" size="sm" onClick={() => void controller.loadEarlier('history')}>
          {words.loadEarlierRevisions}
        </Button>
      ) : null}
      {dialog}
    </section>
  );
}
