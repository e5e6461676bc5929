// The entry panel that any screen can open: one shared value with
// subscribers. An entry opened over another stacks it (the back control
// returns to it); the first opening holds a history entry so the system's
// back closes the panel; closing gives the focus back to what opened it.
import { loadLessonLibrary } from '../lessons/library';
import { loadIdea } from './map';
import { entryById, forgetEntriesForTests, registerEntries } from './entries';
import type { Entry, Idea } from './model';

export { entryById, registerEntries };

export interface EntryPanelState {
  id: string | null;
  // The entries under the open one, the nearest last.
  stack: string[];
  opener: Element | null;
  folded: boolean;
}

export const IDEA_ENTRY_PREFIX = 'ideia:';

// What holding a history entry gives back: the entry can be removed again
// (going back through the history).
export interface HeldHistory {
  remove(): Promise<void>;
}
export type HoldHistory = (onBack: () => void) => HeldHistory;

const CLOSED: EntryPanelState = { id: null, stack: [], opener: null, folded: false };
let state: EntryPanelState = CLOSED;
const listeners = new Set<() => void>();
let hold: HoldHistory | null = null;
let held: HeldHistory | null = null;
// Makes an idea's entry; the panel hands in the one with the interface's
// words and titles.
let ideaEntry: ((idea: Idea) => Entry) | null = null;

function publish(next: EntryPanelState): void {
  state = next;
  for (const listener of [...listeners]) listener();
}

export function entryPanelState(): EntryPanelState {
  return state;
}

export function subscribeEntryPanel(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

// The mounted panel says how a history entry is held and how an idea
// becomes an entry.
export function connectEntryPanel(options: { hold: HoldHistory | null; ideaEntry: ((idea: Idea) => Entry) | null }): void {
  hold = options.hold;
  ideaEntry = options.ideaEntry;
}

// The lesson library's entries, registered once it is loaded.
export async function loadEntries(): Promise<void> {
  const library = await loadLessonLibrary().catch(() => null);
  if (library) registerEntries(library.verbetes);
}

async function known(id: string): Promise<boolean> {
  if (entryById(id)) return true;
  if (id.startsWith(IDEA_ENTRY_PREFIX)) {
    const idea = await loadIdea(id.slice(IDEA_ENTRY_PREFIX.length));
    if (idea && ideaEntry) registerEntries([ideaEntry(idea)]);
  } else {
    await loadEntries();
  }
  return entryById(id) !== undefined;
}

// Opens the entry when it exists; with `stack`, an open entry goes on the
// back stack, else the new one takes its place. Answers whether it opened.
export async function openEntry(id: string, opener: Element | null = null, stack = false): Promise<boolean> {
  if (!(await known(id))) return false;
  const { id: open } = state;
  if (open === id) return true;
  if (open === null) {
    publish({ id, stack: [], opener, folded: false });
    // Going back took the entry away: the panel stops holding it, so later
    // moves of the history are the screens' again.
    const entry: HeldHistory | null = hold
      ? hold(() => {
          if (held === entry) held = null;
          void entry?.remove();
          closed();
        })
      : null;
    held = entry;
    return true;
  }
  publish({ ...state, id, stack: stack ? [...state.stack, open] : state.stack, folded: false });
  return true;
}

export function openIdeaEntry(ideaId: string, opener: Element | null = null, stack = false): Promise<boolean> {
  return openEntry(`${IDEA_ENTRY_PREFIX}${ideaId}`, opener, stack);
}

// Back to the entry under the open one, or closed when there is none.
export function entryBack(): void {
  const previous = state.stack.at(-1);
  if (previous === undefined) closeEntry();
  else publish({ ...state, id: previous, stack: state.stack.slice(0, -1) });
}

// Closes the panel and gives its history entry back; answers once the
// history has moved, so a move made after it lands where it should.
export function closeEntry(): Promise<void> {
  if (state.id === null) return Promise.resolve();
  const entry = held;
  held = null;
  closed();
  return entry ? entry.remove() : Promise.resolve();
}

function closed(): void {
  const focusable = state.opener as HTMLElement | null;
  publish(CLOSED);
  if (focusable?.isConnected && typeof focusable.focus === 'function') focusable.focus();
}

export function foldEntry(folded: boolean = !state.folded): void {
  if (state.id !== null) publish({ ...state, folded });
}

// Tests start from a closed panel with no entries known.
export function resetEntryPanelForTests(): void {
  forgetEntriesForTests();
  held = null;
  hold = null;
  ideaEntry = null;
  state = CLOSED;
}
