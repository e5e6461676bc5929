import { describe, expect, it } from 'vitest';
import { scriptedCommands } from '../testing/scripted-commands';
import { solveStatement } from './solve';

describe('solving a statement with me', () => {
  it('makes a written page of the statement lines', async () => {
    const commands = scriptedCommands({
      create_notebook: { notebook: { id: 'nb-9' } },
      open_notebook: { notebook: { id: 'nb-9', revision: 3 } },
      write_page: { id: 'm-9', rows: [{ text: 'x + y = 3' }, { text: 'x - y = 1' }] },
    });
    expect(await solveStatement(commands.invoke, 'en', ['x + y = 3', '', 'x - y = 1'])).toBe('nb-9');
    expect(commands.callsOf('create_notebook')[0]).toMatchObject({ notation: 'en' });
    expect(commands.callsOf('write_page')).toEqual([
      expect.objectContaining({ notebookId: 'nb-9', expectedRevision: 3, payload: { lines: ['x + y = 3', 'x - y = 1'] } }),
    ]);
    expect(commands.callsOf('mark_lines')).toEqual([]);
  });

  it('answers null when the page could not be made', async () => {
    const commands = scriptedCommands({ create_notebook: { notebook: { id: 'nb-9' } }, open_notebook: { notebook: { revision: 1 } } });
    commands.fail('write_page', 'offline');
    expect(await solveStatement(commands.invoke, 'en', ['2x = 4'])).toBeNull();
    expect(await solveStatement(commands.invoke, 'en', [])).toBeNull();
  });
});
