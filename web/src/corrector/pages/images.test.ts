// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { base64Of, fileBytes } from '../../notebook/pages/bytes';
import { scriptedCommands } from '../testing/scripted-commands';
import { forgetPageImages, pageImageOf } from './images';

const JPEG_START = [0xff, 0xd8, 0xff, 0xe0];
const PNG_START = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
const WEBP_START = [...'RIFF'].map((c) => c.charCodeAt(0)).concat([0, 0, 0, 0], [...'WEBP'].map((c) => c.charCodeAt(0)));
const chunk = (bytes: number[], done: boolean, asset: object = { id: 'a-1' }) => ({ asset, bytes: base64Of(new Uint8Array(bytes)), done });

let made: Blob[] = [];
beforeEach(() => {
  made = [];
  URL.createObjectURL = (blob: Blob) => {
    made.push(blob);
    return `blob:${made.length}`;
  };
});
afterEach(forgetPageImages);

describe('pageImageOf', () => {
  it('appends the answers from offset 0 until done, and reads an asset once', async () => {
    const commands = scriptedCommands({ read_page_asset: [chunk(JPEG_START, false), chunk([1, 2, 3], true)] });
    expect(await pageImageOf(commands.invoke, 'n-1', 'a-1')).toEqual({ url: 'blob:1', leftOut: false });
    expect(await pageImageOf(commands.invoke, 'n-1', 'a-1')).toEqual({ url: 'blob:1', leftOut: false });
    expect(commands.callsOf('read_page_asset')).toEqual([
      { notebookId: 'n-1', assetId: 'a-1', offset: 0 },
      { notebookId: 'n-1', assetId: 'a-1', offset: 4 },
    ]);
    expect(made[0].type).toBe('image/jpeg');
    expect([...(await fileBytes(made[0]))]).toEqual([...JPEG_START, 1, 2, 3]);
  });

  it.each([
    ['a JPEG whose type is not given', undefined, [chunk(JPEG_START, true)], 'image/jpeg'],
    ['a PNG thumbnail', undefined, [chunk(PNG_START, true)], 'image/png'],
    ['a WebP picture', undefined, [chunk(WEBP_START, true)], 'image/webp'],
    ['the type the store gives', undefined, [chunk([1, 2], true, { mime: 'image/png' })], 'image/png'],
    ['an answer without bytes ends the read', 'image/jpeg', [chunk(JPEG_START, false), chunk([], false)], 'image/jpeg'],
    ['HEIC, which a page may not show', 'image/heic', [chunk(JPEG_START, true)], null],
    ['bytes of no known picture', undefined, [chunk([1, 2, 3], true)], null],
  ])('%s', async (_case, mime, answers, type) => {
    const commands = scriptedCommands({ read_page_asset: answers });
    const read = await pageImageOf(commands.invoke, 'n-1', 'a-1', mime);
    expect(read).toEqual({ url: type ? 'blob:1' : null, leftOut: false });
    expect(made.map((blob) => blob.type)).toEqual(type ? [type] : []);
    expect(commands.callsOf('read_page_asset')).toHaveLength(answers.length);
  });

  it('forgets a failed read so that a later one tries again', async () => {
    const commands = scriptedCommands({ read_page_asset: chunk(JPEG_START, true) });
    commands.fail('read_page_asset', 'storage_unavailable');
    await expect(pageImageOf(commands.invoke, 'n-1', 'a-1')).rejects.toMatchObject({ code: 'storage_unavailable' });
    expect(await pageImageOf(commands.invoke, 'n-1', 'a-1')).toEqual({ url: 'blob:1', leftOut: false });
    expect(commands.callsOf('read_page_asset')).toHaveLength(2);
  });

  it('answers an image left out of a copy as left out, and keeps that answer', async () => {
    const commands = scriptedCommands({ read_page_asset: chunk(JPEG_START, true) });
    commands.fail('read_page_asset', 'image_left_out');
    expect(await pageImageOf(commands.invoke, 'n-1', 'a-1')).toEqual({ url: null, leftOut: true });
    expect(await pageImageOf(commands.invoke, 'n-1', 'a-1')).toEqual({ url: null, leftOut: true });
    expect(commands.callsOf('read_page_asset')).toHaveLength(1);
  });
});
