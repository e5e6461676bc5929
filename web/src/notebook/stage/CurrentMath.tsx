// The current mathematics: one accepted polynomial with its parameter c,
// number domain and evaluation, seen through five lenses.
import { useMemo, useState } from 'react';
import { MathText } from '../../math/MathText';
import { polynomialViewsWords as words } from '../../texts/notebook-words';
import { Button, busyControl, cn } from '../../ui/button';
import { tabListKeys } from '../../ui/tab-keys';
import { useNotebook } from '../notebook-context';
import type { Evaluation, MathResult } from '../controller/view';
import { evaluationLatex, rationalLatex, rationalToNumber, roundedRational } from '../rational';
import { LENSES, type Lens } from '../routes';
import type { GraphMode } from './graph';
import { GraphView } from './GraphView';
import { ConnectionsLens, FormsLens, GeometryLens, RootsLens, graphCaption } from './lenses';
import { NotationDialog } from './dialogs';
import { AddMathematics } from '../document/new-items';
import { EXACT_INPUT_MAX, MINUS_TENTH, SLIDER, TENTH, type MathStage } from './use-math-stage';

const SLIDER_RELEASE_KEYS = new Set(['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Home', 'End', 'PageUp', 'PageDown']);

// The tabs of a set of lenses; `idPrefix` names the tabs and the panel they
// control ("<prefix>-tab-<lens>", "<prefix>-panel").
export function LensTabs({
  lens,
  onLens,
  lenses = LENSES,
  idPrefix = 'lens',
}: {
  lens: Lens;
  onLens: (lens: Lens) => void;
  lenses?: readonly Lens[];
  idPrefix?: string;
}) {
  return (
    <div role="tablist" aria-label={words.lensesLabel} className="lens-tabs" onKeyDown={tabListKeys(lenses, lens, onLens)}>
      {lenses.map((name) => {
        const [label, glyph] = words.lenses[name];
        const selected = name === lens;
        return (
          <button
            key={name}
            type="button"
            role="tab"
            id={`${idPrefix}-tab-${name}`}
            aria-selected={selected}
            aria-controls={`${idPrefix}-panel`}
            tabIndex={selected ? 0 : -1}
            className={cn('lens-tab', selected && 'lens-tab-selected')}
            onClick={() => onLens(name)}
          >
            <span aria-hidden="true" className="lens-glyph">
              {glyph}
            </span>
            {label}
          </button>
        );
      })}
    </div>
  );
}

// What one lens shows of one polynomial, under the tabs of the same prefix.
export function LensPanel({
  lens,
  onLens,
  result,
  evaluation,
  graphMode,
  onGraphMode,
  idPrefix = 'lens',
}: {
  lens: Lens;
  onLens: (lens: Lens) => void;
  result: MathResult;
  evaluation: Evaluation | null;
  graphMode: GraphMode;
  onGraphMode: (mode: GraphMode) => void;
  idPrefix?: string;
}) {
  const curves = useMemo(() => [{ result, evaluation }], [result, evaluation]);
  return (
    <div id={`${idPrefix}-panel`} role="tabpanel" aria-labelledby={`${idPrefix}-tab-${lens}`} className="lens-panel">
      {lens === 'graph' ? (
        <>
          <GraphView curves={curves} mode={graphMode} onMode={onGraphMode} />
          <p className="graph-caption-line">{graphCaption(result)}</p>
        </>
      ) : null}
      {lens === 'forms' ? <FormsLens result={result} /> : null}
      {lens === 'roots' ? <RootsLens result={result} /> : null}
      {lens === 'geometry' ? <GeometryLens result={result} evaluation={evaluation} /> : null}
      {lens === 'connections' ? <ConnectionsLens result={result} evaluation={evaluation} onForms={() => onLens('forms')} /> : null}
    </div>
  );
}

export function BlankStage({
  compact,
  onOpenWriting,
}: {
  compact: boolean;
  onOpenWriting: () => void;
}) {
  const { controller, notebookId } = useNotebook();
  const view = controller.viewOf(notebookId);
  const diagnostic = view?.computationDiagnostic ?? null;
  return (
    <div className="stage-blank">
      <h1>{words.blankPage}</h1>
      {diagnostic ? (
        <>
          <p className="stage-diagnostic">{words.needsSimplerForm}</p>
          {diagnostic.message ? <p className="muted">{diagnostic.message}</p> : null}
          <p className="muted">{words.savedRemainInHistory}</p>
        </>
      ) : (
        <p className="muted">{words.beginWithOwnExpression}</p>
      )}
      {compact ? (
        <Button variant="outline" onClick={onOpenWriting}>
          {words.openWritingPanel}
        </Button>
      ) : null}
      <AddMathematics document={null} items={[]} />
    </div>
  );
}

export function CurrentMath({
  stage,
  lens,
  onLens,
}: {
  stage: MathStage;
  lens: Lens;
  onLens: (lens: Lens) => void;
}) {
  const { controller, notebookId } = useNotebook();
  const view = controller.viewOf(notebookId);
  const [notationOpen, setNotationOpen] = useState(false);
  const preview = stage.preview;
  const result = preview?.answer?.result ?? view?.result ?? null;
  const evaluation = preview?.answer ? preview.answer.evaluation : (view?.evaluation ?? null);
  if (!view || !view.mathRevision || !view.result || !result) return null;
  const revision = view.mathRevision;
  // While a value is kept, the controls that keep one hold the focus and take
  // nothing new.
  const busy = stage.keeping || controller.saving;
  const sliderValue = Math.min(SLIDER.max, Math.max(SLIDER.min, rationalToNumber(preview?.value ?? revision.parameter)));
  const complex = revision.domain === 'complex';
  const realRoots = result.roots.filter((root) => complex || root.imaginary === 0);

  const releaseSlider = (value: string) => {
    if (!busy) void stage.keep(roundedRational(Number(value)));
  };

  return (
    <div className="current-math">
      <header className="stage-heading">
        <p className="nb-eyebrow">{words.currentMathematics}</p>
        <h1 className="stage-expression">
          <MathText text={`p(x) = ${result.forms.expanded}`} />
        </h1>
        <AddMathematics document={null} items={[]} />
      </header>
      <LensTabs lens={lens} onLens={onLens} />
      <LensPanel
        lens={lens}
        onLens={onLens}
        result={result}
        evaluation={evaluation}
        graphMode={stage.graphMode}
        onGraphMode={stage.setGraphMode}
      />

      <section className="stage-controls" aria-labelledby="stage-controls-heading">
        <h2 id="stage-controls-heading" className="nb-eyebrow">
          {words.parameterHeading}
        </h2>
        <div className="parameter-panel">
          <label className="slider-label">
            <span>
              {words.parameterSlider} · <MathText text={`c = ${rationalLatex(preview?.value ?? revision.parameter)}`} />
            </span>
            <input
              type="range"
              min={SLIDER.min}
              max={SLIDER.max}
              step={SLIDER.step}
              value={sliderValue}
              {...busyControl(busy)}
              onChange={(event) => stage.previewValue(roundedRational(Number(event.target.value)))}
              onPointerUp={(event) => releaseSlider(event.currentTarget.value)}
              onKeyUp={(event) => {
                if (SLIDER_RELEASE_KEYS.has(event.key)) releaseSlider(event.currentTarget.value);
              }}
              onBlur={() => {
                if (!stage.animating) void stage.keepPending();
              }}
            />
          </label>
          <div className="parameter-steps">
            <Button variant="outline" size="sm" busy={busy} onClick={() => stage.step(MINUS_TENTH)}>
              {words.decreaseC}
            </Button>
            <Button variant="outline" size="sm" busy={busy} onClick={() => stage.step(TENTH)}>
              {words.increaseC}
            </Button>
            <Button variant="secondary" size="sm" busy={busy && !stage.animating} onClick={stage.animate}>
              {stage.animating ? words.pauseAndKeep : words.animateParameter}
            </Button>
          </div>
          <form
            className="exact-form"
            onSubmit={(event) => {
              event.preventDefault();
              stage.keepTypedC();
            }}
          >
            <label>
              <span>{words.exactC}</span>
              <input
                type="text"
                maxLength={EXACT_INPUT_MAX}
                value={stage.typedC}
                {...busyControl(busy)}
                onChange={(event) => stage.setTypedC(event.target.value)}
              />
            </label>
            <Button type="submit" size="sm" variant="outline" busy={busy} disabled={stage.typedC.trim() === ''}>
              {words.keepC}
            </Button>
          </form>
        </div>

        <div className="evaluation-panel">
          <p className="nb-eyebrow">{preview ? words.parameterPreview : words.acceptedRevision}</p>
          <p className="evaluation-value">
            {evaluation ? (
              <MathText text={evaluationLatex(evaluation)} />
            ) : (
              words.giveXAValue
            )}
          </p>
          <form
            className="exact-form"
            onSubmit={(event) => {
              event.preventDefault();
              void stage.submitX();
            }}
          >
            <label>
              <span>{words.exactX}</span>
              <input
                type="text"
                maxLength={EXACT_INPUT_MAX}
                placeholder={words.exactXPlaceholder}
                value={stage.typedX}
                {...busyControl(busy)}
                onChange={(event) => stage.setTypedX(event.target.value)}
              />
            </label>
            <Button type="submit" size="sm" variant="outline" busy={busy} disabled={stage.typedX.trim() === ''}>
              {words.evaluate}
            </Button>
          </form>
          <div className="evaluation-actions">
            <Button variant="ghost" size="sm" busy={busy} disabled={!revision.evaluationArgument} onClick={() => void stage.clearX()}>
              {words.clearEvaluation}
            </Button>
            <Button variant="ghost" size="sm" disabled={!evaluation} onClick={stage.fitEvaluation}>
              {words.fitEvaluationPoint}
            </Button>
          </div>
        </div>

        <Button
          variant="outline"
          className="domain-button"
          busy={busy}
          aria-label={words.domainButton(complex ? words.complex : words.real)}
          onClick={() => void stage.switchDomain()}
        >
          <span aria-hidden="true" className="domain-symbol">
            {complex ? 'ℂ' : 'ℝ'}
          </span>
          <span aria-hidden="true">{complex ? words.complex : words.real}</span>
        </Button>
      </section>

      <aside className="stage-support">
        <div>
          <p className="nb-eyebrow">{complex ? words.rootsInC : words.realRoots}</p>
          {result.rootSet === 'all' ? (
            <MathText text="\mathbb{R}" />
          ) : realRoots.length > 0 ? (
            <ul className="support-roots">
              {realRoots.map((root, index) => (
                <li key={index}>
                  <MathText text={`x = ${root.exact}`} />
                </li>
              ))}
            </ul>
          ) : (
            <p className="muted">{words.noRoots}</p>
          )}
        </div>
        <div>
          <p className="nb-eyebrow">{words.turningPoint}</p>
          {result.vertex ? (
            <MathText text={`\\left(${rationalLatex(result.vertex.x)}, ${rationalLatex(result.vertex.y)}\\right)`} />
          ) : (
            <p className="muted">{words.noTurningPoint}</p>
          )}
        </div>
        <Button variant="ghost" size="sm" onClick={() => setNotationOpen(true)}>
          {words.underTheNotationButton}
        </Button>
      </aside>
      {preview ? <p className="stage-foot">{words.previewFoot}</p> : null}
      <NotationDialog result={result} open={notationOpen} onOpenChange={setNotationOpen} />
    </div>
  );
}
