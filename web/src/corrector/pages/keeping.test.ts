import { describe, expect, it } from 'vitest';
import { bytesOfBase64, sha256Hex } from '../../notebook/pages/bytes';
import { commandStandIn } from '../../bridge/testing/command-stand-in';
import { failureKind, keepPage, pageTitle } from './keeping';
import type { PreparedImage } from './preparation';

const image = (length: number): PreparedImage => ({
  bytes: new Uint8Array(length).map((_, at) => at % 251),
  mime: 'image/jpeg',
  name: 'board.jpg',
  width: 3072,
  height: 614,
  redrawn: true,
  url: '',
});

// A service that answers the keeping commands and records every call; a
// command named in `failing` rejects with that error record.
function fakeService(failing: Record<string, unknown> = {}) {
  const calls: { name: string; args: Record<string, unknown> }[] = [];
  const invoke = commandStandIn(async (name, args) => {
    calls.push({ name, args: args as Record<string, unknown> });
    if (name in failing) throw failing[name];
    if (name === 'create_notebook') return { notebook: { id: 'nb-1', revision: 1 } };
    if (name === 'begin_page_import') return { publicationToken: 'token-1' };
    if (name === 'open_notebook') return { notebook: { id: 'nb-1', revision: 7 } };
    return null;
  });
  return { invoke, calls, named: (name: string) => calls.filter((call) => call.name === name) };
}

const request = (length: number) => ({ image: image(length), origin: 'upload' as const, title: 'Page x', notation: 'pt' });

describe('keeping a photograph as a new page', () => {
  it('creates the notebook, stages the bytes and publishes them', async () => {
    const service = fakeService();
    const progress: number[] = [];
    const outcome = await keepPage(request(10), service.invoke, (value) => progress.push(value));
    expect(outcome).toEqual({ ok: true, notebookId: 'nb-1' });
    expect(service.calls.map((call) => call.name)).toEqual([
      'create_notebook',
      'begin_page_import',
      'write_page_import_chunk',
      'open_notebook',
      'finish_page_import',
    ]);
    expect(service.calls[0].args).toMatchObject({ title: 'Page x', notation: 'pt' });
    const [begin] = service.named('begin_page_import');
    const importId = begin.args.importId;
    expect(begin.args).toEqual({
      notebookId: 'nb-1',
      importId,
      name: 'board.jpg',
      mime: 'image/jpeg',
      origin: 'upload',
      byteLength: 10,
      sha256: await sha256Hex(image(10).bytes),
    });
    const [finish] = service.named('finish_page_import');
    expect(finish.args).toMatchObject({
      notebookId: 'nb-1',
      expectedRevision: 7,
      payload: { importId, publicationToken: 'token-1' },
    });
    expect(finish.args.commandId).not.toBe(service.calls[0].args.commandId);
    expect(progress).toEqual([0, 0.8, 1]);
  });

  it.each([
    [262_144, [[0, 262_144]]],
    [262_145, [[0, 262_144], [262_144, 1]]],
  ])('%i bytes go in chunks at %j (offset, length)', async (length, expected) => {
    const service = fakeService();
    const progress: number[] = [];
    await keepPage(request(length), service.invoke, (value) => progress.push(value));
    const chunks = service.named('write_page_import_chunk');
    expect(chunks.map((call) => [call.args.offset, bytesOfBase64(call.args.bytes as string).length])).toEqual(expected);
    // Each chunk carries the digest of its own bytes, and together they are
    // the whole image.
    const joined = new Uint8Array(length);
    for (const call of chunks) {
      const bytes = bytesOfBase64(call.args.bytes as string);
      joined.set(bytes, call.args.offset as number);
      expect(call.args.sha256).toBe(await sha256Hex(bytes));
    }
    expect(await sha256Hex(joined)).toBe(await sha256Hex(image(length).bytes));
    expect(progress.at(-2)).toBe(0.8);
  });

  it.each([
    ['create_notebook', { code: 'io_error' }, 'io_error', null],
    ['begin_page_import', { code: 'image_limit' }, 'image_limit', 'nb-1'],
    ['write_page_import_chunk', { code: 'image_invalid' }, 'image_invalid', 'nb-1'],
    ['finish_page_import', { code: 'revision_conflict' }, 'revision_conflict', 'nb-1'],
    ['open_notebook', new Error('no shell'), null, 'nb-1'],
  ])('a failing %s ends the keeping with its code', async (name, failure, code, notebookId) => {
    const service = fakeService({ [name]: failure });
    const outcome = await keepPage(request(10), service.invoke, () => {});
    expect(outcome).toEqual({ ok: false, code, notebookId });
    expect(service.calls.at(-1)?.name).toBe(name);
  });

  it('tells a refused photograph from a failure worth retrying', () => {
    expect(['image_invalid', 'image_limit', 'io_error', null].map(failureKind)).toEqual(['image', 'image', 'other', 'other']);
  });

  it('titles the notebook with the word of the language and the ISO time', () => {
    const at = new Date('2026-03-02T08:15:00Z');
    expect([pageTitle('en', at), pageTitle('pt', at)]).toEqual(['Page 2026-03-02T08:15:00.000Z', 'Página 2026-03-02T08:15:00.000Z']);
  });
});
