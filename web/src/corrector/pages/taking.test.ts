// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { fileBytes } from '../../notebook/pages/bytes';
import { commandStandIn } from '../../bridge/testing/command-stand-in';
import type { ImagePlatform } from './preparation';
import { droppedImage, originOf, takePage, type KeepingState, type TakenPage } from './taking';

const platform: ImagePlatform = {
  decode: async () => ({ width: 640, height: 480, close() {} }),
  resize: async (_, size) => ({ ...size, close() {} }),
  encodeJpeg: async () => new Blob([new Uint8Array([9, 9])], { type: 'image/jpeg' }),
  bytesOf: fileBytes,
  previewUrl: () => 'blob:preview',
};

// Fails `finish_page_import` with the given codes in turn, then succeeds;
// every notebook it creates gets a new id.
function service(finishFailures: string[]) {
  const created: string[] = [];
  const invoke = commandStandIn(async (name, args) => {
    if (name === 'create_notebook') {
      created.push((args as { title: string }).title);
      return { notebook: { id: `nb-${created.length}` } };
    }
    if (name === 'begin_page_import') return { publicationToken: 't' };
    if (name === 'open_notebook') return { notebook: { revision: 1 } };
    if (name === 'finish_page_import' && finishFailures.length > 0) throw { code: finishFailures.shift() };
    return null;
  });
  return { invoke, created };
}

async function take(finishFailures: string[]) {
  const states: (KeepingState | null)[] = [];
  const taken: TakenPage[] = [];
  const fake = service(finishFailures);
  let clock = 0;
  let attempt = 0;
  await takePage(
    { file: new File([new Uint8Array(3)], 'a.png', { type: 'image/png' }), origin: 'upload', title: () => `Page ${++attempt}`, notation: 'en' },
    { platform, invoke: fake.invoke, now: () => (clock += 50) },
    (state) => states.push(state),
    (page) => taken.push(page),
  );
  return { states, taken, created: fake.created };
}

describe('taking a page', () => {
  it.each([
    ['camera', false, 'camera'],
    ['camera', true, 'upload'],
    ['chooser', false, 'upload'],
    ['drop', true, 'upload'],
  ] as const)('from the %s (desktop %s) has origin %s', (source, desktop, origin) => {
    expect(originOf(source, desktop)).toBe(origin);
  });

  it('takes the first dropped image', () => {
    const files = [new File([], 'notes.txt', { type: 'text/plain' }), new File([], 'b.png', { type: 'image/png' }), new File([], 'c.jpg', { type: 'image/jpeg' })];
    expect(droppedImage(files)?.name).toBe('b.png');
    expect(droppedImage(files.slice(0, 1))).toBeNull();
  });

  it('shows an empty preview first, then the prepared one, and clears the state once kept', async () => {
    const { states, taken } = await take([]);
    expect(states[0]).toEqual({ url: '', progress: 0, error: null, retry: null });
    expect(states[1]?.url).toBe('blob:preview');
    expect(states.slice(-2).map((state) => state?.progress ?? null)).toEqual([1, null]);
    expect(taken).toEqual([expect.objectContaining({ notebookId: 'nb-1', origin: 'upload', elapsedMs: 50 })]);
  });

  it('offers no retry for a refused photograph', async () => {
    const { states, taken } = await take(['image_invalid']);
    expect(states.at(-1)).toMatchObject({ error: 'image', retry: null });
    expect(taken).toEqual([]);
  });

  it('retries another failure along the whole road, in a new notebook', async () => {
    const { states, taken, created } = await take(['io_error']);
    const failed = states.at(-1);
    expect(failed).toMatchObject({ error: 'other', url: 'blob:preview' });
    await failed?.retry?.();
    expect(created).toEqual(['Page 1', 'Page 2']);
    expect(taken.map((page) => page.notebookId)).toEqual(['nb-2']);
    expect(states.at(-1)).toBeNull();
  });
});
