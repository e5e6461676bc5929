import { describe, expect, it } from 'vitest';
import { START_A, clampApex, triangleAngles, wholeDegrees } from './triangle-angles';

describe('the proposition triangle', () => {
  it('starts at 67°, 62° and 51°', () => {
    expect(wholeDegrees(triangleAngles(START_A))).toEqual([67, 62, 51]);
  });

  it('shows whole angles that add up to 180° wherever A is dragged', () => {
    for (let x = -50; x <= 450; x += 7) {
      for (let y = -50; y <= 300; y += 11) {
        const a = clampApex({ x, y });
        const exact = triangleAngles(a);
        const shown = wholeDegrees(exact);
        expect(exact[0] + exact[1] + exact[2]).toBeCloseTo(180, 9);
        expect(shown[0] + shown[1] + shown[2]).toBe(180);
        shown.forEach((angle, i) => expect(Math.abs(angle - exact[i])).toBeLessThan(1));
      }
    }
  });
});
