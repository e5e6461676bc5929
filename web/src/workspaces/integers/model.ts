// The Numbers workspace's readers and request builders: the editor's draft
// and the review request it sends, the item as `read_math_item` answers it,
// the arguments of each integer operation, the claims, and how a change of
// lens changes the rest of the item's view. Every exact value shown is the
// service's text or LaTeX.
import { isItemRef, type ItemRef, type ItemSource } from '../../notebook/document/types';
import { INTEGER_PROFILE as PROFILE } from '../../notebook/document/domains';
import { isRecord, listOf, oneOf, textOr, textOrNull } from '../../notebook/service-values';
import { integersWords as words } from '../../texts/integers-words';

export { PROFILE };
export const KIND = 'integerInvestigation';
export const INPUTS_MAX = 16;
export const FIELD_MAX = 1024;
// The common divisors are listed in one window of this many rows.
export const DIVISOR_ROWS = 256;
// The view state keeps at most this many calculations to run again.
export const CALCULATIONS_MAX = 4;

// ---- The editor ------------------------------------------------------------

export interface InputRow {
  id: string;
  name: string;
  value: string;
  // A value bound to a symbol of the chosen group, instead of `value`.
  scalarSymbolId?: string;
}

export interface SourceValue {
  item: ItemRef;
  operationArguments: Record<string, unknown>;
  resultValuePath: string;
}

// The editor's fields as typed, kept as the view's review draft.
export interface IntegerDraft {
  name: string;
  text: string;
  structured: boolean;
  inputs: InputRow[];
  scopeId: string;
  sourceRole: 'definition';
  fromDraft: boolean;
  sourceDraftId: string | null;
  replaceItem: ItemRef | null;
  sourceValue: SourceValue | null;
}

export function newIntegerDraft(start: Partial<IntegerDraft> = {}): IntegerDraft {
  return {
    name: start.name ?? words.numbers,
    text: start.text ?? '',
    structured: start.structured ?? false,
    inputs: start.inputs ?? [],
    scopeId: start.scopeId ?? '',
    sourceRole: 'definition',
    fromDraft: start.fromDraft ?? false,
    sourceDraftId: start.sourceDraftId ?? null,
    replaceItem: start.replaceItem ?? null,
    sourceValue: start.sourceValue ?? null,
  };
}

function readSourceValue(value: unknown): SourceValue | null {
  if (!isRecord(value) || !isItemRef(value.item) || !isRecord(value.operationArguments) || typeof value.resultValuePath !== 'string') return null;
  return { item: value.item, operationArguments: value.operationArguments, resultValuePath: value.resultValuePath };
}

// A stored review draft, when it reads as one.
export function storedIntegerDraft(value: unknown): IntegerDraft | null {
  if (!isRecord(value) || typeof value.text !== 'string' || !Array.isArray(value.inputs)) return null;
  const inputs = value.inputs.filter(isRecord).map((row) => {
    const read: InputRow = { id: textOr(row.id), name: textOr(row.name), value: textOr(row.value) };
    if (typeof row.scalarSymbolId === 'string') read.scalarSymbolId = row.scalarSymbolId;
    return read;
  });
  return newIntegerDraft({
    name: textOr(value.name, words.numbers),
    text: value.text,
    structured: value.structured === true,
    inputs,
    scopeId: textOr(value.scopeId),
    fromDraft: value.fromDraft === true,
    sourceDraftId: textOrNull(value.sourceDraftId),
    replaceItem: isItemRef(value.replaceItem) ? value.replaceItem : null,
    sourceValue: readSourceValue(value.sourceValue),
  });
}

// The review request of a draft: typed text alone is read by the service;
// structured inputs are sent row by row, an identity kept only for an input
// of the replaced item.
export function integerReviewRequest(
  draft: IntegerDraft,
  scopeRef: { scopeId: string; versionId: string } | null,
  declaredIds: ReadonlySet<string> = new Set(),
): Record<string, unknown> {
  const request: Record<string, unknown> = {
    name: draft.name.trim() || words.numbers,
    text: draft.text,
    sourceRole: draft.sourceRole,
    fromDraft: draft.fromDraft,
  };
  if (draft.structured) {
    request.inputs = draft.inputs.map((row) => {
      const sent: Record<string, unknown> = { name: row.name.trim() };
      if (declaredIds.has(row.id)) sent.id = row.id;
      if (row.scalarSymbolId) sent.scalarSymbolId = row.scalarSymbolId;
      else sent.value = row.value.trim() === '' ? null : row.value.trim();
      return sent;
    });
  }
  if (scopeRef) request.scopeRef = scopeRef;
  if (draft.replaceItem) request.replaceItem = draft.replaceItem;
  if (draft.sourceValue) request.sourceValue = draft.sourceValue;
  return request;
}

// The editor studying one exact integer reached elsewhere: one input "n1"
// filled from the copied value.
export function studyDraft(source: SourceValue, value: string): IntegerDraft {
  return newIntegerDraft({ structured: true, inputs: [{ id: 'n1', name: 'n1', value }], sourceValue: source });
}

// ---- The item ----------------------------------------------------------------

export interface InputValue {
  status: string;
  value: string | null;
  latex: string | null;
  diagnostic: string | null;
}

export interface IntegerBinding {
  inputId: string;
  kind: 'local' | 'scalar';
  value: string | null;
  symbolId: string | null;
}

export interface IntegerItem {
  itemRef: ItemRef;
  contextId: string | null;
  name: string;
  notation: string;
  inputs: { id: string; name: string }[];
  bindings: IntegerBinding[];
  values: Record<string, InputValue>;
  scalarScope: { scopeId: string; versionId: string } | null;
  ready: boolean;
  readable: boolean;
  diagnostic: string | null;
  dependenciesCurrent: boolean;
  // Where the definition was read from (typed text, handwriting, a page).
  sources: ItemSource[];
}

const messageOf = (value: unknown): string | null => (isRecord(value) && typeof value.message === 'string' ? value.message : null);

export function readInputValue(value: unknown): InputValue {
  const entry = isRecord(value) ? value : {};
  return { status: textOr(entry.status, 'unavailable'), value: textOrNull(entry.value), latex: textOrNull(entry.latex), diagnostic: messageOf(entry.diagnostic) };
}

// The answer of `read_math_item` for a Numbers item; null when it names no item.
export function readIntegerItem(value: unknown): IntegerItem | null {
  if (!isRecord(value) || !isRecord(value.item) || typeof value.item.id !== 'string' || typeof value.item.itemId !== 'string') return null;
  const capability = isRecord(value.capability) ? value.capability : {};
  const context = isRecord(value.context) ? value.context : null;
  const specification = isRecord(value.specification) ? value.specification : null;
  const scope = isRecord(context?.scalarScope) ? context.scalarScope : null;
  const bindings = listOf<unknown>(context?.bindings)
    .filter(isRecord)
    .map((entry): IntegerBinding => {
      const binding = isRecord(entry.binding) ? entry.binding : {};
      return {
        inputId: textOr(entry.inputId),
        kind: binding.kind === 'scalar' ? 'scalar' : 'local',
        value: textOrNull(binding.value),
        symbolId: textOrNull(binding.symbolId),
      };
    });
  const values = isRecord(value.values) ? value.values : {};
  return {
    itemRef: { itemId: value.item.itemId, versionId: value.item.id },
    contextId: textOrNull(context?.id),
    name: textOr(specification?.name, words.numbers),
    notation: textOr(value.notation),
    inputs: listOf<unknown>(specification?.inputs)
      .filter(isRecord)
      .map((input) => ({ id: textOr(input.id), name: textOr(input.name) })),
    bindings,
    values: Object.fromEntries(Object.entries(values).map(([id, entry]) => [id, readInputValue(entry)])),
    scalarScope: scope && typeof scope.scopeId === 'string' && typeof scope.versionId === 'string' ? { scopeId: scope.scopeId, versionId: scope.versionId } : null,
    ready: capability.status === 'ready',
    readable: specification !== null,
    diagnostic: messageOf(capability.diagnostic),
    dependenciesCurrent: value.dependenciesCurrent === true,
    sources: listOf<ItemSource>(value.item.sources),
  };
}

// ---- The view state ------------------------------------------------------------

export const LENSES = ['numbers', 'factors', 'euclid', 'remainders', 'working', 'connections'] as const;
export type IntegerLens = (typeof LENSES)[number];

export const OPERATIONS = [
  'integer_factorisation',
  'integer_primality',
  'integer_divisors',
  'integer_multiples',
  'integer_euclid',
  'integer_divisibility',
  'integer_division',
  'integer_residue',
  'integer_modular',
  'integer_inverse',
  'integer_linear_congruence',
] as const;
export type IntegerOperation = (typeof OPERATIONS)[number];

export const MODULAR_MODES = ['add', 'subtract', 'multiply', 'power'] as const;

export interface OperationDraft {
  operation: IntegerOperation;
  mode: string;
  exponent: string;
  start: string;
  offset: string;
  count: string;
}

export const CLAIM_KINDS = [
  'gcd',
  'lcm',
  'bezout',
  'division',
  'divisibility',
  'congruence',
  'factorProduct',
  'primeFactorisation',
  'inverse',
  'linearCongruenceSolutions',
] as const;
export type ClaimKind = (typeof CLAIM_KINDS)[number];

export interface ClaimDraft {
  kind: ClaimKind;
  value: string;
  q: string;
  r: string;
  u: string;
  v: string;
  holds: 'true' | 'false';
  factors: string;
  unit: string;
  inverse: 'none' | 'value';
  base: string;
  period: string;
  count: string;
  solutions: 'empty' | 'residueProgression';
}

// The inputs an operation reads: a, b and m by input id.
export interface ChosenInputs {
  a: string | null;
  b: string | null;
  m: string | null;
}

export interface IntegerView {
  lens: IntegerLens;
  compare: boolean;
  comparisonView: 'euclid' | 'working';
  inputs: ChosenInputs;
  operationDraft: OperationDraft;
  claimDraft: ClaimDraft;
  selection: Record<string, unknown> | null;
  calculations: Record<string, unknown>[];
}

const text = (value: unknown, fallback: string) => (typeof value === 'string' ? value : fallback);

export function readOperationDraft(value: unknown): OperationDraft {
  const draft = isRecord(value) ? value : {};
  return {
    operation: oneOf(OPERATIONS, draft.operation, 'integer_euclid'),
    mode: oneOf(MODULAR_MODES, draft.mode, 'add'),
    exponent: text(draft.exponent, '2'),
    start: text(draft.start, '-2'),
    offset: text(draft.offset, '0'),
    count: text(draft.count, '32'),
  };
}

export function readClaimDraft(value: unknown): ClaimDraft {
  const draft = isRecord(value) ? value : {};
  return {
    kind: oneOf(CLAIM_KINDS, draft.kind, 'gcd'),
    value: text(draft.value, ''),
    q: text(draft.q, ''),
    r: text(draft.r, ''),
    u: text(draft.u, ''),
    v: text(draft.v, ''),
    holds: draft.holds === 'false' ? 'false' : 'true',
    factors: text(draft.factors, ''),
    unit: text(draft.unit, '1'),
    inverse: draft.inverse === 'none' ? 'none' : 'value',
    base: text(draft.base, ''),
    period: text(draft.period, ''),
    count: text(draft.count, ''),
    solutions: draft.solutions === 'empty' ? 'empty' : 'residueProgression',
  };
}

// The chosen inputs are kept while the item still declares them; the
// others fall back to the item's first three inputs.
export function chosenInputs(value: unknown, inputs: readonly { id: string }[]): ChosenInputs {
  const stored = isRecord(value) ? value : {};
  const ids = inputs.map((input) => input.id);
  const pick = (key: 'a' | 'b' | 'm', at: number) => {
    const kept = stored[key];
    return typeof kept === 'string' && ids.includes(kept) ? kept : (ids[at] ?? null);
  };
  return { a: pick('a', 0), b: pick('b', 1), m: pick('m', 2) };
}

export function readIntegerView(value: unknown, inputs: readonly { id: string }[]): IntegerView {
  const view = isRecord(value) ? value : {};
  return {
    lens: oneOf(LENSES, view.lens, 'numbers'),
    compare: view.compare === true,
    comparisonView: view.comparisonView === 'working' ? 'working' : 'euclid',
    inputs: chosenInputs(view.inputs, inputs),
    operationDraft: readOperationDraft(view.operationDraft),
    claimDraft: readClaimDraft(view.claimDraft),
    selection: isRecord(view.selection) ? view.selection : null,
    calculations: listOf<unknown>(view.calculations).filter(isRecord).slice(0, CALCULATIONS_MAX),
  };
}

// The view patch of a change of lens. While comparing, the plain lenses end
// the comparison and Euclid or Working become what is compared; three
// lenses choose their operation.
const LENS_OPERATIONS: Partial<Record<IntegerLens, IntegerOperation>> = {
  euclid: 'integer_euclid',
  factors: 'integer_factorisation',
  remainders: 'integer_linear_congruence',
};

export function lensPatch(view: Pick<IntegerView, 'compare' | 'operationDraft'>, lens: IntegerLens): Record<string, unknown> {
  const patch: Record<string, unknown> = { lens };
  if (view.compare) {
    if (lens === 'numbers' || lens === 'remainders' || lens === 'connections') patch.compare = false;
    if (lens === 'euclid' || lens === 'working') patch.comparisonView = lens;
  }
  const operation = LENS_OPERATIONS[lens];
  if (operation) patch.operationDraft = { ...view.operationDraft, operation };
  return patch;
}

// ---- Operations --------------------------------------------------------------

const TAKES_N = new Set<IntegerOperation>(['integer_factorisation', 'integer_primality', 'integer_divisors', 'integer_multiples']);
const TAKES_B = new Set<IntegerOperation>(['integer_euclid', 'integer_division', 'integer_divisibility', 'integer_modular', 'integer_linear_congruence']);
const TAKES_M = new Set<IntegerOperation>(['integer_residue', 'integer_inverse', 'integer_modular', 'integer_linear_congruence']);
const TAKES_WINDOW = new Set<IntegerOperation>(['integer_divisors', 'integer_multiples', 'integer_linear_congruence']);

export type Built<T> = { ok: true; value: T } | { ok: false; error: string };

const DIGITS = /^[0-9]+$/;

// The request members of one operation (besides the item): a, b and m name
// the chosen inputs; a row count must be digits.
export function operationArguments(draft: OperationDraft, chosen: ChosenInputs): Built<Record<string, unknown>> {
  const { operation } = draft;
  const args: Record<string, unknown> = { operation };
  args[TAKES_N.has(operation) ? 'n' : 'a'] = chosen.a;
  if (TAKES_B.has(operation)) args.b = chosen.b;
  if (TAKES_M.has(operation)) args.m = chosen.m;
  if (operation === 'integer_modular') {
    args.mode = draft.mode;
    args.exponent = draft.exponent.trim();
  }
  if (TAKES_WINDOW.has(operation)) {
    const count = draft.count.trim();
    if (!DIGITS.test(count)) return { ok: false, error: words.wholeRowCount };
    args.count = Number(count);
    args.offset = draft.offset.trim();
  }
  if (operation === 'integer_multiples') args.start = draft.start.trim();
  return { ok: true, value: args };
}

// ---- Claims -----------------------------------------------------------------

export interface Factor {
  base: string;
  exponent: number;
}

const FACTOR = /^([+-]?[0-9]+)(?:\s*\^\s*([0-9]+))?$/;

// A factor list written prime^exponent, separated by commas or line
// breaks; an exponent left out is 1.
export function readFactorList(source: string): Built<Factor[]> {
  const factors: Factor[] = [];
  for (const piece of source.split(/[,\n]/)) {
    const entry = piece.trim();
    if (entry === '') continue;
    const match = FACTOR.exec(entry);
    if (!match) return { ok: false, error: words.factorList };
    factors.push({ base: match[1], exponent: match[2] === undefined ? 1 : Number(match[2]) });
  }
  return { ok: true, value: factors };
}

const SUPERSCRIPTS = '⁰¹²³⁴⁵⁶⁷⁸⁹';

// The factors as read, to show beside the field: 2¹·3².
export function factorListText(factors: readonly Factor[]): string {
  return factors.map((factor) => factor.base + [...String(factor.exponent)].map((digit) => SUPERSCRIPTS[Number(digit)]).join('')).join('·');
}

// The claim `check_integer_claim` decides, built from the draft on the
// chosen inputs.
export function claimRequest(draft: ClaimDraft, chosen: ChosenInputs): Built<Record<string, unknown>> {
  const claim: Record<string, unknown> = { kind: draft.kind };
  if (chosen.a !== null) {
    claim.a = chosen.a;
    claim.n = chosen.a;
  }
  if (chosen.b !== null) claim.b = chosen.b;
  if (chosen.m !== null) claim.m = chosen.m;
  Object.assign(claim, { value: draft.value.trim(), q: draft.q.trim(), r: draft.r.trim(), u: draft.u.trim(), v: draft.v.trim(), holds: draft.holds === 'true' });
  if (draft.kind === 'factorProduct' || draft.kind === 'primeFactorisation') {
    const factors = readFactorList(draft.factors);
    if (!factors.ok) return factors;
    claim.factors = factors.value;
    claim.unit = Number(draft.unit.trim() || '1');
  }
  if (draft.kind === 'inverse') {
    claim.candidate = draft.inverse === 'none' ? { kind: 'none' } : { kind: 'value', value: draft.value.trim() };
  }
  if (draft.kind === 'linearCongruenceSolutions') {
    claim.candidate =
      draft.solutions === 'empty'
        ? { kind: 'empty' }
        : { kind: 'residueProgression', base: draft.base.trim(), period: draft.period.trim(), count: draft.count.trim() };
  }
  return { ok: true, value: claim };
}

// ---- Results and selections ----------------------------------------------------

export interface EuclidRow {
  a: string;
  b: string;
  q: string;
  r: string;
  u: string;
  v: string;
  latex: string;
}

export interface EuclidResult {
  gcd: string;
  lcm: string | null;
  u: string;
  v: string;
  rows: EuclidRow[];
  latex: string;
}

export function readEuclid(result: unknown): EuclidResult | null {
  if (!isRecord(result) || result.kind !== 'euclid') return null;
  const lcm = isRecord(result.lcm) ? textOrNull(result.lcm.value) : null;
  return {
    gcd: textOr(result.gcd),
    lcm,
    u: textOr(result.u),
    v: textOr(result.v),
    rows: listOf<unknown>(result.rows)
      .filter(isRecord)
      .map((row) => ({ a: textOr(row.a), b: textOr(row.b), q: textOr(row.q), r: textOr(row.r), u: textOr(row.u), v: textOr(row.v), latex: textOr(row.latex) })),
    latex: textOr(result.latex),
  };
}

// The prime bases of a factorisation result.
export function factorBases(result: unknown): string[] {
  if (!isRecord(result)) return [];
  return listOf<unknown>(result.factors)
    .filter(isRecord)
    .map((factor) => textOr(factor.base))
    .filter((base) => base !== '');
}
