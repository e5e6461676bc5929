import { afterEach, describe, expect, it, vi } from 'vitest';
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { PageIndex } from '../page-index';
import type { Place } from '../place';
import { ShellProvider, type CorrectorShell } from '../shell';
import { CommandFailure, scriptedCommands, type Reply } from '../testing/scripted-commands';
import { PageHost, PageMenu } from './PageHost';
import { ln, marking } from '../marking/fixtures';
import type { Marking } from '../marking/record';
import type { PageRecord } from './page-host';
import { baseShell } from '../testing/shell-for-tests';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const PHOTOGRAPHED = [{ pageId: 'p1', pageVersionId: 'v1', preview: { id: 'a1', mime: 'image/jpeg', byteLength: 10, width: 300, height: 400 } }];
const opened = (entries: unknown[] = PHOTOGRAPHED) => ({ notebook: { id: 'n1', revision: 1, updatedAt: '' }, pages: { entries } });
const MARKING = {
  id: 'm1',
  verdict: { code: 'clean', exercise: 0 },
  exercises: [{ label: '', verdict: { code: 'clean' }, lines: [{ text: 'x=2', mark: { verdict: 'given' } }] }],
};
const SETTINGS = '/home/student/.local/share/com.kelvra.app/providers.env';
const NO_KEYS = { imageRecognitionAvailable: false, recognitionAvailable: false, tutorAvailable: false, configuration: { path: SETTINGS, diagnostic: null } };
const listing = (status: string | null, error?: object) => ({
  attempts: status === null ? [] : [{ id: 'e1', jobId: 'j1', status, ...(error ? { error } : {}) }],
});

let root: Root | null = null;

afterEach(() => {
  act(() => root?.unmount());
  root = null;
  document.body.innerHTML = '';
});

async function show(script: Record<string, Reply | Reply[]>, shellValues: Partial<CorrectorShell> = {}, page?: PageRecord, marking: Marking | null = null) {
  const commands = scriptedCommands({ open_notebook: opened(), read_page_marking: null, ...script });
  const place: Place = { screen: 'page', depth: 1, notebookId: 'n1' };
  const shell = baseShell(commands, {
    place,
    go_to: vi.fn(),
    go_back: vi.fn(),
    setLearningHelp: vi.fn(),
    takePage: vi.fn(),
    pageIndex: new PageIndex(async () => []),
    ...shellValues,
  });
  const container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  await act(async () =>
    root!.render(
      <ShellProvider value={shell}>
        {page ? <PageMenu page={page} marking={marking} /> : <PageHost notebookId="n1" />}
      </ShellProvider>,
    ),
  );
  const click = (name: string) =>
    act(async () => [...container.querySelectorAll<HTMLButtonElement>('button')].find((b) => (b.getAttribute('aria-label') ?? b.textContent) === name)!.click());
  return { commands, shell, container, text: () => container.textContent ?? '', click };
}

describe('the page host', () => {
  it.each<[string, object, string[], string, object?]>([
    ['never read', listing(null), [], 'Read the page'],
    ['paused', listing('failed', { code: 'reading_paused' }), ['Reading photographs is stopped for now.', 'Until then, you can write the page with the keyboard.'], 'Try again'],
    ['without the reader', listing('failed', { code: 'provider_access' }), ['The photograph reader is not connected on this'], 'Try again'],
    // With the reader's keys missing the note says the reader is not
    // connected, and that the keyboard is the way meanwhile.
    ['without the reader\'s keys', listing('failed', { code: 'image_recognition_unavailable' }), ['The photograph reader is not connected on this', 'yet.', 'You can write the page with the keyboard, which works without it.'], 'Try again', NO_KEYS],
    ['unreachable', listing('failed', { code: 'timeout' }), ["I couldn't reach the reader.", 'Check the network connection and try again.'], 'Try again'],
  ])('an unread page (%s) says why and offers to read it', async (_name, attempts, notes, button, status) => {
    const run = await show({ list_page_extractions: attempts, ...(status ? { provider_status: status } : {}) });
    expect(run.text()).toContain('The photograph is saved');
    expect(run.text()).toContain('I have not read this page yet.');
    for (const note of notes) expect(run.text()).toContain(note);
    expect(run.text()).not.toMatch(/MATHPIX|providers\.env/);
    if (notes.length === 0) expect(run.container.querySelector('.cx-unread-note')).toBeNull();
    expect(run.container.querySelector('.cx-unread-read')?.textContent).toBe(button);
  });

  // Signed in, the photograph was read at the account's service: its refusal
  // names the service, never this device or a settings file of its own.
  it.each([
    ['the service has no reader', 'image_recognition_unavailable'],
    ["the service's reader refused its keys", 'provider_access'],
  ])('signed in, an unread page says the account\'s service does not read it (%s)', async (_name, code) => {
    const account = { service: true, signedIn: true, account: 'a1', contact: null, shown: 'a•••@example.org', locale: null };
    const run = await show({ list_page_extractions: listing('failed', { code }), provider_status: NO_KEYS }, { account });
    const note = [...run.container.querySelectorAll('.cx-unread-note p')].map((line) => line.textContent);
    expect(note).toEqual(["Your account's service is not reading photographs yet.", 'Until it does, you can write the page with the keyboard.']);
    expect(run.container.querySelector('.cx-unread-read')?.textContent).toBe('Try again');
  });

  it('reads the page again from the unread screen', async () => {
    const run = await show({ list_page_extractions: [listing('failed', { code: 'timeout' }), listing('complete')], extract_pages: {}, mark_page: MARKING });
    await run.click('Try again');
    expect(run.commands.callsOf('extract_pages')).toHaveLength(1);
    expect(run.container.querySelector('.cx-marked')).not.toBeNull();
  });

  it('cancels a running reading and goes back', async () => {
    const run = await show({ list_page_extractions: listing('pending') });
    expect(run.text()).toContain('Reading your page.');
    expect(run.text()).toContain('Reading the photograph. It may take a few seconds.');
    expect(run.container.querySelector('[aria-label="Cancel and go back to the start"]')).not.toBeNull();
    await run.click('Cancel');
    expect(run.commands.callsOf('cancel_page_extraction')).toEqual([{ notebookId: 'n1', jobId: 'j1' }]);
    expect(run.shell.go_back).toHaveBeenCalledTimes(1);
  });

  it('says so when the page is gone', async () => {
    const run = await show({ open_notebook: new CommandFailure('notebook_not_found') });
    expect(run.text()).toContain('This page is no longer here.');
  });

  const record = (pageVersionId: string | null, preview: PageRecord['preview']): PageRecord => ({
    notebookId: 'n1',
    updatedAt: '',
    pageVersionId,
    preview,
    retainedBytes: 0,
  });
  const preview = { id: 'a1', mime: 'image/jpeg', byteLength: 10, width: 300, height: 400, leftOut: false };

  it.each([
    ['a written page', record(null, null), 'Keep writing', {}],
    ['a photographed page', record('v1', preview), 'Choose another photograph', {}],
    ['a photographed page on a phone', record('v1', preview), 'Photograph it again', { desktop: false, phone: true }],
  ])('the menu of %s', async (_name, page, first, shellValues) => {
    const run = await show({}, shellValues, page);
    await run.click('More options');
    const items = [...run.container.querySelectorAll('[role="menu"] > *')].map((item) => item.textContent);
    expect(items).toEqual([first, 'Delete this page', 'Help for learning']);
    await run.click('Help for learning');
    expect(run.shell.setLearningHelp).toHaveBeenCalledWith(false);
  });

  it('asks a question about a marked page from its menu', async () => {
    const run = await show({}, {}, record(null, null), marking([{ lines: [ln('x = 1', 'ok')] }]));
    await run.click('More options');
    expect(run.container.querySelector('[role="menu"] > *')?.textContent).toBe('Ask a question about this page');
    await run.click('Ask a question about this page');
    expect(document.querySelector('[role="dialog"]')?.textContent).toContain('A question about this page');
  });

  it('keeps writing a written page, and asks before deleting', async () => {
    const run = await show({}, {}, record(null, null));
    await run.click('More options');
    await run.click('Keep writing');
    expect(run.shell.go_to).toHaveBeenCalledWith({ screen: 'write', notebookId: 'n1' });
    await run.click('More options');
    await run.click('Delete this page');
    expect(document.querySelector('.cx-delete-dialog')?.textContent).toContain('The lines and the marks of this page leave Kelvra.');
  });

  it('moves through the menu with the keys, and gives the focus back to its button from the menu and the delete dialog', async () => {
    const run = await show({}, {}, record(null, null));
    const button = run.container.querySelector<HTMLButtonElement>('[aria-label="More options"]')!;
    const key = (key: string) =>
      act(async () => void document.activeElement!.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true })));
    await act(async () => (button.focus(), button.click()));
    expect(document.activeElement?.textContent).toBe('Keep writing');
    await key('ArrowDown');
    expect(document.activeElement?.textContent).toBe('Delete this page');
    await key('End');
    expect(document.activeElement?.textContent).toBe('Help for learning');
    await key('ArrowDown');
    expect(document.activeElement?.textContent).toBe('Keep writing');
    await key('Escape');
    expect(run.container.querySelector('[role="menu"]')).toBeNull();
    expect(document.activeElement).toBe(button);

    await act(async () => button.click());
    await key('ArrowUp');
    await key('ArrowUp');
    await act(async () => (document.activeElement as HTMLElement).click());
    const dialog = document.querySelector('.cx-delete-dialog')!;
    await act(async () => [...dialog.querySelectorAll('button')].find((b) => b.textContent === 'Cancel')!.click());
    await act(() => new Promise((resolve) => setTimeout(resolve, 10)));
    expect(document.querySelector('.cx-delete-dialog')).toBeNull();
    expect(document.activeElement).toBe(button);
  });

  it('the unread screen has the menu too', async () => {
    const run = await show({ list_page_extractions: listing(null) });
    expect(run.container.querySelector('.cx-unread [aria-label="More options"]')).not.toBeNull();
  });

  it('opens the whole photograph on the photo place', async () => {
    const run = await show({ read_page_marking: MARKING }, { place: { screen: 'photo', depth: 2, notebookId: 'n1' } });
    expect(run.container.querySelector('.cx-photo-viewer')).not.toBeNull();
    expect(run.container.querySelector('.cx-marked')).toBeNull();
  });
});
