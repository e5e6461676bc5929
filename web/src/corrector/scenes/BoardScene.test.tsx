// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { CardView } from '../live/CardView';
import { setLibraryForTests } from '../library/catalogue';
import { mountScreen, type MountedScreen } from '../testing/mount-screen';
import { scriptedCommands } from '../testing/scripted-commands';

let mounted: MountedScreen;

beforeEach(() => {
  setLibraryForTests('pt');
  vi.spyOn(HTMLMediaElement.prototype, 'pause').mockImplementation(() => {});
  vi.spyOn(HTMLMediaElement.prototype, 'play').mockImplementation(async () => {});
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockImplementation(() => null);
});
afterEach(() => {
  mounted.unmount();
  vi.restoreAllMocks();
});

describe('a scene on a board of the live desk', () => {
  it('plays on the board, grows larger and opens in a tab', async () => {
    const opened = vi.fn();
    const Board = () => <CardView card={{ ref: 'scene:a-balanca', title: 'A balança' }} onOpenInTab={opened} onClose={() => {}} />;
    mounted = await mountScreen(Board, { screen: 'live', depth: 0 }, scriptedCommands());
    const { container } = mounted;
    for (let n = 0; n < 500 && !container.querySelector('[data-scene]'); n += 1) await act(async () => new Promise((r) => setTimeout(r, 20)));
    const board = container.querySelector<HTMLElement>('[data-board-scene="a-balanca"]')!;
    expect(board.querySelector<HTMLElement>('[data-scene]')?.dataset.scenePlaying).toBe('true');
    expect(container.querySelector('iframe')).toBeNull();
    const [open, large] = board.querySelectorAll<HTMLButtonElement>('.sc-board-actions button');
    await act(async () => large.click());
    expect(board.classList.contains('sc-board-large')).toBe(true);
    await act(async () => open.click());
    expect(opened).toHaveBeenCalled();
  });
});
