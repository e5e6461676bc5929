// The page of the keyboard form: the lines already kept, the line being
// typed, its live mark, and keeping or removing lines. Commands go through an
// injected `invoke` and the live check through an injected timer, so the
// screen stays a view over this state.
import { addChunk, removeChunk, typedText, type KeyAction, type TypedChunks } from './keyboard';
import type { KeepProblem } from './words';
import { codeOf } from '../../notebook/controller/mutation-queue';
import { convertTypedNotation, notationById, typedToLatex, type NotationRow } from '../../notation';
import { currentLocale, notationOf } from '../../texts/locales';
import type { CommandAnswer, EditPayload, Invoke } from '../../bridge';
import { newUuid } from '../../bridge/ids';
import { readMarking, statementOfRecords, type Marking, type RootLost } from '../marking/record';
import { readRootLost } from '../home/summaries';
import { lostRootOf } from './LostRootNote';

export const MARK_DELAY_MS = 300;
export const PAGE_LINE_LIMIT = 100;
const CONFLICT_RETRIES = 1;


export interface Timer {
  set(run: () => void, ms: number): unknown;
  clear(handle: unknown): void;
}

const realTimer: Timer = {
  set: (run, ms) => setTimeout(run, ms),
  clear: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

export interface InkRecord {
  width: number;
  height: number;
  strokes: string[];
  styles?: string[];
  x?: number;
  y?: number;
}

export interface Referencial {
  x: [number, number];
  y: [number, number];
  step: number;
}

// A line of a written page as `write_page` takes it.
export type WrittenLine =
  | string
  | { read: string; ink: InkRecord; confidence: number | null; corrected: boolean }
  | { drawing: { referencial: Referencial; ink: InkRecord } };

export type { Marking };

// The written lines of a marking, in the form `write_page` re-sends them.
export function linesOfMarking(marking: Marking | null): WrittenLine[] {
  return (marking?.rows ?? []).map((row): WrittenLine => {
    if (row.drawing) return { drawing: row.drawing as { referencial: Referencial; ink: InkRecord } };
    if (row.ink) {
      return { read: row.text, ink: row.ink as InkRecord, confidence: row.confidence, corrected: row.corrected };
    }
    return row.text;
  });
}

// The text a line is checked as; a drawing has none.
export function checkedText(line: WrittenLine): string | null {
  if (typeof line === 'string') return line;
  return 'read' in line ? line.read : null;
}

export type KeepResult =
  | { kept: true; marking: Marking | null }
  | { kept: false; problem: KeepProblem | null };

// A line taken off the page, with the page as it was before.
export interface RemovedLine {
  line: number;
  lines: WrittenLine[];
  marking: Marking | null;
}

export interface TypedPageOptions {
  invoke: Invoke;
  // The notation the keys type in (the interface language's); a page made
  // in another notation gets its typed lines converted into the page's.
  // Defaults to the current locale's.
  notation?: string;
  notebookId?: string | null;
  marking?: Marking | null;
  // The records of the exercise the page answers; a `given` statement in
  // them is written in the source notation.
  practice?: object;
  lesson?: object;
  // The notebook's current revision, asked before every page command.
  revisionOf: (notebookId: string) => Promise<number>;
  newId?: () => string;
  now?: () => Date;
  timer?: Timer;
  // Runs after every change a view should draw.
  changed?: () => void;
  // A kept or removed line changes the listing of pages.
  pagesChanged?: () => void;
  // The first kept line made the page's notebook.
  created?: (notebookId: string) => void;
}

export class TypedPage {
  private chunkList: TypedChunks = [];
  private markHandle: unknown = null;
  // Counts typed changes so that only the answer for the latest text is kept.
  private changes = 0;
  private keeping = false;
  private readonly timer: Timer;
  private readonly keysRow: NotationRow;
  private readonly newId: () => string;
  notebookId: string | null;
  marking: Marking | null;
  lines: WrittenLine[];
  // The lines of the latest live check with their marks, the typed line
  // last; null while none is known.
  typedCheck: Array<{ text: string; mark: unknown }> | null = null;
  // The root the working with the typed line lost, from the same check.
  private typedLost: RootLost | null = null;
  problem: KeepProblem | null = null;
  // The line last taken off the page, while taking it off can be undone:
  // any later change to the page ends that.
  removed: RemovedLine | null = null;

  constructor(private readonly options: TypedPageOptions) {
    this.timer = options.timer ?? realTimer;
    this.keysRow = notationById(options.notation ?? notationOf(currentLocale()));
    this.newId = options.newId ?? newUuid;
    this.notebookId = options.notebookId ?? null;
    this.marking = options.marking ?? null;
    this.lines = linesOfMarking(this.marking);
  }

  // Shows the page as read when the screen opens on it; nothing read leaves
  // an empty page on the known notebook.
  open(marking: Marking | null): void {
    this.marking = marking;
    this.lines = linesOfMarking(marking);
    this.options.changed?.();
  }

  // The live mark of the typed line, or null while none is known.
  get typedMark(): unknown {
    return this.typedCheck?.[this.typedCheck.length - 1]?.mark ?? null;
  }

  // The root the working lost where it ends: by the live check once it has
  // answered for the typed line, else by the kept page.
  get lost(): RootLost | null {
    if (this.typedCheck !== null) return this.typedLost;
    return lostRootOf(this.marking);
  }

  get chunks(): TypedChunks {
    return this.chunkList;
  }

  get text(): string {
    return typedText(this.chunkList);
  }

  // The notation of the page: the marking's, else the keys'.
  get notation(): string {
    return this.marking?.notation || this.keysRow.id;
  }

  // The typed line drawn as mathematics.
  get latex(): string {
    return typedToLatex(this.text, this.keysRow);
  }

  // The records sent with the page: those of the place, their statement
  // written in the page's notation, else those the page was kept with.
  private records(): { practice?: object; lesson?: object } {
    const inPage = (record: object | undefined) =>
      record && 'given' in record && typeof record.given === 'string'
        ? { ...record, given: convertTypedNotation(record.given, notationById(this.notation)) }
        : record;
    const practice = inPage(this.options.practice) ?? this.marking?.practice ?? undefined;
    const lesson = inPage(this.options.lesson) ?? this.marking?.lesson ?? undefined;
    return { ...(practice ? { practice } : {}), ...(lesson ? { lesson } : {}) };
  }

  // The statement the page's lines start from, when it answers an exercise.
  private statement(): string | undefined {
    const { practice, lesson } = this.records();
    return statementOfRecords(practice, lesson);
  }

  // The typed line written in the page's notation, as it is sent.
  private pageText(): string {
    return convertTypedNotation(this.text, notationById(this.notation), this.keysRow);
  }

  // Applies a key; the next-line key keeps the line.
  press(action: KeyAction): Promise<KeepResult> | null {
    if (action.kind === 'next') return this.keep();
    const before = this.text;
    this.chunkList = action.kind === 'back' ? removeChunk(this.chunkList) : addChunk(this.chunkList, action.chunk);
    if (this.text !== before) this.typedChanged();
    this.options.changed?.();
    return null;
  }

  private typedChanged(): void {
    this.changes += 1;
    this.typedCheck = null;
    this.problem = null;
    if (this.markHandle !== null) this.timer.clear(this.markHandle);
    this.markHandle = null;
    // A full page keeps no further line, and the line would pass the bound
    // of what is marked.
    if (this.text === '' || this.lines.length >= PAGE_LINE_LIMIT) return;
    this.markHandle = this.timer.set(() => {
      this.markHandle = null;
      void this.markTyped();
    }, MARK_DELAY_MS);
  }

  private async markTyped(): Promise<void> {
    const change = this.changes;
    const texts = [...this.lines.map(checkedText).filter((t): t is string => t !== null), this.pageText()];
    const lines = texts.map((text, i) => ({ text, joined: i > 0 }));
    let answer: CommandAnswer<'mark_lines'>;
    try {
      const given = this.statement();
      answer = await this.options.invoke('mark_lines', { lines, notation: this.notation, ...(given ? { given } : {}) });
    } catch {
      return; // the typed line simply stays without a verdict
    }
    if (change !== this.changes) return;
    const marks = answer?.lines;
    if (!Array.isArray(marks) || marks.length !== lines.length) return;
    this.typedCheck = texts.map((text, i) => ({ text, mark: marks[i] }));
    this.typedLost = readRootLost(answer?.lost);
    this.options.changed?.();
  }

  // Keeps the typed line on the page.
  async keep(): Promise<KeepResult> {
    const text = this.pageText();
    if (text === '' || this.keeping) return { kept: false, problem: null };
    if (this.lines.length >= PAGE_LINE_LIMIT) return this.refuse('full');
    this.keeping = true;
    const sent = this.chunkList;
    try {
      const written = await this.writeLines([...this.lines, text]);
      if (!written) return this.refuse('not_kept');
      // Keys pressed while the line was being kept begin the next line.
      const extended = sent.every((chunk, i) => this.chunkList[i] === chunk);
      this.chunkList = extended ? this.chunkList.slice(sent.length) : [];
      this.typedChanged();
      this.options.changed?.();
      return { kept: true, marking: written.marking };
    } finally {
      this.keeping = false;
    }
  }

  // Takes a kept line off the page; the page goes with its only line. The
  // page as it was is held so that the removal can be undone.
  async removeLine(index: number): Promise<boolean> {
    if (index < 0 || index >= this.lines.length || this.notebookId === null) return false;
    const before: RemovedLine = { line: index + 1, lines: this.lines, marking: this.marking };
    const removed = this.lines.length === 1 ? await this.deletePage() : (await this.writeLines(this.lines.filter((_, i) => i !== index))) !== null;
    if (removed) {
      this.removed = before;
      this.options.changed?.();
    }
    return removed;
  }

  // Puts the last removed line back where it was. A page deleted with its
  // only line is written again, on a new notebook, with the exercise it
  // answered.
  async undoRemoval(): Promise<boolean> {
    const removed = this.removed;
    if (removed === null || this.keeping) return false;
    this.keeping = true;
    try {
      if (this.notebookId === null) this.marking = removed.marking;
      const written = await this.writeLines(removed.lines);
      if (written === null) {
        if (this.notebookId === null) this.marking = null;
        return false;
      }
      this.removed = null;
      this.options.changed?.();
      return true;
    } finally {
      this.keeping = false;
    }
  }

  // Sends the page as these lines, the hand forms' way of keeping rows: the
  // last line added, taken off or rewritten. No lines left deletes the page.
  async rewrite(lines: WrittenLine[]): Promise<boolean> {
    if (lines.length === 0) return this.notebookId === null || this.deletePage();
    if (lines.length > PAGE_LINE_LIMIT) return false;
    return (await this.writeLines(lines)) !== null;
  }

  async deletePage(): Promise<boolean> {
    if (this.notebookId === null) return false;
    try {
      await this.options.invoke('delete_page', { notebookId: this.notebookId });
    } catch {
      return false;
    }
    this.notebookId = null;
    this.marking = null;
    this.lines = [];
    this.removed = null;
    this.options.pagesChanged?.();
    this.options.changed?.();
    return true;
  }

  private refuse(problem: KeepProblem): KeepResult {
    this.problem = problem;
    this.options.changed?.();
    return { kept: false, problem };
  }

  private async createNotebook(): Promise<string | null> {
    const title = `Teclado ${(this.options.now?.() ?? new Date()).toISOString()}`;
    try {
      const answer = await this.options.invoke('create_notebook', {
        commandId: this.newId(),
        title,
        notation: this.notation,
      });
      const id = answer?.notebook?.id;
      if (typeof id !== 'string') return null;
      this.options.created?.(id);
      return id;
    } catch {
      return null;
    }
  }

  // Sends the whole page; a revision conflict is tried again once with a
  // fresh revision. Success replaces the page with the answer's marking.
  private async writeLines(lines: WrittenLine[]): Promise<{ marking: Marking | null } | null> {
    const notebookId = this.notebookId ?? (await this.createNotebook());
    if (notebookId === null) return null;
    this.notebookId = notebookId;
    const payload: EditPayload<'write_page'> = { lines, ...this.records() };
    for (let attempt = 0; ; attempt += 1) {
      try {
        const expectedRevision = await this.options.revisionOf(notebookId);
        const answer = await this.options.invoke('write_page', {
          commandId: this.newId(),
          notebookId,
          expectedRevision,
          payload,
        });
        // The page is written either way; an answer that is no marking
        // leaves the lines as sent.
        const marking = readMarking(answer);
        if (marking) this.marking = marking;
        this.lines = marking ? linesOfMarking(marking) : lines;
        this.removed = null;
        this.options.pagesChanged?.();
        return { marking };
      } catch (failure) {
        if (codeOf(failure) !== 'revision_conflict' || attempt >= CONFLICT_RETRIES) return null;
      }
    }
  }
}
