// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { fileBytes } from '../../notebook/pages/bytes';
import { keptType, prepareImage, preparedName, targetSize, type Bitmap, type ImagePlatform, type Size } from './preparation';

// A platform that records what it holds: every decoded or resized bitmap
// stays "open" until closed.
function fakePlatform(natural: Size | null, options: { encodes?: boolean } = {}) {
  const open = new Set<Bitmap>();
  const log: string[] = [];
  const bitmap = (size: Size): Bitmap => {
    const made: Bitmap = { ...size, close: () => open.delete(made) };
    open.add(made);
    return made;
  };
  const platform: ImagePlatform = {
    async decode() {
      if (!natural) throw new Error('undecodable');
      log.push(`decode ${natural.width}x${natural.height}`);
      return bitmap(natural);
    },
    async resize(_, size) {
      log.push(`resize ${size.width}x${size.height}`);
      return bitmap(size);
    },
    async encodeJpeg(source, quality) {
      if (options.encodes === false) throw new Error('no encoder');
      log.push(`encode ${source.width}x${source.height} at ${quality} holding ${open.size}`);
      return new Blob([new Uint8Array([0xff, 0xd8, 0xff])], { type: 'image/jpeg' });
    },
    bytesOf: fileBytes,
    previewUrl: (blob) => `blob:${blob.type}`,
  };
  return { platform, open, log };
}

const heic = () => new File([new Uint8Array([1, 2, 3, 4])], 'IMG_0001.HEIC', { type: '' });

describe('preparing a photograph', () => {
  it('scales a wide photograph to the longest side and holds one full-size image at a time', async () => {
    const { platform, open, log } = fakePlatform({ width: 10_000, height: 2_000 });
    const prepared = await prepareImage(new File([new Uint8Array(8)], 'board.png', { type: 'image/png' }), platform);
    expect(prepared).toMatchObject({ mime: 'image/jpeg', name: 'board.jpg', width: 3072, height: 614, redrawn: true });
    expect(prepared.url).toBe('blob:image/jpeg');
    expect([...prepared.bytes]).toEqual([0xff, 0xd8, 0xff]);
    expect(log).toEqual(['decode 10000x2000', 'resize 3072x614', 'encode 3072x614 at 0.9 holding 1']);
    expect(open.size).toBe(0);
  });

  it('sends an undecodable HEIC unchanged as image/heic without a preview', async () => {
    const { platform, open } = fakePlatform(null);
    const prepared = await prepareImage(heic(), platform);
    expect(prepared).toMatchObject({ mime: 'image/heic', name: 'IMG_0001.HEIC', redrawn: false, url: '' });
    expect([...prepared.bytes]).toEqual([1, 2, 3, 4]);
    expect(open.size).toBe(0);
  });

  it('falls back to the original when encoding fails, releasing the decoded image', async () => {
    const { platform, open } = fakePlatform({ width: 800, height: 600 }, { encodes: false });
    const prepared = await prepareImage(new File([new Uint8Array(5)], 'page.webp', { type: 'image/webp' }), platform);
    expect(prepared).toMatchObject({ mime: 'image/webp', name: 'page.webp', redrawn: false, url: '' });
    expect(open.size).toBe(0);
  });

  it.each([
    [{ width: 10_000, height: 2_000 }, { width: 3072, height: 614 }],
    [{ width: 2_000, height: 10_000 }, { width: 614, height: 3072 }],
    [{ width: 4_000, height: 3_000 }, { width: 3072, height: 2304 }],
    // Never enlarged; a sliver keeps at least one pixel.
    [{ width: 640, height: 480 }, { width: 640, height: 480 }],
    [{ width: 3072, height: 3072 }, { width: 3072, height: 3072 }],
    [{ width: 100_000, height: 1 }, { width: 3072, height: 1 }],
  ])('%o is kept at %o', (natural, expected) => {
    expect(targetSize(natural)).toEqual(expected);
  });

  it.each([
    ['board.png', 'board.jpg'],
    ['notes.from.class.jpeg', 'notes.from.class.jpg'],
    ['page', 'page.jpg'],
    ['', 'pagina.jpg'],
    ['.jpg', 'pagina.jpg'],
  ])('"%s" is named "%s"', (name, expected) => {
    expect(preparedName(name)).toBe(expected);
  });

  it.each([
    ['scan.tiff', 'image/tiff', 'image/tiff'],
    ['IMG.heif', '', 'image/heif'],
    ['photo.JPG', '', 'image/jpeg'],
    ['scan.bmp', '', 'application/octet-stream'],
    ['photo', '', 'application/octet-stream'],
  ])('a kept "%s" of type "%s" is sent as %s', (name, type, expected) => {
    expect(keptType({ name, type })).toBe(expected);
  });
});
