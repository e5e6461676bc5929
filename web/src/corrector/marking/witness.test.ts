import { describe, expect, it } from 'vitest';
import { holdsAt, undefinedSide, valueText, witnessPoint } from './witness';

const r = (numerator: string, denominator = '1') => ({ numerator, denominator });

describe('the witness of a line', () => {
  it('reads a value as a text, a number or an exact rational', () => {
    expect([valueText('2'), valueText(3), valueText(r('5', '2')), valueText(r('-1')), valueText(''), valueText(null)]).toEqual([
      '2',
      '3',
      '5/2',
      '-1',
      null,
      null,
    ]);
  });

  it('names every letter of a listed point, else its one value', () => {
    const values = [
      { symbol: 'x', value: r('2') },
      { symbol: 'y', value: r('1') },
    ];
    expect(witnessPoint({ symbol: 'x', value: r('2'), values })).toEqual(['x = 2', 'y = 1']);
    expect(witnessPoint({ symbol: 'x', value: r('5') })).toEqual(['x = 5']);
    // The notebook's own object form is listed by the marker before it is sent.
    expect(witnessPoint({ symbol: '', value: r('5'), values: { 's:x': r('5') } })).toEqual([]);
    expect(witnessPoint(null)).toEqual([]);
  });

  it('says where a side holds and which side has no value', () => {
    expect([holdsAt({ holds: false }), holdsAt({ residual: r('0') }), holdsAt({ left: '4', right: '6' }), holdsAt({ undefined: true })]).toEqual([
      false,
      true,
      false,
      null,
    ]);
    expect(undefinedSide({ above: { undefined: true }, here: { residual: r('0') } })).toBe('above');
    expect(undefinedSide({ above: {}, here: { undefined: true } })).toBe('here');
    expect(undefinedSide({ above: {}, here: {} })).toBeNull();
  });
});
