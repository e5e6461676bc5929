// The workspace frame's numbers: the stored layout, the columns computed from
// the measured width, the limits of the dividers and the split of a pair of
// panes. Everything here is pure; the hook in workspace-layout.tsx holds the
// state and the pointer.

export const WORKSPACE_LAYOUT_KEY = 'kelvra.workspace-layout.v1';

// A stored layout longer than this is not read at all: it cannot be one we
// wrote, and parsing it would only cost time.
export const LAYOUT_TEXT_MAX = 8192;
export const SIDE_MIN = 260;
export const SIDE_MAX = 4096;
export const CENTRE_MIN = 360;
export const RATIO_MIN = 0.05;
export const RATIO_MAX = 0.95;
export const TRACK_FINE = 14;
export const TRACK_COARSE = 24;
// Below this width (or 880 plus two tracks, whichever is larger) the sides
// become drawers.
export const COMPACT_MIN = 900;
export const COMPACT_BASE = 880;
// Room kept beside an open drawer so the page behind it stays visible.
export const DRAWER_MARGIN = 36;

export type Composition = 'field' | 'orbit' | 'chronicle';
export const COMPOSITIONS: readonly Composition[] = ['field', 'orbit', 'chronicle'];
export type Side = 'source' | 'companion';

export const DEFAULT_RATIOS = {
  'function-compare': 0.5,
  'sequence-compare': 0.5,
  'integer-compare': 0.5,
  'probability-compare': 0.5,
  'data-compare': 0.5,
  'counting-compare': 0.5,
  'data-review': 0.62,
  'guide-work': 0.35,
  'source-work': 0.52,
  'interpretation-work': 0.6,
  'math-work': 0.7,
  'companion-work': 0.75,
  'chronicle-work': 0.72,
  'orbit-work': 0.75,
  'orbit-summaries': 0.5,
} as const;

export type PairId = keyof typeof DEFAULT_RATIOS;

export interface WorkspaceLayout {
  sourceWidth: number;
  companionWidth: number;
  sourceVisible: boolean;
  companionVisible: boolean;
  composition: Composition;
  ratios: Record<PairId, number>;
}

export function defaultLayout(): WorkspaceLayout {
  return {
    sourceWidth: 340,
    companionWidth: 320,
    sourceVisible: true,
    companionVisible: true,
    composition: 'field',
    ratios: { ...DEFAULT_RATIOS },
  };
}

export const clamp = (value: number, min: number, max: number) => Math.min(max, Math.max(min, value));

const isFiniteNumber = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);

export function isPairId(value: string): value is PairId {
  return Object.prototype.hasOwnProperty.call(DEFAULT_RATIOS, value);
}

export function readLayout(text: string | null): WorkspaceLayout {
  const layout = defaultLayout();
  if (!text || text.length > LAYOUT_TEXT_MAX) return layout;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return layout;
  }
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return layout;
  const stored = value as Record<string, unknown>;
  if (isFiniteNumber(stored.sourceWidth)) layout.sourceWidth = clamp(stored.sourceWidth, SIDE_MIN, SIDE_MAX);
  if (isFiniteNumber(stored.companionWidth)) layout.companionWidth = clamp(stored.companionWidth, SIDE_MIN, SIDE_MAX);
  if (typeof stored.sourceVisible === 'boolean') layout.sourceVisible = stored.sourceVisible;
  if (typeof stored.companionVisible === 'boolean') layout.companionVisible = stored.companionVisible;
  if (typeof stored.composition === 'string' && (COMPOSITIONS as readonly string[]).includes(stored.composition)) {
    layout.composition = stored.composition as Composition;
  }
  const ratios = stored.ratios;
  if (typeof ratios === 'object' && ratios !== null && !Array.isArray(ratios)) {
    for (const [pair, share] of Object.entries(ratios as Record<string, unknown>)) {
      if (isPairId(pair) && isFiniteNumber(share)) layout.ratios[pair] = clamp(share, RATIO_MIN, RATIO_MAX);
    }
  }
  return layout;
}

export const trackOf = (coarse: boolean) => (coarse ? TRACK_COARSE : TRACK_FINE);

export function isCompact(width: number, coarse: boolean): boolean {
  return width < Math.max(COMPACT_MIN, COMPACT_BASE + 2 * trackOf(coarse));
}

export interface Columns {
  compact: boolean;
  track: number;
  sourceVisible: boolean;
  companionVisible: boolean;
  sourceWidth: number;
  companionWidth: number;
  gridTemplateColumns: string;
}

const drawerRoom = (width: number, track: number) => Math.max(0, width - DRAWER_MARGIN - track);

export function computeColumns(
  width: number,
  layout: WorkspaceLayout,
  coarse: boolean,
  drawer: Side | null,
): Columns {
  const track = trackOf(coarse);
  if (isCompact(width, coarse)) {
    const room = drawerRoom(width, track);
    const fit = (stored: number) => clamp(stored, Math.min(SIDE_MIN, room), room);
    return {
      compact: true,
      track,
      sourceVisible: drawer === 'source',
      companionVisible: drawer === 'companion',
      sourceWidth: fit(layout.sourceWidth),
      companionWidth: fit(layout.companionWidth),
      gridTemplateColumns: 'minmax(0, 1fr)',
    };
  }
  const sides = [
    { visible: layout.sourceVisible, width: layout.sourceWidth },
    { visible: layout.companionVisible, width: layout.companionWidth },
  ];
  const visible = sides.filter((side) => side.visible);
  const extras = visible.reduce((sum, side) => sum + Math.max(0, side.width - SIDE_MIN), 0);
  const room = Math.max(0, width - CENTRE_MIN - visible.length * track - visible.length * SIDE_MIN);
  const scale = extras === 0 ? 1 : Math.min(1, room / extras);
  const [source, companion] = sides.map((side) =>
    side.visible ? SIDE_MIN + Math.max(0, side.width - SIDE_MIN) * scale : 0,
  );
  const sourceTrack = layout.sourceVisible ? track : 0;
  const companionTrack = layout.companionVisible ? track : 0;
  return {
    compact: false,
    track,
    sourceVisible: layout.sourceVisible,
    companionVisible: layout.companionVisible,
    sourceWidth: source,
    companionWidth: companion,
    gridTemplateColumns: `${source}px ${sourceTrack}px minmax(0, 1fr) ${companionTrack}px ${companion}px`,
  };
}

export interface Limits {
  min: number;
  max: number;
}

export function dividerLimits(side: Side, width: number, columns: Columns): Limits {
  let max: number;
  if (columns.compact) {
    max = drawerRoom(width, columns.track);
  } else {
    const tracks = (columns.sourceVisible ? columns.track : 0) + (columns.companionVisible ? columns.track : 0);
    const other = side === 'source' ? columns.companionWidth : columns.sourceWidth;
    max = Math.max(0, width - CENTRE_MIN - tracks - other);
  }
  return { min: Math.min(SIDE_MIN, max), max };
}

// The width a divider move asks for, as shown and as stored.
export function resizedWidth(requested: number, limits: Limits): { shown: number; stored: number } {
  const shown = clamp(Math.round(requested), limits.min, limits.max);
  return { shown, stored: clamp(shown, SIDE_MIN, SIDE_MAX) };
}

export interface PaneSplit {
  tabs: boolean;
  first: number;
  second: number;
  min: number;
  max: number;
  body: number;
}

export function splitPanes(extent: number, share: number, minimums: [number, number], track: number): PaneSplit {
  const body = Math.max(0, extent - track);
  const [firstMin, secondMin] = minimums;
  if (body < firstMin + secondMin) return { tabs: true, first: body, second: 0, min: 0, max: body, body };
  const first = clamp(body * clamp(share, RATIO_MIN, RATIO_MAX), firstMin, body - secondMin);
  return { tabs: false, first, second: body - first, min: firstMin, max: body - secondMin, body };
}

// What the stage holds under each composition, in reading order: the work
// (the guide, document or current mathematics) alone; the work above the two
// summaries that circle it, the source's interpretation and the path so far;
// or the work above its chronicle, the path so far.
export type StageRegion = 'work' | 'interpretation' | 'history';

export const STAGE_REGIONS: Record<Composition, readonly StageRegion[]> = {
  field: ['work'],
  orbit: ['work', 'interpretation', 'history'],
  chronicle: ['work', 'history'],
};

// The least room a composed pane keeps before its pair folds into tabs: the
// work's height, the height of what lies under it, and each summary's width.
export const WORK_MIN_HEIGHT = 240;
export const BELOW_WORK_MIN_HEIGHT = 140;
export const SUMMARY_MIN_WIDTH = 180;

export interface ComposedPair {
  pair: PairId;
  // The divider's axis: "vertical" splits top from bottom.
  axis: 'horizontal' | 'vertical';
  split: PaneSplit;
}

export interface StageComposition {
  regions: readonly StageRegion[];
  // The work above the rest; none when the work is alone.
  main: ComposedPair | null;
  // The two summaries side by side under the work.
  summaries: ComposedPair | null;
}

export function composeStage(
  composition: Composition,
  size: { width: number; height: number },
  ratio: (pair: PairId) => number,
  track: number,
): StageComposition {
  const regions = STAGE_REGIONS[composition];
  if (composition === 'field') return { regions, main: null, summaries: null };
  const pair: PairId = composition === 'orbit' ? 'orbit-work' : 'chronicle-work';
  const main: ComposedPair = {
    pair,
    axis: 'vertical',
    split: splitPanes(size.height, ratio(pair), [WORK_MIN_HEIGHT, BELOW_WORK_MIN_HEIGHT], track),
  };
  const summaries: ComposedPair | null =
    composition === 'orbit'
      ? {
          pair: 'orbit-summaries',
          axis: 'horizontal',
          split: splitPanes(size.width, ratio('orbit-summaries'), [SUMMARY_MIN_WIDTH, SUMMARY_MIN_WIDTH], track),
        }
      : null;
  return { regions, main, summaries };
}

export interface PaneState {
  focused: boolean;
  focusPath: boolean;
  concealed: boolean;
  inaccessible: boolean;
}

export function paneState(
  paneId: string,
  hidden: boolean,
  focusedPane: string | null,
  focusedAncestors: readonly string[],
  inside: readonly string[],
): PaneState {
  const focused = focusedPane !== null && paneId === focusedPane;
  const focusPath = focused || (focusedPane !== null && focusedAncestors.includes(paneId));
  const concealed = hidden && !focusPath;
  const inaccessible =
    concealed || (focusedPane !== null && !focusPath && !inside.includes(focusedPane));
  return { focused, focusPath, concealed, inaccessible };
}
