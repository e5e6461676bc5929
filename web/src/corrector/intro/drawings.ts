// The film's pictures: every moment drawn from film time alone, in design
// units of a frame that the canvas fits into the stage. A wide stage and a
// tall one each have their own frame and arrangement; the timing is the
// timeline's (player.ts), the look is ours.
import type { IntroWords } from '../../texts/corrector/intro';
import { PART_MARKS, wayAt } from './player';

export type Arrangement = 'wide' | 'tall';

// Below this width-to-height ratio the stage is tall.
export const TALL_BELOW = 0.8;
export const FRAMES: Record<Arrangement, { width: number; height: number }> = {
  wide: { width: 1600, height: 900 },
  tall: { width: 900, height: 1600 },
};

export const arrangementOf = (width: number, height: number): Arrangement =>
  height > 0 && width / height < TALL_BELOW ? 'tall' : 'wide';

export const PAPER = '#f4ead5';
const PAPER_DEEP = '#e8d9b5';
const INK = '#2b2118';
const SOFT_INK = 'rgba(43, 33, 24, 0.55)';
const ACCENT = '#b4441c';
const CHECK = '#1f6f4a';
const FONT = 'Inter, system-ui, sans-serif';
// A scene fades in and out over this many seconds at its edges.
const SCENE_FADE = 0.5;
// Each written line takes this long to be written out.
const WRITING = 1.2;

const clamp01 = (value: number) => Math.min(1, Math.max(0, value));
const ease = (value: number) => {
  const x = clamp01(value);
  return x * x * (3 - 2 * x);
};

function sceneAlpha(t: number, start: number, end: number): number {
  if (t < start - SCENE_FADE || t > end + SCENE_FADE) return 0;
  return clamp01(Math.min((t - start + SCENE_FADE) / SCENE_FADE, (end + SCENE_FADE - t) / SCENE_FADE));
}

interface Stage {
  ctx: CanvasRenderingContext2D;
  width: number;
  height: number;
  tall: boolean;
  words: IntroWords;
  // The opacity the scene is drawn at, which its own fades multiply.
  alpha: number;
}

function text(stage: Stage, value: string, x: number, y: number, size: number, options: { weight?: number; color?: string; align?: CanvasTextAlign } = {}) {
  const { ctx } = stage;
  ctx.font = `${options.weight ?? 500} ${size}px ${FONT}`;
  ctx.fillStyle = options.color ?? INK;
  ctx.textAlign = options.align ?? 'left';
  ctx.textBaseline = 'alphabetic';
  ctx.fillText(value, x, y);
}

// A line of text written out from the left as `progress` goes from 0 to 1.
function writtenLine(stage: Stage, value: string, x: number, y: number, size: number, progress: number, color = INK) {
  if (progress <= 0) return;
  const { ctx } = stage;
  ctx.font = `500 ${size}px ${FONT}`;
  const width = ctx.measureText(value).width;
  ctx.save();
  ctx.beginPath();
  ctx.rect(x - 4, y - size * 1.2, (width + 8) * clamp01(progress), size * 1.6);
  ctx.clip();
  text(stage, value, x, y, size, { color });
  ctx.restore();
}

// A scroll: a sheet between two rolled ends.
function scroll(stage: Stage, x: number, y: number, width: number, height: number) {
  const { ctx } = stage;
  ctx.fillStyle = '#fbf5e6';
  ctx.fillRect(x, y, width, height);
  ctx.strokeStyle = PAPER_DEEP;
  ctx.lineWidth = 3;
  ctx.strokeRect(x, y, width, height);
  ctx.fillStyle = PAPER_DEEP;
  const roll = Math.max(14, height * 0.05);
  ctx.fillRect(x - roll / 2, y - 6, roll, height + 12);
  ctx.fillRect(x + width - roll / 2, y - 6, roll, height + 12);
}

// A seated figure seen from the side, writing: head, back, arm and reed.
function scribe(stage: Stage, x: number, y: number, size: number, t: number) {
  const { ctx } = stage;
  const stroke = Math.sin(t * 7) * size * 0.03;
  ctx.fillStyle = INK;
  ctx.beginPath();
  ctx.arc(x, y - size * 0.9, size * 0.16, 0, Math.PI * 2);
  ctx.fill();
  ctx.beginPath();
  ctx.moveTo(x - size * 0.18, y - size * 0.72);
  ctx.quadraticCurveTo(x - size * 0.34, y - size * 0.2, x - size * 0.3, y);
  ctx.lineTo(x + size * 0.55, y);
  ctx.quadraticCurveTo(x + size * 0.3, y - size * 0.3, x + size * 0.12, y - size * 0.7);
  ctx.closePath();
  ctx.fill();
  ctx.strokeStyle = INK;
  ctx.lineWidth = size * 0.07;
  ctx.lineCap = 'round';
  ctx.beginPath();
  ctx.moveTo(x + size * 0.05, y - size * 0.6);
  ctx.lineTo(x + size * 0.5 + stroke, y - size * 0.32);
  ctx.stroke();
  ctx.strokeStyle = ACCENT;
  ctx.lineWidth = size * 0.025;
  ctx.beginPath();
  ctx.moveTo(x + size * 0.5 + stroke, y - size * 0.32);
  ctx.lineTo(x + size * 0.62 + stroke, y - size * 0.18);
  ctx.stroke();
}

// Short strokes of writing filling a sheet, line after line.
function strokesOfWriting(stage: Stage, x: number, y: number, width: number, lines: number, filled: number) {
  const { ctx } = stage;
  ctx.strokeStyle = SOFT_INK;
  ctx.lineWidth = 3;
  ctx.lineCap = 'round';
  const perLine = 9;
  const shown = Math.floor(filled * lines * perLine);
  ctx.beginPath();
  for (let i = 0; i < shown; i += 1) {
    const line = Math.floor(i / perLine);
    const at = i % perLine;
    const sx = x + (at * width) / perLine;
    const sy = y + line * 26;
    const length = (width / perLine) * (0.45 + ((i * 37) % 10) / 25);
    ctx.moveTo(sx, sy);
    ctx.lineTo(sx + length, sy);
  }
  ctx.stroke();
}

function cover(stage: Stage, t: number) {
  const { width, height } = stage;
  const grow = ease(t / 0.8);
  text(stage, 'Kelvra', width / 2, height * 0.5, stage.tall ? 120 : 140, { weight: 700, align: 'center' });
  stage.ctx.fillStyle = ACCENT;
  const line = (stage.tall ? 420 : 520) * grow;
  stage.ctx.fillRect(width / 2 - line / 2, height * 0.5 + 34, line, 6);
}

function theScribe(stage: Stage, t: number) {
  const { width, height, tall } = stage;
  const local = t - PART_MARKS[1];
  const size = tall ? 300 : 320;
  const x = tall ? width * 0.3 : width * 0.28;
  const y = tall ? height * 0.5 : height * 0.72;
  const sheet = tall
    ? { x: width * 0.12, y: height * 0.56, w: width * 0.76, h: height * 0.2 }
    : { x: width * 0.46, y: height * 0.3, w: width * 0.42, h: height * 0.42 };
  scroll(stage, sheet.x, sheet.y, sheet.w, sheet.h);
  strokesOfWriting(stage, sheet.x + 36, sheet.y + 46, sheet.w - 72, Math.floor((sheet.h - 60) / 26), clamp01(local / 5.2));
  scribe(stage, x, y, size, t);
}

function problem(stage: Stage, t: number) {
  const { width, height, tall, words } = stage;
  const p = words.problem;
  const sheet = tall
    ? { x: width * 0.08, y: height * 0.2, w: width * 0.84, h: height * 0.46 }
    : { x: width * 0.16, y: height * 0.12, w: width * 0.68, h: height * 0.6 };
  scroll(stage, sheet.x, sheet.y, sheet.w, sheet.h);
  const size = tall ? 36 : 42;
  const left = sheet.x + (tall ? 40 : 70);
  const gap = tall ? 120 : 92;
  const top = sheet.y + (tall ? 90 : 80);
  text(stage, stage.words.parts[2], left, top, size * 0.8, { weight: 700, color: ACCENT });
  const lines: [string, number, string][] = [
    [p.statement, 6.8, INK],
    [p.guess, 9.9, INK],
    [p.scale, 12.9, INK],
    [p.answer, 16.6, INK],
    [p.check, 17.8, CHECK],
  ];
  lines.forEach(([value, start, color], i) => writtenLine(stage, value, left, top + gap * (i + 1) * (tall ? 0.62 : 0.9), size, (t - start) / WRITING, color));
  // The guess, counted out: seven marks and their seventh.
  const marks = clamp01((t - 9.9) / 1.5) * 8;
  const { ctx } = stage;
  const markY = sheet.y + sheet.h - (tall ? 60 : 50);
  for (let i = 0; i < Math.floor(marks); i += 1) {
    ctx.fillStyle = i === 7 ? ACCENT : INK;
    ctx.fillRect(sheet.x + sheet.w - (tall ? 380 : 420) + i * 42, markY - 40, 10, 40);
  }
}

// The written sheet passes along a line of hands, from long ago to now.
function handToHand(stage: Stage, t: number) {
  const { width, height, tall, ctx } = stage;
  const local = (t - PART_MARKS[3]) / (PART_MARKS[4] - PART_MARKS[3]);
  const people = 5;
  const span = tall ? height * 0.7 : width * 0.8;
  const start = tall ? height * 0.15 : width * 0.1;
  const position = (i: number) => start + (span * i) / (people - 1);
  for (let i = 0; i < people; i += 1) {
    const along = position(i);
    const x = tall ? width * 0.3 : along;
    const y = tall ? along : height * 0.62;
    const lit = clamp01(local * (people - 1) - i + 1);
    ctx.globalAlpha = stage.alpha * (0.35 + 0.65 * lit);
    ctx.fillStyle = INK;
    ctx.beginPath();
    ctx.arc(x, y - 110, 34, 0, Math.PI * 2);
    ctx.fill();
    ctx.beginPath();
    ctx.moveTo(x - 60, y + 40);
    ctx.quadraticCurveTo(x, y - 90, x + 60, y + 40);
    ctx.fill();
    ctx.globalAlpha = stage.alpha;
  }
  const along = start + span * ease(local);
  const sheetX = tall ? width * 0.52 : along - 70;
  const sheetY = tall ? along - 50 : height * 0.3;
  scroll(stage, sheetX, sheetY, 140, 100);
  strokesOfWriting(stage, sheetX + 16, sheetY + 26, 108, 3, 1);
}

function notAlone(stage: Stage, t: number) {
  const { width, height, tall, ctx } = stage;
  const local = t - PART_MARKS[4];
  const sheet = tall
    ? { x: width * 0.15, y: height * 0.3, w: width * 0.7, h: height * 0.3 }
    : { x: width * 0.3, y: height * 0.18, w: width * 0.4, h: height * 0.5 };
  ctx.fillStyle = '#ffffff';
  ctx.fillRect(sheet.x, sheet.y, sheet.w, sheet.h);
  ctx.strokeStyle = PAPER_DEEP;
  ctx.lineWidth = 3;
  ctx.strokeRect(sheet.x, sheet.y, sheet.w, sheet.h);
  strokesOfWriting(stage, sheet.x + 40, sheet.y + 60, sheet.w - 140, 5, 1);
  const ticks = Math.floor(clamp01(local / 1.6) * 5);
  ctx.strokeStyle = CHECK;
  ctx.lineWidth = 6;
  ctx.beginPath();
  for (let i = 0; i < ticks; i += 1) {
    const x = sheet.x + sheet.w - 70;
    const y = sheet.y + 56 + i * 26;
    ctx.moveTo(x, y - 6);
    ctx.lineTo(x + 9, y + 3);
    ctx.lineTo(x + 26, y - 16);
  }
  ctx.stroke();
}

// The four ways, side by side (wide) or one above the other (tall), each
// lifted in turn.
function fourWays(stage: Stage, t: number) {
  const { width, height, tall, ctx, words } = stage;
  const lit = wayAt(t);
  words.ways.forEach((way, i) => {
    const cardWidth = tall ? width * 0.78 : width * 0.2;
    const cardHeight = tall ? height * 0.15 : height * 0.42;
    const x = tall ? width * 0.11 : width * 0.07 + i * width * 0.225;
    const y = tall ? height * 0.14 + i * height * 0.18 : height * 0.24;
    const on = i === lit;
    const seen = i <= lit || t >= 46;
    ctx.globalAlpha = stage.alpha * (seen ? 1 : 0.45);
    ctx.fillStyle = on ? '#fffaf0' : '#fbf5e6';
    ctx.fillRect(x, y - (on ? 14 : 0), cardWidth, cardHeight);
    ctx.strokeStyle = on ? ACCENT : PAPER_DEEP;
    ctx.lineWidth = on ? 6 : 3;
    ctx.strokeRect(x, y - (on ? 14 : 0), cardWidth, cardHeight);
    const titleY = y - (on ? 14 : 0) + (tall ? 70 : 90);
    text(stage, String(i + 1), x + 28, titleY, tall ? 34 : 40, { weight: 700, color: ACCENT });
    text(stage, way.title, x + (tall ? 80 : 28), tall ? titleY : titleY + 60, tall ? 40 : 36, { weight: 700 });
    if (on || tall) wrapText(stage, way.text, x + (tall ? 80 : 28), tall ? titleY + 46 : titleY + 120, cardWidth - (tall ? 110 : 56), 26);
    ctx.globalAlpha = stage.alpha;
  });
}

function wrapText(stage: Stage, value: string, x: number, y: number, width: number, size: number) {
  const { ctx } = stage;
  ctx.font = `400 ${size}px ${FONT}`;
  let line = '';
  let row = 0;
  for (const word of value.split(' ')) {
    const next = line === '' ? word : `${line} ${word}`;
    if (ctx.measureText(next).width > width && line !== '') {
      text(stage, line, x, y + row * size * 1.35, size, { weight: 400, color: SOFT_INK });
      line = word;
      row += 1;
    } else {
      line = next;
    }
  }
  if (line !== '') text(stage, line, x, y + row * size * 1.35, size, { weight: 400, color: SOFT_INK });
}

// Under the closing elements: the scroll again, quietly.
function theName(stage: Stage, t: number) {
  const { width, height, tall } = stage;
  const open = ease((t - PART_MARKS[9]) / 1.5);
  const w = (tall ? width * 0.8 : width * 0.56) * open;
  const h = tall ? height * 0.36 : height * 0.5;
  scroll(stage, width / 2 - w / 2, height * (tall ? 0.3 : 0.22), w, h);
}

const SCENES: [number, number, (stage: Stage, t: number) => void][] = [
  [0, 0.8, cover],
  [0.8, 6.5, theScribe],
  [6.5, 19, problem],
  [19, 28.4, handToHand],
  [28.4, 30.6, notAlone],
  [30.6, 46.7, fourWays],
  [46.7, 54, theName],
];

// Draws the moment `t` over the whole frame, at `opacity` over what is
// there (a pose fading in over the one before).
export function drawMoment(ctx: CanvasRenderingContext2D, arrangement: Arrangement, t: number, words: IntroWords, opacity = 1): void {
  const { width, height } = FRAMES[arrangement];
  // Drawn whole, the frame lies on the paper its caller laid; a pose fading
  // in covers the one before with paper of its own.
  if (opacity < 1) {
    ctx.globalAlpha = opacity;
    ctx.fillStyle = PAPER;
    ctx.fillRect(0, 0, width, height);
  }
  for (const [start, end, scene] of SCENES) {
    // The cover is there from the first moment, without fading in.
    const alpha = start === 0 && t <= end ? 1 : sceneAlpha(t, start, end);
    if (alpha <= 0) continue;
    const stage: Stage = { ctx, width, height, tall: arrangement === 'tall', words, alpha: opacity * alpha };
    ctx.save();
    ctx.globalAlpha = stage.alpha;
    scene(stage, t);
    ctx.restore();
  }
  ctx.globalAlpha = 1;
}
