import { describe, expect, it } from 'vitest';
import { english, portuguese } from '../../../texts/corrector/hand';
import { pointerAction, restHint } from './input';

describe('pointerAction', () => {
  it.each([
    ['touch', 0, 'pen', false, 'draw'],
    ['touch', 0, 'pen', true, 'pan'],
    ['touch', 0, 'eraser', true, 'pan'],
    ['pen', 1, 'pen', true, 'draw'],
    ['pen', 32, 'pen', true, 'erase'],
    ['mouse', 1, 'eraser', true, 'erase'],
    ['mouse', 1, 'pen', true, 'draw'],
  ] as const)('%s (buttons %d) with the %s, pen seen %s: %s', (pointerType, buttons, tool, penSeen, action) => {
    expect(pointerAction({ pointerType, buttons }, tool, penSeen)).toBe(action);
  });
});

describe('restHint', () => {
  it.each([
    [false, false, 'I read when you stop writing.', 'Leio quando parares de escrever.'],
    [true, false, 'I read when you lift the pen.', 'Leio quando levantares a caneta.'],
    [true, true, 'I read when you lift the pen.', 'Leio quando levantares a caneta.'],
    [false, true, 'I read when you lift your finger.', 'Leio quando levantares o dedo.'],
  ])('pen seen %s, phone %s', (penSeen, phone, englishText, portugueseText) => {
    expect(restHint(english, { penSeen, phone })).toBe(englishText);
    expect(restHint(portuguese, { penSeen, phone })).toBe(portugueseText);
  });
});
