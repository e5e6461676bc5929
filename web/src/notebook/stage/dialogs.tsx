// The stage's dialogs: three values of c side by side, the notation behind
// the expression, and the recovery of earlier draft texts.
import { useEffect, useMemo, useRef, useState } from 'react';
import { MathText } from '../../math/MathText';
import { Dialog } from '../../frame/Dialog';
import { errorText } from '../../texts/errors';
import { mathDocumentWords, polynomialViewsWords as words } from '../../texts/notebook-words';
import { Button } from '../../ui/button';
import type { DraftVersionEntry } from '../../bridge';
import type { InputOrigin, MathResult } from '../controller/view';
import { CompareWorking } from '../document/CompareWorking';
import { readMathDocument } from '../document/types';
import { useNotebook } from '../notebook-context';
import { evaluationLatex, rationalLatex, rationalText, shiftRational, type Rational } from '../rational';
import { GraphView } from './GraphView';
import type { Curve } from './graph';
import type { PreviewAnswer } from './use-math-stage';

interface CompareCase {
  value: Rational;
  answer: PreviewAnswer | null;
  error: string | null;
}

type CompareState =
  | { kind: 'running' }
  | { kind: 'message'; text: string }
  | { kind: 'cases'; revisionId: string; cases: CompareCase[] };

interface CompareDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
}

// With a mathematical document the dialog compares its statements; otherwise
// the accepted expression at three values of c.
export function CompareDialog(props: CompareDialogProps) {
  const { controller, notebookId } = useNotebook();
  const document = readMathDocument(controller.viewOf(notebookId)?.mathDocument);
  if (!document) return <CompareValuesDialog {...props} />;
  return (
    <Dialog open={props.open} onOpenChange={props.onOpenChange} title={mathDocumentWords.compareWorking} wide>
      <CompareWorking document={document} />
    </Dialog>
  );
}

function CompareValuesDialog({ open, onOpenChange }: CompareDialogProps) {
  const { controller, notebookId } = useNotebook();
  const [state, setState] = useState<CompareState>({ kind: 'running' });
  const runs = useRef(0);
  const revisionId = controller.viewOf(notebookId)?.mathRevision?.id ?? null;
  const runRevision = useRef<string | null>(null);

  useEffect(() => {
    if (!open) {
      runs.current += 1;
      return;
    }
    const run = ++runs.current;
    const live = () => run === runs.current;
    setState({ kind: 'running' });
    runRevision.current = null;
    void (async () => {
      try {
        await controller.flushForLeaving();
        const first = await controller.prepareOpen(notebookId);
        if (!live()) return;
        const revision = first.mathRevision;
        if (!revision || !first.result) {
          setState({ kind: 'message', text: words.compareNeedsExpression });
          return;
        }
        runRevision.current = revision.id;
        const cases: CompareCase[] = [];
        for (const value of [shiftRational(revision.parameter, -1), revision.parameter, shiftRational(revision.parameter, 1)]) {
          try {
            const answer = await controller.previewMath(notebookId, revision.id, value, revision.domain);
            cases.push({ value, answer, error: null });
          } catch (failure) {
            cases.push({ value, answer: null, error: errorText(failure) });
          }
          if (!live()) return;
        }
        const second = await controller.prepareOpen(notebookId);
        if (!live()) return;
        const unchanged =
          second.mathRevision?.id === revision.id &&
          controller.viewOf(notebookId)?.mathRevision?.id === revision.id &&
          cases.every((entry) => entry.answer === null || entry.answer.mathRevisionId === revision.id);
        setState(unchanged ? { kind: 'cases', revisionId: revision.id, cases } : { kind: 'message', text: words.compareRevisionChanged });
      } catch (failure) {
        if (live()) setState({ kind: 'message', text: errorText(failure) });
      }
    })();
  }, [open, controller, notebookId]);

  // The revision moved while the dialog was open: the run ends.
  useEffect(() => {
    if (!open || runRevision.current === null || revisionId === runRevision.current) return;
    runs.current += 1;
    setState({ kind: 'message', text: words.compareRevisionChanged });
  }, [open, revisionId]);

  const curves = useMemo<Curve[]>(
    () =>
      state.kind === 'cases'
        ? state.cases.filter((entry) => entry.answer).map((entry) => ({ result: entry.answer!.result, evaluation: entry.answer!.evaluation }))
        : [],
    [state],
  );

  return (
    <Dialog open={open} onOpenChange={onOpenChange} title={words.compareTitle} description={words.compareDescription} wide>
      {state.kind === 'running' ? <p role="status">{words.compareCalculating}</p> : null}
      {state.kind === 'message' ? <p role="status">{state.text}</p> : null}
      {state.kind === 'cases' ? (
        <>
          {state.cases.find((entry) => entry.answer)?.answer?.result.dependsOnC === false ? (
            <p className="graph-note">{words.compareSamePolynomial}</p>
          ) : null}
          <div className="compare-cases">
            {state.cases.map((entry) => (
              <section key={rationalText(entry.value)} className="compare-case">
                <h3>
                  <MathText text={`c = ${rationalLatex(entry.value)}`} />
                </h3>
                {entry.answer ? (
                  <CaseBody result={entry.answer.result} evaluation={entry.answer.evaluation} rangeFrom={curves} />
                ) : (
                  <p role="alert">{entry.error}</p>
                )}
              </section>
            ))}
          </div>
        </>
      ) : null}
    </Dialog>
  );
}

function CaseBody({ result, evaluation, rangeFrom }: { result: MathResult; evaluation: PreviewAnswer['evaluation']; rangeFrom: Curve[] }) {
  const curve = useMemo(() => [{ result, evaluation }], [result, evaluation]);
  return (
    <>
      <MathText text={`p(x) = ${result.forms.expanded}`} />
      <GraphView curves={curve} rangeFrom={rangeFrom} mode="features" small />
      {evaluation ? (
        <MathText text={evaluationLatex(evaluation)} />
      ) : null}
      <p className="compare-roots">
        {result.roots.length > 0 ? <MathText text={result.roots.map((root) => `x = ${root.exact}`).join(',\\;')} /> : null}
      </p>
    </>
  );
}

export function NotationDialog({
  result,
  open,
  onOpenChange,
}: {
  result: MathResult | null;
  open: boolean;
  onOpenChange: (open: boolean) => void;
}) {
  return (
    <Dialog open={open} onOpenChange={onOpenChange} title={words.notationTitle} description={words.notationDescription}>
      <p className="nb-eyebrow">{words.executableFragment}</p>
      <p>{words.fragmentScope}</p>
      <p>{words.normalizedDegree}</p>
      <p className="nb-eyebrow">{words.currentObject}</p>
      {result ? (
        <>
          <MathText text={`p(x) = ${result.forms.expanded}`} display />
          <p>
            {result.domain === 'complex' ? words.domainComplex : words.domainReal} {words.parameterSentence(rationalText(result.parameter))}
          </p>
          <ul className="checks-list">
            {result.checks.map((check) => (
              <li key={check.label}>
                <span className="muted">{check.label}</span>{' '}
                <MathText text={`${check.left} ${check.verified ? '=' : '\\ne'} ${check.right}`} />
              </li>
            ))}
          </ul>
        </>
      ) : (
        <p>{words.acceptToEstablish}</p>
      )}
    </Dialog>
  );
}


export function originLabel(origin: InputOrigin | null | undefined): string {
  if (origin?.kind === 'ink') return words.fromHandwriting;
  if (origin?.kind === 'typed') return words.typedDraft;
  return words.earlierSavedDraft;
}

export function RecoverDraftDialog({ open, onOpenChange }: { open: boolean; onOpenChange: (open: boolean) => void }) {
  const { controller, notebookId } = useNotebook();
  const [versions, setVersions] = useState<DraftVersionEntry[] | null>(null);
  const [hasMore, setHasMore] = useState(false);
  const [busy, setBusy] = useState(false);

  const load = async (before?: string) => {
    try {
      const answer = await controller.call('list_draft_versions', before ? { notebookId, beforeVersionId: before } : { notebookId });
      const page = answer.versions ?? [];
      setVersions((held) => (before && held ? [...held, ...page] : page));
      setHasMore(answer.hasMore === true);
    } catch (failure) {
      controller.showFailure(failure);
    }
  };

  useEffect(() => {
    if (open) {
      setVersions(null);
      void load();
    }
    // Each opening reads the newest page again.
  }, [open]);

  const recover = async (version: DraftVersionEntry) => {
    setBusy(true);
    try {
      const typed = controller.inputGeneration;
      await controller.saveDraft(notebookId, 'expression', true).catch(() => {});
      if (controller.inputGeneration !== typed) return;
      await controller.mutateFor(notebookId, 'recover_draft', { draftVersionId: version.id });
      onOpenChange(false);
    } catch {
      // Shown as the interface error.
    } finally {
      setBusy(false);
    }
  };

  return (
    <Dialog open={open} onOpenChange={onOpenChange} title={words.recoverDraftTitle} description={words.recoverDraftDescription}>
      {versions !== null && versions.length === 0 ? <p>{words.noEarlierDrafts}</p> : null}
      <ul className="draft-versions">
        {(versions ?? []).map((version) => (
          <li key={version.id}>
            <span className="nb-eyebrow">{originLabel(version.origin)}</span>
            <code className="draft-text">{version.text || words.emptyDraft}</code>
            <Button size="sm" variant="outline" busy={busy} onClick={() => void recover(version)}>
              {words.recoverThisDraft}
            </Button>
          </li>
        ))}
      </ul>
      {hasMore && versions && versions.length > 0 ? (
        <Button variant="ghost" size="sm" onClick={() => void load(versions[versions.length - 1].id)}>
          {words.loadEarlierDrafts}
        </Button>
      ) : null}
    </Dialog>
  );
}
