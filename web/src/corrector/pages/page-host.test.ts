import { describe, expect, it } from 'vitest';
import { CommandFailure, scriptedCommands, type Reply } from '../testing/scripted-commands';
import type { Destination } from '../place';
import type { PageAssociations } from './associations';
import { PageHostController, type LoadMode, type PageHostState, type UnreadReason } from './page-host';

const PAGE = {
  pageId: 'p1',
  pageVersionId: 'v1',
  name: 'page.jpg',
  preview: { id: 'a1', mime: 'image/jpeg', byteLength: 10, width: 300, height: 400 },
};
const opened = (revision = 3, entries: unknown[] = [PAGE]) => ({
  notebook: { id: 'n1', revision, updatedAt: '2026-12-01T10:00:00Z' },
  pages: { collectionId: 'c1', retainedBytes: 10, entries },
});
const MARKING = {
  id: 'm1',
  pageVersionId: 'v1',
  image: { assetId: 'a1', width: 300, height: 400 },
  verdict: { code: 'clean', exercise: 0, line: null },
  exercises: [
    {
      label: '',
      verdict: { code: 'clean' },
      lines: [
        { text: '2x+1=5', mark: { verdict: 'given' } },
        { text: '2x=4', mark: { verdict: 'ok' } },
        { text: 'x=2', mark: { verdict: 'ok' } },
      ],
    },
  ],
};
const listing = (status: string | null, error?: object) => ({
  attempts: status === null ? [] : [{ id: 'e1', jobId: 'j1', status, ...(error ? { error } : {}) }],
});
const never = () => new Promise<never>(() => {});
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

interface Options {
  reducedMotion?: boolean;
  // What the program says of the photograph reader (null: it could not say).
  photographsRead?: boolean | null;
  associations?: PageAssociations;
  sleep?: (ms: number) => Promise<void>;
}

function host(script: Record<string, Reply | Reply[]>, options: Options = {}) {
  const commands = scriptedCommands({ open_notebook: opened(), read_page_marking: null, ...script });
  const states: PageHostState[] = [];
  const sleeps: number[] = [];
  const places: Destination[] = [];
  const counts = { invalidated: 0 };
  const controller = new PageHostController('n1', {
    invoke: commands.invoke,
    sleep:
      options.sleep ??
      (async (ms) => {
        sleeps.push(ms);
      }),
    now: () => 0,
    reducedMotion: () => options.reducedMotion ?? true,
    associations: () => options.associations ?? {},
    invalidatePages: () => counts.invalidated++,
    replacePlace: (destination) => places.push(destination),
    photographsRead: async () => options.photographsRead ?? null,
    onState: (state) => states.push(state),
  });
  const kinds = () => states.map((state) => (state.kind === 'reading' ? `reading:${state.attempt?.status ?? '-'}` : state.kind));
  return { commands, controller, states, sleeps, places, counts, kinds };
}

describe('loading a page', () => {
  it('shows a page marked before without asking for a reading', async () => {
    const run = host({ read_page_marking: MARKING });
    await run.controller.load('if-never');
    expect(run.kinds()).toEqual(['marked']);
    expect(run.commands.callsOf('read_page_marking')).toEqual([{ notebookId: 'n1', pageVersionId: 'v1' }]);
    expect(run.commands.calls.map((call) => call.name)).toEqual(['open_notebook', 'read_page_marking']);
  });

  it.each([
    ['a written page with its marking', opened(3, []), MARKING, 'marked'],
    ['a written page without one', opened(3, []), null, 'missing'],
    ['a notebook that no longer opens', new CommandFailure('notebook_not_found'), null, 'missing'],
  ])('%s', async (_name, notebook, marking, kind) => {
    const run = host({ open_notebook: notebook, read_page_marking: marking });
    await run.controller.load('if-never');
    expect(run.kinds()).toEqual([kind]);
    expect(run.commands.callsOf('read_page_marking')).toEqual([{ notebookId: 'n1' }]);
    if (kind === 'marked') expect(run.states[0]).toMatchObject({ page: { preview: null, pageVersionId: null } });
  });

  it('reads a page just taken at once, polls it and marks it with its associations', async () => {
    const practice = { slip: 'moved-keeps-sign', exercise: 'e2' };
    const run = host(
      {
        open_notebook: [opened(3), opened(4), opened(5)],
        list_page_extractions: [listing(null), listing('queued'), listing('pending'), listing('complete')],
        extract_pages: { jobId: 'j1' },
        mark_page: MARKING,
      },
      { associations: { practice } },
    );
    await run.controller.load('if-never', true);
    expect(run.kinds()).toEqual(['reading:-', 'reading:queued', 'reading:pending', 'reading:complete', 'marked']);
    expect(run.commands.callsOf('read_page_marking')).toEqual([]);
    expect(run.sleeps).toEqual([400, 400]);
    const [extract] = run.commands.callsOf('extract_pages');
    expect(extract).toMatchObject({ notebookId: 'n1', expectedRevision: 4, payload: { pageVersionIds: ['v1'] } });
    expect(extract.commandId).toMatch(/^[0-9a-f-]{36}$/);
    expect(run.commands.callsOf('mark_page')).toEqual([
      expect.objectContaining({ expectedRevision: 5, payload: { pageVersionId: 'v1', extractionId: 'e1', practice } }),
    ]);
    expect(run.counts.invalidated).toBe(1);
    expect(run.places).toEqual([{ screen: 'page', notebookId: 'n1' }]);
  });

  // Asking for a reading there is no reader for could only be refused: the
  // page just taken, and "Read the page" again, stay unread for the reader's
  // want, with nothing sent.
  it.each([
    ['just taken', 'if-never', true],
    ['read again', 'always', false],
  ] as const)('sends no reading of a page %s without a reader, and says why it is unread', async (_, mode, taken) => {
    const run = host({ list_page_extractions: listing(null) }, { photographsRead: false });
    await run.controller.load(mode, taken);
    expect(run.kinds()).toEqual(['unread']);
    expect(run.states[0]).toMatchObject({ reason: 'key' });
    expect(run.commands.callsOf('extract_pages')).toEqual([]);
  });

  it('keeps the attempt it knew when a listing fails while polling', async () => {
    const run = host({
      list_page_extractions: [listing('pending'), new CommandFailure('storage_unavailable'), listing('complete')],
      mark_page: MARKING,
    });
    await run.controller.load('if-never');
    expect(run.kinds()).toEqual(['reading:pending', 'reading:pending', 'reading:complete', 'marked']);
    expect(run.commands.callsOf('list_page_extractions')).toHaveLength(3);
  });

  it.each<[string, UnreadReason]>([
    ['canceled', 'never'],
    ['reading_paused', 'paused'],
    ['reading_signed_out', 'signedOut'],
    ['reading_outdated', 'outdated'],
    ['image_recognition_unavailable', 'key'],
    ['invalid_credentials', 'key'],
    ['unauthorized', 'key'],
    ['provider_auth', 'key'],
    ['provider_authentication', 'key'],
    ['provider_access', 'key'],
    ['page_unreadable', 'refused'],
    ['image_request_limit', 'refused'],
    ['response_limit', 'refused'],
    ['storage_unavailable', 'network'],
  ])('a reading refused with %s leaves the page unread (%s)', async (code, reason) => {
    const run = host({ list_page_extractions: listing(null) });
    run.commands.fail('extract_pages', code, '2026-12-02T00:00:00Z');
    await run.controller.load('always');
    expect(run.states.at(-1)).toMatchObject({ kind: 'unread', reason, until: '2026-12-02T00:00:00Z' });
    expect(run.commands.callsOf('list_page_extractions')).toHaveLength(1);
  });

  it.each<[string, LoadMode, object, object | null, string | UnreadReason]>([
    ['never read', 'if-never', listing(null), null, 'never'],
    ['a canceled reading', 'if-never', listing('canceled', { code: 'canceled' }), null, 'never'],
    ['a failed reading', 'if-never', listing('failed', { code: 'page_unreadable', until: 'later' }), null, 'refused'],
    ['a failed reading without a code', 'if-never', listing('interrupted'), null, 'network'],
    ['a failed reading of a page marked earlier', 'if-never', listing('failed', { code: 'page_unreadable' }), MARKING, 'marked'],
  ])('the latest attempt: %s', async (_name, mode, attempts, marking, outcome) => {
    const run = host({ list_page_extractions: attempts, read_page_marking: [null, marking] });
    await run.controller.load(mode);
    const last = run.states.at(-1)!;
    if (outcome === 'marked') expect(last.kind).toBe('marked');
    else expect(last).toMatchObject({ kind: 'unread', reason: outcome });
    if (outcome === 'refused') expect(last).toMatchObject({ until: 'later' });
  });

  it.each<[string, Array<CommandFailure | object>, number, string]>([
    ['once after a conflict', [new CommandFailure('revision_conflict'), MARKING], 2, 'marked'],
    ['not a third time', [new CommandFailure('revision_conflict'), new CommandFailure('revision_conflict'), MARKING], 2, 'unread'],
    ['not after another failure', [new CommandFailure('storage_unavailable'), MARKING], 1, 'unread'],
  ])('marking is sent again %s', async (_name, answers, sent, kind) => {
    const run = host({ open_notebook: [opened(3), opened(4), opened(5)], list_page_extractions: listing('complete'), mark_page: answers });
    await run.controller.load('if-never');
    const marks = run.commands.callsOf('mark_page');
    expect(marks).toHaveLength(sent);
    if (sent === 2) {
      expect(marks.map((args) => args.expectedRevision)).toEqual([4, 5]);
      expect(marks[0].commandId).not.toBe(marks[1].commandId);
    }
    expect(run.states.at(-1)).toMatchObject(kind === 'unread' ? { kind, reason: 'network' } : { kind });
    expect(run.counts.invalidated).toBe(kind === 'marked' ? 1 : 0);
  });

  it('reveals one line at a time unless motion is reduced', async () => {
    const run = host({ list_page_extractions: listing('complete'), mark_page: MARKING }, { reducedMotion: false });
    await run.controller.load('if-never');
    const revealed = run.states.flatMap((state) => (state.kind === 'showing' ? [state.revealed] : []));
    expect(revealed).toEqual([0, 1, 2]);
    expect(run.sleeps).toEqual([180, 180, 180]);
    expect(run.states.at(-1)!.kind).toBe('marked');
  });

  it('stops an earlier load at its next step', async () => {
    let wake = () => {};
    const run = host(
      { list_page_extractions: [listing('pending'), listing('failed', { code: 'reading_paused' })], read_page_marking: [null, MARKING] },
      { sleep: () => new Promise<void>((resolve) => (wake = resolve)) },
    );
    const first = run.controller.load('if-never');
    await settle();
    const second = run.controller.load('if-never');
    await second;
    wake();
    await first;
    expect(run.kinds()).toEqual(['reading:pending', 'marked']);
  });
});

describe('leaving the reading', () => {
  it('cancels a reading still pending with its job', async () => {
    const run = host({ list_page_extractions: listing('pending') }, { sleep: never });
    void run.controller.load('if-never');
    await settle();
    await run.controller.cancel();
    expect(run.commands.callsOf('cancel_page_extraction')).toEqual([{ notebookId: 'n1', jobId: 'j1' }]);
  });

  it('leaves a page being marked alone', async () => {
    const run = host({ list_page_extractions: listing('complete'), mark_page: never });
    void run.controller.load('if-never');
    await settle();
    expect(run.commands.callsOf('mark_page')).toHaveLength(1);
    await run.controller.cancel();
    expect(run.commands.callsOf('cancel_page_extraction')).toEqual([]);
  });
});
