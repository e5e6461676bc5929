// The account: asked about once the store is ready and kept current from
// then on, with what follows from it (the copy offer, an email to confirm).
// Entering or leaving an account changes the store behind the page list.
import { useCallback, useEffect, useRef, useState } from 'react';
import words from '../../texts/corrector-words';
import { AccountStatusWatch, type AccountStatus } from '../account/account-status';
import { followAccountValues, installAccountValues } from '../account/account-values';
import { askCopyOffer } from '../account/copy-offer';
import { answerOf } from '../account/refusals';
import { readAccountView } from '../me/account-view';
import type { NoticeStore } from '../notices';
import type { PageIndex } from '../page-index';
import type { Invoke } from '../shell';

// Another account's values are taken into use by starting afresh, at home.
function reloadOnHome(): void {
  window.history.replaceState(null, '');
  window.location.reload();
}

export function useAccountStatus(storeReady: boolean, invoke: Invoke, pageIndex: PageIndex, notices: NoticeStore, now: () => number) {
  // Null until the first answer: the screens wait for it, since with a
  // service and nobody entered there are no pages to show.
  const [account, setAccount] = useState<AccountStatus | null>(null);
  const accountWatch = useRef<AccountStatusWatch | null>(null);
  const [copyOffer, setCopyOffer] = useState(false);
  const [emailNeeded, setEmailNeeded] = useState(false);

  useEffect(() => {
    if (!storeReady) return undefined;
    // Every screen but sign-in shows the pages: they are wanted now and
    // asked for as soon as the account's status says they can be listed
    // (with a service and nobody in an account they would be refused).
    pageIndex.prefetch();
    installAccountValues(invoke);
    let last: AccountStatus | null = null;
    const watch = new AccountStatusWatch({
      invoke,
      onStatus: (next) => {
        const changed = last === null || last.account !== next.account || last.signedIn !== next.signedIn;
        // With a service, only an account's pages are listed.
        pageIndex.listable(!next.service || next.signedIn);
        if (last !== null && changed) pageIndex.invalidate();
        last = next;
        words.setPagesInAccount(next.signedIn);
        setAccount(next);
        if (!changed) return;
        void followAccountValues(next, {
          addNotice: (notice) => notices.add([notice]),
          reload: reloadOnHome,
          now,
        });
        setEmailNeeded(false);
        if (!next.signedIn) return;
        void answerOf(invoke('account_view')).then((view) => setEmailNeeded(readAccountView(view)?.emailNeeded === true));
        void askCopyOffer(invoke, next, Math.floor(now() / 1000)).then(setCopyOffer);
      },
    });
    accountWatch.current = watch;
    return () => {
      watch.stop();
      accountWatch.current = null;
    };
  }, [storeReady, invoke, pageIndex, notices, now]);

  const takeAccountStatus = useCallback((next: AccountStatus) => {
    accountWatch.current?.take(next);
    accountWatch.current?.touch();
  }, []);
  const touchAccount = useCallback(() => accountWatch.current?.touch(), []);

  return { account, copyOffer, setCopyOffer, emailNeeded, setEmailNeeded, takeAccountStatus, touchAccount };
}
