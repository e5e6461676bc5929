// The program's engines behind the tools panel, asked through run_tool with
// a preset's fields: the answers read into what the panel shows, every
// number an exact value. A failed call reads as null: the panel then says
// in its own words that the tool could not be worked.
import type { Invoke } from '../../bridge';
import { isRational, type Rational } from '../../notebook/rational';
import { isRecord, listOf, textOr } from '../../notebook/service-values';
import { newSeed } from '../../workspaces/probability/trials';
import type { ToolPreset } from '../library/model';

async function runTool(invoke: Invoke, args: { tipo: string } & Record<string, unknown>): Promise<Record<string, unknown> | null> {
  try {
    const answer = await invoke('run_tool', args);
    return isRecord(answer) ? answer : null;
  } catch {
    return null;
  }
}

// An exact value: its plain text when it is a fraction, its LaTeX always.
export interface ExactValue {
  text: string | null;
  latex: string;
}

export async function exactValue(invoke: Invoke, expressao: string): Promise<ExactValue | null> {
  const answer = await runTool(invoke, { tipo: 'calcular', expressao });
  if (answer === null || typeof answer.latex !== 'string') return null;
  return { text: typeof answer.text === 'string' ? answer.text : null, latex: answer.latex };
}

// A square root as the data engine gives it: exact, or the root of an
// exact value, with its decimal.
export type Root = { exact: Rational } | { radicand: Rational; approximate: number | null };

export interface ColumnSummary {
  name: string;
  n: number;
  mean: Rational | null;
  median: Rational | null;
  minimum: Rational | null;
  maximum: Rational | null;
  standardDeviationN: Root | null;
  standardDeviationSample: Root | null;
}

const rationalOrNull = (value: unknown): Rational | null => (isRational(value) ? value : null);

function rootOrNull(value: unknown): Root | null {
  if (!isRecord(value)) return null;
  if (isRational(value.exact)) return { exact: value.exact };
  if (isRational(value.radicand)) return { radicand: value.radicand, approximate: typeof value.approximate === 'number' ? value.approximate : null };
  return null;
}

export async function dataSummary(invoke: Invoke, preset: Extract<ToolPreset, { tipo: 'dados' }>): Promise<ColumnSummary[] | null> {
  const answer = await runTool(invoke, { ...preset });
  if (answer === null) return null;
  return listOf<unknown>(answer.columns)
    .filter(isRecord)
    .map((column) => {
      const summary = isRecord(column.summary) ? column.summary : {};
      return {
        name: textOr(column.name),
        n: typeof summary.n === 'number' ? summary.n : 0,
        mean: rationalOrNull(summary.mean),
        median: rationalOrNull(summary.median),
        minimum: rationalOrNull(summary.minimum),
        maximum: rationalOrNull(summary.maximum),
        standardDeviationN: rootOrNull(summary.standardDeviationN),
        standardDeviationSample: rootOrNull(summary.standardDeviationSample),
      };
    });
}

// Whether the data engine fitted the points; false when it has no fit (or
// the call failed), which the panel says.
export async function hasFit(invoke: Invoke, preset: Extract<ToolPreset, { tipo: 'ajustar' }>): Promise<boolean> {
  const answer = await runTool(invoke, { ...preset });
  return answer !== null && answer.fit !== null && answer.fit !== undefined;
}

export interface FaceCount {
  face: string;
  count: number;
  frequency: Rational | null;
}

export interface Trials {
  experiencia: string;
  vezes: number;
  completed: number;
  faces: FaceCount[];
}

// The trials of the experiment, from a fresh seed each time.
export async function runTrials(invoke: Invoke, preset: Extract<ToolPreset, { tipo: 'simular' }>, seed: string = newSeed()): Promise<Trials | null> {
  const answer = await runTool(invoke, { ...preset, seed });
  if (answer === null) return null;
  return {
    experiencia: textOr(answer.experiencia),
    vezes: typeof answer.vezes === 'number' ? answer.vezes : 0,
    completed: typeof answer.completed === 'number' ? answer.completed : 0,
    faces: listOf<unknown>(answer.faces)
      .filter(isRecord)
      .map((face) => ({ face: textOr(face.face), count: typeof face.count === 'number' ? face.count : 0, frequency: rationalOrNull(face.frequency) })),
  };
}
