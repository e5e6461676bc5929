// The corrector's side of updates: asks the program's updater for a newer
// version on a schedule, turns an offer into a notice, starts and follows a
// download, and has the new version put in place. One object for the whole
// interface; the side column, the notices, the dialogs and the restore
// screen read its state and call its actions.
import type { Invoke } from '../../bridge';
import words from '../../texts/corrector-words';
import type { NoticeStore } from '../notices';
import {
  NO_UPDATE,
  UPDATE_CHECK_EVERY_MS,
  UPDATE_POLL_MS,
  checkDueAgain,
  firstSentence,
  outdatedUpdateNotices,
  readUpdateOffer,
  readUpdateStatus,
  updateNoticeId,
  type UpdateOffer,
  type UpdateState,
  type UpdateStatus,
} from './update-state';

// The dialog open over the interface: the notes of the offer with its stage's
// action, or the sheet of a version the system's installer puts in place.
export type UpdateDialog = 'whatsNew' | 'installer' | null;
// What the installer said when the new version was handed to it.
export type HandedOver = 'handed' | 'allow' | null;

export interface UpdateView extends UpdateState {
  dialog: UpdateDialog;
  handedOver: HandedOver;
  // An install is being asked for: its buttons wait.
  applying: boolean;
}

export type ApplyOutcome = 'handed' | 'allow' | 'restarting' | 'failed';

export interface UpdateHooks {
  invoke: Invoke;
  notices: NoticeStore;
  now?: () => number;
}

export interface WatchPlaces {
  target?: Pick<Window, 'addEventListener' | 'removeEventListener'>;
  page?: Pick<Document, 'addEventListener' | 'removeEventListener' | 'visibilityState'>;
}

// The status an offer stands for while the updater reports none of its own.
const foundStatus = (offer: UpdateOffer, installed: string): UpdateStatus => ({
  stage: 'found',
  version: offer.version,
  received: 0,
  total: offer.size,
  why: null,
  installed,
});

export class Updates {
  private view: UpdateView = { ...NO_UPDATE, dialog: null, handedOver: null, applying: false };
  private readonly subscribers = new Set<() => void>();
  private readonly now: () => number;
  private lastCheckAt: number | null = null;
  private checking: Promise<void> | null = null;
  private polling: { timer: ReturnType<typeof setTimeout> | null; done: Promise<void>; finish: () => void } | null = null;

  constructor(private readonly hooks: UpdateHooks) {
    this.now = hooks.now ?? Date.now;
  }

  get state(): UpdateView {
    return this.view;
  }

  subscribe(callback: () => void): () => void {
    this.subscribers.add(callback);
    return () => this.subscribers.delete(callback);
  }

  // Checks at once and then on the schedule, until the returned stop.
  watch({ target = window, page = document }: WatchPlaces = {}): () => void {
    const again = () => {
      if (page.visibilityState !== 'hidden' && checkDueAgain(this.lastCheckAt, this.now())) void this.check();
    };
    const onVisible = () => {
      if (page.visibilityState === 'visible') again();
    };
    target.addEventListener('focus', again);
    page.addEventListener('visibilitychange', onVisible);
    const timer = setInterval(() => void this.check(), UPDATE_CHECK_EVERY_MS);
    void this.check();
    return () => {
      clearInterval(timer);
      target.removeEventListener('focus', again);
      page.removeEventListener('visibilitychange', onVisible);
      this.stopPolling();
    };
  }

  // One check at a time; a failed check changes nothing and says nothing.
  check(): Promise<void> {
    if (!this.checking) {
      this.lastCheckAt = this.now();
      this.checking = this.runCheck().finally(() => {
        this.checking = null;
      });
    }
    return this.checking;
  }

  private async runCheck(): Promise<void> {
    const { invoke, notices } = this.hooks;
    let answer: unknown;
    try {
      answer = await invoke('update_check');
    } catch {
      return;
    }
    let status: UpdateStatus;
    try {
      status = readUpdateStatus(await invoke('update_status')) ?? NO_UPDATE.status;
    } catch {
      status = NO_UPDATE.status;
    }
    if (status.installed !== '') notices.remove(outdatedUpdateNotices(notices.notices, status.installed));
    const offer = readUpdateOffer(answer);
    if (offer === null) {
      this.change({ offer: null, status });
      return;
    }
    this.change({ offer, status: status.stage === 'none' ? foundStatus(offer, status.installed) : status });
    const w = words.updateWords;
    notices.add([
      {
        id: updateNoticeId(offer.version),
        kind: 'update',
        title: w.newVersion(offer.version),
        text: firstSentence(offer.notes) ?? w.noNotes,
        action: { label: offer.how === 'store' ? w.openAppStore : w.update, to: 'update' },
        at: this.now(),
        read: false,
      },
    ]);
    if (this.view.status.stage === 'fetching') void this.follow();
  }

  // What following the update notice does: the store's page, the installer's
  // sheet, or the download when nothing has started; at any later stage the
  // notes with that stage's action. Before any offer is known it checks first.
  async act(): Promise<void> {
    if (this.view.offer === null) {
      await this.check();
      if (this.view.offer === null) return;
    }
    const { offer, status } = this.view;
    if (offer.how === 'store') {
      if (offer.store !== null) await this.hooks.invoke('open_external_link', { url: offer.store }).catch(() => {});
    } else if (offer.how === 'installer') this.open('installer');
    else if (status.stage === 'found') await this.fetch();
    else this.open('whatsNew');
  }

  open(dialog: UpdateDialog): void {
    this.change({ dialog, handedOver: dialog === null ? null : this.view.handedOver });
  }

  // Starts the download (the program starts nothing when one runs or is
  // done) and follows it until it is over.
  async fetch(): Promise<void> {
    try {
      const status = readUpdateStatus(await this.hooks.invoke('update_fetch'));
      if (status !== null) this.change({ status });
    } catch {
      // The updater holds no version to download: the stage stays as shown.
    }
    await this.follow();
  }

  // The status every half second while the download runs.
  private follow(): Promise<void> {
    if (this.view.status.stage !== 'fetching') return Promise.resolve();
    if (this.polling) return this.polling.done;
    let finish = () => {};
    const done = new Promise<void>((resolve) => {
      finish = resolve;
    });
    const polling = { timer: null as ReturnType<typeof setTimeout> | null, done, finish };
    this.polling = polling;
    const step = () => {
      polling.timer = setTimeout(async () => {
        polling.timer = null;
        try {
          const status = readUpdateStatus(await this.hooks.invoke('update_status'));
          if (status !== null && this.polling === polling) this.change({ status });
        } catch {
          // A missed answer: the next one says how far it got.
        }
        if (this.polling !== polling) return;
        if (this.view.status.stage === 'fetching') step();
        else this.stopPolling();
      }, UPDATE_POLL_MS);
    };
    step();
    return done;
  }

  private stopPolling(): void {
    const polling = this.polling;
    if (!polling) return;
    this.polling = null;
    if (polling.timer !== null) clearTimeout(polling.timer);
    polling.finish();
  }

  // Puts the downloaded version in place. The program restarts into it, or
  // hands it to the system's installer, which may first need a permission.
  async apply(): Promise<ApplyOutcome> {
    if (this.view.applying) return 'failed';
    this.change({ applying: true });
    const version = this.view.status.version ?? this.view.offer?.version ?? null;
    try {
      const answer = await this.hooks.invoke('update_apply');
      const state = typeof answer === 'object' && answer !== null ? (answer as { state?: unknown }).state : undefined;
      if (state !== 'allow' && version !== null) this.hooks.notices.markRead(updateNoticeId(version));
      if (state === 'allow' || state === 'handed') {
        this.change({ handedOver: state, applying: false });
        return state;
      }
      return 'restarting';
    } catch {
      // The program says where it stands now: failed, with why. Unanswered,
      // the program may be ending on its way to the new version, so nothing
      // is claimed.
      try {
        const status = readUpdateStatus(await this.hooks.invoke('update_status'));
        if (status !== null) this.change({ status });
      } catch {
        // Left as shown.
      }
      this.change({ applying: false });
      return 'failed';
    }
  }

  // The installer's road: download when needed, wait until it is over, then
  // hand the version over.
  async installWhenDone(): Promise<ApplyOutcome | null> {
    if (this.view.status.stage !== 'ready') await this.fetch();
    if (this.view.status.stage !== 'ready') return null;
    return this.apply();
  }

  private change(next: Partial<UpdateView>): void {
    this.view = { ...this.view, ...next };
    for (const subscriber of [...this.subscribers]) subscriber();
  }
}
