// The function workspace's readers and request builders: the editor's draft
// and the specification it sends, the rows of the value table, the
// operation arguments, and the service's answers read once into plain
// shapes. Exact values are shown from the service's LaTeX where it sends
// one; domains and bodies, which come as expression trees, are written by
// ./expressions.
import { isRecord } from '../../notebook/service-values';
import type { ItemRef } from '../../notebook/document/types';
import { functionsWords as words } from '../../texts/functions-words';
import { DEFAULT_BOUNDS, PLANE_PROFILE as PROFILE, givenValues } from '../../workspace-parts/plane';
import { domainLatex, domainText, exprText, nameOf } from '../../workspace-parts/expressions';

export const PIECES_MAX = 16;
export const TABLE_ROWS_MAX = 32;
export const FIELD_MAX = 1024;
export const DEFAULT_TABLE_ROWS = ['0', 'pi/6', 'pi/2', 'pi', '3*pi/2', '2*pi'];
export const DEFAULT_WINDOW = '[0,2*pi)';
export { PROFILE };

export type Bounds = [number, number, number, number];

// ---- The editor ------------------------------------------------------------

export interface FunctionPiece {
  interval: string;
  expression: string;
}

// The editor's fields as typed. `key` names what the draft was started for
// (a new function, the studied item or the edited function item), so a
// stored draft is only taken up by the editor it belongs to.
export interface FunctionDraft {
  key: string;
  name: string;
  argument: string;
  pieces: FunctionPiece[];
  domain: string;
  codomain: string;
  givens: string;
  // The shared group whose symbols the function uses; empty for a new one.
  scopeId: string;
}

export function newDraft(key: string, start: Partial<Omit<FunctionDraft, 'key'>> = {}): FunctionDraft {
  return {
    key,
    name: start.name ?? 'f',
    argument: start.argument ?? 'x',
    pieces: start.pieces && start.pieces.length > 0 ? start.pieces : [{ interval: '', expression: '' }],
    domain: start.domain ?? 'R',
    codomain: start.codomain ?? 'R',
    givens: start.givens ?? '',
    scopeId: start.scopeId ?? '',
  };
}

// A stored draft for this key, when it is whole.
export function storedDraft(value: unknown, key: string): FunctionDraft | null {
  if (!isRecord(value) || value.key !== key || !Array.isArray(value.pieces)) return null;
  const text = (field: unknown) => (typeof field === 'string' ? field : '');
  const pieces = value.pieces.filter(isRecord).map((piece) => ({ interval: text(piece.interval), expression: text(piece.expression) }));
  return newDraft(key, {
    name: text(value.name),
    argument: text(value.argument),
    pieces,
    domain: text(value.domain),
    codomain: text(value.codomain),
    givens: text(value.givens),
    scopeId: text(value.scopeId),
  });
}

// "f(x) = body" and "g(t) := body" name the function and its input; any
// other text is the body of f in x.
const DEFINITION = /^\s*([A-Za-z][A-Za-z0-9_]*)\s*\(\s*([A-Za-z][A-Za-z0-9_]*)\s*\)\s*:?=(?!=)\s*([\s\S]*?)\s*$/;

export function readStudyText(text: string): { name: string; argument: string; body: string } {
  const match = DEFINITION.exec(text);
  if (match) return { name: match[1], argument: match[2], body: match[3] };
  return { name: 'f', argument: 'x', body: text.trim() };
}

// The specification the review and the accept send. One piece without an
// interval is the whole body; otherwise every piece carries its interval.
export function specificationRequest(
  draft: FunctionDraft,
  extra: { sourceItem?: ItemRef | null; replaceItem?: ItemRef | null; scopeRef?: { scopeId: string; versionId: string } | null } = {},
): { ok: true; request: Record<string, unknown> } | { ok: false; error: string } {
  const givens = givenValues(draft.givens);
  if (!givens.ok) return givens;
  const pieces = draft.pieces.map((piece) => ({ interval: piece.interval.trim(), expression: piece.expression.trim() }));
  if (pieces.length > PIECES_MAX) return { ok: false, error: words.tooManyPieces };
  const specification: Record<string, unknown> = {
    name: draft.name.trim(),
    argument: draft.argument.trim(),
    domain: draft.domain.trim(),
    codomain: draft.codomain.trim(),
  };
  if (pieces.length === 1 && pieces[0].interval === '') specification.expression = pieces[0].expression;
  else if (pieces.some((piece) => piece.interval === '' || piece.expression === '')) return { ok: false, error: words.pieceNeedsInterval };
  else specification.pieces = pieces.map((piece) => ({ domain: piece.interval, expression: piece.expression }));
  const request: Record<string, unknown> = { specification };
  if (givens.value.length > 0) request.givenValues = givens.value;
  if (extra.scopeRef) request.scopeRef = extra.scopeRef;
  if (extra.sourceItem) request.sourceItem = extra.sourceItem;
  if (extra.replaceItem) request.replaceItem = extra.replaceItem;
  return { ok: true, request };
}

// The editor's fields for a stored specification, so it can be edited again.
export function draftFromSpecification(key: string, specification: unknown, scopeId = ''): FunctionDraft {
  const spec = isRecord(specification) ? specification : {};
  const argument = typeof spec.argument === 'string' ? nameOf(spec.argument) : 'x';
  const body = isRecord(spec.body) ? spec.body : null;
  const pieces =
    body?.kind === 'piecewise' && Array.isArray(body.cases)
      ? body.cases.filter(isRecord).map((piece) => ({ interval: domainText(piece.domain), expression: exprText(piece.value) }))
      : [{ interval: '', expression: body ? exprText(body) : '' }];
  return newDraft(key, {
    name: typeof spec.name === 'string' ? spec.name : 'f',
    argument,
    pieces,
    domain: domainText(spec.domain) || 'R',
    codomain: domainText(spec.codomain) || 'R',
    scopeId,
  });
}

// ---- The service's answers -----------------------------------------------------

export interface Decision {
  outcome: string;
  detail: string;
}

export interface FunctionAnalysis {
  expressionDomain: unknown;
  range: unknown;
  totality: Decision | null;
  rangeStatus: Decision | null;
  codomainInclusion: Decision | null;
  injectivity: Decision | null;
}

export interface FunctionRead {
  itemRef: ItemRef;
  contextVersionId: string | null;
  notation: string;
  specification: Record<string, unknown>;
  analysis: FunctionAnalysis;
  ready: boolean;
  diagnostic: string | null;
  dependenciesCurrent: boolean;
  // The shared group the item draws its symbols from.
  scopeId: string;
}

const decisionOf = (value: unknown): Decision | null =>
  isRecord(value) && typeof value.outcome === 'string' ? { outcome: value.outcome, detail: typeof value.detail === 'string' ? value.detail : '' } : null;

export function readAnalysis(value: unknown): FunctionAnalysis {
  const analysis = isRecord(value) ? value : {};
  return {
    expressionDomain: analysis.expressionDomain ?? null,
    range: analysis.range ?? null,
    totality: decisionOf(analysis.totality),
    rangeStatus: decisionOf(analysis.rangeStatus),
    codomainInclusion: decisionOf(analysis.codomainInclusion),
    injectivity: decisionOf(analysis.injectivity),
  };
}

// Where the expression is defined, offered as the domain when the analysis
// could not show the function defined on the declared one: none when it is,
// when no such set was found, or when it is the declared domain already.
export function naturalDomainOffer(analysis: FunctionAnalysis, declared: unknown): unknown {
  if (analysis.totality?.outcome === 'established' || !isRecord(analysis.expressionDomain)) return null;
  return domainText(analysis.expressionDomain) === domainText(declared) ? null : analysis.expressionDomain;
}

// The established image, offered as the codomain while the declared one is
// another set: an inverse onto the codomain needs the two to be equal.
export function imageCodomainOffer(analysis: FunctionAnalysis, declared: unknown): unknown {
  if (analysis.rangeStatus?.outcome !== 'established' || !isRecord(analysis.range) || !isRecord(declared)) return null;
  return domainText(analysis.range) === domainText(declared) ? null : analysis.range;
}

// The answer of `read_math_item` for a function item.
export function readFunction(value: unknown): FunctionRead | null {
  if (!isRecord(value) || !isRecord(value.item) || typeof value.item.id !== 'string' || typeof value.item.itemId !== 'string') return null;
  const capability = isRecord(value.capability) ? value.capability : {};
  const diagnostic = isRecord(capability.diagnostic) && typeof capability.diagnostic.message === 'string' ? capability.diagnostic.message : null;
  const payload = isRecord(value.item.meaning) && isRecord(value.item.meaning.payload) ? value.item.meaning.payload : {};
  const scopeId = isRecord(payload.scopeRef) && typeof payload.scopeRef.scopeId === 'string' ? payload.scopeRef.scopeId : '';
  return {
    itemRef: { itemId: value.item.itemId, versionId: value.item.id },
    contextVersionId: typeof value.item.contextVersionId === 'string' ? value.item.contextVersionId : null,
    notation: typeof value.notation === 'string' ? value.notation : '',
    specification: isRecord(value.specification) ? value.specification : {},
    analysis: readAnalysis(value.analysis),
    ready: capability.status === 'ready',
    diagnostic,
    dependenciesCurrent: value.dependenciesCurrent === true,
    scopeId,
  };
}

// The review answer: what the person confirms before accepting.
export interface FunctionReview {
  notation: string;
  domain: unknown;
  codomain: unknown;
  analysis: FunctionAnalysis;
  symbols: { id: string; name: string; role: string }[];
}

export function readReview(value: unknown): FunctionReview | null {
  if (!isRecord(value) || typeof value.notation !== 'string') return null;
  const symbols = Array.isArray(value.symbols)
    ? value.symbols.filter(isRecord).map((symbol) => ({
        id: typeof symbol.id === 'string' ? symbol.id : '',
        name: typeof symbol.name === 'string' ? symbol.name : typeof symbol.id === 'string' ? nameOf(symbol.id) : '',
        role: typeof symbol.role === 'string' ? symbol.role : '',
      }))
    : [];
  const domain = isRecord(value.specification) ? (value.specification.domain ?? null) : null;
  const codomain = isRecord(value.specification) ? (value.specification.codomain ?? null) : null;
  return { notation: value.notation, domain, codomain, analysis: readAnalysis(value.analysis), symbols };
}

// ---- Operations --------------------------------------------------------------

export type OperationName = 'evaluate' | 'range' | 'inverse' | 'levelRoots';
export const OPERATIONS: OperationName[] = ['evaluate', 'range', 'inverse', 'levelRoots'];

export interface OperationDraft {
  operation: OperationName;
  input: string;
  level: string;
  window: string;
}

export function storedOperationDraft(value: unknown): OperationDraft {
  const draft = isRecord(value) ? value : {};
  const text = (field: unknown, fallback: string) => (typeof field === 'string' ? field : fallback);
  const operation = OPERATIONS.find((name) => name === draft.operation) ?? 'evaluate';
  return { operation, input: text(draft.input, ''), level: text(draft.level, ''), window: text(draft.window, DEFAULT_WINDOW) };
}

// The arguments of the chosen operation, beside its name.
export function operationArguments(draft: OperationDraft): { ok: true; arguments: Record<string, unknown> } | { ok: false; error: string } {
  switch (draft.operation) {
    case 'evaluate':
      return draft.input.trim() === '' ? { ok: false, error: words.enterInput } : { ok: true, arguments: { input: draft.input.trim() } };
    case 'range':
      return { ok: true, arguments: {} };
    case 'inverse':
      return { ok: true, arguments: { ontoDeclaredCodomain: true } };
    case 'levelRoots':
      if (draft.level.trim() === '') return { ok: false, error: words.enterLevel };
      return { ok: true, arguments: { level: draft.level.trim(), window: draft.window.trim() || DEFAULT_WINDOW } };
  }
}

// The table's inputs: the non-empty lines of the rows field.
export function tableRows(text: string): string[] {
  return text
    .split('\n')
    .map((line) => line.trim())
    .filter((line) => line !== '');
}

export function readBounds(value: unknown): Bounds {
  return Array.isArray(value) && value.length === 4 && value.every((entry) => typeof entry === 'number' && Number.isFinite(entry))
    ? (value as Bounds)
    : [...DEFAULT_BOUNDS];
}

// The sampled view of a `plot` result: its window and its runs of points.
export interface SampledPlot {
  bounds: Bounds;
  segments: [number | null, number | null][][];
  partial: boolean;
}

export function readPlot(value: unknown): SampledPlot | null {
  if (!isRecord(value) || !Array.isArray(value.segments)) return null;
  const point = (entry: unknown): [number | null, number | null] => {
    const pair = Array.isArray(entry) ? entry : [];
    const coordinate = (number: unknown) => (typeof number === 'number' && Number.isFinite(number) ? number : null);
    return [coordinate(pair[0]), coordinate(pair[1])];
  };
  return {
    bounds: readBounds(value.bounds),
    segments: value.segments.filter(Array.isArray).map((segment) => (segment as unknown[]).map(point)),
    partial: value.partial === true,
  };
}

// One evaluated input: its LaTeX, its value's LaTeX or why it has none.
export interface EvaluatedRow {
  input: string;
  value: string | null;
  status: string;
  note: string | null;
}

export function readEvaluation(value: unknown, typed = ''): EvaluatedRow {
  const entry = isRecord(value) ? value : {};
  const latexOf = (display: unknown) => (isRecord(display) && typeof display.latex === 'string' ? display.latex : null);
  const diagnostic = isRecord(entry.diagnostic) && typeof entry.diagnostic.message === 'string' ? entry.diagnostic.message : null;
  return {
    input: latexOf(entry.input) ?? typed,
    value: latexOf(entry.value),
    status: typeof entry.status === 'string' ? entry.status : 'unavailable',
    note: diagnostic,
  };
}

// A result kept in Working, typeset from what the service wrote: the
// listed conclusion is the operation's result, which a stored step holds
// alone under `value`.
export function keptResultLatex(conclusion: unknown): string | null {
  const wrapped = isRecord(conclusion) && Object.keys(conclusion).length === 1 && 'value' in conclusion;
  const result = wrapped ? conclusion.value : conclusion;
  if (!isRecord(result)) return null;
  if (typeof result.notation === 'string') return result.notation;
  if (Array.isArray(result.formattedValues)) {
    const values = result.formattedValues.filter(isRecord).map((value) => (typeof value.latex === 'string' ? value.latex : '?'));
    return values.length > 0 ? `x = ${values.join(',\\; ')}` : '\\varnothing';
  }
  const mapped = (row: EvaluatedRow) => (row.value !== null ? `${row.input} \\mapsto ${row.value}` : null);
  if (Array.isArray(result.rows)) {
    const rows = result.rows.map((row) => mapped(readEvaluation(row))).filter((row): row is string => row !== null);
    return rows.length > 0 ? rows.join(',\\quad ') : null;
  }
  if (isRecord(result.value) || isRecord(result.input)) return mapped(readEvaluation(result));
  if ('range' in result) return result.range ? domainLatex(result.range) : null;
  return null;
}
