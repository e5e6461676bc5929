// The offer, right after entering an account that has no pages, to restore
// a copy. It is made once: either answer puts it away for good.
import { KEYS, readCopyOffered, readSession, writeLocalValue, writeSession } from '../../storage/disk';
import type { Invoke } from '../../bridge';
import type { AccountStatus } from './account-status';
import { askedPastCarryQuestion } from '../carry-question';

// An account made within the last day is new: there is nothing to restore.
export const NEW_ACCOUNT_SECONDS = 86_400;

export interface CopyOfferInputs {
  storeReady: boolean;
  account: AccountStatus;
  offered: boolean;
  justEntered: string | null;
  // From `copy_sizes`; null when it could not be asked.
  pages: number | null;
  // From `account_view`, in seconds; null when unknown.
  created: number | null;
  nowSeconds: number;
}

export function copyOfferDue(inputs: CopyOfferInputs): boolean {
  const { storeReady, account, offered, justEntered, pages, created, nowSeconds } = inputs;
  if (!storeReady || !account.signedIn || account.account === null || offered) return false;
  if (justEntered !== account.account || pages !== 0) return false;
  return created === null || nowSeconds - created >= NEW_ACCOUNT_SECONDS;
}

const numberIn = (answer: unknown, ...path: string[]): number | null => {
  let value: unknown = answer;
  for (const key of path) value = typeof value === 'object' && value !== null ? (value as Record<string, unknown>)[key] : undefined;
  return typeof value === 'number' && Number.isFinite(value) ? value : null;
};

// Asks what the rule needs; the service's two answers only when the local
// conditions already hold.
export async function askCopyOffer(invoke: Invoke, account: AccountStatus, nowSeconds: number): Promise<boolean> {
  const local = { storeReady: true, account, offered: readCopyOffered(), justEntered: readSession(KEYS.copyJustEntered) };
  if (!copyOfferDue({ ...local, pages: 0, created: null, nowSeconds })) return false;
  const [sizes, view] = await Promise.all([
    askedPastCarryQuestion(() => invoke('copy_sizes')).catch(() => null),
    askedPastCarryQuestion(() => invoke('account_view')).catch(() => null),
  ]);
  return copyOfferDue({ ...local, pages: numberIn(sizes, 'pages'), created: numberIn(view, 'account', 'created'), nowSeconds });
}

export function dismissCopyOffer(): void {
  writeLocalValue(KEYS.copyOffered, '1');
  writeSession(KEYS.copyJustEntered, null);
}
