// Simulated trials as the workspace asks for and shows them: the recipe
// (a fresh seed, the block of trial indices, at most four measurements and
// the condition), a replay that sends a run's recipe unchanged, a
// continuation from a run's end, the stored run record, and the points of
// the convergence curve drawn from its checkpoints.
import { newUuid } from '../../bridge/ids';
import { isItemRef, type ItemRef } from '../../notebook/document/types';
import { isRational, rationalToNumber, rationalText } from '../../notebook/rational';
import { isRecord, listOf, textOr, textOrNull } from '../../notebook/service-values';
import { probabilityWords as words } from '../../texts/probability-words';
import type { ProbabilitySpecification } from '../../workspace-parts/probability-model';

export const TRIALS_DEFAULT = 1000;
export const TRIALS_MAX = 100_000;
export const MEASUREMENTS_MAX = 4;
// A pending run is read again this often until its event arrives.
export const RUN_POLL_MS = 350;

export type Built<T> = { ok: true; value: T } | { ok: false; error: string };

export interface Measurement {
  id: string;
  kind: 'event' | 'variable';
}

// A new seed: a random UUID's 32 hexadecimal digits, lower case, no dashes.
export const newSeed = (newId: () => string = newUuid): string => newId().replace(/-/g, '').toLowerCase();

const DIGITS = /^[0-9]+$/;

// The trial count field: a whole number from 1 to 100,000, sent as a number.
export function trialCount(text: string): Built<number> {
  const trimmed = text.trim();
  if (!DIGITS.test(trimmed)) return { ok: false, error: words.countRange };
  const count = Number(trimmed);
  return count >= 1 && count <= TRIALS_MAX ? { ok: true, value: count } : { ok: false, error: words.countRange };
}

export function readMeasurements(value: unknown): Measurement[] {
  return listOf<unknown>(value)
    .filter(isRecord)
    .filter((entry) => typeof entry.id === 'string' && (entry.kind === 'event' || entry.kind === 'variable'))
    .map((entry) => ({ id: entry.id as string, kind: entry.kind as Measurement['kind'] }));
}

// A measurement ticked on or off; a fifth one is refused.
export function toggleMeasurement(chosen: readonly Measurement[], measurement: Measurement): Built<Measurement[]> {
  const same = (entry: Measurement) => entry.id === measurement.id && entry.kind === measurement.kind;
  if (chosen.some(same)) return { ok: true, value: chosen.filter((entry) => !same(entry)) };
  if (chosen.length >= MEASUREMENTS_MAX) return { ok: false, error: words.fifthMeasurement };
  return { ok: true, value: [...chosen, measurement] };
}

// The recipe fields the view keeps between runs: how many trials, what is
// measured and under which condition. Measurements of events or variables
// the specification no longer declares are dropped.
export interface RecipeFields {
  requestedCount: number;
  measurements: Measurement[];
  given: string | null;
}

export function readRecipeFields(value: unknown, specification: ProbabilitySpecification | null): RecipeFields {
  const recipe = isRecord(value) ? value : {};
  const events = new Set(specification?.events.map((event) => event.id) ?? []);
  const variables = new Set(specification?.variables.map((variable) => variable.id) ?? []);
  const count = recipe.requestedCount;
  return {
    requestedCount: typeof count === 'number' && Number.isInteger(count) && count >= 1 && count <= TRIALS_MAX ? count : TRIALS_DEFAULT,
    measurements: readMeasurements(recipe.measurements)
      .filter((entry) => (entry.kind === 'event' ? events.has(entry.id) : variables.has(entry.id)))
      .slice(0, MEASUREMENTS_MAX),
    given: typeof recipe.given === 'string' && events.has(recipe.given) ? recipe.given : null,
  };
}

// A fresh run: a new seed from index 0.
export function freshRecipe(fields: RecipeFields, seed: string): Record<string, unknown> {
  return { seed, startIndex: 0, requestedCount: fields.requestedCount, measurements: fields.measurements, given: fields.given };
}

// ---- Runs ------------------------------------------------------------------------------------

export interface TrialRunRecord {
  id: string;
  itemRef: ItemRef | null;
  contextId: string | null;
  status: string;
  recipe: Record<string, unknown>;
  // The terminal trial record, once the run has finished.
  result: Record<string, unknown> | null;
  terminalReason: string | null;
}

export function readRun(value: unknown): TrialRunRecord | null {
  if (!isRecord(value) || typeof value.id !== 'string') return null;
  return {
    id: value.id,
    itemRef: isItemRef(value.itemRef) ? value.itemRef : null,
    contextId: textOrNull(value.contextId),
    status: textOr(value.status, 'pending'),
    recipe: isRecord(value.recipe) ? value.recipe : {},
    result: isRecord(value.result) ? value.result : null,
    terminalReason: textOrNull(value.terminalReason),
  };
}

export const isPending = (run: TrialRunRecord | null) => run?.status === 'pending';

// The runs whose completed trials can be studied as observations: those
// that finished, were stopped or reached a limit.
const STUDIED_STATUSES: ReadonlySet<string> = new Set(['complete', 'canceled', 'workLimit']);
export const studiesAsData = (run: TrialRunRecord) => STUDIED_STATUSES.has(run.status);

// Why a finished run stopped early, or null when it did not.
export function stoppingReason(run: TrialRunRecord): string | null {
  const reason = run.result?.stoppingReason;
  return isRecord(reason) && typeof reason.message === 'string' ? reason.message : null;
}

// How many trials the work limit let the newest run of this model complete:
// the same item and context, measuring the same and under the same
// condition, stopped at the limit. Each trial charges the run's one million
// integer operations for its draw and for every measurement evaluated on
// it, so a model whose trials cost more than ten of them reaches the limit
// before 100,000 trials; such a run tells how far a run of it goes.
export function workLimitReach(runs: readonly (TrialRunRecord | null)[], item: ItemRef, contextId: string, fields: RecipeFields): number | null {
  const measured = (list: readonly Measurement[]) => list.map((entry) => `${entry.kind}:${entry.id}`).sort().join('\n');
  const wanted = measured(fields.measurements);
  for (const run of runs) {
    if (!run || run.status !== 'workLimit' || run.itemRef?.itemId !== item.itemId || run.contextId !== contextId) continue;
    const reason = run.result?.stoppingReason;
    if (!isRecord(reason) || reason.code !== 'computation_limit') continue;
    if (measured(readMeasurements(run.recipe.measurements)) !== wanted || (run.recipe.given ?? null) !== fields.given) continue;
    const completed = run.result?.completedCount;
    if (typeof completed === 'number' && Number.isSafeInteger(completed) && completed > 0) return completed;
  }
  return null;
}

const exactIndex = (value: unknown): number | null => (typeof value === 'number' && Number.isSafeInteger(value) && value >= 0 ? value : null);

// The same recipe again: the same seed and the same block of trials.
export function replayRecipe(run: TrialRunRecord): Built<Record<string, unknown>> {
  const start = exactIndex(run.recipe.startIndex);
  const count = exactIndex(run.recipe.requestedCount);
  if (start === null || count === null || !Number.isSafeInteger(start + count)) return { ok: false, error: words.unsafeIndex };
  return { ok: true, value: run.recipe };
}

// The next block of the same sequence: the run's recipe from its end index,
// with the count chosen now.
export function continueRecipe(run: TrialRunRecord, count: number): Built<{ recipe: Record<string, unknown>; continueRunId: string }> {
  const end = exactIndex(run.result?.endIndex);
  if (end === null || !Number.isSafeInteger(end + count)) return { ok: false, error: words.unsafeIndex };
  return { ok: true, value: { recipe: { ...run.recipe, startIndex: end, requestedCount: count }, continueRunId: run.id } };
}

// ---- What a finished run shows ---------------------------------------------------------------

export interface MeasuredValue {
  id: string;
  kind: 'event' | 'variable';
  // The frequency of an event or the mean of a variable, exact, or null
  // before the first trial.
  observed: string | null;
  exact: string | null;
  // The exact value as a number, for drawing only.
  exactNumber: number | null;
}

const wireOrNull = (value: unknown): string | null => (isRational(value) ? rationalText(value) : null);

export function measuredValues(result: Record<string, unknown>): MeasuredValue[] {
  const theoretical = listOf<unknown>(result.theoretical).filter(isRecord);
  return listOf<unknown>(result.measurements)
    .filter(isRecord)
    .map((entry) => {
      const id = textOr(entry.id);
      const kind = entry.kind === 'variable' ? 'variable' : 'event';
      const exact = theoretical.find((value) => value.id === id && value.kind === kind);
      const value = exact?.value;
      return {
        id,
        kind,
        observed: wireOrNull(kind === 'event' ? entry.frequency : entry.mean),
        exact: wireOrNull(value),
        exactNumber: isRational(value) ? rationalToNumber(value) : null,
      };
    });
}

export interface CurvePoint {
  completed: number;
  value: number;
}

// One series per measurement, in recipe order: at each checkpoint the
// frequency (hits over trials) or the mean (sum over trials) so far.
export function convergenceSeries(result: Record<string, unknown>): { id: string; kind: string; points: CurvePoint[] }[] {
  const series = new Map<string, { id: string; kind: string; points: CurvePoint[] }>();
  for (const checkpoint of listOf<unknown>(result.checkpoints).filter(isRecord)) {
    const completed = checkpoint.completedCount;
    if (typeof completed !== 'number' || completed <= 0) continue;
    for (const summary of listOf<unknown>(checkpoint.measurements).filter(isRecord)) {
      const key = `${textOr(summary.kind)}:${textOr(summary.id)}`;
      const entry = series.get(key) ?? { id: textOr(summary.id), kind: textOr(summary.kind), points: [] };
      series.set(key, entry);
      const total = summary.kind === 'variable' ? (isRational(summary.sum) ? rationalToNumber(summary.sum) : Number.NaN) : Number(summary.hits);
      if (Number.isFinite(total)) entry.points.push({ completed, value: total / completed });
    }
  }
  return [...series.values()];
}

// The item and context a run belongs to, from the document's run targets.
export function runTarget(targets: unknown, runId: string): { itemRef: ItemRef; contextId: string | null } | null {
  const entry = isRecord(targets) ? targets[runId] : null;
  if (!isRecord(entry) || !isItemRef(entry.itemRef)) return null;
  return { itemRef: entry.itemRef, contextId: textOrNull(entry.contextId) };
}
