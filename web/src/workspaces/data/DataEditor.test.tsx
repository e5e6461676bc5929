import { afterEach, describe, expect, it } from 'vitest';
import { act } from 'react';
import { NotebookController } from '../../notebook/controller/controller';
import type { NotebookView } from '../../notebook/controller/view';
import { InNotebook } from '../../notebook/testing/notebook';
import { button, click, enter, labelled, mount, unmountAll, until, unavailable } from '../../notebook/testing/page';
import { recordingService, type RecordedCall } from '../../notebook/testing/recording-service';
import type { Invoke } from '../../bridge';
import { DataEditor } from './DataEditor';
import { newDataDraft } from './model';
import { sha256Hex } from '../../notebook/pages/bytes';

const MIB = 1024 * 1024;
const text = (id: string, name: string) => ({ id, name, kind: 'text', unitLabel: '', categoryLevels: [], interpretation: { trimWhitespace: false, decimalMark: '.', missingTokens: [], categoryTokenMap: {}, booleanTokenMap: { false: false, true: true } } });
const REVIEWED = { kind: 'dataInvestigation', name: 'Imported table', question: '', observationUnit: '', collectionDescription: '', originKind: 'unspecified', columns: [text('c0', 'student'), text('c1', 'group')] };
const cell = (rawText: string) => ({ rawText, value: rawText === '' ? { kind: 'missing', reason: 'blank' } : { kind: 'text', value: rawText }, origin: {}, requiredSources: [] });
const previewRow = (id: string, student: string, group: string) => ({ id, cells: { c0: cell(student), c1: cell(group) }, origin: {} });

interface Options {
  // What `read_data_import` answers.
  stagedImport?: Record<string, unknown> | null;
}

function editorService({ stagedImport = null }: Options = {}) {
  let revision = 1;
  const calls: RecordedCall[] = [];
  // Chunk writes wait here while a test holds them.
  let held: Promise<void> | null = null;
  let release = () => {};
  const summary = () => ({ id: 'n1', title: 'Data', revision, updatedAt: '2024-01-01' });
  // The imports begun here and their chunks, held as the store holds them:
  // a chunk id keeps its first bytes.
  const imports = new Map<string, { status: string; byteLength: number }>();
  const chunks = new Map<string, string>();
  const service = recordingService(async (name, args) => {
    const payload = (args.payload ?? {}) as { importId: string; byteLength: number; offset: number; bytes: number[] };
    switch (name) {
      case 'open_notebook':
        return { notebook: summary(), messages: [], history: [], draft: { id: 'draft-1', text: '' }, mathDocument: null };
      case 'list_notebooks':
        return [summary()];
      case 'read_data_view':
        return { generation: 0, items: {}, reviewDraft: null };
      case 'read_data_import': {
        const begun = imports.get(args.importId as string);
        if (begun) return begun;
        if (!stagedImport) throw { code: 'not_found', message: 'This record does not belong to the notebook.' };
        return stagedImport;
      }
      case 'begin_data_import':
        imports.set(payload.importId, { status: 'staging', byteLength: payload.byteLength });
        break;
      case 'write_data_import_chunk': {
        if ((imports.get(payload.importId)?.status ?? 'staging') !== 'staging') throw { code: 'invalid_request', message: 'This original is already sealed or discarded.' };
        const id = `${payload.importId}:${payload.offset}`;
        const bytes = JSON.stringify(payload.bytes);
        if ((chunks.get(id) ?? bytes) !== bytes) throw { code: 'invalid_request', message: 'The immutable record identity already has different contents.' };
        chunks.set(id, bytes);
        break;
      }
      case 'finish_data_import':
      case 'discard_data_import': {
        const begun = imports.get(payload.importId);
        if (begun) begun.status = name === 'finish_data_import' ? 'sealed' : 'discarded';
        break;
      }
      case 'review_data':
        return {
          specification: (args.specification as unknown) ?? REVIEWED,
          rows: [previewRow('r0', 'Ann', 'A'), previewRow('r1', 'Bo', 'B'), previewRow('r2', 'Cy', 'A'), previewRow('r3', 'Di', '')],
          rowCount: 24,
          quality: { columns: [{ columnId: 'c0', valid: 24, missing: 0, invalid: 0 }, { columnId: 'c1', valid: 23, missing: 1, invalid: 0 }] },
          baseDocumentId: null,
          baseDraftId: 'draft-1',
          importId: null,
        };
      case 'global_tutor_activity':
      case 'provider_status':
      case 'cancel_math_operation':
        return null;
    }
    if (name === 'write_data_import_chunk' && held) await held;
    const baseRevision = revision;
    revision += 1;
    return { kind: 'notebookMutation', notebook: summary(), baseRevision, changes: {} };
  }, calls);
  const hold = () => {
    held = new Promise((resolve) => (release = () => {
      held = null;
      resolve();
    }));
  };
  return { ...service, hold, release: () => release() };
}

async function mountEditor(service: ReturnType<typeof editorService>) {
  let id = 0;
  const controller = new NotebookController({ invoke: service.invoke as Invoke, newId: () => `id-${++id}` });
  await controller.start();
  controller.adoptPrepared((await service.invoke('open_notebook', { notebookId: 'n1' })) as NotebookView);
  controller.setCurrent('n1');
  const done = { value: false };
  const page = await mount(
    <InNotebook controller={controller}>
      <DataEditor document={null} start={newDataDraft()} onDone={() => (done.value = true)} />
    </InNotebook>,
  );
  await until('the editor', () => page.querySelector('.data-editor') !== null);
  return { page, done };
}

async function choose(page: HTMLElement, file: File) {
  const input = page.querySelector('input[type="file"]') as HTMLInputElement;
  Object.defineProperty(input, 'files', { value: [file], configurable: true });
  await act(async () => void input.dispatchEvent(new Event('change', { bubbles: true })));
}

const payloads = (service: ReturnType<typeof editorService>, name: string) => service.calls(name).map((args) => args.payload as Record<string, unknown>);
const alert = (page: HTMLElement) => page.querySelector('[role="alert"]')?.textContent ?? null;

afterEach(unmountAll);

describe('the upload of an original', () => {
  it('takes a file of 8 MiB in 64 KiB chunks, pauses between chunks, and refuses one byte more', async () => {
    const service = editorService();
    const { page } = await mountEditor(service);
    service.hold();
    await choose(page, new File([new Uint8Array(8 * MIB)], 'heights.csv'));
    await until('the first chunk', () => service.calls('write_data_import_chunk').length === 1);
    const [begun] = payloads(service, 'begin_data_import');
    expect(begun).toEqual({ importId: expect.stringMatching(/^[0-9a-f-]{36}$/), name: 'heights.csv', byteLength: 8 * MIB });
    await click(page, 'Cancel');
    service.release();
    await until('the pause', () => page.textContent?.includes('Upload paused. The received bytes are saved; choose the same file to resume.') === true);
    const written = payloads(service, 'write_data_import_chunk');
    expect(written).toHaveLength(1);
    expect(written[0]).toMatchObject({ importId: begun.importId, offset: 0 });
    expect((written[0].bytes as number[]).length).toBe(65_536);
    expect(service.calls('finish_data_import')).toHaveLength(0);
    // The draft keeps the import, to resume it.
    await until('the draft kept', () => payloads(service, 'set_data_view').some((payload) => (payload.reviewDraft as { importId?: string } | null)?.importId === begun.importId));
    expect((payloads(service, 'set_data_view').at(-1)!.reviewDraft as Record<string, unknown>).fileName).toBe('heights.csv');

    await choose(page, new File([new Uint8Array(8 * MIB + 1)], 'heights.csv'));
    await until('the refusal', () => alert(page) === 'Choose a UTF-8 CSV or TSV file within 8 MiB.');
    expect(service.calls('begin_data_import')).toHaveLength(1);
    expect(service.calls('read_data_import')).toHaveLength(0);
  });

  it.each([
    ['the same bytes resume it', 'same'],
    ['other bytes of that size begin anew', 'other'],
  ])('with a staging import of the file: %s', async (_, bytes) => {
    const staged = { id: 'imp-1', status: 'staging', received: 65_536, byteLength: 3 * 65_536, name: 'heights.csv' };
    const service = editorService({ stagedImport: staged });
    const original = new Uint8Array(3 * 65_536);
    const chosen = bytes === 'same' ? original : original.map((_, at) => (at === 5 ? 1 : 0));
    const fileSha256 = await sha256Hex(original);
    let id = 0;
    const controller = new NotebookController({ invoke: service.invoke as Invoke, newId: () => `id-${++id}` });
    await controller.start();
    controller.adoptPrepared((await service.invoke('open_notebook', { notebookId: 'n1' })) as NotebookView);
    controller.setCurrent('n1');
    const page = await mount(
      <InNotebook controller={controller}>
        <DataEditor document={null} start={newDataDraft({ importId: 'imp-1', fileName: 'heights.csv', fileSha256 })} onDone={() => {}} />
      </InNotebook>,
    );
    await until('the editor', () => page.querySelector('.data-editor') !== null);
    await choose(page, new File([chosen], 'heights.csv'));
    await until('the finish', () => service.calls('finish_data_import').length === 1);
    expect(service.calls('read_data_import')[0]).toEqual({ notebookId: 'n1', importId: 'imp-1' });
    const sentTo = bytes === 'same' ? 'imp-1' : payloads(service, 'begin_data_import')[0]?.importId;
    expect(sentTo).toMatch(/./);
    expect(service.calls('begin_data_import')).toHaveLength(bytes === 'same' ? 0 : 1);
    // A staging import the draft forgets is discarded, so it stops taking room.
    expect(payloads(service, 'discard_data_import')).toEqual(bytes === 'same' ? [] : [{ importId: 'imp-1' }]);
    expect(payloads(service, 'write_data_import_chunk').map((chunk) => [chunk.importId, chunk.offset])).toEqual([
      [sentTo, 0],
      [sentTo, 65_536],
      [sentTo, 131_072],
    ]);
    expect(payloads(service, 'finish_data_import')).toEqual([{ importId: sentTo, sha256: await sha256Hex(chosen) }]);
    await until('the saved original', () => page.textContent?.includes('Original saved. Review its columns.') === true);
    if (bytes !== 'same') return;

    // The same name with another size is another file.
    await choose(page, new File([new Uint8Array(10)], 'heights.csv'));
    await until('a new import', () => service.calls('begin_data_import').length === 1);
    expect(payloads(service, 'begin_data_import')[0]).toMatchObject({ name: 'heights.csv', byteLength: 10 });
    expect(payloads(service, 'begin_data_import')[0].importId).not.toBe('imp-1');
  });

  it('sends a paste over 128 KiB as the file "Pasted observations.csv" instead of keeping its text', async () => {
    const service = editorService();
    const { page } = await mountEditor(service);
    const pasted = `a,b\n${'1,2\n'.repeat((129 * 1024) / 4 - 1)}`;
    expect(new TextEncoder().encode(pasted).length).toBe(129 * 1024);
    enter(labelled(page, 'Paste or write a table'), pasted);
    await until('the finish', () => service.calls('finish_data_import').length === 1);
    expect(payloads(service, 'begin_data_import')[0]).toMatchObject({ name: 'Pasted observations.csv', byteLength: 129 * 1024 });
    expect(payloads(service, 'write_data_import_chunk').map((chunk) => chunk.offset)).toEqual([0, 65_536, 131_072]);
    expect((labelled(page, 'Paste or write a table') as HTMLTextAreaElement).value).toBe('');
    await click(page, 'Review table');
    await until('the review', () => service.calls('review_data').length === 1);
    expect(service.calls('review_data')[0]).toMatchObject({ importId: payloads(service, 'begin_data_import')[0].importId });
    expect(service.calls('review_data')[0]).not.toHaveProperty('text');
  });

  it('sends a second paste of the same length as an import of its own, discarding the first one left staging', async () => {
    const service = editorService();
    const { page } = await mountEditor(service);
    const paste = (value: string) => `a,b\n${`${value},2\n`.repeat((129 * 1024) / 4 - 1)}`;
    service.hold();
    enter(labelled(page, 'Paste or write a table'), paste('1'));
    await until('the first chunk', () => service.calls('write_data_import_chunk').length === 1);
    enter(labelled(page, 'Paste or write a table'), paste('3'));
    service.release();
    await until('the finish', () => service.calls('finish_data_import').length === 1);
    const [first, second] = payloads(service, 'begin_data_import').map((begun) => begun.importId);
    expect(second).not.toBe(first);
    expect(payloads(service, 'discard_data_import')).toEqual([{ importId: first }]);
    expect(payloads(service, 'write_data_import_chunk').filter((chunk) => chunk.importId === first)).toHaveLength(1);
    expect(payloads(service, 'finish_data_import')).toEqual([{ importId: second, sha256: await sha256Hex(new TextEncoder().encode(paste('3'))) }]);
    await until('the saved original', () => page.textContent?.includes('Original saved. Review its columns.') === true);
    expect(alert(page)).toBeNull();

    // Typed text in place of an upload on its way stops it and lets its import go.
    service.hold();
    enter(labelled(page, 'Paste or write a table'), paste('5'));
    await until('the third chunk', () => payloads(service, 'write_data_import_chunk').filter((chunk) => chunk.offset === 0).length === 3);
    enter(labelled(page, 'Paste or write a table'), 'a,b\n1,2');
    service.release();
    const third = payloads(service, 'begin_data_import')[2].importId;
    await until('the third discarded', () => payloads(service, 'discard_data_import').some((discarded) => discarded.importId === third));
    expect(payloads(service, 'write_data_import_chunk').filter((chunk) => chunk.importId === third)).toHaveLength(1);
    expect(service.calls('finish_data_import')).toHaveLength(1);
    await until('no upload shown', () => !page.textContent?.includes('Upload paused'));
    expect(alert(page)).toBeNull();
    expect((labelled(page, 'Paste or write a table') as HTMLTextAreaElement).value).toBe('a,b\n1,2');
  });
});

describe('the review of a table', () => {
  it('fills levels from the preview, reviews again with them and accepts the confirmed review', async () => {
    const service = editorService();
    const { page, done } = await mountEditor(service);
    enter(labelled(page, 'Paste or write a table'), 'student,group\nAnn,A\nBo,B');
    await click(page, 'Review table');
    await until('the preview', () => page.querySelector('.data-preview') !== null);
    expect(service.calls('review_data')[0]).toMatchObject({ notebookId: 'n1', baseDocumentId: null, delimiter: ',', header: true, text: 'student,group\nAnn,A\nBo,B' });
    expect(service.calls('review_data')[0]).not.toHaveProperty('specification');
    expect(page.querySelector('.data-preview-count')?.textContent).toBe('24 observations · preview of 4');
    expect([...page.querySelectorAll('.data-preview td[data-column="c1"] .data-raw')].map((entry) => entry.textContent)).toEqual(['A', 'B', 'A', 'Blank']);

    enter(labelled(page, 'Column'), '1');
    expect(page.querySelector('.data-quality-line')?.textContent).toBe('23 interpreted · 1 missing · 0 unresolved');
    // An edit before the switch drops the review, not the entries it previewed.
    enter(labelled(page, 'Unit label'), 'class');
    enter(labelled(page, 'Meaning'), 'categorical');
    expect((labelled(page, 'Category levels · one label per line') as HTMLTextAreaElement).value).toBe('A\nB');
    // An edit drops the review of the fields before it.
    expect(page.querySelector('.data-preview')).toBeNull();
    enter(labelled(page, 'Token aliases · token=category identity'), 'a=A\nb=B=2');
    enter(labelled(page, 'One row represents'), 'one student');
    await click(page, 'Review table');
    await until('the second review', () => service.calls('review_data').length === 2);
    const group = (service.calls('review_data')[1].specification as typeof REVIEWED).columns[1] as unknown as Record<string, unknown>;
    expect(group).toMatchObject({
      kind: 'categorical',
      categoryLevels: [
        { id: 'A', label: 'A' },
        { id: 'B', label: 'B' },
      ],
      interpretation: { categoryTokenMap: { a: 'A', b: 'B=2' } },
    });
    await until('the preview again', () => page.querySelector('.data-preview') !== null);
    const confirm = [...page.querySelectorAll('label')].find((label) => label.textContent?.startsWith('I confirm what each observation'))!.querySelector('input')!;
    await act(async () => confirm.click());
    await click(page, 'Use this data');
    await until('the accept', () => done.value);
    expect(payloads(service, 'accept_data')[0]).toMatchObject({
      text: 'student,group\nAnn,A\nBo,B',
      delimiter: ',',
      header: true,
      baseDocumentId: null,
      baseDraftId: 'draft-1',
      mappingConfirmed: true,
      specification: { observationUnit: 'one student', columns: [{ id: 'c0' }, { id: 'c1', kind: 'categorical' }] },
    });
    await until('the draft cleared', () => payloads(service, 'set_data_view').some((payload) => payload.reviewDraft === null));
  });
});

describe('an append to a data item', () => {
  it('maps each captured column to the incoming field of its name, reads it as the captured column does, and appends on confirmation', async () => {
    const service = editorService();
    let id = 0;
    const controller = new NotebookController({ invoke: service.invoke as Invoke, newId: () => `id-${++id}` });
    await controller.start();
    controller.adoptPrepared((await service.invoke('open_notebook', { notebookId: 'n1' })) as NotebookView);
    controller.setCurrent('n1');
    const captured = {
      ...REVIEWED,
      observationUnit: 'one student',
      columns: [
        { ...text('group', 'group'), kind: 'categorical', categoryLevels: [{ id: 'A', label: 'A' }], interpretation: { ...text('x', 'x').interpretation, missingTokens: ['NA'] } },
        text('student', 'student'),
      ],
    };
    let done = false;
    const page = await mount(
      <InNotebook controller={controller}>
        <DataEditor
          document={null}
          start={newDataDraft({ appendTo: { item: { itemId: 'd', versionId: 'dv-1' }, contextId: 'ctx-1' } })}
          destination={JSON.parse(JSON.stringify(captured))}
          onDone={() => (done = true)}
        />
      </InNotebook>,
    );
    await until('the editor', () => page.querySelector('.data-editor') !== null);
    enter(labelled(page, 'Paste or write a table'), 'student,group\nEd,A');
    await click(page, 'Review table');
    await until('the mapping', () => labelled(page, 'Source field for group') !== undefined);
    expect((labelled(page, 'Source field for group') as HTMLSelectElement).value).toBe('1');
    expect((labelled(page, 'Source field for student') as HTMLSelectElement).value).toBe('0');
    // The incoming columns took the captured meanings: the table is reviewed again first.
    expect(page.textContent).toContain('The fields changed since the last review. Review the table again.');
    expect(unavailable(button(page, 'Append these observations'))).toBe(true);
    await click(page, 'Review table');
    await until('the second review', () => service.calls('review_data').length === 2 && page.querySelector('.data-preview') !== null);
    expect((service.calls('review_data')[1].specification as typeof REVIEWED).columns[1]).toMatchObject({ id: 'c1', name: 'group', kind: 'categorical', categoryLevels: [{ id: 'A', label: 'A' }], interpretation: { missingTokens: ['NA'] } });
    const confirm = [...page.querySelectorAll('label')].find((label) => label.textContent?.startsWith('I confirm what each observation'))!.querySelector('input')!;
    await act(async () => confirm.click());
    await click(page, 'Append these observations');
    await until('the append', () => done);
    expect(payloads(service, 'append_data_import')[0]).toMatchObject({
      text: 'student,group\nEd,A',
      item: { itemId: 'd', versionId: 'dv-1' },
      contextId: 'ctx-1',
      baseDocumentId: null,
      columnMapping: { group: 1, student: 0 },
      mappingConfirmed: true,
      specification: { observationUnit: 'one student', columns: [{ id: 'c0' }, { id: 'c1', kind: 'categorical' }] },
    });
  });
});
