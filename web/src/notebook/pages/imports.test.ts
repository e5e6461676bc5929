import { describe, expect, it } from 'vitest';
import { base64Of, bytesOfBase64, sha256Hex } from './bytes';
import { MAX_IMAGE_BYTES, cameraFileName, chunkRanges, imageType, refusalOf } from './imports';

const file = (name: string, size = 10, type = '') => ({ name, size, type });

describe('choosing files to import', () => {
  it.each([
    ['scan.PNG', '', 'image/png'],
    ['page.jpg', '', 'image/jpeg'],
    ['page.jpeg', '', 'image/jpeg'],
    ['phone.heic', '', 'image/heic'],
    ['phone.HEIF', '', 'image/heif'],
    ['page.webp', '', 'image/webp'],
    ['drawing.gif', '', null],
    ['no-extension', '', null],
    // The file's own type wins over its extension.
    ['page.png', 'image/gif', null],
    ['download.bin', 'image/webp', 'image/webp'],
  ])('%s of type "%s" is imported as %s', (name, type, expected) => {
    expect(imageType({ name, type })).toBe(expected);
  });

  it.each([
    ['twenty files', Array.from({ length: 20 }, (_, at) => file(`${at}.png`)), false, null],
    ['twenty-one files', Array.from({ length: 21 }, (_, at) => file(`${at}.png`)), false, 'Choose up to twenty images at a time.'],
    ['one replacement', [file('a.png')], true, null],
    ['two replacements', [file('a.png'), file('b.png')], true, 'Choose one replacement image.'],
    ['a file of exactly 20 MiB', [file('big.jpg', MAX_IMAGE_BYTES)], false, null],
    ['one byte more', [file('ok.png'), file('big.jpg', MAX_IMAGE_BYTES + 1)], false, 'big.jpg: choose JPEG, PNG, WebP or HEIC, up to 20 MiB.'],
    ['an empty file', [file('empty.png', 0)], false, 'empty.png: choose JPEG, PNG, WebP or HEIC, up to 20 MiB.'],
    ['another type', [file('anim.gif')], false, 'anim.gif: choose JPEG, PNG, WebP or HEIC, up to 20 MiB.'],
  ])('%s', (_, files, replacement, expected) => {
    expect(refusalOf(files, replacement)).toBe(expected);
  });
});

describe('the pieces of an original', () => {
  it.each([
    [600_000, 0, [[0, 262_144], [262_144, 524_288], [524_288, 600_000]]],
    [600_000, 262_144, [[262_144, 524_288], [524_288, 600_000]]],
    [262_144, 0, [[0, 262_144]]],
    [10, 10, []],
  ])('of %i bytes with %i received', (byteLength, received, expected) => {
    expect(chunkRanges(byteLength, received).map(({ offset, end }) => [offset, end])).toEqual(expected);
  });

  it('are written as base64 and lower-case SHA-256 hex', async () => {
    expect(await sha256Hex(new TextEncoder().encode('abc'))).toBe('ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad');
    // Longer than one run of characters turned into text at a time.
    const bytes = Uint8Array.from({ length: 70_001 }, (_, at) => (at * 7) & 0xff);
    expect(base64Of(new Uint8Array([251, 255]))).toBe('+/8=');
    expect(bytesOfBase64(base64Of(bytes))).toEqual(bytes);
  });
});

it('names a camera capture after the moment it was taken', () => {
  expect(cameraFileName(new Date('2026-12-19T16:57:51.123Z'))).toBe('Camera 2026-12-19T16-57-51-123Z.jpg');
});
