// "A balança": a two-pan balance holding 3x + 5 = 11. The student takes five
// balls off each pan, the balance stays level, and each box turns out to
// weigh two balls. Sample content written for this program.
import type { DrawTarget, Rect, SceneDef, SceneLayout, SceneMoment, SceneState, SceneVoices } from '../../../corrector/scenes/model';
import { labelRect } from '../../../corrector/scenes/reply';
import en from './en.json';
import pt from './pt.json';
import voz from './voz.json';

const BALL = 1.6;
const BOX = 6;
const MAX_TILT = 18;
const TILT_PER_BALL = 3;

const stage = (layout: SceneLayout): Rect => (layout.tall ? [0, 0, 80, 80] : [0, 0, 100, 62]);

const round = (value: number) => Math.round(value);
const weightLeft = (s: SceneState) => round(s.caixas) * s.peso + round(s.bolasE);
const weightRight = (s: SceneState) => round(s.bolasD);
export const tilt = (s: SceneState) => Math.max(-MAX_TILT, Math.min(MAX_TILT, (weightLeft(s) - weightRight(s)) * TILT_PER_BALL));

interface Geometry {
  pivot: [number, number];
  left: [number, number];
  right: [number, number];
  pan: number;
}

function geometry(s: SceneState, layout: SceneLayout): Geometry {
  const [x, y, w] = stage(layout);
  const half = layout.tall ? 26 : 30;
  const pivot: [number, number] = [x + w / 2, y + 18];
  const angle = (tilt(s) * Math.PI) / 180;
  const dx = half * Math.cos(angle);
  const dy = half * Math.sin(angle);
  return { pivot, left: [pivot[0] - dx, pivot[1] + dy], right: [pivot[0] + dx, pivot[1] - dy], pan: layout.tall ? 22 : 24 };
}

const HANG = 20;

function panRect(end: [number, number], width: number): Rect {
  return [end[0] - width / 2, end[1] + HANG, width, 3];
}

// Where the n-th ball of a pan sits: rows of six from the pan up.
function ballAt(end: [number, number], n: number, offset: number): [number, number] {
  const row = Math.floor(n / 6);
  const column = n % 6;
  return [end[0] - 8 + offset + column * 2 * BALL * 1.05, end[1] + HANG - BALL - row * 2 * BALL];
}

const things: NonNullable<SceneDef['world']>['things'] = {
  balanca: (s, layout) => {
    const g = geometry(s, layout);
    return s.aparece > 0.5 ? [g.left[0] - g.pan / 2, g.pivot[1] - 4, g.right[0] - g.left[0] + g.pan, HANG + 16] : null;
  },
  'prato-esquerdo': (s, layout) => (s.aparece > 0.5 ? panRect(geometry(s, layout).left, geometry(s, layout).pan) : null),
  'prato-direito': (s, layout) => (s.aparece > 0.5 ? panRect(geometry(s, layout).right, geometry(s, layout).pan) : null),
  caixa: (s, layout) => {
    if (s.aparece <= 0.5 || round(s.caixas) < 1) return null;
    const end = geometry(s, layout).left;
    return [end[0] - 11, end[1] + HANG - BOX, BOX, BOX];
  },
  bola: (s, layout) => {
    if (s.aparece <= 0.5 || round(s.bolasD) < 1) return null;
    const [x, y] = ballAt(geometry(s, layout).right, 0, 0);
    return [x - BALL, y - BALL, 2 * BALL, 2 * BALL];
  },
};

// Close on one pan: the pan, what it holds and a word written under it.
const VIEW_ABOVE = 16;
const VIEW_BELOW = 10;
const VIEW_SIDE = 3;
function panView(end: [number, number], pan: number): Rect {
  return [end[0] - pan / 2 - VIEW_SIDE, end[1] + HANG - VIEW_ABOVE, pan + 2 * VIEW_SIDE, VIEW_ABOVE + VIEW_BELOW];
}

const views: NonNullable<SceneDef['world']>['views'] = {
  'prato-esquerdo': (s, layout) => panView(geometry(s, layout).left, geometry(s, layout).pan),
  'prato-direito': (s, layout) => panView(geometry(s, layout).right, geometry(s, layout).pan),
};

// One side of the balance: the beam, that pan and its load. The loose balls
// of the left pan go with the left side.
const cuts: NonNullable<SceneDef['world']>['cuts'] = {
  'lado-esquerdo': ['balanca', 'prato-esquerdo', 'caixa'],
  'lado-direito': ['balanca', 'prato-direito', 'bola'],
};

const COLOURS = { ink: '#1f2a37', beam: '#8a5a2b', box: '#3d6fb6', ball: '#d4a017', spot: '#c2416b', soft: '#e9e4d8' };

function draw(s: SceneState, target: DrawTarget): void {
  const { ctx, scale, layout, texts, spots, hidden, cut } = target;
  const kept = cut !== null ? cuts[cut] : undefined;
  const keeps = (id: string) => kept === undefined || kept.includes(id);
  const shows = (id: string) => !hidden.includes(id) && keeps(id);
  const [sx, sy, sw, sh] = stage(layout);
  ctx.save();
  ctx.scale(scale, scale);
  ctx.fillStyle = '#fbf8f1';
  ctx.fillRect(sx, sy, sw, sh);
  ctx.globalAlpha = Math.max(0, Math.min(1, s.aparece));
  const g = geometry(s, layout);
  ctx.lineWidth = 0.8;
  ctx.strokeStyle = COLOURS.beam;
  ctx.fillStyle = COLOURS.beam;
  // Stand and beam.
  if (shows('balanca')) {
    ctx.beginPath();
    ctx.moveTo(g.pivot[0], g.pivot[1]);
    ctx.lineTo(g.pivot[0] - 6, sy + sh - 6);
    ctx.lineTo(g.pivot[0] + 6, sy + sh - 6);
    ctx.closePath();
    ctx.fill();
    ctx.beginPath();
    ctx.moveTo(...g.left);
    ctx.lineTo(...g.right);
    ctx.lineWidth = 1.4;
    ctx.stroke();
  }
  ctx.lineWidth = 0.4;
  for (const [end, id] of [
    [g.left, 'prato-esquerdo'],
    [g.right, 'prato-direito'],
  ] as const) {
    if (!shows(id)) continue;
    const [px, py, pw] = panRect(end, g.pan);
    ctx.beginPath();
    ctx.moveTo(...end);
    ctx.lineTo(px, py);
    ctx.moveTo(...end);
    ctx.lineTo(px + pw, py);
    ctx.stroke();
    ctx.fillRect(px, py, pw, 1.2);
  }
  // Boxes on the left, then its loose balls; balls on the right.
  const boxes = shows('caixa') ? round(s.caixas) : 0;
  ctx.font = `${BOX * 0.7}px Inter, sans-serif`;
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  for (let n = 0; n < boxes; n += 1) {
    const x = g.left[0] - 11 + n * (BOX + 0.6);
    const y = g.left[1] + HANG - BOX;
    ctx.fillStyle = COLOURS.box;
    ctx.fillRect(x, y, BOX, BOX);
    ctx.fillStyle = '#ffffff';
    ctx.fillText(s.mostraPeso > 0.5 ? String(round(s.peso)) : (texts.labels.x ?? 'x'), x + BOX / 2, y + BOX / 2);
  }
  const ball = (x: number, y: number) => {
    ctx.beginPath();
    ctx.arc(x, y, BALL, 0, 2 * Math.PI);
    ctx.fillStyle = COLOURS.ball;
    ctx.fill();
  };
  // The loose balls of the left pan lie on top of the boxes.
  const left = !hidden.includes('bola') && keeps('prato-esquerdo') ? round(s.bolasE) : 0;
  for (let n = 0; n < left; n += 1) {
    const [x, y] = ballAt(g.left, n, -2);
    ball(x, y - (boxes > 0 ? BOX : 0));
  }
  const right = shows('bola') ? round(s.bolasD) : 0;
  // Split into as many groups as there are boxes, drawn or not.
  const groups = round(s.caixas);
  for (let n = 0; n < right; n += 1) {
    const group = groups > 0 ? Math.floor((n * groups) / Math.max(1, right)) : 0;
    const [x, y] = ballAt(g.right, n, group * 1.4 * s.divide);
    ball(x, y);
  }
  ctx.globalAlpha = 1;
  // Pointed-at things: a ring and the thing's word.
  ctx.strokeStyle = COLOURS.spot;
  ctx.fillStyle = COLOURS.spot;
  ctx.lineWidth = 0.5;
  ctx.font = '3px Inter, sans-serif';
  for (const id of spots) {
    const rect = things[id]?.(s, layout);
    if (!rect) continue;
    ctx.strokeRect(rect[0] - 0.5, rect[1] - 0.5, rect[2] + 1, rect[3] + 1);
    const label = labelRect(rect, texts.world?.things[id]?.word ?? id);
    ctx.fillText(texts.world?.things[id]?.word ?? id, label[0] + label[2] / 2, label[1] + label[3] / 2);
  }
  ctx.restore();
}

const voiced = (id: string, dur: number, more: Partial<SceneMoment> = {}): SceneMoment => ({
  id,
  line: id,
  voice: `balanca-${id}`,
  dur,
  asks: [],
  changes: [],
  ...more,
});

function moments(layout: SceneLayout): SceneMoment[] {
  return [
    voiced('inicio', 5, { changes: [{ name: 'aparece', to: 1, start: 0, end: 0.3, ease: 'out' }] }),
    voiced('pratos', 6, { asks: ['porque'] }),
    voiced('tira', 5, { ask: 'tirar', asks: ['um-lado'] }),
    voiced('ficam', 5, {
      asks: ['porque'],
      changes: [
        { name: 'bolasE', to: 0, start: 0, end: 0.1, ease: 'step' },
        { name: 'bolasD', to: 6, start: 0, end: 0.1, ease: 'step' },
      ],
    }),
    // Upright, the pans stand closer and the split needs a moment longer to read.
    voiced('divide', layout.tall ? 8 : 7, {
      changes: [
        { name: 'divide', to: 1, start: { after: 'partes', fallback: 0.4 }, end: 0.7 },
        { name: 'mostraPeso', to: 1, start: { at: 'caixa', fallback: 0.6 }, end: 0.9, ease: 'step' },
      ],
    }),
    voiced('fim', 5),
  ];
}

export const def: SceneDef = {
  key: 'balanca',
  texts: { pt, en },
  inset: [8, 8, 8, 8],
  frames: (layout) => ({ stage: stage(layout) }),
  initial: { aparece: 0, caixas: 3, bolasE: 5, bolasD: 11, peso: 2, mostraPeso: 0, divide: 0, bolaX: 0, bolaY: 0 },
  moments,
  draw,
  interactions: {
    tirar: {
      done: (s) => round(s.bolasE) === 0 && round(s.bolasD) === 6,
      feedback: (s) => (round(s.bolasE) === 0 && round(s.bolasD) === 6 ? 'done' : tilt(s) !== 0 ? 'tilted' : null),
      controls: [
        { id: 'takeLeft', enabled: (s) => round(s.bolasE) > 0, apply: (s) => ({ ...s, bolasE: round(s.bolasE) - 1 }) },
        { id: 'takeRight', enabled: (s) => round(s.bolasD) > 6, apply: (s) => ({ ...s, bolasD: round(s.bolasD) - 1 }) },
      ],
    },
  },
  world: {
    things,
    views,
    cuts,
    counts: {
      caixas: { reach: [1, 4], read: (s) => round(s.caixas), set: (s, v) => ({ ...s, caixas: v }) },
      bolasE: { reach: [0, 9], read: (s) => round(s.bolasE), set: (s, v) => ({ ...s, bolasE: v }) },
      // The right pan never holds fewer balls than the boxes' weight alone.
      bolasD: {
        reach: [0, 14],
        read: (s) => round(s.bolasD),
        set: (s, v) => ({ ...s, bolasD: v }),
        allows: (s) => round(s.bolasD) >= 0,
      },
    },
    measures: {
      esquerdo: weightLeft,
      direito: weightRight,
      diferenca: (s) => weightLeft(s) - weightRight(s),
      inclinacao: tilt,
    },
    point: {
      bounds: [
        [-30, 30],
        [0, 20],
      ],
      length: [0, 32],
      read: (s) => [s.bolaX, s.bolaY],
      set: (s, [x, y]) => ({ ...s, bolaX: x, bolaY: y }),
    },
    answers: {
      porque: { moments: () => [voiced('porque', 5)] },
      'um-lado': {
        moments: () => [
          voiced('um-lado', 6, {
            changes: [
              { name: 'bolasE', to: 2, start: { after: 'lado', fallback: 0.4 }, end: 0.6, ease: 'step' },
              { name: 'bolasE', to: 5, start: 0.9, end: 1, ease: 'step' },
            ],
          }),
        ],
      },
    },
    brief:
      'A two-pan balance. The left pan holds boxes (each weighs two balls, unknown to the student at first) and loose balls; the right pan holds balls. Level when both weigh the same. Views zoom on one pan (prato-esquerdo, prato-direito); cuts show one side only (lado-esquerdo: the left pan with its boxes and loose balls; lado-direito: the right pan with its balls).',
  },
};

// The voice file's shape is held by the content check of the build.
export const voices = voz as unknown as SceneVoices;
