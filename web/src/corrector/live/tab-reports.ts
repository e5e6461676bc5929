// What a desk tab reports to the desk beyond where it is: the rows on its
// page and how far they are read, what the student points at, that the
// student is writing, that the page's marking changed; and how it answers
// the desk's requests to light a line, to stop pointing, and to finish or
// settle its pending work before the desk goes on.
import type { TabLink } from './desk-messages';

// A tab reports at most this many rows.
export const TAB_ROWS_MAX = 600;
// What the student points at is told in at most this many characters.
export const POINTED_TEXT_MAX_CHARACTERS = 400;
// A selection is told once it has stopped changing this long.
export const SELECTION_TOLD_AFTER_MS = 250;
// That the student is writing is told at most this often.
export const WORKING_TOLD_EVERY_MS = 5000;
// How long a tab waits for its pending work when asked to finish, and when
// asked to settle.
export const FINISH_WAIT_MS = 1200;
export const SETTLE_WAIT_MS = 4000;

export type RowState = 'read' | 'unread';

export interface TabRow {
  state: RowState;
  // The line as written, its mark and its note, as plain text.
  text: string;
  mark?: string;
  note?: string;
}

export type PointedBy = 'ring' | 'selection';

export interface DeskRequests {
  // The line the desk wants lit, or null to light none.
  lit?(line: number | null): void;
  // The block the desk wants in view.
  block?(block: string): void;
  // The desk has taken what was pointed at.
  unpoint?(): void;
}

type Timer = ReturnType<typeof setTimeout>;

const cut = (text: string, most: number) => [...text].slice(0, most).join('');

export class TabReporter {
  private readonly pending = new Set<Promise<unknown>>();
  private readonly requests = new Set<DeskRequests>();
  private selectionTimer: Timer | undefined;
  private workingToldAt: number | null = null;
  private lastLit: number | null = null;

  constructor(
    private readonly link: TabLink,
    private readonly now: () => number = Date.now,
  ) {}

  rows(rows: readonly TabRow[]): void {
    this.link.tell('rows', { rows: rows.slice(0, TAB_ROWS_MAX) });
  }

  // A ring is told at once; a selection once it has been still a moment, and
  // only when something is selected.
  pointed(by: PointedBy, text: string): void {
    if (by === 'selection') {
      clearTimeout(this.selectionTimer);
      this.selectionTimer = setTimeout(() => {
        this.selectionTimer = undefined;
        const chosen = text.trim();
        if (chosen !== '') this.link.tell('pointed', { by, text: cut(chosen, POINTED_TEXT_MAX_CHARACTERS) });
      }, SELECTION_TOLD_AFTER_MS);
      return;
    }
    this.link.tell('pointed', { by, text: cut(text.trim(), POINTED_TEXT_MAX_CHARACTERS) });
  }

  working(): void {
    const now = this.now();
    if (this.workingToldAt !== null && now - this.workingToldAt < WORKING_TOLD_EVERY_MS) return;
    this.workingToldAt = now;
    this.link.tell('working');
  }

  // A screen that scrolls a column of its own tells where it stands: the
  // scroll and the block in view.
  scrolled(scroll: number, block: string): void {
    this.link.tell('scrolled', { scroll: Math.round(scroll), block });
  }

  changed(): void {
    this.link.tell('changed');
  }

  // The lit line was put out here (the student dismissed it): the desk is
  // told once, and every screen drawing the line puts it out too.
  unlit(): void {
    if (this.lastLit === null) return;
    this.lastLit = null;
    this.link.tell('unlit');
    for (const requests of this.requests) requests.lit?.(null);
  }

  get lit(): number | null {
    return this.lastLit;
  }

  // Asks the desk for what it knows of this tab: the lit line, the block in
  // view, the scroll.
  askLit(): void {
    this.link.tell('asks', { asks: 'lit' });
  }

  // Work the desk should wait for before it goes on (a line being saved).
  hold<T>(work: Promise<T>): Promise<T> {
    const held = work.then(
      () => undefined,
      () => undefined,
    );
    this.pending.add(held);
    void held.then(() => this.pending.delete(held));
    return work;
  }

  listen(requests: DeskRequests): () => void {
    this.requests.add(requests);
    return () => this.requests.delete(requests);
  }

  // One message of the desk's.
  hear(type: string, data: Record<string, unknown>): void {
    if (type === 'lit') {
      const line = typeof data.line === 'number' && Number.isInteger(data.line) ? data.line : null;
      this.lastLit = line;
      for (const requests of this.requests) requests.lit?.(line);
    } else if (type === 'block' && typeof data.block === 'string') {
      for (const requests of this.requests) requests.block?.(data.block);
    } else if (type === 'unpoint') {
      clearTimeout(this.selectionTimer);
      this.selectionTimer = undefined;
      for (const requests of this.requests) requests.unpoint?.();
    } else if (type === 'finish') void this.waitThenTell(FINISH_WAIT_MS, 'finished');
    else if (type === 'settle') void this.waitThenTell(SETTLE_WAIT_MS, 'settled');
  }

  dispose(): void {
    clearTimeout(this.selectionTimer);
    this.requests.clear();
  }

  private async waitThenTell(most: number, answer: 'finished' | 'settled'): Promise<void> {
    let timer: Timer | undefined;
    const gaveUp = new Promise<void>((resolve) => {
      timer = setTimeout(resolve, most);
    });
    await Promise.race([Promise.all([...this.pending]), gaveUp]);
    clearTimeout(timer);
    this.link.tell(answer);
  }
}
