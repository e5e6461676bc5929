// The accounts this device knows, as `account_list` and `account_forget`
// hand them back.
export interface KnownAccountRow {
  id: string;
  shown: string;
  // Empty for an account that cannot be chosen directly (it entered with a
  // phone number): it enters again with its e-mail.
  initial: string;
  pages: number | null;
  current: boolean;
  // False while this device holds pages of the account not yet carried up.
  carried: boolean;
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

function rowOf(value: unknown): KnownAccountRow | null {
  if (!isRecord(value) || typeof value.id !== 'string' || value.id === '') return null;
  return {
    id: value.id,
    shown: typeof value.shown === 'string' ? value.shown : '',
    initial: typeof value.initial === 'string' ? value.initial : '',
    pages: typeof value.pages === 'number' && Number.isFinite(value.pages) ? value.pages : null,
    current: value.current === true,
    carried: value.carried !== false,
  };
}

// The rows of an answer's `accounts`; a malformed row is left out.
export function readKnownAccounts(answer: unknown): KnownAccountRow[] {
  const accounts = isRecord(answer) ? answer.accounts : undefined;
  if (!Array.isArray(accounts)) return [];
  return accounts.map(rowOf).filter((row): row is KnownAccountRow => row !== null);
}

// How many pages made on this device before any account wait in none (the
// `deviceNotebooks` of `account_list`); 0 when the answer does not say.
export function readDeviceNotebooks(answer: unknown): number {
  const count = isRecord(answer) ? answer.deviceNotebooks : undefined;
  return typeof count === 'number' && Number.isInteger(count) && count > 0 ? count : 0;
}
