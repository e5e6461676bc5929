import { afterEach, describe, expect, it } from 'vitest';
import { act } from 'react';
import { setDeviceKind } from '../../texts/device';
import { mountWithShell, shellForTests, type Mounted } from '../testing/shell-for-tests';
import type { KeepingState } from './taking';
import { KeepingScreen } from './KeepingScreen';

let mounted: Mounted | null = null;
afterEach(() => {
  mounted?.unmount();
  mounted = null;
  setDeviceKind('linux', 1080);
});

const buttons = (container: HTMLElement) => [...container.querySelectorAll('button')].map((b) => b.getAttribute('aria-label') ?? b.textContent);

describe('KeepingScreen', () => {
  it('shows the preview and the progress while keeping', async () => {
    const keeping: KeepingState = { url: 'blob:preview', progress: 0.4, error: null, retry: null };
    mounted = await mountWithShell(shellForTests([], { keeping }), <KeepingScreen />);
    const { container } = mounted;
    expect(container.querySelector('.cx-eyebrow')?.textContent).toBe('Saving');
    expect(container.querySelector('h1')?.textContent).toBe('Saving the photograph.');
    expect(container.querySelector('img')?.getAttribute('src')).toBe('blob:preview');
    expect(container.querySelector('[role=progressbar]')?.getAttribute('aria-valuenow')).toBe('40');
    expect(buttons(container)).toEqual([]);
  });

  it.each([
    ['a refused photograph on a computer', 'linux', 1080, 'image', "I couldn't open this photograph. Choose another one.", 'Back'],
    ['a refused photograph on a phone', 'android', 400, 'image', "I couldn't open this photograph. Take it again with the camera.", 'Back'],
    ['any other failure', 'linux', 1080, 'other', 'Something went wrong while saving. Try again.', 'Try again'],
  ] as const)('words %s', async (_name, platform, side, error, text, action) => {
    setDeviceKind(platform, side);
    let retried = 0;
    const retry = error === 'other' ? async () => void (retried += 1) : null;
    const shell = shellForTests([], { keeping: { url: '', progress: 0.8, error, retry } });
    mounted = await mountWithShell(shell, <KeepingScreen />);
    const { container } = mounted;
    expect(container.querySelector('h1')?.textContent).toBe("I couldn't save the photograph.");
    expect(container.querySelector('[role=alert]')?.textContent).toBe(text);
    expect(container.querySelector('img')).toBeNull();
    expect(buttons(container)).toEqual(['Back', action]);

    await act(async () => [...container.querySelectorAll('button')].at(-1)!.click());
    expect([retried, shell.cleared]).toEqual(error === 'other' ? [1, 0] : [0, 1]);
    await act(() => container.querySelector<HTMLElement>('.cx-back')!.click());
    expect(shell.cleared).toBe(error === 'other' ? 1 : 2);
  });
});
