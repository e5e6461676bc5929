// A photographed working read into the sheet: the photograph is kept and
// read as every photographed page is (so it also stands in the page list),
// and the lines of its marking, in the notation shown, become the sheet's.
import { convertTypedNotation, notationById, type NotationRow } from '../../notation';
import { allLines, type Marking } from '../marking/record';
import type { KeepingFailure } from '../pages/keeping';
import { PageHostController, type PageHostState, type UnreadReason } from '../pages/page-host';
import { takePage, type TakingDeps, type TakingRequest } from '../pages/taking';
import { readerKeys } from '../readers';

// Where the reading stands, for the sheet to show.
export type PhotoStage =
  | { stage: 'keeping'; progress: number }
  | { stage: 'reading' }
  // Read; the lines are being checked.
  | { stage: 'checking' };

export type PhotoFailure = { kind: 'keeping'; error: KeepingFailure } | { kind: 'unread'; reason: UnreadReason };

export type PhotoOutcome = { ok: true; lines: string[] } | { ok: false; failure: PhotoFailure };

export interface PhotoDeps extends TakingDeps {
  sleep(ms: number): Promise<void>;
  // The page list has a new page.
  invalidatePages(): void;
}

// The lines of a marking that a sheet can hold (drawings are left out), in
// the notation shown.
export function sheetLines(marking: Marking, shown: NotationRow): string[] {
  const from = notationById(marking.notation || shown.id);
  return allLines(marking)
    .filter(({ line }) => line.kind !== 'drawn' && line.text.trim() !== '')
    .map(({ line }) => convertTypedNotation(line.text.trim(), shown, from));
}

async function kept(request: TakingRequest, deps: PhotoDeps, onStage: (stage: PhotoStage) => void) {
  let notebookId: string | null = null;
  let error: KeepingFailure = 'other';
  await takePage(
    request,
    deps,
    (state) => {
      if (state === null) return;
      if (state.error !== null) error = state.error;
      else onStage({ stage: 'keeping', progress: state.progress });
    },
    (page) => {
      notebookId = page.notebookId;
    },
  );
  return notebookId === null ? ({ ok: false, error } as const) : ({ ok: true, notebookId: notebookId as string } as const);
}

export async function readPhotograph(
  request: TakingRequest,
  deps: PhotoDeps,
  shown: NotationRow,
  onStage: (stage: PhotoStage) => void,
): Promise<PhotoOutcome> {
  const page = await kept(request, deps, onStage);
  if (!page.ok) return { ok: false, failure: { kind: 'keeping', error: page.error } };
  deps.invalidatePages();

  let last: PageHostState = { kind: 'loading' };
  const host = new PageHostController(page.notebookId, {
    invoke: deps.invoke,
    sleep: deps.sleep,
    now: deps.now,
    // The sheet shows its own lines: nothing to reveal one by one.
    reducedMotion: () => true,
    associations: () => ({}),
    invalidatePages: deps.invalidatePages,
    // The sheet stays where it is.
    replacePlace: () => undefined,
    photographsRead: async () => (await readerKeys(deps.invoke))?.photograph ?? null,
    onState: (state) => {
      last = state;
      if (state.kind === 'reading') {
        const read = state.attempt !== null && (state.attempt.status === 'complete' || state.attempt.status === 'empty');
        onStage({ stage: read ? 'checking' : 'reading' });
      }
    },
  });
  onStage({ stage: 'reading' });
  await host.load('if-never', true);

  const state = last as PageHostState;
  if (state.kind === 'unread') return { ok: false, failure: { kind: 'unread', reason: state.reason } };
  if (state.kind !== 'marked') return { ok: false, failure: { kind: 'unread', reason: 'network' } };
  const lines = sheetLines(state.marking, shown);
  // Nothing read is the reader's refusal of this photograph.
  if (lines.length === 0) return { ok: false, failure: { kind: 'unread', reason: 'refused' } };
  return { ok: true, lines };
}
