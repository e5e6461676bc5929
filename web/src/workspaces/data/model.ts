// The data workspace's readers and request builders: the specification the
// editor reviews and the raw texts of its multi-line column fields, the
// review draft and its request, the review answer, the item as
// `read_math_item` answers it, the item's view state, and the arguments of
// each analysis. Every number shown is the service's.
import { isItemRef, type ItemRef } from '../../notebook/document/types';
import { DATA_PROFILE as PROFILE } from '../../notebook/document/domains';
import { operationSelection } from '../../notebook/document/domain-item';
import { isRational, parseRational, rationalText, type Rational } from '../../notebook/rational';
import { isRecord, listOf, oneOf, textOr, textOrNull } from '../../notebook/service-values';
import { dataWords as words } from '../../texts/data-words';
import { newUuid } from '../../bridge/ids';
import { comparisonArguments, modelArgument, readMembership, readModelChoice, type Membership, type ModelChoice } from './comparison';

export { PROFILE };
export const KIND = 'dataInvestigation';
// An uploaded original holds at most 8 MiB and travels in chunks of 64 KiB.
export const UPLOAD_MAX_BYTES = 8 * 1024 * 1024;
export const CHUNK_BYTES = 65_536;
// Typed or pasted text above this UTF-8 size goes up as a file instead of
// living in the view state.
export const PASTE_MAX_BYTES = 128 * 1024;
// Levels proposed from the preview: at most this many, each at most this
// many characters.
export const PROPOSED_LEVELS_MAX = 256;
export const LEVEL_CHARACTERS_MAX = 128;
// The rows lens reads this many rows a page; paged results show 64 bins or
// groups, or 256 points, a page.
export const ROWS_PAGE = 200;
export const RESULT_PAGE = 64;
export const POINTS_PAGE = 256;
export const DEFAULT_EDGES = '0, 1, 2';
export const DEFAULT_CLAIM_PATH = '/mean';

// ---- The specification ------------------------------------------------------------

export const COLUMN_KINDS = ['numeric', 'categorical', 'boolean', 'text'] as const;
export type ColumnKind = (typeof COLUMN_KINDS)[number];
export const ORIGIN_KINDS = ['unspecified', 'observed', 'simulated', 'authoredExample'] as const;

export interface Level {
  id: string;
  label: string;
}

export interface Interpretation {
  trimWhitespace: boolean;
  decimalMark: '.' | ',';
  missingTokens: string[];
  categoryTokenMap: Record<string, string>;
  booleanTokenMap: Record<string, boolean>;
}

export interface Column {
  id: string;
  name: string;
  kind: ColumnKind;
  unitLabel: string;
  categoryLevels: Level[];
  interpretation: Interpretation;
}

export interface DataSpecification {
  kind: 'dataInvestigation';
  name: string;
  question: string;
  observationUnit: string;
  collectionDescription: string;
  originKind: string;
  columns: Column[];
}

const textMap = (value: unknown): Record<string, string> =>
  isRecord(value) ? Object.fromEntries(Object.entries(value).filter((entry): entry is [string, string] => typeof entry[1] === 'string')) : {};
const booleanMap = (value: unknown): Record<string, boolean> =>
  isRecord(value) ? Object.fromEntries(Object.entries(value).filter((entry): entry is [string, boolean] => typeof entry[1] === 'boolean')) : {};

function readInterpretation(value: unknown): Interpretation {
  const entry = isRecord(value) ? value : {};
  return {
    trimWhitespace: entry.trimWhitespace === true,
    decimalMark: entry.decimalMark === ',' ? ',' : '.',
    missingTokens: listOf<unknown>(entry.missingTokens).filter((token): token is string => typeof token === 'string'),
    categoryTokenMap: textMap(entry.categoryTokenMap),
    booleanTokenMap: isRecord(entry.booleanTokenMap) ? booleanMap(entry.booleanTokenMap) : { false: false, true: true },
  };
}

function readColumn(value: unknown): Column | null {
  if (!isRecord(value) || typeof value.id !== 'string') return null;
  return {
    id: value.id,
    name: textOr(value.name),
    kind: oneOf(COLUMN_KINDS, value.kind, 'text'),
    unitLabel: textOr(value.unitLabel),
    categoryLevels: listOf<unknown>(value.categoryLevels)
      .filter(isRecord)
      .map((level) => ({ id: textOr(level.id), label: textOr(level.label) })),
    interpretation: readInterpretation(value.interpretation),
  };
}

// The specification as the service wrote it; null when it is not one.
export function readSpecification(value: unknown): DataSpecification | null {
  if (!isRecord(value) || !Array.isArray(value.columns)) return null;
  return {
    kind: 'dataInvestigation',
    name: textOr(value.name),
    question: textOr(value.question),
    observationUnit: textOr(value.observationUnit),
    collectionDescription: textOr(value.collectionDescription),
    originKind: textOr(value.originKind, 'unspecified'),
    columns: listOf<unknown>(value.columns)
      .map(readColumn)
      .filter((column): column is Column => column !== null),
  };
}

export const columnOf = (specification: DataSpecification | null, columnId: string | null): Column | null =>
  specification?.columns.find((column) => column.id === columnId) ?? null;

// Names shown more than once: columns keep their identities, but the
// student is told that the labels do not tell them apart.
export function repeatedNames(specification: DataSpecification): Set<string> {
  const seen = new Set<string>();
  const repeated = new Set<string>();
  for (const column of specification.columns) {
    const name = column.name.trim();
    if (seen.has(name)) repeated.add(name);
    seen.add(name);
  }
  return repeated;
}

// ---- The multi-line column fields ---------------------------------------------

// What the student typed into a column's multi-line fields, kept as typed so
// that a half-written line survives; the specification is read from it.
export interface ColumnFields {
  missingTokens: string;
  categoryLevels: string;
  tokenAliases: string;
  trueTokens: string;
  falseTokens: string;
}

const linesOf = (text: string): string[] =>
  text
    .split('\n')
    .map((line) => line.replace(/\r$/, ''))
    .filter((line) => line !== '');

const tokensOf = (text: string): string[] =>
  text
    .split(',')
    .map((token) => token.trim())
    .filter((token) => token !== '');

// The fields a column shows before the student touches them.
export function fieldsOfColumn(column: Column): ColumnFields {
  const booleans = Object.entries(column.interpretation.booleanTokenMap);
  return {
    missingTokens: column.interpretation.missingTokens.join('\n'),
    categoryLevels: column.categoryLevels.map((level) => level.label).join('\n'),
    tokenAliases: Object.entries(column.interpretation.categoryTokenMap)
      .map(([token, level]) => `${token}=${level}`)
      .join('\n'),
    trueTokens: booleans
      .filter(([, value]) => value)
      .map(([token]) => token)
      .join(', '),
    falseTokens: booleans
      .filter(([, value]) => !value)
      .map(([token]) => token)
      .join(', '),
  };
}

// Aliases are "token=level" lines split at the first "=", so a level id may
// itself hold "="; a line without one names no alias.
export function readAliases(text: string): Record<string, string> {
  const aliases: Record<string, string> = {};
  for (const line of linesOf(text)) {
    const at = line.indexOf('=');
    if (at <= 0) continue;
    aliases[line.slice(0, at)] = line.slice(at + 1);
  }
  return aliases;
}

// Levels from one label a line: a label kept from before keeps its id; a
// new one is its own id, so an entry typed as the label reads directly.
export function readLevels(text: string, before: readonly Level[], newId: () => string = newUuid): Level[] {
  const levels: Level[] = [];
  const used = new Set<string>();
  for (const label of linesOf(text)) {
    if (levels.some((level) => level.label === label)) continue;
    const kept = before.find((level) => level.label === label && !used.has(level.id));
    const id = kept?.id ?? (used.has(label) || before.some((level) => level.id === label) ? newId() : label);
    used.add(id);
    levels.push({ id, label });
  }
  return levels;
}

// The column as its fields say.
export function columnWithFields(column: Column, fields: ColumnFields, newId: () => string = newUuid): Column {
  const booleanTokenMap: Record<string, boolean> = {};
  for (const token of tokensOf(fields.falseTokens)) booleanTokenMap[token] = false;
  for (const token of tokensOf(fields.trueTokens)) booleanTokenMap[token] = true;
  return {
    ...column,
    categoryLevels: column.kind === 'categorical' ? readLevels(fields.categoryLevels, column.categoryLevels, newId) : column.categoryLevels,
    interpretation: {
      ...column.interpretation,
      missingTokens: linesOf(fields.missingTokens),
      categoryTokenMap: column.kind === 'categorical' ? readAliases(fields.tokenAliases) : column.interpretation.categoryTokenMap,
      booleanTokenMap: column.kind === 'boolean' ? booleanTokenMap : column.interpretation.booleanTokenMap,
    },
  };
}

// The distinct raw texts of a column in the preview, as the levels a column
// turned categorical starts with: missing entries are no level, texts over
// 128 characters are left out, and at most 256 are taken.
export function levelsFromPreview(rows: readonly PreviewRow[], columnId: string): string[] {
  const labels: string[] = [];
  for (const row of rows) {
    const cell = row.cells[columnId];
    if (!cell || (isRecord(cell.value) && cell.value.kind === 'missing')) continue;
    const text = cell.rawText;
    if (text === '' || [...text].length > LEVEL_CHARACTERS_MAX || labels.includes(text)) continue;
    labels.push(text);
    if (labels.length === PROPOSED_LEVELS_MAX) break;
  }
  return labels;
}

// ---- The review draft ---------------------------------------------------------------

export interface DataDraft {
  text: string;
  delimiter: string;
  header: boolean;
  importId: string | null;
  fileName: string | null;
  // The SHA-256 of the file's bytes, so that only the same bytes resume it.
  fileSha256: string | null;
  runId: string | null;
  fromDraft: boolean;
  replaceItem: ItemRef | null;
  // The item whose observations an append adds to, with its context.
  appendTo: { item: ItemRef; contextId: string } | null;
  // Destination column id → position of the incoming field.
  columnMapping: Record<string, number>;
  specification: DataSpecification | null;
  editorFields: Record<string, ColumnFields>;
  baseDraftId: string | null;
}

export function newDataDraft(start: Partial<DataDraft> = {}): DataDraft {
  return {
    text: '',
    delimiter: ',',
    header: true,
    importId: null,
    fileName: null,
    fileSha256: null,
    runId: null,
    fromDraft: false,
    replaceItem: null,
    appendTo: null,
    columnMapping: {},
    specification: null,
    editorFields: {},
    baseDraftId: null,
    ...start,
  };
}

// A stored draft serves only the editor opened for the same purpose: the
// same item replaced or appended to, or a new item from typed text or a
// file. A draft made from a run or the expression draft serves none: the
// editor opened on a run starts from that run.
export function draftPurpose(draft: DataDraft): string | null {
  if (draft.replaceItem) return `replace:${draft.replaceItem.itemId}`;
  if (draft.appendTo) return `append:${draft.appendTo.item.itemId}`;
  if (draft.runId || draft.fromDraft) return null;
  return 'new';
}

function readFields(value: unknown): Record<string, ColumnFields> {
  if (!isRecord(value)) return {};
  const fields: Record<string, ColumnFields> = {};
  for (const [id, entry] of Object.entries(value)) {
    if (!isRecord(entry)) continue;
    fields[id] = {
      missingTokens: textOr(entry.missingTokens),
      categoryLevels: textOr(entry.categoryLevels),
      tokenAliases: textOr(entry.tokenAliases),
      trueTokens: textOr(entry.trueTokens),
      falseTokens: textOr(entry.falseTokens),
    };
  }
  return fields;
}

export function storedDataDraft(value: unknown): DataDraft | null {
  if (!isRecord(value)) return null;
  const appendTo = isRecord(value.appendTo) && isItemRef(value.appendTo.item) && typeof value.appendTo.contextId === 'string' ? { item: value.appendTo.item, contextId: value.appendTo.contextId } : null;
  const mapping = isRecord(value.columnMapping) ? value.columnMapping : {};
  return newDataDraft({
    text: textOr(value.text),
    delimiter: textOr(value.delimiter, ','),
    header: value.header !== false,
    importId: textOrNull(value.importId),
    fileName: textOrNull(value.fileName),
    fileSha256: textOrNull(value.fileSha256),
    runId: textOrNull(value.runId),
    fromDraft: value.fromDraft === true,
    replaceItem: isItemRef(value.replaceItem) ? value.replaceItem : null,
    appendTo,
    columnMapping: Object.fromEntries(Object.entries(mapping).filter((entry): entry is [string, number] => Number.isInteger(entry[1]))),
    specification: readSpecification(value.specification),
    editorFields: readFields(value.editorFields),
    baseDraftId: textOrNull(value.baseDraftId),
  });
}

// The table source and the references of a draft, as `review_data` and the
// accepting commands read them. A run's trials stand in for a table's text
// or import.
export function draftSource(draft: DataDraft): Record<string, unknown> {
  const source: Record<string, unknown> = { delimiter: draft.delimiter, header: draft.header };
  if (draft.runId) source.runId = draft.runId;
  else if (draft.importId) source.importId = draft.importId;
  else if (draft.fromDraft) {
    source.fromDraft = true;
    source.text = draft.text;
  } else if (!draft.replaceItem) source.text = draft.text;
  if (draft.replaceItem) source.replaceItem = draft.replaceItem;
  if (draft.fromDraft && draft.baseDraftId) source.baseDraftId = draft.baseDraftId;
  return source;
}

export function reviewRequest(draft: DataDraft): Record<string, unknown> {
  const request = draftSource(draft);
  if (draft.specification) request.specification = draft.specification;
  return request;
}

// The UTF-8 size of a text, as the service counts it.
export const utf8Size = (text: string): number => new TextEncoder().encode(text).length;

// ---- The review answer -----------------------------------------------------------------

export interface PreviewCell {
  rawText: string;
  value: unknown;
}

export interface PreviewRow {
  id: string;
  cells: Record<string, PreviewCell>;
}

export interface ColumnQuality {
  columnId: string;
  valid: number;
  missing: number;
  invalid: number;
}

export interface DataReview {
  specification: DataSpecification;
  rows: PreviewRow[];
  rowCount: number;
  quality: ColumnQuality[];
  baseDocumentId: string | null;
  baseDraftId: string | null;
}

const countOf = (value: unknown): number => (typeof value === 'number' && Number.isInteger(value) ? value : 0);

export function readRows(value: unknown): PreviewRow[] {
  return listOf<unknown>(value)
    .filter(isRecord)
    .map((row) => ({
      id: textOr(row.id),
      cells: Object.fromEntries(
        Object.entries(isRecord(row.cells) ? row.cells : {})
          .filter(([, cell]) => isRecord(cell))
          .map(([id, cell]) => [id, { rawText: textOr((cell as Record<string, unknown>).rawText), value: (cell as Record<string, unknown>).value }]),
      ),
    }));
}

export function readQuality(value: unknown): ColumnQuality[] {
  const quality = isRecord(value) ? value : {};
  return listOf<unknown>(quality.columns)
    .filter(isRecord)
    .map((entry) => ({ columnId: textOr(entry.columnId), valid: countOf(entry.valid), missing: countOf(entry.missing), invalid: countOf(entry.invalid) }));
}

export function readReview(answer: unknown): DataReview | null {
  if (!isRecord(answer)) return null;
  const specification = readSpecification(answer.specification);
  if (!specification) return null;
  return {
    specification,
    rows: readRows(answer.rows),
    rowCount: countOf(answer.rowCount),
    quality: readQuality(answer.quality),
    baseDocumentId: textOrNull(answer.baseDocumentId),
    baseDraftId: textOrNull(answer.baseDraftId),
  };
}

// A cell's interpreted value as the tables show it: numbers as exact
// fractions, categories by their labels.
export function cellValueText(value: unknown, column: Column | null): string {
  if (!isRecord(value)) return '';
  switch (value.kind) {
    case 'numeric':
      return isRational(value.value) ? rationalText(value.value) : '?';
    case 'categorical':
      return column?.categoryLevels.find((level) => level.id === value.value)?.label ?? textOr(value.value);
    case 'boolean':
      return value.value === true ? 'true' : 'false';
    case 'text':
      return textOr(value.value);
    case 'missing':
      return words.missingValue(textOr(value.reason));
    case 'invalid':
      return words.invalidValue(textOr(value.code));
    default:
      return '';
  }
}

// The append's first proposal: each destination column takes the incoming
// field of the same name, else the one at its own position.
export function proposedMapping(destination: DataSpecification, incoming: DataSpecification): Record<string, number> {
  const names = incoming.columns.map((column) => column.name.trim());
  return Object.fromEntries(
    destination.columns.map((column, index) => {
      const byName = names.indexOf(column.name.trim());
      return [column.id, byName >= 0 ? byName : Math.min(index, Math.max(incoming.columns.length - 1, 0))];
    }),
  );
}

// An appended table describes the same observations: it takes the captured
// dataset's description, and the incoming columns it maps take their
// destination's meaning, so that they read as the captured columns do;
// their ids and names stay.
export function incomingAsDestination(destination: DataSpecification, incoming: DataSpecification, mapping: Record<string, number>): DataSpecification {
  const columns = incoming.columns.map((column, position) => {
    const target = destination.columns.find((entry) => mapping[entry.id] === position);
    return target ? { ...column, kind: target.kind, unitLabel: target.unitLabel, categoryLevels: target.categoryLevels, interpretation: target.interpretation } : column;
  });
  return { ...destination, columns };
}

// ---- The item ----------------------------------------------------------------------------

export interface DataItem {
  itemRef: ItemRef;
  contextId: string | null;
  datasetVersionId: string | null;
  datasetId: string | null;
  // The item's authored text, as plain text.
  notation: string;
  specification: DataSpecification | null;
  // The sealed originals the dataset was read from.
  assetIds: string[];
  rowCount: number;
  diagnostic: string | null;
}

export function readDataItem(value: unknown): DataItem | null {
  if (!isRecord(value) || !isRecord(value.item) || typeof value.item.id !== 'string' || typeof value.item.itemId !== 'string') return null;
  const context = isRecord(value.context) ? value.context : {};
  const dataset = isRecord(value.dataset) ? value.dataset : {};
  const capability = isRecord(value.capability) ? value.capability : {};
  const diagnostic = isRecord(capability.diagnostic) && typeof capability.diagnostic.message === 'string' ? capability.diagnostic.message : null;
  return {
    itemRef: { itemId: value.item.itemId, versionId: value.item.id },
    contextId: textOrNull(context.id),
    datasetVersionId: textOrNull(dataset.id) ?? textOrNull(context.datasetVersionId),
    datasetId: textOrNull(dataset.datasetId),
    notation: textOr(value.notation, textOr(value.item.authoredText)),
    specification: readSpecification(value.specification),
    assetIds: listOf<unknown>(dataset.sources)
      .filter(isRecord)
      .map((source) => source.assetId)
      .filter((id): id is string => typeof id === 'string'),
    rowCount: countOf(dataset.rowCount),
    diagnostic,
  };
}

// ---- The view state ------------------------------------------------------------------------

export const LENSES = ['data', 'distribution', 'groups', 'relationships', 'model', 'working'] as const;
export type DataLens = (typeof LENSES)[number];
export const POLICIES = ['requireComplete', 'excludeWithCounts'] as const;
export type MissingPolicy = (typeof POLICIES)[number];
export const RELATIONS = ['eq', 'ne', 'lt', 'le', 'gt', 'ge'] as const;

export interface Sort {
  columnId: string;
  descending: boolean;
}

export interface Recipe {
  filter: Record<string, unknown> | null;
  missing: MissingPolicy | null;
}

export interface DataView {
  lens: DataLens;
  offset: number;
  sort: Sort | null;
  recipe: Recipe;
  columnId: string | null;
  groupColumnId: string | null;
  yColumnId: string | null;
  edgesDraft: string;
  // Kept with the group calculation, the view having no field of its own.
  includeMissingGroup: boolean;
  calculations: Record<string, unknown>[];
  claimDraft: { path: string; value: string };
  compare: boolean;
  // The probability model the "Model" lens compares the column with.
  model: ModelChoice | null;
  // The selected result part and the rows behind it.
  selection: Record<string, unknown> | null;
  membership: Membership | null;
}

const isNumeric = (column: Column) => column.kind === 'numeric';
const groups = (column: Column) => column.kind === 'categorical' || column.kind === 'boolean';

// Column choices the specification no longer has fall back: the chosen
// column to the first numeric one, else the first; the grouping column to
// the first categorical or Boolean one; the paired column to a numeric one
// other than the chosen.
export function readDataView(value: unknown, specification: DataSpecification | null): DataView {
  const view = isRecord(value) ? value : {};
  const columns = specification?.columns ?? [];
  const has = (id: unknown, accept: (column: Column) => boolean = () => true) => columns.some((column) => column.id === id && accept(column));
  const columnId = has(view.columnId) ? (view.columnId as string) : ((columns.find(isNumeric) ?? columns[0])?.id ?? null);
  const sort = isRecord(view.sort) && has(view.sort.columnId) ? { columnId: view.sort.columnId as string, descending: view.sort.descending === true } : null;
  const recipe = isRecord(view.recipe) ? view.recipe : {};
  const claim = isRecord(view.claimDraft) ? view.claimDraft : {};
  return {
    lens: oneOf(LENSES, view.lens, 'data'),
    offset: typeof view.offset === 'number' && Number.isInteger(view.offset) && view.offset >= 0 ? view.offset : 0,
    sort,
    recipe: { filter: isRecord(recipe.filter) ? recipe.filter : null, missing: POLICIES.find((policy) => policy === recipe.missing) ?? null },
    columnId,
    groupColumnId: has(view.groupColumnId, groups) ? (view.groupColumnId as string) : (columns.find(groups)?.id ?? null),
    yColumnId: has(view.yColumnId, isNumeric) ? (view.yColumnId as string) : (columns.find((column) => isNumeric(column) && column.id !== columnId)?.id ?? columns.find(isNumeric)?.id ?? null),
    edgesDraft: textOr(view.edgesDraft, DEFAULT_EDGES),
    includeMissingGroup: listOf<unknown>(view.calculations).some((entry) => isRecord(entry) && entry.operation === 'data_group_summary' && entry.includeMissingGroup === true),
    calculations: listOf<unknown>(view.calculations).filter(isRecord),
    claimDraft: { path: textOr(claim.path, DEFAULT_CLAIM_PATH), value: textOr(claim.value) },
    compare: view.compare === true,
    model: readModelChoice(view.model),
    selection: isRecord(view.selection) ? view.selection : null,
    membership: readMembership(view.membership, null),
  };
}

// The recipe as every analysis sends it: only the keys that act.
export function recipeArguments(recipe: Recipe): Record<string, unknown> {
  const sent: Record<string, unknown> = {};
  if (recipe.filter) sent.filter = recipe.filter;
  if (recipe.missing) sent.missing = recipe.missing;
  return sent;
}

// ---- Analyses ------------------------------------------------------------------------------

// Histogram edges as typed: exact numbers split at ";", "," and white space.
export function readEdges(text: string): { ok: true; edges: string[] } | { ok: false; error: string } {
  const parts = text.split(/[;,\s]+/).filter((part) => part !== '');
  const edges: string[] = [];
  for (const part of parts) {
    const read = parseRational(part);
    if (!read.ok) return { ok: false, error: read.error };
    edges.push(rationalText(read.value));
  }
  return { ok: true, edges };
}

// The rows shown: with a membership, only the rows behind the selected part.
export function rowsArguments(view: Pick<DataView, 'offset' | 'sort' | 'recipe'> & { membership?: Membership | null }): Record<string, unknown> {
  const request: Record<string, unknown> = { operation: 'data_rows', preview: true, offset: view.offset, count: ROWS_PAGE, sort: view.sort, recipe: recipeArguments(view.recipe) };
  if (view.membership) request.membership = view.membership;
  return request;
}

export const qualityArguments = (recipe: Recipe): Record<string, unknown> => ({ operation: 'data_quality', recipe: recipeArguments(recipe) });

const analysis = (operation: string, columnId: string | null, recipe: Recipe, offset: number, extra: Record<string, unknown> = {}) => ({
  operation,
  columnId,
  recipe: recipeArguments(recipe),
  offset,
  ...extra,
});

export const summaryArguments = (columnId: string | null, recipe: Recipe) => analysis('data_summary', columnId, recipe, 0);
export const frequencyArguments = (columnId: string | null, recipe: Recipe, offset = 0) => analysis('data_frequency', columnId, recipe, offset, { count: RESULT_PAGE });
export const histogramArguments = (columnId: string | null, recipe: Recipe, edges: string[]) => analysis('data_histogram', columnId, recipe, 0, { edges });
export const pairsArguments = (xColumnId: string | null, yColumnId: string | null, recipe: Recipe, offset = 0) =>
  analysis('data_pairs', xColumnId, recipe, offset, { xColumnId, yColumnId });
export const groupArguments = (groupColumnId: string | null, columnId: string | null, recipe: Recipe, includeMissingGroup: boolean, offset = 0) =>
  analysis('data_group_summary', columnId, recipe, offset, { groupColumnId, includeMissingGroup });

// What a lens shows when nothing was chosen on it: a numeric column's
// summary or a frequency table, the groups of the grouping column, the
// pairs of the two numeric columns.
export function lensDefault(view: DataView, specification: DataSpecification): Record<string, unknown> | null {
  const column = columnOf(specification, view.columnId);
  switch (view.lens) {
    case 'distribution':
      if (!column) return null;
      return column.kind === 'numeric' ? summaryArguments(column.id, view.recipe) : frequencyArguments(column.id, view.recipe);
    case 'groups':
      return view.groupColumnId && column?.kind === 'numeric' ? groupArguments(view.groupColumnId, column.id, view.recipe, view.includeMissingGroup) : null;
    case 'relationships':
      return column?.kind === 'numeric' && view.yColumnId ? pairsArguments(column.id, view.yColumnId, view.recipe) : null;
    case 'model':
      return view.model?.mappingConfirmed && column ? comparisonArguments(column.id, recipeArguments(view.recipe), modelArgument(view.model, column)) : null;
    default:
      return null;
  }
}

// The claim on the first result shown: its analysis with its own arguments,
// the result field and the proposed value, compared for equality.
export function claimArguments(first: Record<string, unknown>, draft: { path: string; value: string }, recipe: Recipe): Record<string, unknown> {
  const { operation, ...rest } = bareRequest(first);
  return {
    operation: 'check_data_claim',
    recipe: recipeArguments(recipe),
    claim: { operation, arguments: rest, path: draft.path.trim() || DEFAULT_CLAIM_PATH, value: draft.value.trim(), relation: 'eq' },
  };
}

// The same request at another window of its entries.
export const atOffset = (request: Record<string, unknown>, offset: number): Record<string, unknown> => ({ ...request, offset });

// The filter the "Filter observations" fields build; null when the value
// does not read for the column.
export function columnFilter(column: Column, relation: string, text: string): Record<string, unknown> | null {
  const value = text.trim();
  const op = oneOf(RELATIONS, relation, 'eq');
  switch (column.kind) {
    case 'numeric': {
      const read = parseRational(value);
      return read.ok ? { kind: 'compare', columnId: column.id, op, typedValue: { kind: 'numeric', value: read.value } } : null;
    }
    case 'categorical': {
      const level = column.categoryLevels.find((entry) => entry.label === value || entry.id === value);
      if (!level) return null;
      const only = { kind: 'inCategories', columnId: column.id, categoryIds: [level.id] };
      return op === 'ne' ? { kind: 'not', term: only } : only;
    }
    case 'boolean':
      if (value !== 'true' && value !== 'false') return null;
      return { kind: 'compare', columnId: column.id, op: op === 'ne' ? 'ne' : 'eq', typedValue: { kind: 'boolean', value: value === 'true' } };
    default:
      return { kind: 'compare', columnId: column.id, op, typedValue: { kind: 'text', value } };
  }
}

// ---- Cells and rows ------------------------------------------------------------------------

export interface CellChoice {
  rowId: string;
  columnId: string;
}

// A cell's correction entry as the row patch takes it.
export interface CellPatch {
  rowId: string;
  columnId: string;
  rawText: string;
  independent?: boolean;
  missingReason?: string;
}

// The cells of tab-separated lines laid as a rectangle from the chosen
// cell; null when it leaves the rows or columns shown.
export function pastedCells(text: string, from: CellChoice, rows: readonly PreviewRow[], columnIds: readonly string[]): CellPatch[] | null {
  const lines = text.replace(/\r/g, '').split('\n');
  while (lines.length > 0 && lines[lines.length - 1] === '') lines.pop();
  const top = rows.findIndex((row) => row.id === from.rowId);
  const left = columnIds.indexOf(from.columnId);
  if (top < 0 || left < 0) return null;
  const cells: CellPatch[] = [];
  for (const [down, line] of lines.entries()) {
    const row = rows[top + down];
    const fields = line.split('\t');
    if (!row || left + fields.length > columnIds.length) return null;
    fields.forEach((rawText, across) => cells.push({ rowId: row.id, columnId: columnIds[left + across], rawText }));
  }
  return cells;
}

export const rowIdsFilter = (datasetId: string | null, capturedVersionId: string | null, ids: readonly string[]) => ({ kind: 'rowIds', datasetId, capturedVersionId, ids: [...ids] });

export const wireText = (value: unknown): string => (isRational(value) ? rationalText(value as Rational) : '?');

// A kept analysis run again for the view as it now is: the same kind of
// analysis with the view's recipe and columns.
export function analysisAgain(request: Record<string, unknown>, view: DataView): Record<string, unknown> | null {
  switch (request.operation) {
    case 'data_summary':
      return summaryArguments(view.columnId, view.recipe);
    case 'data_frequency':
      return frequencyArguments(view.columnId, view.recipe);
    case 'data_histogram':
      return histogramArguments(view.columnId, view.recipe, listOf<unknown>(request.edges).filter((edge): edge is string => typeof edge === 'string'));
    case 'data_pairs':
      return request.xColumnId === request.yColumnId ? pairsArguments(view.columnId, view.columnId, view.recipe) : pairsArguments(view.columnId, view.yColumnId, view.recipe);
    case 'data_group_summary':
      return groupArguments(view.groupColumnId, view.columnId, view.recipe, request.includeMissingGroup === true);
    case 'data_model_comparison':
      return isRecord(request.model) ? comparisonArguments(view.columnId, recipeArguments(view.recipe), request.model) : null;
    default:
      return null;
  }
}

// A request as the view keeps it: the operation's own arguments, without
// the item the workspace names.
export const bareRequest = (request: Record<string, unknown>): Record<string, unknown> => operationSelection(request, '').arguments as Record<string, unknown>;
