// A probability model as the probability workspace describes it, which the
// data workspace also reads to compare a column with: the specification
// (a space of atoms or of counting choices, its law, events and variables),
// the bindings of its inputs, and the item as `read_math_item` answers it.
import { readInvestigationItem, type InvestigationItem } from '../notebook/document/domain-item';
import { isRecord, listOf, textOr } from '../notebook/service-values';
import { readBindingParts, readSpecification as readCountingSpecification, type Binding, type CountingSpecification, type Parameter } from './choices';

// Every paged probability operation asks for this many rows.
export const PAGE_ROWS = 64;

// ---- The specification --------------------------------------------------------

export interface Atom {
  id: string;
  label: string;
}

export type Space = { kind: 'atoms'; outcomes: Atom[] } | { kind: 'counting'; specification: CountingSpecification };

export interface LawEntry {
  outcome: unknown;
  inputId: string;
}

export type Law = { kind: 'uniform' } | { kind: 'probabilities'; entries: LawEntry[] } | { kind: 'relativeWeights'; entries: LawEntry[] };
export type LawKind = Law['kind'];
export const LAW_KINDS: readonly LawKind[] = ['uniform', 'probabilities', 'relativeWeights'];

export interface ProbabilityEvent {
  id: string;
  name: string;
  expression: unknown;
}

export interface Variable {
  id: string;
  name: string;
  definition: unknown;
}

export interface ProbabilitySpecification {
  kind: 'probabilityInvestigation';
  name: string;
  experiment: string;
  parameters: Parameter[];
  space: Space;
  law: Law | null;
  events: ProbabilityEvent[];
  variables: Variable[];
}

export const atomOutcome = (id: string) => ({ kind: 'atom', id });

export const readEntries = (value: unknown): LawEntry[] =>
  listOf<unknown>(value)
    .filter(isRecord)
    .map((entry) => ({ outcome: entry.outcome, inputId: textOr(entry.inputId) }));

function readLaw(value: unknown): Law | null {
  if (!isRecord(value)) return null;
  if (value.kind === 'uniform') return { kind: 'uniform' };
  if (value.kind === 'probabilities' || value.kind === 'relativeWeights') return { kind: value.kind, entries: readEntries(value.entries) };
  return null;
}

function readSpace(value: unknown): Space | null {
  if (!isRecord(value)) return null;
  if (value.kind === 'atoms') {
    return { kind: 'atoms', outcomes: listOf<unknown>(value.outcomes).filter(isRecord).map((atom) => ({ id: textOr(atom.id), label: textOr(atom.label) })) };
  }
  if (value.kind === 'counting') {
    const specification = readCountingSpecification(value.specification);
    return specification ? { kind: 'counting', specification } : null;
  }
  return null;
}

// The specification as the service wrote it; null when its space does not
// read as one.
export function readSpecification(value: unknown): ProbabilitySpecification | null {
  if (!isRecord(value)) return null;
  const space = readSpace(value.space);
  if (!space) return null;
  const named = (entry: Record<string, unknown>) => ({ id: textOr(entry.id), name: textOr(entry.name) });
  return {
    kind: 'probabilityInvestigation',
    name: textOr(value.name),
    experiment: textOr(value.experiment),
    parameters: listOf<unknown>(value.parameters).filter(isRecord).map(named),
    space,
    law: readLaw(value.law),
    events: listOf<unknown>(value.events)
      .filter(isRecord)
      .map((entry) => ({ ...named(entry), expression: entry.expression })),
    variables: listOf<unknown>(value.variables)
      .filter(isRecord)
      .map((entry) => ({ ...named(entry), definition: entry.definition })),
  };
}

export interface InputBinding {
  inputId: string;
  binding: Binding;
  sources: unknown[];
  copiedFrom?: unknown;
}

export function readBinding(value: unknown): InputBinding | null {
  const parts = readBindingParts(value);
  return parts && isRecord(value) && typeof value.inputId === 'string' ? { inputId: value.inputId, ...parts } : null;
}

export type ProbabilityItem = InvestigationItem<ProbabilitySpecification, InputBinding>;

// The answer of `read_math_item` for a probability item; null when it names no item.
export const readProbabilityItem = (value: unknown): ProbabilityItem | null => readInvestigationItem(value, readSpecification, readBinding);
