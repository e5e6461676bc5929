// The trials lens: a recipe of seeded trials started in the background,
// the chosen run read again while it is pending, its frequencies beside the
// exact values with their convergence curve and its first trials, a replay
// and a continuation of it, keeping it in Working or studying its trials as
// data, and the saved runs page by page.
import { useEffect, useId, useRef, useState, type CSSProperties } from 'react';
import { errorText } from '../../texts/errors';
import { probabilityWords as words } from '../../texts/probability-words';
import { Button } from '../../ui/button';
import { useNotebook } from '../../notebook/notebook-context';
import type { NotebookController } from '../../notebook/controller/controller';
import type { ItemRef } from '../../notebook/document/types';
import { isRecord, listOf } from '../../notebook/service-values';
import { FailureLine } from '../../workspace-parts/parts';
import { afterPaint } from '../../frame/hooks';
import { outcomeLabels, outcomeText } from './model';
import { type ProbabilitySpecification } from '../../workspace-parts/probability-model';
import {
  RUN_POLL_MS,
  continueRecipe,
  convergenceSeries,
  freshRecipe,
  isPending,
  measuredValues,
  newSeed,
  readRecipeFields,
  readRun,
  replayRecipe,
  stoppingReason,
  studiesAsData,
  toggleMeasurement,
  trialCount,
  workLimitReach,
  type Built,
  type Measurement,
  type RecipeFields,
  type TrialRunRecord,
} from './trials';

// Runs that have left "pending" never change again, so they are kept for
// the lens to show at once when it opens on one.
const TERMINAL_RUNS_KEPT = 64;
const terminalRuns = new Map<string, TrialRunRecord>();

function keepTerminal(key: string, run: TrialRunRecord) {
  if (isPending(run)) return;
  terminalRuns.delete(key);
  terminalRuns.set(key, run);
  if (terminalRuns.size > TERMINAL_RUNS_KEPT) terminalRuns.delete(terminalRuns.keys().next().value as string);
}

export interface ShownRun {
  run: TrialRunRecord | null;
  failure: string | null;
}

// The chosen run: read once, read again every RUN_POLL_MS while it is
// pending and its event has not come; a "Finished" event brings the stored
// record, a "Failed" one has it read again: a stored run shows why it
// stopped, a run still pending that its result could not be saved.
export function useTrialRun(controller: NotebookController, notebookId: string, runId: string | null): ShownRun {
  const key = runId ? `${notebookId}:${runId}` : null;
  const [shown, setShown] = useState<{ key: string | null } & ShownRun>(() => ({ key, run: key ? (terminalRuns.get(key) ?? null) : null, failure: null }));
  const end = runId ? controller.trialEnd(notebookId, runId) : null;
  const current = shown.key === key ? shown : { key, run: key ? (terminalRuns.get(key) ?? null) : null, failure: null };

  useEffect(() => {
    if (!key || !runId) return;
    let live = true;
    let timer: ReturnType<typeof setTimeout> | null = null;
    const show = (run: TrialRunRecord | null, failure: string | null) => {
      if (!live) return;
      if (run) keepTerminal(key, run);
      // The kept run the lens opened with is not shown a second time.
      setShown((previous) => (previous.key === key && previous.run === run && previous.failure === failure ? previous : { key, run, failure }));
    };
    const read = async () => readRun(await controller.call('read_probability_run', { notebookId, runId }));
    const poll = async () => {
      try {
        const run = await read();
        show(run, null);
        if (live && isPending(run) && !controller.trialEnd(notebookId, runId)) timer = setTimeout(() => void poll(), RUN_POLL_MS);
      } catch (refusal) {
        show(null, errorText(refusal));
      }
    };
    const ended = controller.trialEnd(notebookId, runId);
    if (terminalRuns.has(key)) show(terminalRuns.get(key) ?? null, null);
    else if (ended?.kind === 'finished' && readRun(ended.run)) show(readRun(ended.run), null);
    else if (ended?.kind === 'failed') {
      read().then(
        (run) => show(run, run && !isPending(run) ? stoppingReason(run) : words.notSaved(errorText(ended.error))),
        () => show(null, words.notSaved(errorText(ended.error))),
      );
    } else void poll();
    return () => {
      live = false;
      if (timer) clearTimeout(timer);
    };
  }, [controller, notebookId, runId, key, end]);
  return { run: current.run, failure: current.failure };
}

// The saved runs of the notebook, twenty a page, newest first. They are
// asked for once the lens is on screen: sending the request costs about a
// millisecond of the frame that opens the lens, and its answer comes frames
// later anyway.
function useRunHistory(controller: NotebookController, notebookId: string, offset: number, generation: number) {
  const [page, setPage] = useState<{ runs: TrialRunRecord[]; nextOffset: number | null; failure: string | null } | null>(null);
  useEffect(() => {
    let live = true;
    const cancel = afterPaint(() =>
      controller.call('list_probability_runs', offset === 0 ? { notebookId } : { notebookId, offset }).then(
        (answer) => {
          if (!live) return;
          const record = isRecord(answer) ? answer : {};
          const runs = listOf<unknown>(record.runs)
            .map(readRun)
            .filter((run): run is TrialRunRecord => run !== null);
          setPage({ runs, nextOffset: typeof record.nextOffset === 'number' ? record.nextOffset : null, failure: null });
        },
        (refusal) => live && setPage({ runs: [], nextOffset: null, failure: errorText(refusal) }),
      ),
    );
    return () => {
      live = false;
      cancel();
    };
  }, [controller, notebookId, offset, generation]);
  return page;
}

const CURVE_WIDTH = 480;
const CURVE_HEIGHT = 200;

interface CurveLine {
  id: string;
  kind: string;
  // The polyline's points, "x,y" in the view box.
  points: string;
  // Where the exact value's dashed line runs, or null without one.
  exactY: number | null;
}

interface CurveDrawing {
  lines: CurveLine[];
  points: number;
}

// A stored result never changes, and the lens is drawn again each time it
// opens: the curve of a result record is worked out once.
const drawings = new WeakMap<Record<string, unknown>, CurveDrawing>();

function curveDrawing(result: Record<string, unknown>): CurveDrawing {
  const kept = drawings.get(result);
  if (kept) return kept;
  const series = convergenceSeries(result);
  const exact = measuredValues(result);
  const values = series.flatMap((entry) => entry.points.map((point) => point.value));
  // The exact line of each series, matched by its measurement.
  const exactOf = (id: string, kind: string) => exact.find((entry) => entry.id === id && entry.kind === kind)?.exactNumber ?? null;
  for (const entry of exact) if (entry.exactNumber !== null && Number.isFinite(entry.exactNumber)) values.push(entry.exactNumber);
  const last = Math.max(1, ...series.flatMap((entry) => entry.points.map((point) => point.completed)));
  let low = Math.min(0, ...values);
  let high = Math.max(1, ...values);
  if (high === low) high = low + 1;
  const x = (completed: number) => (completed / last) * CURVE_WIDTH;
  const y = (value: number) => CURVE_HEIGHT - ((value - low) / (high - low)) * CURVE_HEIGHT;
  const drawing = {
    lines: series.map((entry) => {
      const line = exactOf(entry.id, entry.kind);
      return {
        id: entry.id,
        kind: entry.kind,
        points: entry.points.map((point) => `${x(point.completed).toFixed(1)},${y(point.value).toFixed(1)}`).join(' '),
        exactY: line !== null && Number.isFinite(line) ? y(line) : null,
      };
    }),
    points: series.reduce((total, entry) => total + entry.points.length, 0),
  };
  drawings.set(result, drawing);
  return drawing;
}

// Every measurement's running frequency or mean over the checkpoints, with
// its exact value as a dashed line.
export function ConvergenceCurve({ result, names }: { result: Record<string, unknown>; names: (id: string, kind: string) => string }) {
  const { lines, points } = curveDrawing(result);
  return (
    <figure className="probability-convergence" aria-label={words.convergence}>
      <svg viewBox={`0 0 ${CURVE_WIDTH} ${CURVE_HEIGHT}`} role="img" aria-label={words.convergence} data-points={points} data-series={lines.length}>
        {lines.map((entry, index) => (
          <g key={`${entry.kind}:${entry.id}`} className={`probability-series probability-series-${index}`}>
            <polyline fill="none" points={entry.points} />
            {entry.exactY !== null ? <line className="probability-exact-line" x1={0} x2={CURVE_WIDTH} y1={entry.exactY} y2={entry.exactY} /> : null}
          </g>
        ))}
      </svg>
      <figcaption>
        {lines.map((entry, index) => (
          <span key={`${entry.kind}:${entry.id}`} className={`probability-series-key probability-series-${index}`}>
            {names(entry.id, entry.kind)}
          </span>
        ))}
      </figcaption>
    </figure>
  );
}

function RunView({
  run,
  specification,
  names,
}: {
  run: TrialRunRecord;
  specification: ProbabilitySpecification;
  names: (id: string, kind: string) => string;
}) {
  const result = run.result;
  const labels = outcomeLabels(specification);
  if (!result) return <p className="muted" data-status={run.status}>{words.runStatuses[run.status] ?? run.status}</p>;
  const start = run.recipe.startIndex;
  const trials = listOf<unknown>(result.preview).filter(isRecord);
  return (
    <section className="probability-run" aria-label={words.chosenRun} data-run={run.id} data-status={run.status} data-end-index={String(result.endIndex ?? '')}>
      <p>
        {words.runStatuses[run.status] ?? run.status} · {words.runSummary(String(result.completedCount ?? 0), String(start ?? ''), String(result.endIndex ?? ''))}
      </p>
      <table className="probability-measured">
        <thead>
          <tr>
            <th>{words.measurements}</th>
            <th>{words.frequency}</th>
            <th>{words.exact}</th>
          </tr>
        </thead>
        <tbody>
          {measuredValues(result).map((entry) => (
            <tr key={`${entry.kind}:${entry.id}`} className="probability-measured-row" data-id={entry.id} data-observed={entry.observed ?? ''} data-exact={entry.exact ?? ''}>
              <td>{names(entry.id, entry.kind)}</td>
              <td>{entry.observed ?? '—'}</td>
              <td>{entry.exact ?? '—'}</td>
            </tr>
          ))}
        </tbody>
      </table>
      <ConvergenceCurve result={result} names={names} />
      <p className="nb-eyebrow">{words.preview}</p>
      {/* One text a trial: the list is long, and each node is laid out. */}
      <ol className="probability-preview-trials" style={{ '--trials-shown': trials.length } as CSSProperties}>
        {trials.map((entry) => (
          <li key={String(entry.trialIndex)} data-index={String(entry.trialIndex)}>
            {`${words.trialAt(String(entry.trialIndex))}: ${outcomeText(entry.outcome, labels)}`}
          </li>
        ))}
      </ol>
    </section>
  );
}

export interface TrialsLensProps {
  specification: ProbabilitySpecification;
  item: ItemRef;
  contextId: string;
  recipe: Record<string, unknown> | null;
  runId: string | null;
  busy: boolean;
  onView: (patch: Record<string, unknown>) => void;
  onKeep: (run: TrialRunRecord) => Promise<void>;
  // Opens the data editor on the run's trials as observations.
  onStudy: (run: TrialRunRecord) => void;
}

export function TrialsLens({ specification, item, contextId, recipe, runId, busy, onView, onKeep, onStudy }: TrialsLensProps) {
  const { controller, notebookId } = useNotebook();
  const fields = readRecipeFields(recipe, specification);
  const [countText, setCountText] = useState(() => String(fields.requestedCount));
  const [failure, setFailure] = useState<string | null>(null);
  const [starting, setStarting] = useState(false);
  const [offset, setOffset] = useState(0);
  const [generation, setGeneration] = useState(0);
  const shown = useTrialRun(controller, notebookId, runId);
  const history = useRunHistory(controller, notebookId, offset, generation);
  const chosen = shown.run;
  const pending = isPending(chosen);
  // A run that leaves "pending" shows in the history with its new status.
  const wasPending = useRef(pending);
  useEffect(() => {
    if (wasPending.current && !pending) setGeneration((value) => value + 1);
    wasPending.current = pending;
  }, [pending]);

  const names = (id: string, kind: string) =>
    kind === 'variable'
      ? words.measureVariable(specification.variables.find((variable) => variable.id === id)?.name ?? id)
      : words.measureEvent(specification.events.find((event) => event.id === id)?.name ?? id);
  const setFields = (change: Partial<RecipeFields>) => onView({ trialRecipe: { ...fields, ...change } });
  const choices: Measurement[] = [
    ...specification.events.map((event) => ({ id: event.id, kind: 'event' as const })),
    ...specification.variables.map((variable) => ({ id: variable.id, kind: 'variable' as const })),
  ];

  const start = async (built: Built<{ recipe: Record<string, unknown>; continueRunId?: string }>) => {
    if (!built.ok) {
      setFailure(built.error);
      return;
    }
    setFailure(null);
    setStarting(true);
    try {
      const payload = { item, contextId, recipe: built.value.recipe, ...(built.value.continueRunId ? { continueRunId: built.value.continueRunId } : {}) };
      const answer = await controller.mutateFor(notebookId, 'start_probability_trials', payload, true);
      const started = isRecord(answer) && typeof answer.requestId === 'string' ? answer.requestId : null;
      if (started) onView({ runId: started, selection: { kind: 'trial', runId: started } });
      setOffset(0);
      setGeneration((value) => value + 1);
    } catch (refusal) {
      setFailure(errorText(refusal));
    } finally {
      setStarting(false);
    }
  };
  const count = () => trialCount(countText);
  const asked = count();
  const reach = workLimitReach([chosen, ...(history?.runs ?? [])], item, contextId, fields);
  const limitNote = useId();
  const runTrials = () => {
    const chosenCount = count();
    if (!chosenCount.ok) return setFailure(chosenCount.error);
    setFields({ requestedCount: chosenCount.value });
    void start({ ok: true, value: { recipe: freshRecipe({ ...fields, requestedCount: chosenCount.value }, newSeed()) } });
  };
  const replay = (run: TrialRunRecord) => {
    const built = replayRecipe(run);
    void start(built.ok ? { ok: true, value: { recipe: built.value } } : built);
  };
  const continueRun = (run: TrialRunRecord) => {
    const chosenCount = count();
    if (!chosenCount.ok) return setFailure(chosenCount.error);
    void start(continueRecipe(run, chosenCount.value));
  };

  return (
    <section className="probability-trials" aria-label={words.trials}>
      <fieldset className="probability-recipe">
        <legend>{words.trials}</legend>
        <label className="field">
          <span>{words.trialCount}</span>
          <input
            type="number"
            min={1}
            max={100000}
            step={1}
            value={countText}
            aria-describedby={limitNote}
            onChange={(event) => setCountText(event.target.value)}
          />
        </label>
        <p id={limitNote} className="muted">
          {reach !== null && asked.ok && asked.value > reach ? words.workLimitReach(String(reach)) : words.workLimit}
        </p>
        <fieldset className="probability-measurements">
          <legend>{words.measurements}</legend>
          {choices.map((choice) => (
            <label key={`${choice.kind}:${choice.id}`} className="check-field">
              <input
                type="checkbox"
                checked={fields.measurements.some((entry) => entry.id === choice.id && entry.kind === choice.kind)}
                onChange={() => {
                  const toggled = toggleMeasurement(fields.measurements, choice);
                  if (!toggled.ok) return setFailure(toggled.error);
                  setFailure(null);
                  setFields({ measurements: toggled.value });
                }}
              />
              {names(choice.id, choice.kind)}
            </label>
          ))}
        </fieldset>
        <label className="field">
          <span>{words.given}</span>
          <select value={fields.given ?? ''} onChange={(event) => setFields({ given: event.target.value === '' ? null : event.target.value })}>
            <option value="">{words.wholeSpace}</option>
            {specification.events.map((event) => (
              <option key={event.id} value={event.id}>
                {event.name}
              </option>
            ))}
          </select>
        </label>
        <Button size="sm" busy={busy || starting || pending} onClick={runTrials}>
          {words.runTrials}
        </Button>
      </fieldset>
      <FailureLine text={failure ?? shown.failure} />
      {pending ? <p className="muted">{words.pending}</p> : null}
      {chosen ? (
        <>
          <RunView run={chosen} specification={specification} names={names} />
          {!pending ? (
            <div className="probability-run-actions">
              <Button size="sm" variant="outline" busy={busy || starting} onClick={() => replay(chosen)}>
                {words.replayRun}
              </Button>
              {chosen.result ? (
                <Button size="sm" variant="outline" busy={busy || starting} onClick={() => continueRun(chosen)}>
                  {words.continueRun}
                </Button>
              ) : null}
              <Button size="sm" variant="outline" busy={busy || starting} onClick={() => void onKeep(chosen)}>
                {words.keepRun}
              </Button>
              {studiesAsData(chosen) ? (
                <Button size="sm" variant="outline" busy={busy || starting} onClick={() => onStudy(chosen)}>
                  {words.studyAsData}
                </Button>
              ) : null}
            </div>
          ) : null}
        </>
      ) : null}
      <section className="probability-history" aria-label={words.history}>
        <p className="nb-eyebrow">{words.history}</p>
        <FailureLine text={history?.failure ?? null} />
        {history && history.runs.length === 0 && !history.failure ? <p className="muted">{words.noRuns}</p> : null}
        <ol>
          {(history?.runs ?? []).map((run) => (
            <li key={run.id} className="probability-history-row" data-run={run.id} data-status={run.status}>
              {words.runStatuses[run.status] ?? run.status} · {String(run.recipe.requestedCount ?? '')} · {String(run.recipe.startIndex ?? '')}
              <Button size="sm" variant={run.id === runId ? 'outline' : 'ghost'} onClick={() => onView({ runId: run.id, selection: { kind: 'trial', runId: run.id } })}>
                {words.showRun}
              </Button>
            </li>
          ))}
        </ol>
        {offset > 0 ? (
          <Button size="sm" variant="ghost" onClick={() => setOffset(0)}>
            {words.newestRuns}
          </Button>
        ) : null}
        {history?.nextOffset !== null && history?.nextOffset !== undefined ? (
          <Button size="sm" variant="ghost" onClick={() => setOffset(history.nextOffset as number)}>
            {words.laterRuns}
          </Button>
        ) : null}
      </section>
    </section>
  );
}
