// Conditions on the outcomes of one arrangement (a draw or a multiset
// arrangement), as a constrained choice and a probability event carry
// them: their reading from what the service wrote, the members and
// positions an arrangement offers to choose from, and the condition each
// kind starts as. Members are the JSON values the engine identifies them
// by: a named pool's member, a numbered pool's index, a multiset's type.
import { canonicalKey, isRecord } from '../notebook/service-values';
import { countingWords as words } from '../texts/counting-words';
import { literal, memberName, type Choice, type CountingSpecification, type Draw, type SizeRef } from './choices';

export const PREDICATE_KINDS = ['occurrences', 'positionIs', 'all', 'any', 'not'] as const;
export type PredicateKind = (typeof PREDICATE_KINDS)[number];

export const OCCURRENCE_COMPARISONS = ['eq', 'ge', 'le'] as const;
export type OccurrenceComparison = (typeof OCCURRENCE_COMPARISONS)[number];

// A conjunction or alternative combines two to eight conditions.
export const CONDITION_TERMS_MIN = 2;
export const CONDITION_TERMS_MAX = 8;
// An arrangement is at most this long, so its positions can always be listed.
export const POSITIONS_MAX = 128;
// A numbered pool up to this size offers its members to choose from (a
// member sum needs a value for every one of them); a larger one takes a
// typed index.
export const NUMBERED_MEMBERS_LISTED_MAX = 256;

export type Predicate =
  | { kind: 'occurrences'; member: unknown; comparison: OccurrenceComparison; bound: SizeRef }
  | { kind: 'positionIs'; position: number; member: unknown }
  | { kind: 'all' | 'any'; terms: Predicate[] }
  | { kind: 'not'; term: Predicate };

export type MultisetArrangement = Extract<Choice, { kind: 'multisetArrangement' }>;
export type Arrangement = Draw | MultisetArrangement;

export function readSizeRef(value: unknown): SizeRef | null {
  if (!isRecord(value)) return null;
  if (value.kind === 'literal' && typeof value.value === 'string') return { kind: 'literal', value: value.value };
  if (value.kind === 'parameter' && typeof value.parameterId === 'string') return { kind: 'parameter', parameterId: value.parameterId };
  return null;
}

const readTerms = (value: unknown): Predicate[] | null => {
  if (!Array.isArray(value)) return null;
  const terms = value.map(readPredicate);
  return terms.every((term): term is Predicate => term !== null) ? terms : null;
};

// A condition as the service wrote it; null when it does not read as one,
// anywhere in its tree.
export function readPredicate(value: unknown): Predicate | null {
  if (!isRecord(value)) return null;
  switch (value.kind) {
    case 'occurrences': {
      const comparison = OCCURRENCE_COMPARISONS.find((entry) => entry === value.comparison);
      const bound = readSizeRef(value.bound);
      return comparison && bound && 'member' in value ? { kind: 'occurrences', member: value.member, comparison, bound } : null;
    }
    case 'positionIs':
      return Number.isInteger(value.position) && (value.position as number) >= 0 && 'member' in value
        ? { kind: 'positionIs', position: value.position as number, member: value.member }
        : null;
    case 'all':
    case 'any': {
      const terms = readTerms(value.terms);
      return terms ? { kind: value.kind, terms } : null;
    }
    case 'not': {
      const term = readPredicate(value.term);
      return term ? { kind: 'not', term } : null;
    }
    default:
      return null;
  }
}

// The arrangement a condition is checked on: the choice itself, or the
// base of a constrained choice; null for a product or a tagged union.
export function arrangementOf(choice: Choice | null): Arrangement | null {
  const node = choice?.kind === 'constrained' ? choice.base : choice;
  return node?.kind === 'draw' || node?.kind === 'multisetArrangement' ? node : null;
}

export interface MemberChoice {
  key: string;
  label: string;
  member: unknown;
}

// The members an arrangement is made of: listed to choose from, or, for a
// large numbered pool or one sized by a parameter, by a typed index.
export type MemberOptions = { kind: 'listed'; choices: MemberChoice[] } | { kind: 'numbered'; poolId: string };

const choiceOf = (member: unknown, label: string): MemberChoice => ({ key: canonicalKey(member), label, member });

const literalCount = (size: SizeRef): number | null => (size.kind === 'literal' && /^[0-9]+$/.test(size.value.trim()) ? Number(size.value.trim()) : null);

export function memberOptions(specification: CountingSpecification, arrangement: Arrangement | null): MemberOptions {
  if (arrangement === null) return { kind: 'listed', choices: [] };
  if (arrangement.kind === 'multisetArrangement') {
    return { kind: 'listed', choices: arrangement.types.map((type) => choiceOf({ typeId: type.id }, type.label || type.id)) };
  }
  const pool = specification.pools.find((entry) => entry.id === arrangement.poolId);
  if (!pool) return { kind: 'listed', choices: [] };
  if (pool.kind === 'named') return { kind: 'listed', choices: pool.members.map((member, index) => choiceOf({ memberId: member.id, poolId: pool.id }, memberName(pool, index))) };
  const size = literalCount(pool.size);
  if (size === null || size > NUMBERED_MEMBERS_LISTED_MAX) return { kind: 'numbered', poolId: pool.id };
  return { kind: 'listed', choices: Array.from({ length: size }, (_, index) => choiceOf({ index: String(index), poolId: pool.id }, `#${index}`)) };
}

export const firstMember = (options: MemberOptions): unknown =>
  options.kind === 'numbered' ? { index: '0', poolId: options.poolId } : (options.choices[0]?.member ?? null);

// The positions of an arrangement whose length is written as a number,
// each by its role label when the draw names one; null when its length
// comes from a parameter. An unordered draw has no positions.
export function positionLabels(arrangement: Arrangement | null): string[] | null {
  if (arrangement === null || (arrangement.kind === 'draw' && arrangement.order !== 'ordered')) return [];
  const length =
    arrangement.kind === 'draw'
      ? literalCount(arrangement.length)
      : arrangement.types.reduce<number | null>((total, type) => {
          const copies = literalCount(type.multiplicity);
          return total === null || copies === null ? null : total + copies;
        }, 0);
  if (length === null) return null;
  const roles = arrangement.kind === 'draw' ? (arrangement.slotLabels ?? []) : [];
  return Array.from({ length: Math.min(length, POSITIONS_MAX) }, (_, index) => roles[index] || words.position(index + 1));
}

// The kinds a condition on this arrangement may take: positions belong to
// ordered arrangements; a condition already of a kind keeps it offered.
export function offeredPredicateKinds(arrangement: Arrangement | null, current: Predicate | null): PredicateKind[] {
  const positions = positionLabels(arrangement);
  return PREDICATE_KINDS.filter((kind) => kind !== 'positionIs' || positions === null || positions.length > 0 || current?.kind === kind);
}

const memberIn = (predicate: Predicate | null): unknown =>
  predicate?.kind === 'occurrences' || predicate?.kind === 'positionIs' ? predicate.member : undefined;

// The condition a kind starts as when the student picks it, from the one
// shown before: a member chosen stays chosen, a conjunction turned into an
// alternative keeps its terms, and the condition shown becomes the first
// term of a new combination or the condition negated.
export function predicateOfKind(kind: PredicateKind, before: Predicate | null, options: MemberOptions): Predicate {
  const member = memberIn(before) ?? firstMember(options);
  const occurs: Predicate = { kind: 'occurrences', member, comparison: 'ge', bound: literal('1') };
  switch (kind) {
    case 'occurrences':
      return before?.kind === 'occurrences' ? before : occurs;
    case 'positionIs':
      return before?.kind === 'positionIs' ? before : { kind: 'positionIs', position: 0, member };
    case 'all':
    case 'any':
      if (before?.kind === 'all' || before?.kind === 'any') return { kind, terms: before.terms };
      return { kind, terms: [before ?? occurs, occurs] };
    case 'not':
      if (before?.kind === 'not') return before;
      return { kind: 'not', term: before ?? occurs };
  }
}

