import { describe, expect, it } from 'vitest';
import { act } from 'react';
import { commandStandIn } from '../bridge/testing/command-stand-in';
import { deferred, settle } from './testing/promises';
import { button, click, mount } from './testing/page';
import { ExportLine, exportSavedText, useNotebookExport, type ExportCalls } from './export';

const UNSYNCED = 'The complete export is available, but its directory synchronization could not be confirmed.';

describe('the export toast', () => {
  it.each([
    [{ path: '/home/ana/Downloads/Kelvra-n1-17.kelvra', warning: null }, 'Saved Kelvra-n1-17.kelvra in Downloads.'],
    [{ path: 'C:\\Users\\ana\\Downloads\\Kelvra-n1-18.kelvra' }, 'Saved Kelvra-n1-18.kelvra in Downloads.'],
    [{ path: '/d/a\\b/Kelvra-n1-19.kelvra', warning: UNSYNCED }, `Saved Kelvra-n1-19.kelvra in Downloads. ${UNSYNCED}`],
    [{ path: 'Kelvra-n1-20.kelvra', warning: '' }, 'Saved Kelvra-n1-20.kelvra in Downloads.'],
  ])('of %j reads %s', (answer, text) => {
    expect(exportSavedText(answer)).toBe(text);
  });
});

// The export as the notebook interface runs it, over calls recorded here.
function exporting() {
  const sent: Array<[string, object]> = [];
  const saved = deferred<unknown>();
  const order: string[] = [];
  const outcome = { toast: '', failure: null as unknown };
  const calls: ExportCalls = {
    call: commandStandIn((name, args) => {
      sent.push([name, args]);
      order.push(name);
      return name === 'save_export_notebook' ? saved.promise : Promise.resolve({ canceled: true });
    }),
    flush: async () => void order.push('flush'),
    newId: () => `export-${sent.length + 1}`,
    now: () => new Date(2026, 11, 31, 23, 30),
    onSaved: (text) => (outcome.toast = text),
    onFailure: (failure) => (outcome.failure = failure),
  };
  let start: (id: string) => Promise<void> = async () => {};
  let settled: () => Promise<void> = async () => {};
  function Harness() {
    const exported = useNotebookExport(calls);
    start = exported.start;
    settled = exported.settled;
    return exported.running ? <ExportLine onCancel={exported.cancel} /> : null;
  }
  return { sent, saved, order, outcome, Harness, start: (id: string) => act(async () => void start(id)), settled: () => settled() };
}

describe('exporting a notebook', () => {
  it('saves what was typed, offers a cancel with the same ids while it runs, and confirms the file', async () => {
    const run = exporting();
    const container = await mount(<run.Harness />);
    await run.start('n1');
    expect(container.textContent).toContain('Writing your notebook and original images…');
    // A second export waits for the first.
    await run.start('n2');
    await click(container, 'Cancel export');
    expect(run.order).toEqual(['flush', 'save_export_notebook', 'cancel_export_notebook']);
    expect(run.sent[1]).toEqual(['cancel_export_notebook', { notebookId: 'n1', exportId: 'export-1' }]);
    // The shell names the archive by the notebook's title and the day it is
    // where the student is, not in UTC.
    expect(run.sent[0]).toEqual(['save_export_notebook', { notebookId: 'n1', exportId: 'export-1', day: '2026-12-31' }]);

    // Leaving the page waits for the export.
    let left = false;
    const leaving = run.settled().then(() => (left = true));
    await settle();
    expect(left).toBe(false);
    await act(async () => {
      run.saved.resolve({ path: '/home/ana/Downloads/Kelvra-n1-1.kelvra', warning: null });
      await settle();
    });
    await leaving;
    expect(run.outcome.toast).toBe('Saved Kelvra-n1-1.kelvra in Downloads.');
    expect(button(container, 'Cancel export')).toBeFalsy();
  });

  it('shows the shell’s refusal and ends the line', async () => {
    const run = exporting();
    const container = await mount(<run.Harness />);
    await run.start('n1');
    const refusal = { code: 'export_canceled', message: 'Export canceled. No final archive was published.' };
    await act(async () => {
      run.saved.reject(refusal);
      await settle();
    });
    expect(run.outcome.failure).toBe(refusal);
    expect(run.outcome.toast).toBe('');
    expect(container.textContent).toBe('');
  });
});
