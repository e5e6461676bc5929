import { describe, expect, it } from 'vitest';
import { moveIndex, pushEntry } from './hooks';
import { composeStage, computeColumns, defaultLayout, dividerLimits, paneState, readLayout, resizedWidth, splitPanes, type Composition, type PairId } from './layout';

describe('reading a stored layout', () => {
  it.each([
    ['a narrow source', { sourceWidth: 100 }, { sourceWidth: 260 }],
    ['a wide source', { sourceWidth: 9999 }, { sourceWidth: 4096 }],
    ['an unknown composition', { composition: 'grid' }, { composition: 'field' }],
    ['a known composition and flags', { composition: 'orbit', sourceVisible: false, companionVisible: 'no' }, { composition: 'orbit', sourceVisible: false, companionVisible: true }],
    ['a width that is not a number', { companionWidth: '400' }, { companionWidth: 320 }],
  ])('clamps or ignores %s', (_name, stored, expected) => {
    expect(readLayout(JSON.stringify(stored))).toMatchObject(expected);
  });

  it('keeps ratios of known pairs only, clamped', () => {
    const layout = readLayout(JSON.stringify({ ratios: { 'math-work': 0.99, 'guide-work': 0.01, 'no-such-pair': 0.3 } }));
    expect(layout.ratios['math-work']).toBe(0.95);
    expect(layout.ratios['guide-work']).toBe(0.05);
    expect(layout.ratios).not.toHaveProperty('no-such-pair');
  });

  it('gives the defaults for a text too long, unreadable or not an object', () => {
    const long = JSON.stringify({ sourceWidth: 500, pad: 'x'.repeat(8192) }).slice(0, 8193);
    expect(long).toHaveLength(8193);
    for (const text of [long, '{', '[1]', '', null]) expect(readLayout(text)).toEqual(defaultLayout());
  });
});

describe('columns', () => {
  it('shrinks both sides in proportion to keep the centre', () => {
    const columns = computeColumns(1000, defaultLayout(), false, null);
    const scale = (1000 - 360 - 28 - 520) / 140;
    expect(columns.compact).toBe(false);
    expect(columns.sourceWidth).toBeCloseTo(260 + 80 * scale);
    expect(columns.companionWidth).toBeCloseTo(260 + 60 * scale);
    expect(columns.gridTemplateColumns).toBe(`${columns.sourceWidth}px 14px minmax(0, 1fr) 14px ${columns.companionWidth}px`);
  });

  it.each([
    [907, false, true],
    [908, false, false],
    [927, true, true],
    [928, true, false],
  ])('at %i pixels (coarse %s) compact is %s', (width, coarse, compact) => {
    expect(computeColumns(width, defaultLayout(), coarse, null).compact).toBe(compact);
  });

  it('shows a side in compact mode only as the open drawer, within the drawer room', () => {
    const layout = { ...defaultLayout(), sourceWidth: 900 };
    const columns = computeColumns(600, layout, false, 'source');
    expect([columns.sourceVisible, columns.companionVisible]).toEqual([true, false]);
    expect(columns.sourceWidth).toBe(600 - 36 - 14);
    expect(columns.gridTemplateColumns).toBe('minmax(0, 1fr)');
  });

  it('limits a divider so the centre keeps its room, and stores within the side bounds', () => {
    const columns = computeColumns(1600, defaultLayout(), false, null);
    const limits = dividerLimits('source', 1600, columns);
    expect(limits).toEqual({ min: 260, max: 1600 - 360 - 28 - 320 });
    expect(resizedWidth(100.4, limits)).toEqual({ shown: 260, stored: 260 });
    expect(resizedWidth(5000, limits)).toEqual({ shown: 892, stored: 892 });
  });
});

describe('pane pairs and focus', () => {
  it('shows a pair as tabs when the two minimums do not fit', () => {
    expect(splitPanes(300, 0.5, [200, 200], 14)).toEqual({ tabs: true, first: 286, second: 0, min: 0, max: 286, body: 286 });
    expect(splitPanes(814, 0.99, [200, 200], 14)).toEqual({ tabs: false, first: 600, second: 200, min: 200, max: 600, body: 800 });
  });

  it('makes panes off the focus path inaccessible, but not an ancestor or a pane holding the focused one', () => {
    expect(paneState('stage', false, 'graph', ['stage'], ['graph'])).toEqual({ focused: false, focusPath: true, concealed: false, inaccessible: false });
    expect(paneState('source', false, 'graph', ['stage'], [])).toMatchObject({ inaccessible: true });
    expect(paneState('source', true, null, [], [])).toEqual({ focused: false, focusPath: false, concealed: true, inaccessible: true });
  });

  it('keeps a page history with forward entries dropped on a new page', () => {
    let history = { entries: ['desk'], index: 0 };
    history = pushEntry(history, 'journal');
    history = pushEntry(history, 'journal');
    history = moveIndex(history, -1);
    history = pushEntry(history, 'workspace');
    expect(history).toEqual({ entries: ['desk', 'workspace'], index: 1 });
  });
});

describe('the stage of each composition', () => {
  const share = (pair: PairId) => defaultLayout().ratios[pair];
  // A stage of 600 × 714 pixels: 700 high and 586 wide once a track is taken.
  const roomy = { width: 600, height: 714 };
  it.each<[string, Composition, { width: number; height: number }, object]>([
    ['field: the work alone', 'field', roomy, { regions: ['work'], main: null, summaries: null }],
    [
      'orbit: the work over two equal summaries',
      'orbit',
      roomy,
      {
        regions: ['work', 'interpretation', 'history'],
        main: { pair: 'orbit-work', axis: 'vertical', split: { tabs: false, first: 525, second: 175, body: 700 } },
        summaries: { pair: 'orbit-summaries', axis: 'horizontal', split: { tabs: false, first: 293, second: 293, body: 586 } },
      },
    ],
    [
      'chronicle: the work over the path so far',
      'chronicle',
      roomy,
      {
        regions: ['work', 'history'],
        main: { pair: 'chronicle-work', axis: 'vertical', split: { tabs: false, first: 504, second: 196, body: 700 } },
        summaries: null,
      },
    ],
    [
      'orbit in a short, narrow stage: both pairs fold into tabs',
      'orbit',
      { width: 360, height: 380 },
      { main: { split: { tabs: true, first: 366, second: 0 } }, summaries: { split: { tabs: true, first: 346, second: 0 } } },
    ],
  ])('%s', (_name, composition, size, expected) => {
    const composed = composeStage(composition, size, share, 14);
    expect(composed).toMatchObject(expected);
    if (composed.main && !composed.main.split.tabs) {
      const { first, second } = composed.main.split;
      expect(first / (first + second)).toBeCloseTo(share(composed.main.pair));
    }
  });

  it('keeps a stored share within the minimums of the work and what lies under it', () => {
    const stored = readLayout(JSON.stringify({ ratios: { 'chronicle-work': 0.95 } })).ratios;
    expect(composeStage('chronicle', roomy, (pair) => stored[pair], 14).main?.split).toMatchObject({ first: 560, second: 140 });
  });
});
