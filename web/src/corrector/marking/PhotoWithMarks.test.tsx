import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, type ReactNode } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { base64Of } from '../../notebook/pages/bytes';
import { ShellProvider, type CorrectorShell } from '../shell';
import { scriptedCommands, type ScriptedCommands } from '../testing/scripted-commands';
import { forgetPageImages } from '../pages/images';
import { PhotoViewer, PhotoWithMarks, type PageImageRef } from './PhotoWithMarks';
import type { PinLine } from './pins';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const jpeg = { bytes: base64Of(new Uint8Array([0xff, 0xd8, 0xff, 0xe0])), done: true };
const image: PageImageRef = { notebookId: 'n-1', assetId: 'a-1', mime: 'image/jpeg', width: 4000, height: 3000 };
const box = { x: 0.1, y: 0.2, w: 0.8, h: 0.1 };
const lines: PinLine[] = [
  { box: { x: 0.1, y: 0.05, w: 0.8, h: 0.1 }, kind: 'given', number: 1 },
  { box, kind: 'wrong', number: 2 },
  { box: { ...box }, kind: 'wrong', number: 3 },
];

let container: HTMLDivElement;
let root: Root;
let commands: ScriptedCommands;

beforeEach(() => {
  URL.createObjectURL = () => 'blob:photo';
  commands = scriptedCommands({ read_page_asset: jpeg });
  container = document.createElement('div');
  root = createRoot(container);
});

afterEach(() => {
  act(() => root.unmount());
  forgetPageImages();
});

async function show(node: ReactNode, phone = false) {
  const shell = { invoke: commands.invoke, phone } as unknown as CorrectorShell;
  await act(async () => root.render(<ShellProvider value={shell}>{node}</ShellProvider>));
}

const all = (selector: string) => [...container.querySelectorAll<HTMLElement>(selector)];

describe('PhotoWithMarks', () => {
  it('pins each box once with its gravest mark, rings every wrong line, and opens the viewer', async () => {
    const onOpen = vi.fn();
    await show(<PhotoWithMarks image={image} lines={lines} revealing={null} onOpen={onOpen} />);
    expect(container.querySelector('img')?.getAttribute('src')).toBe('blob:photo');
    expect(all('.cx-pin').map((pin) => pin.className)).toEqual(['cx-pin cx-pin-given', 'cx-pin cx-pin-wrong']);
    expect(all('.cx-photo-ring').map((ring) => ring.textContent)).toEqual(['2', '3']);
    expect(container.querySelector<HTMLElement>('.cx-photo-frame')?.style.aspectRatio).toBe('4000 / 3000');
    const frame = container.querySelector<HTMLButtonElement>('button.cx-photo-frame')!;
    // Its name begins with the text seen on it, the ring numbers, then names the picture.
    expect(frame.getAttribute('aria-label')).toBe('2 3: the lines ringed on the photograph of your page. See the whole photograph');
    // The ring numbers are the only text inside it, and they are part of the picture.
    expect(all('.cx-photo-ring').every((ring) => ring.getAttribute('aria-hidden') === 'true')).toBe(true);
    act(() => frame.click());
    expect(onOpen).toHaveBeenCalledTimes(1);
  });

  it('frames an image of unknown size upright, and says when it was left out of a copy', async () => {
    commands.fail('read_page_asset', 'image_left_out');
    await show(<PhotoWithMarks image={{ ...image, width: 0, height: 0 }} lines={lines} revealing={1} compact />);
    expect(container.querySelector('img')).toBeNull();
    expect(container.textContent).toContain('This page came from a copy without the photographs.');
    expect(container.querySelector<HTMLElement>('.cx-photo-frame')?.style.aspectRatio).toBe('3 / 4');
    expect(all('.cx-pin').map((pin) => pin.className)).toEqual(['cx-pin cx-pin-given', 'cx-pin cx-pin-now']);
  });

  it('never reads an image already known to be left out', async () => {
    await show(<PhotoWithMarks image={{ ...image, leftOut: true }} lines={[]} revealing={null} />);
    expect(container.textContent).toContain('This page came from a copy without the photographs.');
    expect(commands.calls).toEqual([]);
  });
});

describe('PhotoViewer', () => {
  it.each([
    [false, 'Double-click to look closer, and again to go back.'],
    [true, 'Spread two fingers to look closer. Tap twice to go back.'],
  ])('on a phone (%s) hints "%s", and Escape closes it', async (phone, hint) => {
    const onClose = vi.fn();
    await show(<PhotoViewer image={image} lines={lines} onClose={onClose} />, phone);
    expect(container.querySelector('.cx-photo-viewer-hint')?.textContent).toBe(hint);
    act(() => {
      window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
    });
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
