// What the logic workspace reads and sends: the proof as the service
// answers it, the lines numbered in document order, the citable formulas
// of a scope, the line draft turned into an edit action, and the sentences
// of the truth table and the model search.
import { logicWords as words } from '../../texts/logic-words';
import { isItemRef, type ItemRef } from '../../notebook/document/types';
import { LOGIC_PROFILE as RULE_PROFILE } from '../../notebook/document/domains';
import { isRecord, listOf, textOr, textOrNull } from '../../notebook/service-values';
import { readSymbols, type NamedSymbol } from './formula-text';

export { RULE_PROFILE };
export const LENSES = ['meaning', 'working', 'truth', 'models'] as const;
export type LogicLens = (typeof LENSES)[number];

export interface ProofRef {
  proofId: string;
  versionId: string;
}

export interface RuleDefinition {
  id: string;
  // The rule's name as the profile gives it ("Implication elimination").
  label: string;
  citations: number;
  subproofs: number;
  required: string[];
}

export interface ProofBlock {
  id: string;
  kind: string;
  assumption: ItemRef | null;
  parameter: unknown;
  entries: (string | ProofBlock)[];
}

export interface ProofStep {
  id: string;
  conclusion: ItemRef | null;
  ruleId: string;
  citations: unknown[];
  subproofs: unknown[];
  arguments: Record<string, unknown>;
}

export interface ProofRead {
  ref: ProofRef;
  parentVersionId: string | null;
  title: string;
  premises: ItemRef[];
  goal: ItemRef | null;
  root: ProofBlock;
  goalStepId: string | null;
  models: unknown[];
  steps: Map<string, ProofStep>;
  texts: Map<string, string>;
  rules: RuleDefinition[];
  // The signature of the proof's context.
  symbols: NamedSymbol[];
  check: Record<string, unknown> | null;
  dependenciesCurrent: boolean;
  viewState: Record<string, unknown>;
}

export interface LineDraft {
  conclusion: string;
  rule: string;
  citations: string[];
  subproofs: string[];
  term: string;
  parameterId: string;
  occurrences: string;
  direction: string;
  revising: string | null;
}

export const emptyDraft = (rule = 'reiterate'): LineDraft => ({
  conclusion: '',
  rule,
  citations: [],
  subproofs: [],
  term: '',
  parameterId: '',
  occurrences: '0',
  direction: 'forward',
  revising: null,
});

export function readDraft(value: unknown): LineDraft {
  const base = emptyDraft();
  if (!isRecord(value)) return base;
  const texts = (entry: unknown) => listOf<unknown>(entry).filter((text): text is string => typeof text === 'string');
  return {
    conclusion: textOr(value.conclusion, base.conclusion),
    rule: textOr(value.rule, base.rule),
    citations: texts(value.citations),
    subproofs: texts(value.subproofs),
    term: textOr(value.term),
    parameterId: textOr(value.parameterId),
    occurrences: textOr(value.occurrences, base.occurrences),
    direction: value.direction === 'reverse' ? 'reverse' : 'forward',
    revising: textOrNull(value.revising),
  };
}

function readBlock(value: unknown): ProofBlock {
  const record = isRecord(value) ? value : {};
  const kind = isRecord(record.kind) ? (Object.keys(record.kind)[0] ?? 'root') : textOr(record.kind, 'root');
  return {
    id: textOr(record.id),
    kind,
    assumption: isItemRef(record.assumption) ? record.assumption : null,
    parameter: record.parameter ?? null,
    entries: listOf<unknown>(record.entries).flatMap((entry): (string | ProofBlock)[] => (typeof entry === 'string' ? [entry] : isRecord(entry) ? [readBlock(entry)] : [])),
  };
}

export function readRules(definitions: unknown): RuleDefinition[] {
  const rules = isRecord(definitions) ? listOf<unknown>(definitions.rules) : [];
  return rules.filter(isRecord).map((rule) => {
    const args = isRecord(rule.arguments) ? rule.arguments : {};
    return {
      id: textOr(rule.id),
      label: textOr(rule.label),
      citations: typeof rule.citations === 'number' ? rule.citations : 0,
      subproofs: typeof rule.subproofs === 'number' ? rule.subproofs : 0,
      required: listOf<unknown>(args.required).filter((entry): entry is string => typeof entry === 'string'),
    };
  });
}

// The name a line's rule is shown by: its label among the profile's rules,
// else the rule's id (a rule the profile no longer lists has no other name).
export function ruleName(rules: readonly RuleDefinition[], id: string): string {
  return rules.find((rule) => rule.id === id)?.label || id;
}

export function readProof(answer: unknown): ProofRead | null {
  if (!isRecord(answer) || !isRecord(answer.proof)) return null;
  const proof = answer.proof;
  const steps = new Map<string, ProofStep>();
  for (const step of listOf<unknown>(answer.steps).filter(isRecord)) {
    const logic = isRecord(step.logic) ? step.logic : {};
    const conclusion = isRecord(step.conclusion) && isItemRef(step.conclusion.ref) ? step.conclusion.ref : null;
    steps.set(textOr(step.id), {
      id: textOr(step.id),
      conclusion,
      ruleId: isRecord(step.rule) ? textOr(step.rule.id) : '',
      citations: listOf<unknown>(logic.citations),
      subproofs: listOf<unknown>(logic.subproofs),
      arguments: isRecord(logic.arguments) ? logic.arguments : {},
    });
  }
  const texts = new Map<string, string>();
  for (const item of listOf<unknown>(answer.items).filter(isRecord)) {
    const versionId = textOr(item.versionId, textOr(item.id));
    texts.set(versionId, textOr(item.authoredText, textOr(item.text)));
  }
  return {
    ref: { proofId: textOr(proof.proofId), versionId: textOr(proof.id) },
    parentVersionId: textOrNull(proof.parentVersionId),
    title: textOr(proof.title),
    premises: listOf<unknown>(proof.premises).filter(isItemRef),
    goal: isItemRef(proof.goal) ? proof.goal : null,
    root: readBlock(proof.root),
    goalStepId: textOrNull(proof.goalStepId),
    models: listOf<unknown>(proof.models),
    steps,
    texts,
    rules: readRules(answer.definitions),
    symbols: readSymbols(isRecord(answer.context) ? answer.context.signature : null),
    check: isRecord(answer.check) ? answer.check : null,
    dependenciesCurrent: answer.dependenciesCurrent !== false,
    viewState: isRecord(answer.viewState) ? answer.viewState : {},
  };
}

export const formulaOf = (read: ProofRead, ref: ItemRef | null): string => (ref ? (read.texts.get(ref.versionId) ?? '') : '');

// A formula's text with its spacing left out, so that two writings of one
// formula compare equal.
const compact = (text: string) => text.replace(/\s+/g, '');

// The lines that state the argument's goal, checked and at the argument's
// own level, while no line is chosen as the goal: the proof is complete only
// once one of them is chosen.
export function linesStatingGoal(read: ProofRead, established: (stepId: string) => boolean): Set<string> {
  const lines = new Set<string>();
  if (read.goal === null || read.goalStepId !== null) return lines;
  const goal = compact(formulaOf(read, read.goal));
  if (goal === '') return lines;
  for (const entry of read.root.entries) {
    if (typeof entry !== 'string' || !established(entry)) continue;
    if (compact(formulaOf(read, read.steps.get(entry)?.conclusion ?? null)) === goal) lines.add(entry);
  }
  return lines;
}

// Every line id of the proof in document order, with its number from 1.
export function lineNumbers(root: ProofBlock): Map<string, number> {
  const numbers = new Map<string, number>();
  const walk = (block: ProofBlock) => {
    for (const entry of block.entries) {
      if (typeof entry === 'string') numbers.set(entry, numbers.size + 1);
      else walk(entry);
    }
  };
  walk(root);
  return numbers;
}

// The chain of blocks from the root to the block `blockId`, or null.
export function blockPath(root: ProofBlock, blockId: string): ProofBlock[] | null {
  if (root.id === blockId) return [root];
  for (const entry of root.entries) {
    if (typeof entry === 'string') continue;
    const inner = blockPath(entry, blockId);
    if (inner) return [root, ...inner];
  }
  return null;
}

// The scope to work in: the one asked for while it exists, else the stored
// one, else the root.
export function currentBlockId(root: ProofBlock, wanted: string | null, stored: string | null): string {
  if (wanted && blockPath(root, wanted)) return wanted;
  if (stored && blockPath(root, stored)) return stored;
  return root.id;
}

export interface Citable {
  key: string;
  label: string;
  citation: Record<string, unknown>;
}

// What a line written in `blockId` can cite: the premises, the assumptions
// of the enclosing scopes and the lines visible from there (those held
// directly by the scope or one enclosing it; a closed scope's lines are not).
export function citables(read: ProofRead, blockId: string): Citable[] {
  const result: Citable[] = read.premises.map((ref, index) => ({
    key: `premise:${ref.versionId}`,
    label: words.premiseLabel(index + 1, formulaOf(read, ref)),
    citation: { kind: 'premise', itemRef: { itemId: ref.itemId, versionId: ref.versionId } },
  }));
  const path = blockPath(read.root, blockId) ?? [read.root];
  const numbers = lineNumbers(read.root);
  for (const block of path) {
    if (block.assumption) {
      result.push({ key: `assumption:${block.id}`, label: words.assumptionLabel(formulaOf(read, block.assumption)), citation: { kind: 'assumption', blockId: block.id } });
    }
  }
  for (const block of path) {
    for (const entry of block.entries) {
      if (typeof entry !== 'string') continue;
      const step = read.steps.get(entry);
      result.push({
        key: `step:${entry}`,
        label: words.lineLabel(numbers.get(entry) ?? 0, formulaOf(read, step?.conclusion ?? null)),
        citation: { kind: 'step', stepId: entry },
      });
    }
  }
  return result;
}

// The scopes directly inside `blockId`, each a subproof whose conclusion is
// its last line.
export function subproofChoices(read: ProofRead, blockId: string): { blockId: string; conclusionStepId: string | null; kind: string }[] {
  const block = (blockPath(read.root, blockId) ?? [read.root]).at(-1)!;
  return block.entries
    .filter((entry): entry is ProofBlock => typeof entry !== 'string')
    .map((inner) => {
      const lines = inner.entries.filter((entry): entry is string => typeof entry === 'string');
      return { blockId: inner.id, conclusionStepId: lines.at(-1) ?? null, kind: inner.kind };
    });
}

// "0.1;2" → [[0, 1], [2]]; null when a position is not a whole number.
export function parseOccurrences(text: string): number[][] | null {
  const paths = text
    .split(';')
    .map((part) => part.trim())
    .filter((part) => part !== '');
  const result: number[][] = [];
  for (const path of paths) {
    const positions = path.split('.').map((position) => position.trim());
    if (!positions.every((position) => /^\d+$/.test(position))) return null;
    result.push(positions.map(Number));
  }
  return result;
}

// A term is sent as JSON when it parses, else as the text typed.
export function termValue(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    return text;
  }
}

export type Built = { ok: true; value: Record<string, unknown> } | { ok: false; message: string };

// The "appendLine" or "reviseLine" action of a draft: only as many
// citations and subproofs as the rule takes, and only its required arguments.
export function lineAction(read: ProofRead, draft: LineDraft, blockId: string): Built {
  const rule = read.rules.find((entry) => entry.id === draft.rule);
  if (!rule) return { ok: false, message: words.chooseRule };
  const known = new Map(citables(read, blockId).map((entry) => [entry.key, entry.citation]));
  const citations = draft.citations.flatMap((key) => (known.has(key) ? [known.get(key)!] : [])).slice(0, rule.citations);
  const scopes = new Map(subproofChoices(read, blockId).map((entry) => [entry.blockId, entry]));
  const subproofs = draft.subproofs
    .flatMap((id) => (scopes.has(id) ? [scopes.get(id)!] : []))
    .slice(0, rule.subproofs)
    .map((entry) => ({ blockId: entry.blockId, conclusionStepId: entry.conclusionStepId }));
  const args: Record<string, unknown> = {};
  if (rule.required.includes('term')) args.term = termValue(draft.term.trim());
  if (rule.required.includes('parameterId')) args.parameterId = draft.parameterId.trim();
  if (rule.required.includes('occurrences')) {
    const occurrences = parseOccurrences(draft.occurrences);
    if (!occurrences) return { ok: false, message: words.occurrencesHint };
    args.occurrences = occurrences;
    args.direction = draft.direction;
  }
  const action: Record<string, unknown> = {
    kind: draft.revising ? 'reviseLine' : 'appendLine',
    blockId,
    conclusion: draft.conclusion.trim(),
    rule: { profile: RULE_PROFILE, id: rule.id, version: 1 },
    citations,
    subproofs,
    arguments: args,
  };
  if (draft.revising) action.stepId = draft.revising;
  return { ok: true, value: action };
}

// An object as the student named it when opening its scope; the service
// stores the object's id, and reads the name back as that id.
function parameterNameOf(root: ProofBlock, parameterId: string): string {
  for (const entry of root.entries) {
    if (typeof entry === 'string') continue;
    if (isRecord(entry.parameter) && entry.parameter.id === parameterId && typeof entry.parameter.displayName === 'string') return entry.parameter.displayName;
    const inner = parameterNameOf(entry, parameterId);
    if (inner !== parameterId) return inner;
  }
  return parameterId;
}

// The draft that revises a line: its formula, rule, citations and arguments.
export function draftOfLine(read: ProofRead, stepId: string): LineDraft {
  const step = read.steps.get(stepId);
  const draft = emptyDraft(step?.ruleId || 'reiterate');
  if (!step) return draft;
  const keyOf = (citation: unknown) => {
    if (!isRecord(citation)) return '';
    if (citation.kind === 'premise' && isItemRef(citation.itemRef)) return `premise:${citation.itemRef.versionId}`;
    if (citation.kind === 'assumption') return `assumption:${textOr(citation.blockId)}`;
    return `step:${textOr(citation.stepId)}`;
  };
  const args = step.arguments;
  return {
    ...draft,
    conclusion: formulaOf(read, step.conclusion),
    citations: step.citations.map(keyOf),
    subproofs: step.subproofs.filter(isRecord).map((entry) => textOr(entry.blockId)),
    term: args.term === undefined ? '' : typeof args.term === 'string' ? args.term : JSON.stringify(args.term),
    parameterId: parameterNameOf(read.root, textOr(args.parameterId)),
    occurrences: Array.isArray(args.occurrences) ? args.occurrences.map((path) => listOf<number>(path).join('.')).join(';') : draft.occurrences,
    direction: args.direction === 'reverse' ? 'reverse' : 'forward',
    revising: stepId,
  };
}

// The "reorderBlock" action that moves one entry of a block one place.
export function moveAction(block: ProofBlock, entryId: string, by: -1 | 1): Record<string, unknown> | null {
  const order = block.entries.map((entry) => (typeof entry === 'string' ? entry : entry.id));
  const at = order.indexOf(entryId);
  const to = at + by;
  if (at < 0 || to < 0 || to >= order.length) return null;
  [order[at], order[to]] = [order[to], order[at]];
  return { kind: 'reorderBlock', blockId: block.id, order };
}

export interface Verdict {
  outcome: string;
  message: string | null;
}

// The check's verdict of each line, when the check is of this proof version.
export function verdicts(read: ProofRead): Map<string, Verdict> {
  const result = new Map<string, Verdict>();
  const check = checkOf(read.check, read.ref);
  if (!check) return result;
  for (const line of listOf<unknown>(check.lines).filter(isRecord)) {
    const diagnostic = isRecord(line.diagnostic) ? line.diagnostic : null;
    result.set(textOr(line.stepId), { outcome: textOr(line.outcome), message: diagnostic ? textOrNull(diagnostic.message) : null });
  }
  return result;
}

// The proof check inside a stored check or a reply, when it names this
// proof version (a check without a version is taken as this one's).
export function checkOf(value: unknown, ref: ProofRef): Record<string, unknown> | null {
  if (!isRecord(value)) return null;
  const proofRef = isRecord(value.proofRef) ? value.proofRef : isRecord(value.proof) ? value.proof : null;
  if (proofRef && textOr(proofRef.versionId) !== ref.versionId) return null;
  if (isRecord(value.result) && Array.isArray(value.result.lines)) return value.result;
  if (isRecord(value.check)) return checkOf(value.check, ref);
  return Array.isArray(value.lines) ? value : null;
}

// Why the service did not carry out a run: the reason of a refused one,
// or of a check it could not make (its result then has no lines).
export function refusalOf(reply: unknown): string | null {
  if (!isRecord(reply)) return null;
  const own = isRecord(reply.diagnostic) ? textOrNull(reply.diagnostic.message) : null;
  if (own) return own;
  const result = isRecord(reply.result) ? reply.result : null;
  return result && isRecord(result.diagnostic) ? textOrNull(result.diagnostic.message) : null;
}

export const answerForVersion = (answer: unknown, ref: ProofRef): boolean =>
  !isRecord(answer) || !isRecord(answer.proofRef) || textOr(answer.proofRef.versionId) === ref.versionId;

// The sentence of a truth table result.
export function truthSentence(result: unknown): string | null {
  if (!isRecord(result)) return null;
  if (result.outcome === 'established') return words.truthEstablished;
  if (result.outcome === 'refuted') return words.truthRefuted;
  return null;
}

export interface TruthGrid {
  labels: string[];
  roles: ('premise' | 'goal' | null)[];
  rows: boolean[][];
}

// Whether a column is true in assignment `row`: its bits are hexadecimal
// digits, digit k holding assignments 4k to 4k + 3, the lowest bit first.
function columnTrueAt(bits: string, row: number): boolean {
  const digit = Number.parseInt(bits.charAt(Math.floor(row / 4)), 16);
  return Number.isInteger(digit) && (digit & (1 << row % 4)) !== 0;
}

// The truth table as a grid: one column a subformula, one row an
// assignment (the first atom the most significant), at most `limit` rows.
export function truthGrid(result: unknown, limit = 64): TruthGrid | null {
  if (!isRecord(result)) return null;
  const columns = listOf<unknown>(result.columns).filter(isRecord);
  const premises = new Set(listOf<unknown>(result.premiseColumns));
  const count = typeof result.assignmentCount === 'number' ? Math.min(result.assignmentCount, limit) : 0;
  const bits = columns.map((column) => textOr(column.bits));
  return {
    labels: columns.map((column) => textOr(column.label)),
    roles: columns.map((_, index) => (index === result.goalColumn ? 'goal' : premises.has(index) ? 'premise' : null)),
    rows: Array.from({ length: count }, (_, row) => bits.map((column) => columnTrueAt(column, row))),
  };
}

const NO_COUNTERMODEL = 'no_countermodel_within_bounds';

// The sentence of a countermodel search.
export function searchSentence(result: unknown): string | null {
  if (!isRecord(result)) return null;
  if (isRecord(result.model)) return words.countermodelFound;
  // A search that went through every size it tries stops for no other reason.
  const reason = textOrNull(result.stopReason);
  if (reason && reason !== NO_COUNTERMODEL) return words.searchStopped(reason);
  const sizes = listOf<unknown>(result.completedSizes).map(String);
  return words.noCountermodel(sizes.join(', '));
}

// The roles of reviewed formulas: in an argument the last item with a
// meaning is the goal and the others premises; else each is a formula.
export function defaultRoles(hasMeaning: readonly boolean[], argument: boolean): string[] {
  const last = hasMeaning.lastIndexOf(true);
  return hasMeaning.map((meaning, index) => (!meaning ? 'keepText' : !argument ? 'formula' : index === last ? 'goal' : 'premise'));
}

export interface SymbolDraft {
  id: string;
  name: string;
  role: string;
  arity: string;
}

// The signature of the argument editor: named symbols, arities as whole numbers.
export function signatureOf(symbols: readonly SymbolDraft[]): Record<string, unknown>[] {
  return symbols
    .filter((symbol) => symbol.name.trim() !== '')
    .map((symbol) => ({ id: symbol.id, name: symbol.name.trim(), role: symbol.role, arity: /^\d+$/.test(symbol.arity.trim()) ? Number(symbol.arity.trim()) : 0 }));
}

// The premises typed one a line.
export const premiseTexts = (text: string): string[] =>
  text
    .split('\n')
    .map((line) => line.trim())
    .filter((line) => line !== '');
