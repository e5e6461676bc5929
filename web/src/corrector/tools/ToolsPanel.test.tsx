import { afterEach, describe, expect, it } from 'vitest';
import words from '../../texts/corrector-words';
import type { ToolPreset } from '../library/model';
import { CommandFailure } from '../testing/scripted-commands';
import { mountWithShell, settle, shellForTests, type Mounted } from '../testing/shell-for-tests';
import { ToolsPanel } from './ToolsPanel';

const w = words.toolsWords;
const fraction = (numerator: string, denominator: string) => ({ numerator, denominator });

let mounted: Mounted | null = null;
afterEach(() => {
  mounted?.unmount();
  mounted = null;
});

// The panel opened with a preset, run_tool answering `reply`.
async function open(preset: ToolPreset, reply: unknown) {
  const shell = shellForTests();
  shell.commands.answer('run_tool', reply);
  mounted = await mountWithShell(shell, <ToolsPanel opening={{ preset }} onClose={() => {}} />);
  await settle();
  return { panel: mounted.container, sent: shell.commands.callsOf('run_tool') };
}

const statistic = (panel: HTMLElement, key: string) => panel.querySelector(`[data-stat="${key}"] [data-value]`)?.getAttribute('data-value');

describe('ToolsPanel', () => {
  it('works a preset calculation at once, a root exactly', async () => {
    const { panel, sent } = await open({ tipo: 'calcular', expressao: 'sqrt(8)' }, { tipo: 'calcular', value: null, text: null, latex: '2\\sqrt{2}' });
    expect(sent).toEqual([{ tipo: 'calcular', expressao: 'sqrt(8)' }]);
    expect(panel.querySelector('[role="status"] [data-exact-form]')?.getAttribute('data-exact-form')).toBe('2\\sqrt{2}');
  });

  it('shows the exact summary of the data beside their table', async () => {
    const preset: ToolPreset = { tipo: 'dados', x: [1, 2, 3, 4], f: [1, 1, 2, 1] };
    const { panel, sent } = await open(preset, {
      tipo: 'dados',
      columns: [
        {
          name: 'x',
          summary: {
            n: 5,
            mean: fraction('13', '5'),
            median: fraction('3', '1'),
            minimum: fraction('1', '1'),
            maximum: fraction('4', '1'),
            standardDeviationN: { approximate: 1.0198, radicand: fraction('26', '25') },
            standardDeviationSample: { approximate: 1.1402, radicand: fraction('13', '10') },
          },
        },
      ],
    });
    expect(sent).toEqual([preset]);
    expect(statistic(panel, 'n')).toBe('5');
    expect(statistic(panel, 'mean')).toBe('13/5');
    expect(statistic(panel, 'median')).toBe('3');
    expect(statistic(panel, 'standardDeviationN')).toBe('sqrt(26/25)');
    expect(panel.querySelector('[data-tool-note]')).toBeNull();
    expect(panel.querySelectorAll('[data-values] tbody tr')).toHaveLength(4);
  });

  it('names each column summarised when there are two', async () => {
    const column = (name: string) => ({ name, summary: { n: 2, mean: fraction('4', '1'), standardDeviationN: { exact: fraction('1', '1') } } });
    const { panel } = await open({ tipo: 'dados', x: [3, 5], y: [3, 5] }, { tipo: 'dados', columns: [column('x'), column('y')] });
    expect([...panel.querySelectorAll('.tl-summary h3')].map((title) => title.textContent)).toEqual([w.summaryOf('x'), w.summaryOf('y')]);
    expect(statistic(panel, 'standardDeviationN')).toBe('1');
  });

  it('says so when the data could not be summarised, and keeps the table', async () => {
    const { panel } = await open({ tipo: 'dados', x: [1, 2] }, new CommandFailure('invalid_request'));
    expect(panel.querySelector('[data-tool-note]')?.textContent).toBe(w.summaryFailed);
    expect(panel.querySelectorAll('[data-values] tbody tr')).toHaveLength(2);
  });

  it('keeps its note where the data engine has no fit', async () => {
    const { panel, sent } = await open({ tipo: 'ajustar', x: [1, 2, 3], y: [3, 5, 7] }, { tipo: 'ajustar', fit: null });
    expect(sent).toEqual([{ tipo: 'ajustar', x: [1, 2, 3], y: [3, 5, 7] }]);
    expect(panel.querySelector('[data-tool-note]')?.textContent).toBe(w.noFit);
    expect(panel.querySelectorAll('[data-values] tbody tr')).toHaveLength(3);
  });

  it('counts the trials per face with their exact relative frequencies', async () => {
    const preset: ToolPreset = { tipo: 'simular', experiencia: 'moeda', parametros: { lados: 2 }, vezes: 100 };
    const { panel, sent } = await open(preset, {
      tipo: 'simular',
      experiencia: 'moeda',
      lados: 2,
      vezes: 100,
      completed: 100,
      status: 'complete',
      faces: [
        { face: '1', count: 53, frequency: fraction('53', '100') },
        { face: '2', count: 47, frequency: fraction('47', '100') },
      ],
    });
    expect(sent).toHaveLength(1);
    expect(sent[0]).toMatchObject(preset);
    expect(sent[0].seed).toMatch(/^[0-9a-f]{32}$/);
    const rows = [...panel.querySelectorAll('[data-trials] tbody tr')].map((row) => [
      row.querySelector('th')?.textContent,
      row.querySelector('[data-count]')?.textContent,
      row.querySelector('[data-value]')?.getAttribute('data-value'),
    ]);
    expect(rows).toEqual([
      [w.coinFaces['1'], '53', '53/100'],
      [w.coinFaces['2'], '47', '47/100'],
    ]);
    expect(panel.querySelector('caption')?.textContent).toBe(w.trialsOf(100));
    expect(panel.textContent).not.toContain(w.stoppedAfter(100, 100));
  });

  it('says where the trials stopped short, and when none could be run', async () => {
    const die: ToolPreset = { tipo: 'simular', experiencia: 'dado', parametros: {}, vezes: 10 };
    const stopped = await open(die, { vezes: 10, completed: 4, faces: [{ face: '6', count: 4, frequency: fraction('1', '1') }] });
    expect(stopped.panel.textContent).toContain(w.stoppedAfter(4, 10));
    expect(stopped.panel.querySelector('[data-face="6"] th')?.textContent).toBe('6');
    mounted?.unmount();
    mounted = null;
    const failed = await open(die, new CommandFailure('computation_busy'));
    expect(failed.panel.querySelector('[data-tool-note]')?.textContent).toBe(w.trialsFailed);
  });
});
