// A corrector shell for screen tests: moves and taken pages are recorded
// instead of acted on, and the page list comes from scripted commands.
import { act, type ReactNode } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import type { Destination, Place } from '../place';
import { PageIndex } from '../page-index';
import { NoticeStore } from '../notices';
import { Updates } from '../updates/updates';
import { NO_SERVICE } from '../account/account-status';
import { ShellProvider, type CorrectorShell } from '../shell';
import type { TakingSource } from '../pages/taking';
import { scriptedCommands, type ScriptedCommands } from './scripted-commands';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

export interface RecordedShell extends CorrectorShell {
  commands: ScriptedCommands;
  moves: Array<{ to: Destination; replace: boolean }>;
  taken: Array<{ file: File; source: TakingSource }>;
  cleared: number;
}

// The shell every screen test starts from: a phone-free desktop, narrow,
// learning help on, motion reduced, every move a no-op until overridden.
export function baseShell(commands: ScriptedCommands, overrides: Partial<CorrectorShell> = {}): CorrectorShell {
  const notices = new NoticeStore();
  return {
    place: { screen: 'home', depth: 0 } as Place,
    go_to: () => {},
    go_back: () => {},
    go_home: () => {},
    wide: false,
    desktop: true,
    phone: false,
    coarsePointer: false,
    reducedMotion: true,
    debug: false,
    openedInSeconds: null,
    learningHelp: true,
    setLearningHelp: () => {},
    pageIndex: new PageIndex(() => commands.invoke('list_page_markings', {})),
    notices,
    actOnNotice: () => {},
    invoke: commands.invoke,
    keeping: null,
    clearKeeping: () => {},
    takePage: () => {},
    focus: false,
    setFocus: () => {},
    account: NO_SERVICE,
    takeAccountStatus: () => {},
    showIntro: () => {},
    updates: new Updates({ invoke: commands.invoke, notices }),
    ...overrides,
  };
}

// `pages` is the answer of `list_page_markings`.
export function shellForTests(pages: unknown[] = [], overrides: Partial<CorrectorShell> = {}): RecordedShell {
  const commands = scriptedCommands({ list_page_markings: [pages] });
  const shell: RecordedShell = {
    ...baseShell(commands),
    commands,
    moves: [],
    taken: [],
    cleared: 0,
    go_to: (to, replace = false) => shell.moves.push({ to, replace }),
    clearKeeping: () => {
      shell.cleared += 1;
    },
    takePage: (file, source) => shell.taken.push({ file, source }),
    ...overrides,
  };
  return shell;
}

export interface Mounted {
  container: HTMLElement;
  // Draws again with a changed shell (a new place, another layout).
  update(shell: CorrectorShell): Promise<void>;
  unmount(): void;
}

// Lets pending answers, effects and timers of the given length run.
export async function settle(ms = 0): Promise<void> {
  await act(() => new Promise((resolve) => setTimeout(resolve, ms)));
}

export async function mountWithShell(shell: CorrectorShell, screen: ReactNode): Promise<Mounted> {
  const container = document.createElement('div');
  document.body.append(container);
  const root: Root = createRoot(container);
  const draw = async (value: CorrectorShell) => {
    await act(async () => root.render(<ShellProvider value={value}>{screen}</ShellProvider>));
    await settle();
  };
  await draw(shell);
  return {
    container,
    update: draw,
    unmount: () => {
      act(() => root.unmount());
      container.remove();
    },
  };
}
