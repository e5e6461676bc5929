// "Walking the number line", English only: a dot walks three steps to the
// right. A minimal sample scene written for this program.
import type { SceneDef, SceneVoices } from '../../../corrector/scenes/model';
import en from './en.json';
import voz from './voz.json';

export const def: SceneDef = {
  key: 'walk',
  texts: { en },
  inset: [8, 8, 8, 8],
  frames: () => ({ stage: [0, 0, 100, 40] }),
  initial: { at: 0 },
  moments: () => [{ id: 'start', line: 'start', voice: 'walk-start', dur: 4, asks: [], changes: [{ name: 'at', to: 3, start: 0.3, end: 0.9 }] }],
  draw: (state, { ctx, scale }) => {
    ctx.save();
    ctx.scale(scale, scale);
    ctx.fillStyle = '#fbf8f1';
    ctx.fillRect(0, 0, 100, 40);
    ctx.strokeStyle = '#1f2a37';
    ctx.lineWidth = 0.5;
    ctx.beginPath();
    ctx.moveTo(5, 25);
    ctx.lineTo(95, 25);
    for (let n = -4; n <= 4; n += 1) {
      ctx.moveTo(50 + n * 10, 23);
      ctx.lineTo(50 + n * 10, 27);
    }
    ctx.stroke();
    ctx.fillStyle = '#d4a017';
    ctx.beginPath();
    ctx.arc(50 + state.at * 10, 25, 2, 0, 2 * Math.PI);
    ctx.fill();
    ctx.restore();
  },
};

export const voices = voz as unknown as SceneVoices;
