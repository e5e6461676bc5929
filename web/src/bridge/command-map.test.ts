import { describe, expect, it } from 'vitest';
import names from './command-names.json';
import { COMMANDS, type Invoke } from './command-map';

describe('the command map', () => {
  it('holds exactly the names of the list the desktop holds against the commands it serves', () => {
    expect(Object.keys(COMMANDS).sort()).toEqual([...names].sort());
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
