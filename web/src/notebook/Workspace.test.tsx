import { beforeEach, describe, expect, it } from 'vitest';
import { act } from 'react';
import { click, mount, until } from './testing/page';
import { openController, tutorService } from './testing/tutor-service';
import { WorkspacePage as Page } from './testing/workspace-page';

// The test window is 1,024 × 768 pixels, and the stage is measured as the
// window: each split leaves 754 pixels high and 1,010 wide once its track is
// taken.
describe('the compositions of the source panel', { timeout: 20_000 }, () => {
  beforeEach(() => localStorage.clear());

  // The panes of the stage in their order: the work first, then what the
  // stage gathers under it, in the order of the side panels it came from.
  it.each([
    ['Field', { panes: ['work'], history: '#companion-panel', interpretation: '#source-panel', rows: 'minmax(0, 1fr)', dividers: [] }],
    [
      'Orbit',
      {
        panes: ['work', 'interpretation', 'history'],
        history: '#math-stage',
        interpretation: '#math-stage',
        rows: `${754 * 0.75}px 14px minmax(0, 1fr)`,
        dividers: [566, 505],
      },
    ],
    [
      'Chronicle',
      { panes: ['work', 'history'], history: '#math-stage', interpretation: '#source-panel', rows: `${754 * 0.72}px 14px minmax(0, 1fr)`, dividers: [543] },
    ],
  ])('%s lays out the stage', async (name, expected) => {
    const container = await mount(<Page controller={await openController(tutorService())} />);
    await click(container.querySelector('#source-panel') as HTMLElement, name);
    const stage = container.querySelector('#math-stage') as HTMLElement;
    const composed = stage.querySelector('.composed-stage') as HTMLElement;

    expect(composed.style.gridTemplateRows).toBe(expected.rows);
    expect(container.querySelector('#math-history-heading')?.closest(expected.history)).not.toBeNull();
    expect(container.querySelector('.interpretation-area')?.closest(expected.interpretation)).not.toBeNull();
    const panes = [...composed.querySelectorAll('.workspace-pane-body')].map((pane) => pane.id.replace('workspace-pane-', ''));
    expect(panes).toEqual(expected.panes);
    const dividers = [...stage.querySelectorAll('[role="separator"]')].map((divider) => Number(divider.getAttribute('aria-valuenow')));
    expect(dividers).toEqual(expected.dividers);
    expect(JSON.parse(localStorage.getItem('kelvra.workspace-layout.v1') ?? '{}').composition).toBe(name.toLowerCase());
  });
});

describe('Add mathematics', { timeout: 20_000 }, () => {
  beforeEach(() => localStorage.clear());

  it('offers the seven new items, and brings each editor into view where it lives', async () => {
    const service = tutorService({ reads: { read_data_view: { reviewDraft: null } } });
    const container = await mount(<Page controller={await openController(service)} />);
    const stage = container.querySelector('#math-stage') as HTMLElement;
    const source = () => container.querySelector('#source-panel') as HTMLElement;
    const menuItems = () => [...container.querySelectorAll('[role="menuitem"]')] as HTMLButtonElement[];
    await click(stage, 'Add mathematics');
    expect(menuItems().map((item) => item.textContent)).toEqual(['Data', 'Probability', 'Counting', 'Numbers', 'Sequence', 'Function', 'Construction']);

    // Data: the interpretation area's own tab, not a second editor.
    await act(async () => menuItems()[0].click());
    const tab = source().querySelector('#family-tab-data') as HTMLElement;
    expect(tab.getAttribute('aria-selected')).toBe('true');
    await until('the data editor', () => source().textContent?.includes('Bring observations into view') ?? false);
    expect(window.document.activeElement?.id).toBe('family-panel-data');
    expect(container.textContent?.match(/Bring observations into view/g)).toHaveLength(1);

    // A construction opens its dialog on the stage.
    await click(stage, 'Add mathematics');
    await act(async () => menuItems()[6].click());
    const dialog = () => window.document.body.querySelector('[role="dialog"]');
    await until('the construction editor', () => dialog()?.textContent?.includes('New construction') ?? false);
  });
});

describe('the source drawer of a narrow window', { timeout: 20_000 }, () => {
  beforeEach(() => localStorage.clear());

  // The drawer is modal, and closes from inside, where the focus is; the bar
  // of the notebook's areas above it stays in use, to go to another area.
  it('closes from a control of its own, under a bar of areas that stays in use', async () => {
    const width = window.innerWidth;
    Object.defineProperty(window, 'innerWidth', { configurable: true, value: 420 });
    try {
      const container = await mount(<Page controller={await openController(tutorService())} />);
      await act(async () => window.dispatchEvent(new Event('resize')));
      await until('the narrow layout', () => container.querySelector('nav.notebook-areas') !== null);
      await click(container.querySelector('nav.notebook-areas') as HTMLElement, 'Write');
      await until('the drawer', () => container.querySelector('#source-panel.workspace-drawer') !== null);
      // The dimmed stage is no second Tab stop of the same name.
      const closers = [...container.querySelectorAll<HTMLElement>('button, [tabindex]')].filter((element) => element.textContent === 'Close panel' || element.getAttribute('aria-label') === 'Close panel');
      expect(closers.map((element) => element.closest('#source-panel') !== null)).toEqual([true]);
      expect(container.querySelector('.workspace-scrim')?.getAttribute('aria-hidden')).toBe('true');
      const bar = container.querySelector('nav.notebook-areas') as HTMLElement;
      expect(bar.closest('[inert]')).toBeNull();
      expect(container.querySelector('#math-stage')?.hasAttribute('inert')).toBe(true);
      await click(container.querySelector('#source-panel') as HTMLElement, 'Close panel');
      await until('the drawer closed', () => container.querySelector('#source-panel') === null);
      // From the bar, one drawer gives way to the other.
      await click(bar, 'Write');
      await until('the drawer again', () => container.querySelector('#source-panel.workspace-drawer') !== null);
      await click(bar, 'Ask');
      await until('the companion drawer', () => container.querySelector('.workspace-drawer-companion') !== null);
      expect(bar.closest('[inert]')).toBeNull();
    } finally {
      Object.defineProperty(window, 'innerWidth', { configurable: true, value: width });
    }
  });
});
