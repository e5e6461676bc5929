// A space of choices as the counting workspace describes it, which a
// probability space may also be built on: the specification (pools, draws
// and the tree of choices), the binding of an input to a value or a shared
// symbol, and outcomes written with the labels the student gave.
import { isRecord, listOf, textOr, textOrNull } from '../notebook/service-values';
import { countingWords as words } from '../texts/counting-words';

export const LABEL_MAX = 128;

// ---- The specification --------------------------------------------------------

export type SizeRef = { kind: 'literal'; value: string } | { kind: 'parameter'; parameterId: string };

export interface Parameter {
  id: string;
  name: string;
}

export interface Member {
  id: string;
  label: string;
}

export type Pool = { kind: 'named'; id: string; name: string; members: Member[] } | { kind: 'indexed'; id: string; name: string; size: SizeRef };

export interface MultisetType {
  id: string;
  label: string;
  multiplicity: SizeRef;
}

export interface Part {
  id: string;
  label: string;
  choice: Choice;
}

export interface Draw {
  kind: 'draw';
  id: string;
  poolId: string;
  length: SizeRef;
  order: 'ordered' | 'unordered';
  repetition: 'allowed' | 'forbidden';
  slotLabels?: string[];
}

export type Choice =
  | Draw
  | { kind: 'multisetArrangement'; id: string; types: MultisetType[] }
  | { kind: 'product'; id: string; parts: Part[] }
  | { kind: 'taggedUnion'; id: string; alternatives: Part[] }
  | { kind: 'constrained'; id: string; base: Choice; predicate: unknown };

export interface CountingSpecification {
  kind: 'countingInvestigation';
  name: string;
  parameters: Parameter[];
  pools: Pool[];
  root: Choice;
}

export const literal = (value: string): SizeRef => ({ kind: 'literal', value });

// The specification as the service wrote it; null when its root does not
// read as a choice. Unknown members are kept, so what the student did not
// edit goes back as it came.
export function readSpecification(value: unknown): CountingSpecification | null {
  if (!isRecord(value) || !isRecord(value.root) || typeof value.root.kind !== 'string') return null;
  return {
    ...(value as object),
    kind: 'countingInvestigation',
    name: textOr(value.name),
    parameters: listOf<unknown>(value.parameters).filter(isRecord).map((entry) => ({ id: textOr(entry.id), name: textOr(entry.name) })),
    pools: listOf<Pool>(value.pools).filter(isRecord),
    root: value.root as unknown as Choice,
  };
}

// The choices below a choice: a constrained choice's base, the choices of
// parts and alternatives, in declared order.
export function childChoices(choice: Choice): Choice[] {
  if (choice.kind === 'constrained') return [choice.base];
  if (choice.kind === 'product') return choice.parts.map((part) => part.choice);
  if (choice.kind === 'taggedUnion') return choice.alternatives.map((part) => part.choice);
  return [];
}

// Every choice of the tree, depth first from `root`, as the engine looks
// nodes up.
export function choiceNodes(root: Choice): Choice[] {
  return [root, ...childChoices(root).flatMap(choiceNodes)];
}

export function findChoice(root: Choice, id: string | null): Choice | null {
  if (id === null) return root;
  return choiceNodes(root).find((choice) => choice.id === id) ?? null;
}

// The choice with `change` applied to it and to every choice below it,
// from the bottom up.
function mapChoices(choice: Choice, change: (choice: Choice) => Choice): Choice {
  const below = (part: Part): Part => ({ ...part, choice: mapChoices(part.choice, change) });
  if (choice.kind === 'constrained') return change({ ...choice, base: mapChoices(choice.base, change) });
  if (choice.kind === 'product') return change({ ...choice, parts: choice.parts.map(below) });
  if (choice.kind === 'taggedUnion') return change({ ...choice, alternatives: choice.alternatives.map(below) });
  return change(choice);
}

// The specification with these pools. A draw whose pool is gone draws from
// the first pool left, as its pool field then shows, so that what the
// student sees is what is reviewed; with no pool left it names none.
export function withPools(specification: CountingSpecification, pools: Pool[]): CountingSpecification {
  const known = new Set(pools.map((pool) => pool.id));
  const first = pools[0]?.id ?? '';
  const root = mapChoices(specification.root, (choice) => (choice.kind === 'draw' && !known.has(choice.poolId) ? { ...choice, poolId: first } : choice));
  return { ...specification, pools, root };
}

// A member as it is shown: by its label, or, left without one, by its
// place in its pool, so that two unlabelled members never read alike.
export function memberName(pool: Extract<Pool, { kind: 'named' }>, index: number): string {
  return pool.members[index]?.label || words.memberLabel(pool.name, index + 1);
}

// A label for a member added to the pool, unlike those it holds.
export function newMemberLabel(pool: Extract<Pool, { kind: 'named' }>): string {
  const taken = new Set(pool.members.map((member) => member.label));
  let n = pool.members.length + 1;
  while (taken.has(words.newMember(n))) n += 1;
  return words.newMember(n);
}

export type Binding = { kind: 'local'; value: string | null } | { kind: 'scalar'; symbolId: string };


// A stored binding without the identity it binds (a counting parameter, a
// probability input): its value or symbol, sources and copy record.
export function readBindingParts(value: unknown): { binding: Binding; sources: unknown[]; copiedFrom?: unknown } | null {
  if (!isRecord(value) || !isRecord(value.binding)) return null;
  const binding: Binding =
    value.binding.kind === 'scalar' && typeof value.binding.symbolId === 'string'
      ? { kind: 'scalar', symbolId: value.binding.symbolId }
      : { kind: 'local', value: textOrNull(value.binding.value) };
  const read: { binding: Binding; sources: unknown[]; copiedFrom?: unknown } = { binding, sources: listOf<unknown>(value.sources) };
  if (value.copiedFrom !== undefined && value.copiedFrom !== null) read.copiedFrom = value.copiedFrom;
  return read;
}

// A typed value goes trimmed, an empty one as no value at all.
export const trimmedOrNull = (text: string | null): string | null => {
  const trimmed = (text ?? '').trim();
  return trimmed === '' ? null : trimmed;
};


// ---- Showing outcomes -------------------------------------------------------------------------

// The labels of everything an outcome names: members, multiset types, parts
// and alternatives, by id.
export function labelsOf(specification: CountingSpecification | null): Map<string, string> {
  const labels = new Map<string, string>();
  if (!specification) return labels;
  for (const pool of specification.pools) if (pool.kind === 'named') pool.members.forEach((member, index) => labels.set(member.id, memberName(pool, index)));
  for (const choice of choiceNodes(specification.root)) {
    if (choice.kind === 'multisetArrangement') for (const type of choice.types) labels.set(type.id, type.label);
    if (choice.kind === 'product') for (const part of choice.parts) labels.set(part.id, part.label);
    if (choice.kind === 'taggedUnion') for (const part of choice.alternatives) labels.set(part.id, part.label);
  }
  return labels;
}

// One member's written form as the student named it: a pool member or a
// multiset type by its label, a member of an indexed pool by its index.
export function memberText(member: unknown, labels: ReadonlyMap<string, string>): string {
  if (!isRecord(member)) return String(member);
  if (typeof member.memberId === 'string') return labels.get(member.memberId) ?? member.memberId;
  if (typeof member.typeId === 'string') return labels.get(member.typeId) ?? member.typeId;
  if (typeof member.index === 'string') return `#${member.index}`;
  return JSON.stringify(member);
}

// An outcome: an arrangement as its members in order, a product part by
// part, a tagged union as its alternative and that alternative's outcome.
export function outcomeText(outcome: unknown, labels: ReadonlyMap<string, string>): string {
  if (Array.isArray(outcome)) return `(${outcome.map((member) => memberText(member, labels)).join(', ')})`;
  if (isRecord(outcome) && typeof outcome.alternativeId === 'string' && 'outcome' in outcome) {
    return `${labels.get(outcome.alternativeId) ?? outcome.alternativeId}: ${outcomeText(outcome.outcome, labels)}`;
  }
  if (isRecord(outcome)) {
    return Object.entries(outcome)
      .map(([id, part]) => `${labels.get(id) ?? id}: ${outcomeText(part, labels)}`)
      .join('; ');
  }
  return String(outcome);
}
