// The back end's answers to a photographed page: kept, read and marked with
// the lines given, as the sheets' photograph way meets them.
import { chooseFile, click, settle } from './mount-screen';
import type { ScriptedCommands } from './scripted-commands';

const PAGE = { notebook: { id: 'n9', revision: 1, updatedAt: '' }, pages: { entries: [{ pageId: 'p1', pageVersionId: 'v1' }] } };

export const extractions = (status: string | null, error?: object) => ({
  attempts: status === null ? [] : [{ id: 'e1', jobId: 'j1', status, ...(error ? { error } : {}) }],
});

export const pageMarking = (lines: object[]) => ({
  id: 'm1',
  notation: 'pt',
  verdict: { code: 'clean', exercise: 0 },
  exercises: [{ label: '', verdict: { code: 'clean' }, lines }],
});

// Adds the answers to the commands; a value of the script replaces one (a
// list answers call after call).
export function answerPhotographedPage(commands: ScriptedCommands, read: object[], script: Partial<Record<string, unknown>> = {}): ScriptedCommands {
  const replies: Record<string, unknown> = {
    create_notebook: { notebook: { id: 'n9' } },
    begin_page_import: { publicationToken: 't' },
    write_page_import_chunk: null,
    finish_page_import: null,
    open_notebook: PAGE,
    extract_pages: null,
    list_page_extractions: [extractions(null), extractions('pending'), extractions('complete')],
    mark_page: pageMarking(read),
    ...script,
  };
  for (const [name, reply] of Object.entries(replies)) {
    if (Array.isArray(reply)) commands.answer(name, ...reply);
    else if (reply !== undefined) commands.answer(name, reply);
  }
  return commands;
}

// Chooses the photograph way of the sheet within, and a photograph for it.
export async function photographOn(within: HTMLElement): Promise<void> {
  await click(within.querySelector<HTMLElement>('[data-sheet-way="photograph"]')!);
  await chooseFile(within.querySelector<HTMLInputElement>('[data-sheet-photo] input[type=file]')!, new File([new Uint8Array([1, 2, 3])], 'working.jpg', { type: 'image/jpeg' }));
}

export const photoStage = (within: HTMLElement) => within.querySelector<HTMLElement>('[data-sheet-photo]')!.dataset.sheetPhoto;

// Waits until the photograph's reading reaches the stage.
export async function untilPhotoStage(within: HTMLElement, stage: string): Promise<void> {
  for (let round = 0; round < 100 && photoStage(within) !== stage; round += 1) await settle(20);
  if (photoStage(within) !== stage) throw new Error(`The photograph stayed at ${photoStage(within)}, not ${stage}`);
}
