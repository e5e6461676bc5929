// A saved guide as `open_guide` answers it, the notebook's guide position,
// and what the viewer decides from them: which step to open, which cases a
// step looks at, and whether the guide still belongs to the mathematics on
// the page.
import type { NotebookView, MathRevision, MathResult, Evaluation } from '../controller/view';
import { mathReviewWords, guideWords as words } from '../../texts/notebook-words';
import { domainText } from '../document/select';
import {
  COUNTING_PROFILE,
  DATA_PROFILE,
  INTEGER_PROFILE,
  LOGIC_PROFILE,
  PROBABILITY_PROFILE,
  SEQUENCE_PROFILE,
} from '../document/domains';
import { isItemRef, readMathDocument, type ItemRef } from '../document/types';
import { solutionSetLatex } from '../document/working';
import { isRational, rationalLatex } from '../rational';
import { isRecord, listOf, textOr, textOrNull } from '../service-values';

// The profile whose saved cases are drawn through the polynomial lenses.
const POLYNOMIAL_PROFILE = 'polynomial-guide-v1';
const POLYNOMIAL_PROFILE_VERSION = 1;
// Guides about a connected group and about one plain item have viewers of
// their own.
export const CONNECTED_PROFILE = 'connected-algebra-v1';
export const SCALAR_PROFILE = 'scalar-algebra-v1';
// Guides about a function item and about a construction share one viewer.
export const GEOMETRY_PROFILES = new Set(['real-functions-v1', 'euclidean-plane-v1']);
// The case that holds the captured context unchanged.
export const CURRENT_CASE = 'current';

export interface ProfileId {
  id: string;
  version: number;
}

export interface AppErrorValue {
  code?: string;
  message?: string;
}

export interface MathCard {
  label: string;
  latex: string | null;
  text: string | null;
  status: string;
  prerequisites: string[];
  evidence: unknown;
}

export interface GuideStep {
  id: string;
  title: string;
  explanation: string;
  lens: string;
  operation: { ruleId: string; caseIds: string[] };
  cards: MathCard[];
  status: string;
  diagnostic: AppErrorValue | null;
}

export interface GuideCase {
  id: string;
  label: string;
  snapshot: unknown;
  diagnostic: AppErrorValue | null;
}

export interface ResolvedGuide {
  title: string;
  profile: ProfileId;
  steps: GuideStep[];
  cases: GuideCase[];
}

export interface GuideRecord {
  id: string;
  anchor: { profile: ProfileId; mathRevisionId: string | null; snapshot: unknown };
  result: ResolvedGuide | null;
  status: string | null;
  diagnostic: AppErrorValue | null;
}

// Where the notebook stands in its guides (`guideView`).
export interface GuidePosition {
  guideId: string;
  stepId: string;
  open: boolean;
}

// One guide of the view's `guides` list.
export interface GuideSummary {
  id: string;
  checkStatus: string | null;
  diagnostic: AppErrorValue | null;
}

// A polynomial case drawn as the notebook draws its own mathematics.
export interface CaseSnapshot {
  revision: MathRevision;
  result: MathResult;
  evaluation: Evaluation | null;
}

const errorOrNull = (value: unknown): AppErrorValue | null => (isRecord(value) ? (value as AppErrorValue) : null);

function readProfile(value: unknown): ProfileId {
  const profile = isRecord(value) ? value : {};
  return { id: textOr(profile.id), version: typeof profile.version === 'number' ? profile.version : 0 };
}

function readCard(value: unknown): MathCard {
  const card = isRecord(value) ? value : {};
  return {
    label: textOr(card.label),
    latex: textOrNull(card.latex),
    text: textOrNull(card.text),
    status: textOr(card.status),
    prerequisites: listOf<unknown>(card.prerequisites).filter((entry): entry is string => typeof entry === 'string'),
    evidence: card.evidence ?? null,
  };
}

function readStep(value: unknown): GuideStep {
  const step = isRecord(value) ? value : {};
  const operation = isRecord(step.operation) ? step.operation : {};
  return {
    id: textOr(step.id),
    title: textOr(step.title),
    explanation: textOr(step.explanation),
    lens: textOr(step.lens),
    operation: {
      ruleId: textOr(operation.ruleId),
      caseIds: listOf<unknown>(operation.caseIds).filter((entry): entry is string => typeof entry === 'string'),
    },
    cards: listOf<unknown>(step.cards).map(readCard),
    status: textOr(step.status),
    diagnostic: errorOrNull(step.diagnostic),
  };
}

function readCase(value: unknown): GuideCase {
  const entry = isRecord(value) ? value : {};
  return { id: textOr(entry.id), label: textOr(entry.label), snapshot: entry.snapshot ?? null, diagnostic: errorOrNull(entry.diagnostic) };
}

export function readGuideRecord(value: unknown): GuideRecord {
  const record = isRecord(value) ? value : {};
  const anchor = isRecord(record.anchor) ? record.anchor : {};
  const result = isRecord(record.result) ? record.result : null;
  return {
    id: textOr(record.id),
    anchor: { profile: readProfile(anchor.profile), mathRevisionId: textOrNull(anchor.mathRevisionId), snapshot: anchor.snapshot ?? null },
    result: result
      ? {
          title: textOr(result.title),
          profile: readProfile(result.profile),
          steps: listOf<unknown>(result.steps).map(readStep),
          cases: listOf<unknown>(result.cases).map(readCase),
        }
      : null,
    status: textOrNull(record.status),
    diagnostic: errorOrNull(record.diagnostic),
  };
}

export function readGuidePosition(value: unknown): GuidePosition | null {
  if (!isRecord(value) || typeof value.guideId !== 'string' || typeof value.stepId !== 'string') return null;
  return { guideId: value.guideId, stepId: value.stepId, open: value.open === true };
}

export function guideSummary(view: NotebookView, guideId: string): GuideSummary | null {
  const entry = view.guides.find((guide) => guide.id === guideId);
  if (!entry) return null;
  return { id: entry.id, checkStatus: textOrNull(entry.checkStatus), diagnostic: errorOrNull(entry.diagnostic) };
}

// The step a guide opens on: the one asked for, else the one the notebook
// last showed of the same guide, else the first.
export function openingStep(guide: ResolvedGuide, guideId: string, asked: string | null, position: GuidePosition | null): string | null {
  const known = (stepId: string | null | undefined) => (stepId && guide.steps.some((step) => step.id === stepId) ? stepId : null);
  return known(asked) ?? (position?.guideId === guideId ? known(position.stepId) : null) ?? guide.steps[0]?.id ?? null;
}

// The guide's cases a step names, in the guide's order.
export function stepCases(guide: ResolvedGuide, step: GuideStep): GuideCase[] {
  const named = new Set(step.operation.caseIds);
  return guide.cases.filter((entry) => named.has(entry.id));
}

// A bound case holds its revision, result and evaluation; a case whose
// analysis failed holds only its revision and draws nothing.
export function readCaseSnapshot(entry: GuideCase): CaseSnapshot | null {
  const snapshot = isRecord(entry.snapshot) ? entry.snapshot : null;
  if (!snapshot || !isRecord(snapshot.revision) || !isRecord(snapshot.result)) return null;
  return {
    revision: snapshot.revision as unknown as MathRevision,
    result: snapshot.result as unknown as MathResult,
    evaluation: isRecord(snapshot.evaluation) ? (snapshot.evaluation as unknown as Evaluation) : null,
  };
}

export const drawsPolynomialCases = (record: GuideRecord): boolean =>
  record.anchor.profile.id === POLYNOMIAL_PROFILE && record.anchor.profile.version === POLYNOMIAL_PROFILE_VERSION;

// The revision a question about one of the guide's steps is about: only a
// polynomial guide is anchored to a revision of the current mathematics.
export const guideQuestionRevision = (record: GuideRecord): string | null =>
  record.anchor.profile.id === POLYNOMIAL_PROFILE ? record.anchor.mathRevisionId : null;

// Whether the guide was made for what the notebook holds now: the current
// revision, or with a document one of its item, proof or group versions.
export function anchorIsCurrent(view: NotebookView, record: GuideRecord): boolean {
  const anchored = record.anchor.mathRevisionId;
  if (!anchored) return false;
  const document = readMathDocument(view.mathDocument);
  if (!document) return view.mathRevision?.id === anchored;
  if (document.document.items.some((item) => item.versionId === anchored)) return true;
  if (document.connected.groups.some((group) => group.ref?.versionId === anchored)) return true;
  if (document.geometry.constructions.some((construction) => construction.ref?.versionId === anchored)) return true;
  return document.logic.proofs.some((proof) => proof.versionId === anchored);
}

// ---- Polynomial evidence ---------------------------------------------------

export interface PolynomialEvidence {
  // Symbol (LaTeX) and exact value (LaTeX), in the order they are shown.
  values: [string, string][];
  sentence: string | null;
}

// The quantities a polynomial check reports, each under the names its
// evidence may use, at the top of the evidence or among its coefficients.
// Where the checker writes each value a polynomial card shows: the
// coefficients (a, b and the constant d), the discriminant, and the root
// identities it verified.
const EVIDENCE_VALUES: [string, 'evidence' | 'coefficients' | 'vieta', string][] = [
  ['a', 'coefficients', 'a'],
  ['b', 'coefficients', 'b'],
  ['d', 'coefficients', 'constant'],
  ['\\Delta', 'evidence', 'discriminant'],
  ['r_1+r_2', 'vieta', 'sum'],
  ['r_1 r_2', 'vieta', 'product'],
];

const IDENTITY_RULES = new Set(['identity', 'complete_square']);

const exactLatex = (value: unknown): string | null =>
  typeof value === 'string' ? value : isRational(value) ? rationalLatex(value) : null;

// What a card of a polynomial step shows as its evidence; null when it
// carries none. The sentence says what kind of check the rule made.
export function polynomialEvidence(card: MathCard, ruleId: string): PolynomialEvidence | null {
  if (!isRecord(card.evidence)) return null;
  const evidence = card.evidence;
  const sources = {
    evidence,
    coefficients: isRecord(evidence.coefficients) ? evidence.coefficients : {},
    vieta: isRecord(evidence.vieta) ? evidence.vieta : {},
  };
  const values: [string, string][] = [];
  for (const [symbol, source, name] of EVIDENCE_VALUES) {
    const latex = exactLatex(sources[source][name]);
    if (latex !== null) values.push([symbol, latex]);
  }
  let sentence: string | null = null;
  if (IDENTITY_RULES.has(ruleId) && card.status === 'passed') sentence = words.sameCoefficients;
  else if (IDENTITY_RULES.has(ruleId) && card.status === 'failed') sentence = words.relationDiffers;
  else if (ruleId === 'evaluate') sentence = words.exactArithmetic;
  else if (ruleId === 'roots' && card.status === 'passed') sentence = words.coefficientRelationHolds;
  return { values, sentence };
}

// ---- Connected groups and plain items ---------------------------------------

export type GuideViewerKind = 'connected' | 'scalar' | 'geometry' | 'logic' | 'integer' | 'sequence' | 'counting' | 'probability' | 'data' | 'cards';

export function guideViewerKind(record: GuideRecord): GuideViewerKind {
  if (record.anchor.profile.id === CONNECTED_PROFILE) return 'connected';
  if (record.anchor.profile.id === SCALAR_PROFILE) return 'scalar';
  if (GEOMETRY_PROFILES.has(record.anchor.profile.id)) return 'geometry';
  if (record.anchor.profile.id === LOGIC_PROFILE) return 'logic';
  if (record.anchor.profile.id === INTEGER_PROFILE) return 'integer';
  if (record.anchor.profile.id === SEQUENCE_PROFILE) return 'sequence';
  if (record.anchor.profile.id === COUNTING_PROFILE) return 'counting';
  if (record.anchor.profile.id === PROBABILITY_PROFILE) return 'probability';
  if (record.anchor.profile.id === DATA_PROFILE) return 'data';
  return 'cards';
}

// The payload of the item meaning a guide was captured with: the
// specification of a counting or probability item.
export function capturedMeaningPayload(record: GuideRecord): unknown {
  const snapshot = isRecord(record.anchor.snapshot) ? record.anchor.snapshot : {};
  const item = isRecord(snapshot.item) ? snapshot.item : {};
  const meaning = isRecord(item.meaning) ? item.meaning : {};
  return meaning.payload;
}

const memberOf = (value: unknown, key: string): Record<string, unknown> => {
  const member = isRecord(value) ? value[key] : undefined;
  return isRecord(member) ? member : {};
};

// The group version a connected guide was captured from: the revision its
// cases are applied against.
export function connectedAnchorScope(record: GuideRecord): { scopeId: string; versionId: string } | null {
  const scope = memberOf(memberOf(record.anchor.snapshot, 'request'), 'scope');
  return typeof scope.scopeId === 'string' && typeof scope.versionId === 'string' ? { scopeId: scope.scopeId, versionId: scope.versionId } : null;
}

// The item version a guide on a plain item was made for.
export function scalarAnchorItem(record: GuideRecord): ItemRef | null {
  const item = memberOf(record.anchor.snapshot, 'item');
  return typeof item.itemId === 'string' && typeof item.id === 'string' ? { itemId: item.itemId, versionId: item.id } : null;
}

// Whether the notebook's document still holds that exact item version.
export function anchorItemInDocument(view: NotebookView, record: GuideRecord): boolean {
  const item = scalarAnchorItem(record);
  const document = readMathDocument(view.mathDocument);
  return item !== null && document !== null && document.document.items.some((entry) => entry.itemId === item.itemId && entry.versionId === item.versionId);
}

// One given value of a case's context, named by its symbol.
export interface SharedValue {
  symbolId: string;
  name: string;
  latex: string;
  // The case sets this value itself, instead of keeping the captured one.
  changed: boolean;
}

export interface CaseContext {
  values: SharedValue[];
  // The case's own domain, when it sets one.
  domain: string | null;
  // The texts of the case's own assumptions, when it sets them.
  assumptions: string[] | null;
}

// An exact value as the contexts hold it, bare or wrapped in `value`.
const valueLatex = (value: unknown): string => exactLatex(value) ?? (isRecord(value) ? exactLatex(value.value) : null) ?? '…';

export function domainWords(domain: unknown): string {
  if (domain === 'real') return mathReviewWords.realNumbers;
  if (domain === 'complex') return mathReviewWords.complexNumbers;
  return typeof domain === 'string' ? domain : domainText(domain);
}

// What a case's snapshot says of its context: every given value of the
// case context, and what the case's own fields change (a connected case
// keeps them under `values`; the captured case has none).
export function readCaseContext(entry: GuideCase): CaseContext {
  const context = memberOf(entry.snapshot, 'context');
  const fields = memberOf(entry.snapshot, 'values');
  const names = new Map(
    listOf<unknown>(context.symbols)
      .filter(isRecord)
      .map((symbol) => [textOr(symbol.id), textOr(symbol.name)]),
  );
  const changed = new Set(
    listOf<unknown>(fields.givenValues)
      .filter(isRecord)
      .map((given) => textOr(given.symbolId)),
  );
  const values = listOf<unknown>(context.givenValues)
    .filter(isRecord)
    .map((given) => {
      const symbolId = textOr(given.symbolId);
      return { symbolId, name: names.get(symbolId) ?? symbolId, latex: valueLatex(given.value), changed: changed.has(symbolId) };
    });
  const items = listOf<unknown>(isRecord(entry.snapshot) ? entry.snapshot.items : null).filter(isRecord);
  const textOf = (ref: unknown) =>
    isItemRef(ref) ? textOr(items.find((item) => item.itemId === ref.itemId)?.authoredText, ref.itemId) : valueLatex(ref);
  return {
    values,
    domain: 'domain' in fields ? domainWords(fields.domain) : null,
    assumptions: Array.isArray(fields.assumptions) ? fields.assumptions.map(textOf) : null,
  };
}

// The result of a checked operation on a plain item, typeset: a form's
// notation, or a solution set.
export function scalarResultLatex(result: unknown): string | null {
  if (!isRecord(result)) return null;
  if (typeof result.notation === 'string' && result.notation !== '') return result.notation;
  return solutionSetLatex(result);
}

// The relation a result kept in Working has with its item: a solution set
// solves it, any other result is equivalent to it.
export const keptRelation = (ruleId: string): 'solves' | 'equivalent' => (ruleId === 'solve' ? 'solves' : 'equivalent');

// The case that holds the captured context: the one a kept result comes from.
export const ORIGINAL_CONTEXT = 'Original context';
