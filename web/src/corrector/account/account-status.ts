// The account's status as the window keeps it: read from `account_status`
// (or the `status` several account commands hand back), asked again on a
// fixed cadence and whenever the window comes back into view, and the one
// rule by which the account's language replaces the window's.
import type { Invoke } from '../../bridge';
import { currentLocale, isLocale, offeredLocales, storeLocale, type LocaleId } from '../../texts/locales';

export interface AccountStatus {
  // The product's service is configured; without it every screen is open.
  service: boolean;
  signedIn: boolean;
  account: string | null;
  contact: string | null;
  shown: string | null;
  locale: string | null;
}

export const NO_SERVICE: AccountStatus = {
  service: false,
  signedIn: false,
  account: null,
  contact: null,
  shown: null,
  locale: null,
};

// Long enough not to load the service, short enough that a session ended
// elsewhere is noticed within a lesson.
export const STATUS_EVERY_MS = 30 * 60 * 1000;
// After an account action the service settles before its view is asked.
export const TOUCH_VIEW_AFTER_MS = 1500;

const textOrNull = (value: unknown): string | null => (typeof value === 'string' ? value : null);

// Anything that is not a status object reads as no service.
export function readAccountStatus(answer: unknown): AccountStatus {
  if (typeof answer !== 'object' || answer === null || (answer as { service?: unknown }).service !== true) {
    return NO_SERVICE;
  }
  const fields = answer as Record<string, unknown>;
  const signedIn = fields.signedIn === true;
  return {
    service: true,
    signedIn,
    account: signedIn ? textOrNull(fields.account) : null,
    contact: signedIn ? textOrNull(fields.contact) : null,
    shown: signedIn ? textOrNull(fields.shown) : null,
    locale: signedIn ? textOrNull(fields.locale) : null,
  };
}

// The sign-in screen stands in front of everything while the service is
// configured and nobody has entered.
export const needsSignIn = (status: AccountStatus): boolean => status.service && !status.signedIn;

// The language the account asks for, when the window offers it and is not
// already in it; null when nothing changes.
export function accountLocaleSwitch(
  status: AccountStatus,
  current: LocaleId = currentLocale(),
  offered: readonly LocaleId[] = offeredLocales,
): LocaleId | null {
  const wanted = status.locale;
  if (!status.signedIn || !isLocale(wanted) || !offered.includes(wanted) || wanted === current) return null;
  return wanted;
}

export interface StatusWatchHooks {
  invoke: Invoke;
  onStatus(status: AccountStatus): void;
  // Takes a new language into use; the page reloads by default.
  reload?(): void;
  target?: Pick<Window, 'addEventListener' | 'removeEventListener'>;
  page?: Pick<Document, 'addEventListener' | 'removeEventListener' | 'visibilityState'>;
}

export class AccountStatusWatch {
  private readonly hooks: StatusWatchHooks;
  private readonly timer: ReturnType<typeof setInterval>;
  private touchTimer: ReturnType<typeof setTimeout> | null = null;
  private stopped = false;
  private readonly onFocus = () => void this.ask();
  private readonly onVisible = () => {
    if (this.page.visibilityState === 'visible') void this.ask();
  };

  constructor(hooks: StatusWatchHooks) {
    this.hooks = hooks;
    this.target.addEventListener('focus', this.onFocus);
    this.page.addEventListener('visibilitychange', this.onVisible);
    this.timer = setInterval(() => void this.ask(), STATUS_EVERY_MS);
    void this.ask();
  }

  private get target() {
    return this.hooks.target ?? window;
  }

  private get page() {
    return this.hooks.page ?? document;
  }

  // Asks at once; a failed call counts as no service.
  async ask(): Promise<void> {
    let status: AccountStatus;
    try {
      status = readAccountStatus(await this.hooks.invoke('account_status'));
    } catch {
      status = NO_SERVICE;
    }
    this.take(status);
  }

  // A status handed back by an account command.
  take(status: AccountStatus): void {
    if (this.stopped) return;
    const locale = accountLocaleSwitch(status);
    if (locale !== null) {
      storeLocale(locale);
      (this.hooks.reload ?? (() => window.location.reload()))();
      return;
    }
    this.hooks.onStatus(status);
  }

  // After an account action: the account's view, then the status again.
  touch(): void {
    if (this.touchTimer !== null) clearTimeout(this.touchTimer);
    this.touchTimer = setTimeout(() => {
      this.touchTimer = null;
      if (this.stopped) return;
      this.hooks.invoke('account_view').then(
        () => this.ask(),
        () => this.ask(),
      );
    }, TOUCH_VIEW_AFTER_MS);
  }

  stop(): void {
    this.stopped = true;
    clearInterval(this.timer);
    if (this.touchTimer !== null) clearTimeout(this.touchTimer);
    this.target.removeEventListener('focus', this.onFocus);
    this.page.removeEventListener('visibilitychange', this.onVisible);
  }
}
