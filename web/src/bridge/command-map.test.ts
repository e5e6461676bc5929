import { describe, expect, it } from 'vitest';
import { window_command_names } from '../../../scripts/window_command_names.mjs';
import { COMMANDS, type Invoke } from './command-map';

describe('the command map', () => {
  it('is listed whole for the build, which holds its names against the commands the program serves', async () => {
    const listed = await window_command_names(decodeURIComponent(new URL('./command-map.ts', import.meta.url).pathname));
    expect(listed).toEqual(Object.keys(COMMANDS).sort());
    expect(listed).toContain('startup_status');
  });

  it('types every call by its row', () => {
    // Checked when the tests compile: each marked call must fail to.
    const calls = async (invoke: Invoke) => {
      // @ts-expect-error a name the program does not serve
      await invoke('account_live_start', {});
      // @ts-expect-error the arguments the command needs, left out
      await invoke('open_notebook');
      // @ts-expect-error a misspelt argument
      await invoke('open_notebook', { notebook: 'n1' });
      // @ts-expect-error an edit sent without its envelope
      await invoke('rename_notebook', { title: 'A' });
      // @ts-expect-error an answer read as a shape it does not have
      return (await invoke('list_notebooks')).title;
    };
    expect(calls).toBeTypeOf('function');
  });
});
