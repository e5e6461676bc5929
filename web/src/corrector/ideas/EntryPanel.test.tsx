import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { scriptedCommands } from '../testing/scripted-commands';
import { buttonNamed, click, mountScreen, type MountedScreen } from '../testing/mount-screen';
import { EntryPanel } from './EntryPanel';
import { entryPanelState, openEntry, registerEntries, resetEntryPanelForTests } from './entry-panel';
import type { Entry } from './model';

const entry = (id: string, titulo: string, more: Partial<Entry> = {}): Entry => ({
  id,
  titulo,
  tipo: 'pessoa',
  resumo: [{ n: 1, partes: [{ t: `About ${titulo}.` }] }],
  ...more,
});

const ENTRIES = [
  entry('euclid', 'Euclid', { datas: 'c. 300 BC', ver_tambem: ['alexandria'] }),
  entry('alexandria', 'Alexandria', { tipo: 'lugar', ver_tambem: ['euclid'] }),
];

describe('the entry panel', () => {
  let screen: MountedScreen;
  const removed = vi.fn(() => Promise.resolve());
  let onBack: (() => void) | null = null;
  const hold = vi.fn((back: () => void) => {
    onBack = back;
    return { remove: removed };
  });

  beforeEach(async () => {
    resetEntryPanelForTests();
    registerEntries(ENTRIES);
    hold.mockClear();
    removed.mockClear();
    const commands = scriptedCommands();
    function Page() {
      return (
        <>
          <button type="button" data-testid="opener" onClick={(event) => void openEntry('euclid', event.currentTarget)}>
            Who was Euclid?
          </button>
          <EntryPanel hold={hold} invoke={commands.invoke} go_to={() => {}} />
        </>
      );
    }
    screen = await mountScreen(Page, { screen: 'home', depth: 0 }, commands);
  });

  afterEach(() => screen.unmount());

  const panel = () => screen.container.querySelector('[data-entry-panel]');
  const title = () => panel()?.querySelector('.en-title')?.textContent;
  const back = () => panel()!.querySelector<HTMLButtonElement>('.en-back')!;

  it('stacks an entry opened from another, goes back to it, and closes giving the focus back', async () => {
    const opener = buttonNamed(screen.container, 'Who was Euclid?');
    await click(opener);
    expect(title()).toBe('Euclid');
    expect(panel()!.querySelector('.en-kind')!.textContent).toBe('Person · c. 300 BC');
    expect(back().textContent).toBe('Back to the page');
    expect(hold).toHaveBeenCalledTimes(1);

    await click(buttonNamed(panel() as HTMLElement, 'Alexandria'));
    expect(title()).toBe('Alexandria');
    expect(back().textContent).toBe('Back to Euclid');
    expect(entryPanelState().stack).toEqual(['euclid']);

    await click(back());
    expect(title()).toBe('Euclid');
    expect(back().textContent).toBe('Back to the page');

    await click(back());
    expect(panel()).toBeNull();
    expect(document.activeElement).toBe(opener);
    expect(removed).toHaveBeenCalledTimes(1);
    expect(hold).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['the system back', async () => act(() => onBack!())],
    ['Escape', async () => act(() => void window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' })))],
    ['a click outside', async () => act(() => void document.body.dispatchEvent(new MouseEvent('pointerdown', { bubbles: true })))],
  ])('closes on %s, giving the focus back', async (_how, close) => {
    const opener = buttonNamed(screen.container, 'Who was Euclid?');
    await click(opener);
    expect(title()).toBe('Euclid');
    (panel()!.querySelector('.en-close') as HTMLElement).focus();
    await close();
    expect(panel()).toBeNull();
    expect(document.activeElement).toBe(opener);
  });

  it('names each entry under See also by its title or its link, never by its id', async () => {
    const link = (id: string, nome: string) => ({ tipo: 'já a viste' as const, outra: { id, nome, curso: 'algebra', grau: 1, lugar: { x: 0, y: 0 } }, frase: '', mostra: [], porque: '' });
    registerEntries([
      entry('ideia:dividir-por-x', 'Dividing by x', {
        tipo: 'ideia',
        ligacoes: [link('as-nocoes-comuns', 'The common notions'), link('os-numeros-com-sinal', 'Signed numbers')],
        ver_tambem: ['ideia:as-nocoes-comuns', 'euclid', 'ideia:os-numeros-com-sinal', 'ideia:nowhere-named'],
      }),
    ]);
    await act(() => openEntry('ideia:dividir-por-x'));
    const names = [...panel()!.querySelectorAll('.en-see-also button')].map((button) => button.textContent);
    expect(names).toEqual(['The common notions', 'Euclid', 'Signed numbers']);
  });

  it('opens nothing for an entry that does not exist', async () => {
    expect(await act(() => openEntry('nobody'))).toBe(false);
    expect(panel()).toBeNull();
    expect(hold).not.toHaveBeenCalled();
  });
});
