// The connected workspace's records as the service answers them, and what
// its panels send: the operations offered for the selection, the arguments
// of "Calculate", the given values of the shared context, the systems that
// can be chosen, and the requests of the connect editor.
import { isRational, parseRational, sameRational, type Rational } from '../../notebook/rational';
import { isRecord, listOf, textOr, textOrNull } from '../../notebook/service-values';
import { isItemRef, type ContextSymbol, type ItemRef, type ItemVersion } from '../../notebook/document/types';
import type { ScopeRef, SystemRef } from '../../notebook/companion/question';
import type { ConnectedGroup, GroupContext, GroupGiven } from '../../workspace-parts/group';
import { symbolName } from './results';

export type { ScopeRef, SystemRef } from '../../notebook/companion/question';

export interface GroupSystem {
  ref: SystemRef;
  equations: ItemRef[];
  unknowns: string[];
}

export interface CatalogueOperation {
  id: string;
  version: number;
  arguments: string[];
}

export interface OperationDraft {
  operation?: string;
  targetSymbolId?: string;
  term?: string;
  conclusion?: string;
  value?: string;
  // By context version: the given values typed and not yet applied.
  givens?: Record<string, Record<string, string>>;
}

// ---- Reading answers -------------------------------------------------------

export function readSystem(value: unknown): GroupSystem | null {
  const system = isRecord(value) && isRecord(value.system) ? value.system : value;
  if (!isRecord(system) || typeof system.id !== 'string' || typeof system.systemId !== 'string') return null;
  return {
    ref: { systemId: system.systemId, versionId: system.id },
    equations: listOf<unknown>(system.equations).filter(isItemRef),
    unknowns: listOf<unknown>(system.unknowns).filter((entry): entry is string => typeof entry === 'string'),
  };
}

export function readCatalogue(answer: unknown): CatalogueOperation[] {
  const operations = isRecord(answer) ? listOf<Record<string, unknown>>(answer.operations) : [];
  return operations
    .filter((entry) => isRecord(entry) && typeof entry.id === 'string')
    .map((entry) => ({
      id: entry.id as string,
      version: typeof entry.version === 'number' ? entry.version : 1,
      arguments: listOf<unknown>(entry.arguments).filter((name): name is string => typeof name === 'string'),
    }));
}

// The stored operation draft of the algebra view state.
export function storedOperationDraft(mathDocument: unknown): OperationDraft {
  const connected = isRecord(mathDocument) && isRecord(mathDocument.connected) ? mathDocument.connected : null;
  const state = connected && isRecord(connected.viewState) ? connected.viewState : null;
  return state && isRecord(state.operationDraft) ? (state.operationDraft as OperationDraft) : {};
}

// ---- Operations ------------------------------------------------------------

// "solve_system" works on a system only, every other operation on an item.
export function offeredOperations(catalogue: readonly CatalogueOperation[], onSystem: boolean): CatalogueOperation[] {
  return catalogue.filter((operation) => (operation.id === 'solve_system') === onSystem);
}

const memberArgument = (member: ItemVersion | null): string | null => {
  const argument = member?.meaning?.payload?.argument;
  return typeof argument === 'string' ? argument : null;
};

// The target: the selected function's argument, else the stored target
// while the group still has it, else the first scalar symbol.
export function initialTarget(symbols: readonly ContextSymbol[], member: ItemVersion | null, stored: string | null | undefined): string | null {
  const argument = memberArgument(member);
  if (argument) return argument;
  if (stored && symbols.some((symbol) => symbol.id === stored)) return stored;
  return symbols.find((symbol) => symbol.role === 'scalar')?.id ?? null;
}

// The targets an item's operation may take: the function's argument, or the
// group's scalar symbols.
export function targetChoices(symbols: readonly ContextSymbol[], member: ItemVersion | null): ContextSymbol[] {
  const argument = memberArgument(member);
  if (argument) return [{ id: argument, name: symbolName(argument), role: 'boundArgument' }];
  return symbols.filter((symbol) => symbol.role === 'scalar');
}

// The arguments "Calculate" sends: the operation's own, each only when it is
// set; the value is read exactly and only when one was typed.
export function operationArguments(
  operation: CatalogueOperation,
  draft: OperationDraft,
): { ok: true; arguments: Record<string, unknown> } | { ok: false; error: string } {
  const taken = new Set(operation.arguments);
  const result: Record<string, unknown> = {};
  for (const key of ['targetSymbolId', 'term', 'conclusion'] as const) {
    const text = draft[key];
    if (taken.has(key) && typeof text === 'string' && text.trim() !== '') result[key] = key === 'targetSymbolId' ? text : text.trim();
  }
  if (taken.has('value') && typeof draft.value === 'string' && draft.value.trim() !== '') {
    const value = parseRational(draft.value);
    if (!value.ok) return value;
    result.value = value.value;
  }
  return { ok: true, arguments: result };
}

// ---- The shared context ----------------------------------------------------

// A stored given value's exact number, in either of its stored forms; null
// for a value the editor cannot write.
export function givenRational(value: unknown): Rational | null {
  if (isRational(value)) return value;
  if (isRecord(value) && value.kind === 'rational' && isRational(value.value)) return value.value;
  return null;
}

// The symbols whose values the student may give: scalars no member defines.
export function givableSymbols(group: Pick<ConnectedGroup, 'context' | 'bindings'>): ContextSymbol[] {
  const defined = new Set(group.bindings.map((binding) => binding.symbolId));
  return group.context.symbols.filter((symbol) => symbol.role === 'scalar' && !defined.has(symbol.id));
}

// The given values for `set_algebra_context` from the typed fields: an
// unchanged value is sent as it is stored, sources and all; a changed one
// with no sources; an emptied field drops its value. Values the editor
// cannot write are kept as they stand.
export function contextGivenValues(
  context: GroupContext,
  fields: Record<string, string>,
): { ok: true; givenValues: GroupGiven[] } | { ok: false; error: string } {
  const givenValues: GroupGiven[] = [];
  const handled = new Set<string>();
  for (const stored of context.givenValues) {
    const exact = givenRational(stored.value);
    if (!exact || !(stored.symbolId in fields)) {
      givenValues.push(stored);
      handled.add(stored.symbolId);
    }
  }
  for (const [symbolId, text] of Object.entries(fields)) {
    if (handled.has(symbolId) || text.trim() === '') continue;
    const parsed = parseRational(text);
    if (!parsed.ok) return parsed;
    const stored = context.givenValues.find((entry) => entry.symbolId === symbolId);
    if (stored && sameRational(givenRational(stored.value), parsed.value)) givenValues.push(stored);
    else givenValues.push({ symbolId, value: parsed.value, sources: [] });
  }
  return { ok: true, givenValues };
}

// The fields start from the stored values.
export function givenFields(context: GroupContext, symbols: readonly ContextSymbol[]): Record<string, string> {
  const fields: Record<string, string> = {};
  for (const symbol of symbols) {
    const stored = context.givenValues.find((entry) => entry.symbolId === symbol.id);
    const exact = stored ? givenRational(stored.value) : null;
    if (stored && !exact) continue;
    fields[symbol.id] = exact ? (exact.denominator === '1' ? exact.numerator : `${exact.numerator}/${exact.denominator}`) : '';
  }
  return fields;
}

// ---- Systems ---------------------------------------------------------------

// Members that can be equations of a system: relations with "=".
export function equationMembers(members: readonly ItemVersion[]): ItemVersion[] {
  return members.filter((member) => {
    const payload = member.meaning?.payload;
    return payload?.kind === 'relation' && (payload.operator === undefined || payload.operator === 'eq');
  });
}

// Unknowns a system may solve for: free scalars without a value.
export function unknownCandidates(group: Pick<ConnectedGroup, 'context' | 'bindings'>): ContextSymbol[] {
  const given = new Set(group.context.givenValues.map((entry) => entry.symbolId));
  return givableSymbols(group).filter((symbol) => !given.has(symbol.id));
}

// ---- The connect editor ----------------------------------------------------

export type LineMode = 'acceptMeaning' | 'definition' | 'given' | 'retainDraft';
export const LINE_MODES: readonly LineMode[] = ['acceptMeaning', 'definition', 'given', 'retainDraft'];
// A group's title holds at most this many characters.
export const GROUP_TITLE_MAX = 120;

export interface LineChoice {
  mode: LineMode;
  // The line's own symbol names to the group's letters.
  symbols: Record<string, string>;
  replaceGiven?: boolean;
}

// A line of the form "a = 3" is offered as a given value first.
export function initialLineMode(text: string): LineMode {
  return /^\s*[A-Za-z]\s*=\s*[-+]?[\d./\s]+$/.test(text) ? 'given' : 'acceptMeaning';
}

// Only a mapping to another letter is sent: a name kept as it is needs none.
export function lineChoicesPayload(choices: readonly LineChoice[]): Record<string, unknown>[] {
  return choices.map((choice) => {
    const entry: Record<string, unknown> = { mode: choice.mode };
    const symbols = Object.fromEntries(Object.entries(choice.symbols).filter(([name, letter]) => letter !== '' && letter !== symbolName(name)));
    if (Object.keys(symbols).length > 0) entry.symbols = symbols;
    if (choice.mode === 'given' && choice.replaceGiven) entry.replaceGiven = true;
    return entry;
  });
}

export const isLetter = (text: string) => /^[A-Za-z]$/.test(text);

// The review request of the editor: requested items or the pending batch,
// the group extended (or none), the title when one is typed.
export function connectRequest(options: {
  items: readonly ItemRef[] | null;
  batchId: string | null;
  choices: readonly LineChoice[];
  scope: ScopeRef | null;
  title: string;
}): Record<string, unknown> {
  // An item outside the group cannot be replaced inside it: extending a
  // group with requested items makes new items of them.
  const extending = options.scope !== null && options.items !== null;
  const choices = lineChoicesPayload(options.choices).map((choice) => (extending && choice.mode !== 'retainDraft' ? { ...choice, replaceItem: null } : choice));
  const request: Record<string, unknown> = { choices };
  if (options.items) request.items = options.items.map((item) => ({ itemId: item.itemId, versionId: item.versionId }));
  else request.batchId = options.batchId;
  if (options.scope) request.scope = options.scope;
  if (options.title.trim() !== '') request.title = options.title;
  return request;
}

export interface ReviewedLine {
  index: number;
  mode: string;
  text: string | null;
  notation?: string;
  symbols: ContextSymbol[];
}

export function readConnectReview(answer: unknown): { lines: ReviewedLine[]; baseDocumentId: string | null; proposal: Record<string, unknown> } | null {
  if (!isRecord(answer) || !Array.isArray(answer.items)) return null;
  return {
    lines: answer.items.filter(isRecord).map((line, at) => ({
      index: typeof line.index === 'number' ? line.index : at,
      mode: textOr(line.mode, 'acceptMeaning'),
      text: textOrNull(line.text),
      notation: typeof line.notation === 'string' ? line.notation : undefined,
      symbols: listOf<ContextSymbol>(line.symbols).filter(isRecord),
    })),
    baseDocumentId: textOrNull(answer.baseDocumentId),
    proposal: isRecord(answer.proposal) ? answer.proposal : {},
  };
}
