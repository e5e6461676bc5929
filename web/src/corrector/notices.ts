// The notices behind the bell: kept tidy (newest first, a bounded number, none
// too old) and stored again after every change.
import { readNotices, tidyNotices, writeNotices, type Notice } from '../storage/disk';

export type { Notice } from '../storage/disk';

export class NoticeStore {
  private list: Notice[];
  private readonly subscribers = new Set<() => void>();

  constructor(private readonly now: () => number = Date.now) {
    this.list = readNotices(now());
  }

  get notices(): readonly Notice[] {
    return this.list;
  }

  get unread(): number {
    return this.list.filter((notice) => !notice.read).length;
  }

  subscribe(callback: () => void): () => void {
    this.subscribers.add(callback);
    return () => this.subscribers.delete(callback);
  }

  // Notices whose id is already listed are left out, so the same news made
  // twice shows once.
  add(notices: readonly Notice[]): void {
    const known = new Set(this.list.map((notice) => notice.id));
    const fresh = notices.filter((notice) => {
      if (known.has(notice.id)) return false;
      known.add(notice.id);
      return true;
    });
    if (fresh.length > 0) this.change([...fresh, ...this.list]);
  }

  remove(ids: readonly string[]): void {
    const gone = new Set(ids);
    if (!this.list.some((notice) => gone.has(notice.id))) return;
    this.change(this.list.filter((notice) => !gone.has(notice.id)));
  }

  markRead(id: string): void {
    if (!this.list.some((notice) => notice.id === id && !notice.read)) return;
    this.change(this.list.map((notice) => (notice.id === id ? { ...notice, read: true } : notice)));
  }

  markAllRead(): void {
    if (this.unread === 0) return;
    this.change(this.list.map((notice) => ({ ...notice, read: true })));
  }

  // The list shown is the list stored: both are tidied the same way. A
  // refused write leaves the notices showing for this session.
  private change(next: Notice[]): void {
    const now = this.now();
    this.list = tidyNotices(next, now);
    writeNotices(this.list, now);
    for (const subscriber of [...this.subscribers]) subscriber();
  }
}
