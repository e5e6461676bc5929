// The copy commands' answers as the screens use them. Each reader takes
// whatever came back and answers null when it is not of the expected shape,
// which the screens treat as a failed call.
export interface CopySizes {
  pages: number;
  lastMade: number | null;
  withPhotographs: number;
  withoutPhotographs: number;
}

export interface MadeCopy {
  path: string;
  name: string;
  made: number;
  pages: number;
}

export type CopyRefusal = { refused: 'newer' } | { refused: 'account'; shown: string } | { refused: 'broken' };

export interface CopyReading {
  made: number;
  pages: number;
  missing: number;
  kept: number;
}

export interface RestoredCopy {
  entered: number;
  total: number;
  kept: number;
  enteredIds: string[];
  learnt: unknown;
}

type Fields = Record<string, unknown>;

const fieldsOf = (value: unknown): Fields | null =>
  typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Fields) : null;
const count = (value: unknown): number | null =>
  typeof value === 'number' && Number.isInteger(value) && value >= 0 ? value : null;
const counts = (fields: Fields, keys: readonly string[]): number[] | null => {
  const values = keys.map((key) => count(fields[key]));
  return values.every((value) => value !== null) ? (values as number[]) : null;
};

export function copySizesOf(answer: unknown): CopySizes | null {
  const fields = fieldsOf(answer);
  const values = fields && counts(fields, ['pages', 'withPhotographs', 'withoutPhotographs']);
  if (!fields || !values) return null;
  const lastMade = typeof fields.lastMade === 'number' && Number.isFinite(fields.lastMade) ? fields.lastMade : null;
  return { pages: values[0], withPhotographs: values[1], withoutPhotographs: values[2], lastMade };
}

export function madeCopyOf(answer: unknown): MadeCopy | null {
  const fields = fieldsOf(answer);
  if (!fields || typeof fields.path !== 'string' || typeof fields.name !== 'string') return null;
  if (typeof fields.made !== 'number' || !Number.isInteger(fields.made)) return null;
  const pages = count(fields.pages);
  return pages === null ? null : { path: fields.path, name: fields.name, made: fields.made, pages };
}

// A refusal of reading or restoring; "offset" and every unnamed one mean the
// file is incomplete or altered.
function refusalOf(fields: Fields): CopyRefusal {
  if (fields.refused === 'newer') return { refused: 'newer' };
  if (fields.refused === 'account') return { refused: 'account', shown: typeof fields.shown === 'string' ? fields.shown : '' };
  return { refused: 'broken' };
}

export function copyReadingOf(answer: unknown): CopyReading | CopyRefusal | null {
  const fields = fieldsOf(answer);
  if (!fields || typeof fields.ok !== 'boolean') return null;
  if (!fields.ok) return refusalOf(fields);
  const values = counts(fields, ['pages', 'missing', 'kept']);
  if (!values || typeof fields.made !== 'number' || !Number.isFinite(fields.made)) return null;
  return { made: fields.made, pages: values[0], missing: values[1], kept: values[2] };
}

export function restoredCopyOf(answer: unknown): RestoredCopy | CopyRefusal | null {
  const fields = fieldsOf(answer);
  if (!fields || typeof fields.ok !== 'boolean') return null;
  if (!fields.ok) return refusalOf(fields);
  const values = counts(fields, ['entered', 'total', 'kept']);
  if (!values || !Array.isArray(fields.enteredIds)) return null;
  const enteredIds = fields.enteredIds.filter((id): id is string => typeof id === 'string');
  return { entered: values[0], total: values[1], kept: values[2], enteredIds, learnt: fields.learnt };
}

export const isRefusal = (value: object): value is CopyRefusal => 'refused' in value;
