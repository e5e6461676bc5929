// The account-synced local values at the account: the bridge the storage
// layer writes through, and what follows a change of the signed-in account
// (the notice that the device's pages moved into it, the reload that takes
// another account's values into use).
import type { Invoke } from '../../bridge';
import {
  installAccountValuesBridge,
  pendingAccountWrites,
  switchAccountValues,
  type Notice,
  type SwitchOutcome,
} from '../../storage/disk';
import words from '../../texts/corrector-words';
import type { AccountStatus } from './account-status';

export function installAccountValues(invoke: Invoke): void {
  installAccountValuesBridge({
    read: () => invoke('account_local'),
    write: (account, values, first) => invoke('account_local_set', { account, values, movedSeen: first }),
  });
}

export const movedNoticeId = (account: string) => `moved-${account}`;

export function movedNotice(account: string, at: number): Notice {
  const w = words.accountWords;
  return {
    id: movedNoticeId(account),
    kind: 'update',
    title: w.movedTitle,
    text: w.movedText,
    action: { label: w.seePages, to: 'notebook' },
    at,
    read: false,
  };
}

// The account whose values the device should hold: the empty text while
// the service is configured and nobody has entered; none without a service.
export const valuesAccountOf = (status: AccountStatus): string | null =>
  status.service ? (status.signedIn ? (status.account ?? '') : '') : null;

export interface AccountChangeHooks {
  addNotice(notice: Notice): void;
  // Takes the values just switched to into use; the window reloads on home.
  reload(): void;
  now(): number;
}

const MOVED: ReadonlySet<SwitchOutcome> = new Set(['moved', 'moved_loaded']);
const RELOADED: ReadonlySet<SwitchOutcome> = new Set(['loaded', 'cleared', 'moved_loaded']);

export async function followAccountValues(status: AccountStatus, hooks: AccountChangeHooks): Promise<SwitchOutcome | null> {
  const account = valuesAccountOf(status);
  if (account === null) return null;
  const outcome = await switchAccountValues(account);
  if (MOVED.has(outcome)) hooks.addNotice(movedNotice(account, hooks.now()));
  if (RELOADED.has(outcome)) {
    await pendingAccountWrites();
    hooks.reload();
  }
  return outcome;
}
