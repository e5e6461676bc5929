// The events and random variables of a probability specification as the
// editor builds them: their reading from what the service wrote, the parts
// of a counting space a path can lead to, the kinds offered on a space and
// the expression each kind starts as, and the member values of a member
// sum, which follow the members of the part they sum over.
import { newUuid } from '../../bridge/ids';
import { canonicalKey, isRecord } from '../../notebook/service-values';
import type { Choice, CountingSpecification } from '../../workspace-parts/choices';
import { arrangementOf, firstMember, memberOptions, predicateOfKind, readPredicate, readSizeRef, type Predicate } from '../../workspace-parts/predicates';
import { valueTableOver } from './model';
import { type LawEntry, type ProbabilitySpecification } from '../../workspace-parts/probability-model';

export type PathStep = { kind: 'productPart'; partId: string } | { kind: 'alternative'; alternativeId: string };
export type ScalarRef = { kind: 'literal'; value: string } | { kind: 'parameter'; parameterId: string };

export const EVENT_KINDS = ['empty', 'whole', 'outcomes', 'primitive', 'tagIs', 'ref', 'not', 'all', 'any', 'valueCompare'] as const;
export type EventKind = (typeof EVENT_KINDS)[number];

export const VALUE_COMPARISONS = ['eq', 'ne', 'lt', 'le', 'gt', 'ge'] as const;
export type ValueComparison = (typeof VALUE_COMPARISONS)[number];

// An intersection or union combines two to eight events.
export const EVENT_TERMS_MIN = 2;
export const EVENT_TERMS_MAX = 8;

export type EventExpr =
  | { kind: 'empty' }
  | { kind: 'whole' }
  | { kind: 'outcomes'; keys: unknown[] }
  | { kind: 'primitive'; path: PathStep[]; predicate: Predicate }
  | { kind: 'tagIs'; path: PathStep[]; alternativeId: string }
  | { kind: 'ref'; eventId: string }
  | { kind: 'not'; term: EventExpr }
  | { kind: 'all' | 'any'; terms: EventExpr[] }
  | { kind: 'valueCompare'; variableId: string; comparison: ValueComparison; value: ScalarRef };

export const VARIABLE_KINDS = ['valueTable', 'indicator', 'occurrences', 'memberSum'] as const;
export type VariableKind = (typeof VARIABLE_KINDS)[number];

export interface MemberValue {
  member: unknown;
  inputId: string;
}

export type VariableExpr =
  | { kind: 'valueTable'; entries: LawEntry[] }
  | { kind: 'indicator'; eventId: string }
  | { kind: 'occurrences'; path: PathStep[]; member: unknown }
  | { kind: 'memberSum'; path: PathStep[]; values: MemberValue[] };

// ---- Reading ----------------------------------------------------------------------

// Every element read, or null for the list.
function readAll<T>(value: unknown, read: (entry: unknown) => T | null): T[] | null {
  if (!Array.isArray(value)) return null;
  const entries = value.map(read);
  return entries.every((entry): entry is T => entry !== null) ? entries : null;
}

function readPathStep(value: unknown): PathStep | null {
  if (!isRecord(value)) return null;
  if (value.kind === 'productPart' && typeof value.partId === 'string') return { kind: 'productPart', partId: value.partId };
  if (value.kind === 'alternative' && typeof value.alternativeId === 'string') return { kind: 'alternative', alternativeId: value.alternativeId };
  return null;
}

export const readPath = (value: unknown): PathStep[] | null => readAll(value, readPathStep);

// An event as the service wrote it; null when it does not read as one,
// anywhere in its tree.
export function readEventExpr(value: unknown): EventExpr | null {
  if (!isRecord(value)) return null;
  switch (value.kind) {
    case 'empty':
    case 'whole':
      return { kind: value.kind };
    case 'outcomes':
      return Array.isArray(value.keys) ? { kind: 'outcomes', keys: value.keys } : null;
    case 'primitive': {
      const path = readPath(value.path);
      const predicate = readPredicate(value.predicate);
      return path && predicate ? { kind: 'primitive', path, predicate } : null;
    }
    case 'tagIs': {
      const path = readPath(value.path);
      return path && typeof value.alternativeId === 'string' ? { kind: 'tagIs', path, alternativeId: value.alternativeId } : null;
    }
    case 'ref':
      return typeof value.eventId === 'string' ? { kind: 'ref', eventId: value.eventId } : null;
    case 'not': {
      const term = readEventExpr(value.term);
      return term ? { kind: 'not', term } : null;
    }
    case 'all':
    case 'any': {
      const terms = readAll(value.terms, readEventExpr);
      return terms ? { kind: value.kind, terms } : null;
    }
    case 'valueCompare': {
      const comparison = VALUE_COMPARISONS.find((entry) => entry === value.comparison);
      const compared = readSizeRef(value.value);
      return typeof value.variableId === 'string' && comparison && compared ? { kind: 'valueCompare', variableId: value.variableId, comparison, value: compared } : null;
    }
    default:
      return null;
  }
}

const readEntry = (value: unknown): LawEntry | null => (isRecord(value) && 'outcome' in value && typeof value.inputId === 'string' ? { outcome: value.outcome, inputId: value.inputId } : null);
const readMemberValue = (value: unknown): MemberValue | null =>
  isRecord(value) && 'member' in value && typeof value.inputId === 'string' ? { member: value.member, inputId: value.inputId } : null;

// A random variable as the service wrote it; null when it does not read as one.
export function readVariableExpr(value: unknown): VariableExpr | null {
  if (!isRecord(value)) return null;
  switch (value.kind) {
    case 'valueTable': {
      const entries = readAll(value.entries, readEntry);
      return entries ? { kind: 'valueTable', entries } : null;
    }
    case 'indicator':
      return typeof value.eventId === 'string' ? { kind: 'indicator', eventId: value.eventId } : null;
    case 'occurrences': {
      const path = readPath(value.path);
      return path && 'member' in value ? { kind: 'occurrences', path, member: value.member } : null;
    }
    case 'memberSum': {
      const path = readPath(value.path);
      const values = readAll(value.values, readMemberValue);
      return path && values ? { kind: 'memberSum', path, values } : null;
    }
    default:
      return null;
  }
}

// ---- Paths into a counting space ---------------------------------------------------------

// A choice a path leads to, named by the parts and alternatives on the way
// (none for the whole outcome).
export interface PathTarget {
  key: string;
  path: PathStep[];
  labels: string[];
  choice: Choice;
  // Whether the path takes an alternative, which not every outcome has.
  throughAlternative: boolean;
}

// Every choice of the construction with its path from the root, depth
// first, looking through a constrained choice to its base once per step as
// paths are followed.
export function pathTargets(root: Choice): PathTarget[] {
  const walk = (choice: Choice, path: PathStep[], labels: string[], throughAlternative: boolean): PathTarget[] => {
    const here: PathTarget = { key: canonicalKey(path), path, labels, choice, throughAlternative };
    const node = choice.kind === 'constrained' ? choice.base : choice;
    if (node.kind === 'product') {
      return [here, ...node.parts.flatMap((part, index) => walk(part.choice, [...path, { kind: 'productPart', partId: part.id }], [...labels, part.label || String(index + 1)], throughAlternative))];
    }
    if (node.kind === 'taggedUnion') {
      return [here, ...node.alternatives.flatMap((part, index) => walk(part.choice, [...path, { kind: 'alternative', alternativeId: part.id }], [...labels, part.label || String(index + 1)], true))];
    }
    return [here];
  };
  return walk(root, [], [], false);
}

// The parts a condition can be put on: draws and multiset arrangements,
// constrained or not.
export const arrangementTargets = (root: Choice): PathTarget[] => pathTargets(root).filter((target) => arrangementOf(target.choice) !== null);

// The parts whose alternative an event can name: tagged unions themselves.
export const unionTargets = (root: Choice): PathTarget[] => pathTargets(root).filter((target) => target.choice.kind === 'taggedUnion');

// The parts a random variable can count or sum over: arrangements every
// outcome has, reached through product parts alone.
export const totalTargets = (root: Choice): PathTarget[] => arrangementTargets(root).filter((target) => !target.throughAlternative);

export const targetAt = (targets: readonly PathTarget[], path: readonly PathStep[]): PathTarget | null => targets.find((target) => target.key === canonicalKey(path)) ?? null;

const countingOf = (specification: ProbabilitySpecification): CountingSpecification | null => (specification.space.kind === 'counting' ? specification.space.specification : null);

// ---- Kinds and the expressions they start as ------------------------------------------------

// The event kinds offered on the specification's space: listed outcomes on
// an atom space, conditions and alternatives on a counting construction
// that has them, references to other events and comparisons of variables
// when there are some. The kind an event already has stays offered.
export function offeredEventKinds(specification: ProbabilitySpecification, eventId: string, current: EventExpr | null): EventKind[] {
  const counting = countingOf(specification);
  const offered: Record<EventKind, boolean> = {
    empty: true,
    whole: true,
    outcomes: counting === null,
    primitive: counting !== null && arrangementTargets(counting.root).length > 0,
    tagIs: counting !== null && unionTargets(counting.root).length > 0,
    ref: specification.events.some((event) => event.id !== eventId),
    not: true,
    all: true,
    any: true,
    valueCompare: specification.variables.length > 0,
  };
  return EVENT_KINDS.filter((kind) => offered[kind] || current?.kind === kind);
}

// The event a kind starts as when the student picks it, from the event
// shown before: an intersection turned into a union keeps its terms, and
// the event shown becomes the first term of a new combination or the event
// negated. New references, parts and members are the first offered.
export function eventOfKind(kind: EventKind, before: EventExpr | null, specification: ProbabilitySpecification, eventId: string): EventExpr {
  const counting = countingOf(specification);
  switch (kind) {
    case 'empty':
    case 'whole':
      return { kind };
    case 'outcomes':
      return before?.kind === 'outcomes' ? before : { kind: 'outcomes', keys: [] };
    case 'primitive': {
      if (before?.kind === 'primitive') return before;
      const target = counting ? arrangementTargets(counting.root)[0] : undefined;
      const options = counting && target ? memberOptions(counting, arrangementOf(target.choice)) : { kind: 'listed' as const, choices: [] };
      return { kind: 'primitive', path: target?.path ?? [], predicate: predicateOfKind('occurrences', null, options) };
    }
    case 'tagIs': {
      if (before?.kind === 'tagIs') return before;
      const target = counting ? unionTargets(counting.root)[0] : undefined;
      const alternatives = target?.choice.kind === 'taggedUnion' ? target.choice.alternatives : [];
      return { kind: 'tagIs', path: target?.path ?? [], alternativeId: alternatives[0]?.id ?? '' };
    }
    case 'ref':
      return before?.kind === 'ref' ? before : { kind: 'ref', eventId: specification.events.find((event) => event.id !== eventId)?.id ?? '' };
    case 'not':
      return before?.kind === 'not' ? before : { kind: 'not', term: before ?? { kind: 'whole' } };
    case 'all':
    case 'any':
      if (before?.kind === 'all' || before?.kind === 'any') return { kind, terms: before.terms };
      return { kind, terms: [before ?? { kind: 'whole' }, { kind: 'whole' }] };
    case 'valueCompare':
      return before?.kind === 'valueCompare'
        ? before
        : { kind: 'valueCompare', variableId: specification.variables[0]?.id ?? '', comparison: 'eq', value: { kind: 'literal', value: '1' } };
  }
}

// The variable kinds offered: a value per listed outcome on an atom space,
// counts and sums of members on a counting construction with a part every
// outcome has. The kind a variable already has stays offered.
export function offeredVariableKinds(specification: ProbabilitySpecification, current: VariableExpr | null): VariableKind[] {
  const counting = countingOf(specification);
  const totals = counting !== null && totalTargets(counting.root).length > 0;
  const offered: Record<VariableKind, boolean> = { valueTable: counting === null, indicator: true, occurrences: totals, memberSum: totals };
  return VARIABLE_KINDS.filter((kind) => offered[kind] || current?.kind === kind);
}

// The member values of a sum over the part at `path`: one for every member
// of its arrangement, each keeping the input it had and a new member with
// an input of its own. None when the part holds no listed members.
export function memberValuesAt(counting: CountingSpecification, path: readonly PathStep[], before: readonly MemberValue[], newId: () => string = newUuid): MemberValue[] {
  const target = targetAt(totalTargets(counting.root), path);
  const options = memberOptions(counting, arrangementOf(target?.choice ?? null));
  if (options.kind !== 'listed') return [];
  return options.choices.map((choice) => before.find((value) => canonicalKey(value.member) === choice.key) ?? { member: choice.member, inputId: newId() });
}

// The variable a kind starts as when the student picks it.
export function variableOfKind(kind: VariableKind, before: VariableExpr | null, specification: ProbabilitySpecification, newId: () => string = newUuid): VariableExpr {
  if (before?.kind === kind) return before;
  const counting = countingOf(specification);
  const target = counting ? totalTargets(counting.root)[0] : undefined;
  switch (kind) {
    case 'valueTable': {
      const table = valueTableOver(specification.space.kind === 'atoms' ? specification.space.outcomes : [], null, newId);
      return { kind: 'valueTable', entries: table.entries as LawEntry[] };
    }
    case 'indicator':
      return { kind: 'indicator', eventId: specification.events[0]?.id ?? '' };
    case 'occurrences': {
      const options = counting && target ? memberOptions(counting, arrangementOf(target.choice)) : { kind: 'listed' as const, choices: [] };
      return { kind: 'occurrences', path: target?.path ?? [], member: firstMember(options) };
    }
    case 'memberSum':
      return { kind: 'memberSum', path: target?.path ?? [], values: counting && target ? memberValuesAt(counting, target.path, [], newId) : [] };
  }
}

// The counting construction changed: every member sum follows the members
// its part now holds, and the construction's parameters are the model's.
export function withCountingSpace(specification: ProbabilitySpecification, counting: CountingSpecification): ProbabilitySpecification {
  const space: CountingSpecification = { ...counting, parameters: specification.parameters };
  const variables = specification.variables.map((variable) => {
    const definition = readVariableExpr(variable.definition);
    if (definition?.kind !== 'memberSum' || targetAt(totalTargets(space.root), definition.path) === null) return variable;
    return { ...variable, definition: { ...definition, values: memberValuesAt(space, definition.path, definition.values) } };
  });
  return { ...specification, space: { kind: 'counting', specification: space }, variables };
}
