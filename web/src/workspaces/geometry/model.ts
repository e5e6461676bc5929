// A construction as the workspace holds it: the editor's draft and the
// request it becomes, the service's read of a stored construction, and the
// grid that a dragged point's position is kept on.
import { geometryWords as words } from '../../texts/geometry-words';
import { isRecord, listOf, textOr, textOrNull } from '../../notebook/service-values';
import type { Grouped, MathDocumentView } from '../../notebook/document/types';
import { exprText } from '../../workspace-parts/expressions';
import { givenValues, type Checked } from '../../workspace-parts/plane';

export interface ConstructionRef {
  constructionId: string;
  versionId: string;
}

// What each field of a constructor holds: another object of the
// construction (named by its label in the editor, by its id in the
// request), an exact value, a function item, or an intersection branch.
export type FieldKind = 'object' | 'value' | 'function' | 'branch';

export const CONSTRUCTOR_FIELDS: Record<string, [string, FieldKind][]> = {
  freePoint: [['x', 'value'], ['y', 'value']],
  vector: [['first', 'object'], ['second', 'object']],
  midpoint: [['first', 'object'], ['second', 'object']],
  line: [['first', 'object'], ['second', 'object']],
  segment: [['first', 'object'], ['second', 'object']],
  circle: [['centre', 'object'], ['radius', 'value']],
  pointOnCircle: [['circle', 'object'], ['angle', 'value']],
  pointOnFunction: [['function', 'function'], ['input', 'value']],
  functionCurve: [['function', 'function']],
  parallel: [['line', 'object'], ['point', 'object']],
  perpendicular: [['line', 'object'], ['point', 'object']],
  projection: [['point', 'object'], ['line', 'object']],
  intersection: [['first', 'object'], ['second', 'object'], ['branch', 'branch']],
  translation: [['object', 'object'], ['vector', 'object']],
  rotation: [['object', 'object'], ['centre', 'object'], ['angle', 'value']],
  reflection: [['object', 'object'], ['line', 'object']],
  dilation: [['object', 'object'], ['centre', 'object'], ['factor', 'value']],
};

export const CONSTRUCTOR_KINDS = Object.keys(CONSTRUCTOR_FIELDS);
export const BRANCHES = ['lower', 'upper', 'left', 'right'];

// One object row of the editor. `fields` hold what the student typed: a
// label for an object field, a text for a value, an item id for a function.
export interface ObjectDraft {
  id: string;
  label: string;
  kind: string;
  fields: Record<string, string>;
}

export interface ParameterDraft {
  name: string;
  // The real domain as the service writes it; absent means the whole line.
  domain?: unknown;
}

// The editor's draft, kept in the geometry view state as `constructionDraft`.
export interface ConstructionDraft {
  // The construction being edited; null for a new one.
  constructionRef: ConstructionRef | null;
  title: string;
  objects: ObjectDraft[];
  parameters: ParameterDraft[];
  // "name = exact value" lines.
  givens: string;
}

// The whole real line, the domain a parameter admits unless told otherwise.
export const REAL_LINE = { intervals: [{ lower: null, upper: null, lowerClosed: false, upperClosed: false }], excludedPoints: [], periodicExclusions: [] };

// The request that `review_geometry_construction` and
// `accept_geometry_construction` receive for a draft: objects with their
// labels resolved to ids. Refused while an object has no label, two share
// one, or a field names nothing of the construction.
export function constructionRequest(draft: ConstructionDraft): Checked<Record<string, unknown>> {
  const byLabel = new Map<string, string>();
  for (const object of draft.objects) {
    const label = object.label.trim();
    if (label === '') return { ok: false, error: words.labelNeeded };
    if (byLabel.has(label)) return { ok: false, error: words.distinctLabels };
    byLabel.set(label, object.id);
  }
  const objects: Record<string, unknown>[] = [];
  for (const object of draft.objects) {
    const label = object.label.trim();
    const constructor: Record<string, unknown> = { kind: object.kind };
    for (const [field, kind] of CONSTRUCTOR_FIELDS[object.kind] ?? []) {
      const typed = (object.fields[field] ?? '').trim();
      const name = words.fields[field] ?? field;
      if (kind === 'object') {
        const id = byLabel.get(typed);
        if (!id || id === object.id) return { ok: false, error: words.chooseObject(name, label) };
        constructor[field] = id;
      } else if (kind === 'function') {
        if (typed === '') return { ok: false, error: words.chooseFunction(label) };
        constructor[field] = typed;
      } else if (kind === 'branch') {
        constructor[field] = BRANCHES.includes(typed) ? typed : 'lower';
      } else {
        if (typed === '') return { ok: false, error: words.writeValue(name, label) };
        constructor[field] = typed;
      }
    }
    objects.push({ id: object.id, label, constructor });
  }
  const request: Record<string, unknown> = { title: draft.title.trim() === '' ? words.defaultTitle : draft.title.trim(), objects };
  if (draft.constructionRef) request.constructionRef = draft.constructionRef;
  if (draft.parameters.length > 0) {
    request.parameters = draft.parameters.map((parameter) => ({ name: parameter.name.trim(), domain: parameter.domain ?? REAL_LINE }));
  }
  const givens = givenValues(draft.givens);
  if (!givens.ok) return givens;
  if (givens.value.length > 0) request.givenValues = givens.value;
  return { ok: true, value: request };
}

// ---- Reading a stored construction ------------------------------------------

// An object of the construction: its id, label and constructor.
export interface GeometryObject {
  id: string;
  label: string;
  constructor: Record<string, unknown>;
}

// One evaluated object as the drawing receives it: its value with every
// exact expression replaced by its number (null where it has none).
export interface RenderedObject {
  id: string;
  label: string;
  status: string;
  value: Record<string, unknown> | null;
  diagnostic: { code?: string; message?: string } | null;
}

// A function curve of the construction, sampled by the service.
export interface ConstructionCurve {
  objectId: string;
  plot: unknown;
}

export interface ConstructionRead {
  construction: Record<string, unknown>;
  ref: ConstructionRef;
  title: string;
  objects: GeometryObject[];
  evaluation: Record<string, unknown>[];
  rendering: RenderedObject[];
  curves: ConstructionCurve[];
  connections: unknown;
  dependenciesCurrent: boolean;
  inputs: Record<string, unknown> | null;
}

function readRendered(value: unknown): RenderedObject | null {
  if (!isRecord(value) || typeof value.id !== 'string') return null;
  return {
    id: value.id,
    label: textOr(value.label, value.id),
    status: textOr(value.status),
    value: isRecord(value.value) ? value.value : null,
    diagnostic: isRecord(value.diagnostic) ? value.diagnostic : null,
  };
}

export function readRendering(value: unknown): RenderedObject[] {
  return listOf<unknown>(value)
    .map(readRendered)
    .filter((entry): entry is RenderedObject => entry !== null);
}

export function readCurves(value: unknown): ConstructionCurve[] {
  return listOf<unknown>(value)
    .filter(isRecord)
    .filter((entry) => typeof entry.objectId === 'string')
    .map((entry) => ({ objectId: entry.objectId as string, plot: entry.plot }));
}

export function readObjects(value: unknown): GeometryObject[] {
  return listOf<unknown>(value)
    .filter(isRecord)
    .filter((entry) => typeof entry.id === 'string')
    .map((entry) => ({ id: entry.id as string, label: textOr(entry.label, entry.id as string), constructor: isRecord(entry.constructor) ? entry.constructor : {} }));
}

// The answer of `read_geometry_construction`; null when it is not one.
export function readConstruction(answer: unknown): ConstructionRead | null {
  if (!isRecord(answer) || !isRecord(answer.construction)) return null;
  const construction = answer.construction;
  const constructionId = textOrNull(construction.constructionId);
  const versionId = textOrNull(construction.id);
  if (!constructionId || !versionId) return null;
  return {
    construction,
    ref: { constructionId, versionId },
    title: textOr(construction.title),
    objects: readObjects(answer.objects),
    evaluation: listOf<unknown>(answer.evaluation).filter(isRecord),
    rendering: readRendering(answer.rendering),
    curves: readCurves(answer.curves),
    connections: answer.connections ?? null,
    dependenciesCurrent: answer.dependenciesCurrent === true,
    inputs: isRecord(answer.inputs) ? answer.inputs : null,
  };
}

// The version of a construction that the document lists now.
export function currentConstructionRef(document: MathDocumentView, constructionId: string): ConstructionRef | null {
  const entry: Grouped | undefined = document.geometry.constructions.find(
    (candidate) => (candidate.ref?.constructionId ?? candidate.ref?.id) === constructionId,
  );
  const versionId = entry ? (textOrNull(entry.ref.versionId) ?? textOrNull(entry.ref.id)) : null;
  return versionId ? { constructionId, versionId } : null;
}

// The editor's draft of a stored construction: its objects with their
// fields written back as labels and texts.
export function draftOfConstruction(read: ConstructionRead): ConstructionDraft {
  const labels = new Map(read.objects.map((object) => [object.id, object.label]));
  const parameters = listOf<unknown>(read.construction.parameters)
    .filter(isRecord)
    .map((parameter) => ({ name: textOr(parameter.name), domain: parameter.domain }));
  return {
    constructionRef: read.ref,
    title: read.title,
    parameters,
    givens: '',
    objects: read.objects.map((object) => {
      const kind = textOr(object.constructor.kind, 'freePoint');
      const fields: Record<string, string> = {};
      for (const [field, fieldKind] of CONSTRUCTOR_FIELDS[kind] ?? []) {
        const value = object.constructor[field];
        if (fieldKind === 'object') fields[field] = labels.get(textOr(value)) ?? '';
        else if (fieldKind === 'value') fields[field] = typeof value === 'string' ? value : exprText(value);
        else fields[field] = textOr(value);
      }
      return { id: object.id, label: object.label, kind, fields };
    }),
  };
}

// ---- The grid ----------------------------------------------------------------

// The grid step of a window: the "nice" step (1, 2 or 5 times a power of
// ten) that cuts the wider side into about 24 parts. Kept as its digit and
// its power of ten so that positions on it are written exactly.
export interface GridStep {
  digit: 1 | 2 | 5;
  power: number;
}

export function gridStep(bounds: readonly number[]): GridStep {
  const span = Math.max(bounds[1] - bounds[0], bounds[3] - bounds[2]);
  const raw = span > 0 && Number.isFinite(span) ? span / 24 : 1;
  let power = Math.floor(Math.log10(raw));
  const scaled = raw / 10 ** power;
  const digit: 1 | 2 | 5 = scaled <= 1 ? 1 : scaled <= 2 ? 2 : scaled <= 5 ? 5 : 1;
  if (scaled > 5) power += 1;
  return { digit, power };
}

export const stepValue = (step: GridStep): number => step.digit * 10 ** step.power;

// The exact decimal text of the grid position nearest to `value`: k steps
// of digit × 10^power, written digit by digit, never through a float.
export function snapToGrid(value: number, step: GridStep): string {
  const count = Math.round(value / stepValue(step));
  const units = BigInt(count) * BigInt(step.digit);
  if (units === 0n) return '0';
  const negative = units < 0n;
  let digits = (negative ? -units : units).toString();
  if (step.power >= 0) digits += '0'.repeat(step.power);
  else {
    const places = -step.power;
    digits = digits.padStart(places + 1, '0');
    digits = `${digits.slice(0, digits.length - places)}.${digits.slice(digits.length - places)}`.replace(/\.?0+$/, '');
  }
  return negative ? `-${digits}` : digits;
}

// The `values` of `set_geometry_inputs` and of a preview that move one free
// point.
export function pointValues(objectId: string, x: string, y: string): Record<string, string> {
  return { [`@object:${objectId}:x`]: x, [`@object:${objectId}:y`]: y };
}
