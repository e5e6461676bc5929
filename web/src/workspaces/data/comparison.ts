// A column set beside a probability model of the notebook: which model and
// which of its quantities the column observes, how each category of the
// column maps onto the model's outcomes (or an explicit outside bucket),
// the comparison's request, and the membership of one selected result
// part. The service compares; nothing here computes a probability.
import { isItemRef, type ItemRef } from '../../notebook/document/types';
import { canonicalKey, isRecord, listOf, oneOf, textOrNull } from '../../notebook/service-values';

// What the comparison reads of a data column (the workspace's `Column`).
export interface ComparedColumn {
  kind: string;
  categoryLevels: { id: string; label: string }[];
}

export const MODEL_KINDS = ['event', 'variable', 'outcomes'] as const;
export type ModelKind = (typeof MODEL_KINDS)[number];

// How one category is mapped: an outcome key ("outcomes"), membership of
// the event (true or false), or outside the model.
export type CategoryTarget = string | boolean | { kind: 'outside' };
export const OUTSIDE: { kind: 'outside' } = { kind: 'outside' };

// The model side as the view keeps it and the comparison sends it.
export interface ModelChoice {
  item: ItemRef;
  contextId: string;
  kind: ModelKind;
  eventId: string | null;
  variableId: string | null;
  categoryMapping: Record<string, CategoryTarget>;
  mappingConfirmed: boolean;
}

const readTarget = (value: unknown): CategoryTarget | null => {
  if (typeof value === 'string' || typeof value === 'boolean') return value;
  return isRecord(value) && value.kind === 'outside' ? OUTSIDE : null;
};

export function readModelChoice(value: unknown): ModelChoice | null {
  if (!isRecord(value) || !isItemRef(value.item) || typeof value.contextId !== 'string') return null;
  const mapping: Record<string, CategoryTarget> = {};
  if (isRecord(value.categoryMapping)) {
    for (const [category, target] of Object.entries(value.categoryMapping)) {
      const read = readTarget(target);
      if (read !== null) mapping[category] = read;
    }
  }
  return {
    item: { itemId: value.item.itemId, versionId: value.item.versionId },
    contextId: value.contextId,
    kind: oneOf(MODEL_KINDS, value.kind, 'outcomes'),
    eventId: textOrNull(value.eventId),
    variableId: textOrNull(value.variableId),
    categoryMapping: mapping,
    mappingConfirmed: value.mappingConfirmed === true,
  };
}

// The key the comparison gives a model outcome: an atom by its id, any
// other outcome (a counting arrangement) by its compact sorted-key text.
export function outcomeKey(outcome: unknown): string {
  if (isRecord(outcome) && outcome.kind === 'atom' && typeof outcome.id === 'string') return outcome.id;
  return canonicalKey(outcome);
}

// An outcome the mapping may name, with the text it is offered by.
export interface OfferedOutcome {
  key: string;
  label: string;
}

// The outcomes of the rows of a `probability_law` answer, in its order.
export function lawOutcomes(result: unknown, labelOf: (outcome: unknown) => string): OfferedOutcome[] {
  const rows = isRecord(result) ? listOf<unknown>(result.rows) : [];
  const seen = new Set<string>();
  const offered: OfferedOutcome[] = [];
  for (const row of rows) {
    if (!isRecord(row)) continue;
    const key = outcomeKey(row.outcome);
    if (seen.has(key)) continue;
    seen.add(key);
    offered.push({ key, label: labelOf(row.outcome) || key });
  }
  return offered;
}

// Whether a column can be compared with a model quantity of this kind: an
// event with a Boolean column or a categorical one of two levels, a
// variable with a numeric column, outcomes with a categorical column.
export function kindFits(kind: ModelKind, column: ComparedColumn): boolean {
  switch (kind) {
    case 'event':
      return column.kind === 'boolean' || (column.kind === 'categorical' && column.categoryLevels.length === 2);
    case 'variable':
      return column.kind === 'numeric';
    default:
      return column.kind === 'categorical';
  }
}

// Whether the column's categories are mapped at all for this kind.
export const mapsCategories = (kind: ModelKind, column: ComparedColumn): boolean => column.kind === 'categorical' && kind !== 'variable';

// The mapping offered for a column: each declared category keeps a target
// it had that still fits, else takes the outcome whose key or label is the
// category's label or id; a category without either stays unmapped.
export function proposedCategoryMapping(column: ComparedColumn, kind: ModelKind, offered: readonly OfferedOutcome[], before: Record<string, CategoryTarget>): Record<string, CategoryTarget> {
  const keys = new Set(offered.map((entry) => entry.key));
  const mapping: Record<string, CategoryTarget> = {};
  if (!mapsCategories(kind, column)) return mapping;
  for (const level of column.categoryLevels) {
    const kept = before[level.id];
    const fits = kept !== undefined && (typeof kept === 'object' || (kind === 'event' ? typeof kept === 'boolean' : typeof kept === 'string' && keys.has(kept)));
    if (fits) {
      mapping[level.id] = kept;
      continue;
    }
    if (kind !== 'outcomes') continue;
    const match = offered.find((entry) => entry.key === level.label || entry.label === level.label) ?? offered.find((entry) => entry.key === level.id);
    if (match) mapping[level.id] = match.key;
  }
  return mapping;
}

// The categories that still need a target before the comparison can run.
export function unmappedCategories(column: ComparedColumn, kind: ModelKind, mapping: Record<string, CategoryTarget>): string[] {
  if (!mapsCategories(kind, column)) return [];
  return column.categoryLevels.filter((level) => mapping[level.id] === undefined).map((level) => level.label);
}

// A target as the mapping field's option value, and back.
export const targetOption = (target: CategoryTarget | undefined): string =>
  target === undefined ? '' : typeof target === 'object' ? 'outside' : typeof target === 'boolean' ? `event:${target}` : `outcome:${target}`;

export function optionTarget(option: string): CategoryTarget | undefined {
  if (option === 'outside') return OUTSIDE;
  if (option === 'event:true') return true;
  if (option === 'event:false') return false;
  return option.startsWith('outcome:') ? option.slice('outcome:'.length) : undefined;
}

// The model member of the comparison: only what its kind reads.
export function modelArgument(choice: ModelChoice, column: ComparedColumn | null): Record<string, unknown> {
  const model: Record<string, unknown> = { item: choice.item, contextId: choice.contextId, mappingConfirmed: choice.mappingConfirmed, kind: choice.kind };
  if (choice.kind === 'event') model.eventId = choice.eventId;
  if (choice.kind === 'variable') model.variableId = choice.variableId;
  if (column && mapsCategories(choice.kind, column)) model.categoryMapping = choice.categoryMapping;
  return model;
}

// The comparison of a column under a recipe (as `recipeArguments` sends it).
export function comparisonArguments(columnId: string | null, recipe: Record<string, unknown>, model: Record<string, unknown>, offset = 0): Record<string, unknown> {
  return { operation: 'data_model_comparison', columnId, recipe, offset, model };
}

// The path of one entry of a result's list: a comparison row or a
// frequency bin at `/bins/<index>`, a group at `/groups/<index>`.
export const entryPath = (list: 'bins' | 'groups', index: number): string => `/${list}/${index}`;

// The membership a selection of a result part names: the analysis's own
// arguments at the dataset version it ran on, with the part's path.
export interface Membership {
  datasetVersionId: string;
  arguments: Record<string, unknown>;
  resultPath: string;
}

export function readMembership(value: unknown, datasetVersionId: string | null): Membership | null {
  if (!isRecord(value) || typeof value.datasetVersionId !== 'string' || !isRecord(value.arguments) || typeof value.resultPath !== 'string') return null;
  // A membership of an earlier version of the dataset names other rows.
  if (datasetVersionId !== null && value.datasetVersionId !== datasetVersionId) return null;
  return { datasetVersionId: value.datasetVersionId, arguments: value.arguments, resultPath: value.resultPath };
}

// The selection and membership stored for a selected part: an operation
// selection whose arguments are the analysis's own.
export function selectedPart(selection: Record<string, unknown>, datasetVersionId: string): { selection: Record<string, unknown>; membership: Membership } {
  const args = isRecord(selection.arguments) ? selection.arguments : {};
  const resultPath = typeof selection.resultPath === 'string' ? selection.resultPath : '';
  return { selection, membership: { datasetVersionId, arguments: args, resultPath } };
}
