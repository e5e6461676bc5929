import { afterEach, describe, expect, it, vi } from 'vitest';
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { PageIndex } from '../../page-index';
import { ShellProvider, type CorrectorShell } from '../../shell';
import { CommandFailure, scriptedCommands, type Reply } from '../../testing/scripted-commands';
import { associationsOf, recordAssociations } from '../associations';
import { DeletePageDialog, leaveDeletedPage } from './DeletePageDialog';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | null = null;

afterEach(() => {
  act(() => root?.unmount());
  root = null;
  localStorage.clear();
});

function open(reply: Reply, { photographed = true, phone = false } = {}) {
  const commands = scriptedCommands({ delete_page: reply });
  const pageIndex = new PageIndex(async () => []);
  const shell = {
    invoke: commands.invoke,
    pageIndex,
    phone,
    place: { screen: 'page', depth: 2, notebookId: 'n1' },
    go_to: vi.fn(),
  } as unknown as CorrectorShell;
  const remove = vi.spyOn(pageIndex, 'remove');
  const onOpenChange = vi.fn();
  const container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  act(() =>
    root!.render(
      <ShellProvider value={shell}>
        <DeletePageDialog notebookId="n1" photographed={photographed} open onOpenChange={onOpenChange} />
      </ShellProvider>,
    ),
  );
  const button = (name: string) =>
    [...document.querySelectorAll<HTMLButtonElement>('.cx-delete-dialog button')].find((b) => b.textContent === name)!;
  return { commands, shell, remove, onOpenChange, button };
}

const dialogText = () => document.querySelector('.cx-delete-dialog')?.textContent ?? '';

describe('deleting a page', () => {
  it.each([
    ['photographed', { photographed: true }, 'The photograph, the reading and the marks leave Kelvra. The file you chose stays where it was. This cannot be undone.'],
    ['photographed, on a phone', { photographed: true, phone: true }, "A copy among your phone's photos stays there."],
    ['written', { photographed: false }, 'The lines and the marks of this page leave Kelvra. This cannot be undone.'],
  ])('says what leaves with a %s page', (_name, options, text) => {
    open(null, options);
    expect(dialogText()).toContain('Delete this page?');
    expect(dialogText()).toContain(text);
  });

  it('deletes, forgets what the page answered, drops it from the list and leaves for the list', async () => {
    recordAssociations('n1', { practice: { slip: 'sign-not-turned', exercise: 'e1' } });
    recordAssociations('n2', { practice: { slip: 'sign-not-turned', exercise: 'e2' } });
    const run = open(null);
    await act(async () => run.button('Delete').click());
    expect(run.commands.callsOf('delete_page')).toEqual([{ notebookId: 'n1' }]);
    expect(associationsOf('n1')).toEqual({});
    expect(associationsOf('n2')).not.toEqual({});
    expect(run.remove).toHaveBeenCalledWith('n1');
    expect(run.shell.go_to).toHaveBeenCalledWith({ screen: 'notebook' }, true);
  });

  it.each([
    ['page_busy', 'This page is being read. Wait for it to finish and try again.'],
    ['storage_unavailable', "I couldn't delete it. Try again."],
  ])('stays open when deletion fails with %s', async (code, text) => {
    recordAssociations('n1', { practice: { slip: 'sign-not-turned', exercise: 'e1' } });
    const run = open(new CommandFailure(code));
    await act(async () => run.button('Delete').click());
    expect(document.querySelector('[role="alert"]')?.textContent).toBe(text);
    expect(associationsOf('n1')).not.toEqual({});
    expect(run.remove).not.toHaveBeenCalled();
    expect(run.shell.go_to).not.toHaveBeenCalled();
  });

  it('cannot be closed while deleting', async () => {
    let finish: (value: unknown) => void = () => {};
    const run = open(() => new Promise((resolve) => (finish = resolve)));
    await act(async () => run.button('Delete').click());
    await act(async () => run.button('Cancel').click());
    await act(async () => document.querySelector<HTMLButtonElement>('.dialog-close')!.click());
    expect(run.onOpenChange).not.toHaveBeenCalled();
    await act(async () => finish(null));
    expect(run.onOpenChange).toHaveBeenCalledWith(false);
    expect(run.shell.go_to).toHaveBeenCalledTimes(1);
  });

  // Going back could land on the deleted page, or on the screen it was
  // written on, which would read it again: the list takes the page's place.
  it.each([
    ['a page opened from Today', { screen: 'page', depth: 2, notebookId: 'n1' }, { screen: 'notebook' }],
    [
      'the page beside a filtered list of a topic',
      { screen: 'page', depth: 2, notebookId: 'n1', filter: 'faults', listTheme: 'equations' },
      { screen: 'notebook', filter: 'faults', theme: 'equations' },
    ],
    [
      'the write screen of a practice exercise',
      { screen: 'write', depth: 2, notebookId: 'n1', practice: { slip: 's', exercise: 'e' } },
      { screen: 'notebook' },
    ],
  ])('leaves %s for the list of the pages once it is deleted', (_name, place, expected) => {
    const moves: unknown[] = [];
    const go_to = (to: unknown, replace?: boolean) => void moves.push({ to, replace });
    leaveDeletedPage({ place: place as CorrectorShell['place'], go_to });
    expect(moves).toEqual([{ to: expected, replace: true }]);
  });
});
