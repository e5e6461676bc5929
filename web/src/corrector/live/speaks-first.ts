// When Kelvra takes the word on her own: a wrong line she has not seen
// before on the student's sheet, a page that has just got its first line
// (given), or a minute of the student working since they last spoke. She
// waits while either side is busy and leaves a gap after she last spoke.
import type { TabRow } from './tab-reports';

// At least this long between her last words and her taking the word again.
export const SPEAKS_FIRST_GAP_MS = 20_000;
// After the student has worked this long since the last exchange, a turn is due.
export const WORKING_TURN_DUE_MS = 60_000;

export type SpeaksFirstEvent = 'wrong' | 'given' | 'working';

export class SpeaksFirst {
  private readonly seenWrong = new Set<string>();
  private readonly reported = new Set<string>();
  private waiting: SpeaksFirstEvent | null = null;
  private lastSpoke: number | null = null;
  private workingSince: number | null = null;

  // A tab's rows as it last reported them. What a tab shows when it first
  // reports counts as seen, unless it is a page's very first line.
  rows(tab: string, rows: readonly TabRow[]): void {
    const first = !this.reported.has(tab);
    this.reported.add(tab);
    const read = rows.filter((row) => row.state === 'read');
    const justBegun = rows.length === 1 && read.length === 1;
    if (justBegun && read[0].mark === 'given') this.waiting ??= 'given';
    let newWrong = false;
    rows.forEach((row, at) => {
      if (row.state !== 'read' || row.mark !== 'wrong') return;
      const key = `${tab}\u0000${at}\u0000${row.text}`;
      if (this.seenWrong.has(key)) return;
      this.seenWrong.add(key);
      if (!first || justBegun) newWrong = true;
    });
    if (newWrong) this.waiting = 'wrong';
  }

  working(now: number): void {
    this.workingSince ??= now;
  }

  // The student and Kelvra have just spoken: what was waiting is taken.
  exchanged(): void {
    this.waiting = null;
    this.workingSince = null;
  }

  spoke(now: number): void {
    this.lastSpoke = now;
  }

  // The event to send now, if any; taking it clears it.
  next(now: number, busy: boolean): SpeaksFirstEvent | null {
    if (busy || (this.lastSpoke !== null && now - this.lastSpoke < SPEAKS_FIRST_GAP_MS)) return null;
    if (this.waiting !== null) {
      const event = this.waiting;
      this.waiting = null;
      return event;
    }
    if (this.workingSince !== null && now - this.workingSince >= WORKING_TURN_DUE_MS) {
      this.workingSince = null;
      return 'working';
    }
    return null;
  }
}
