import { describe, expect, it } from 'vitest';
import {
  chosenInputs,
  claimRequest,
  factorListText,
  integerReviewRequest,
  lensPatch,
  newIntegerDraft,
  operationArguments,
  readClaimDraft,
  readFactorList,
  readOperationDraft,
  type IntegerLens,
  type IntegerOperation,
} from './model';

const chosen = { a: 'ia', b: 'ib', m: 'im' };

describe('integer operation arguments', () => {
  const draft = (operation: IntegerOperation, change = {}) => ({ ...readOperationDraft({}), operation, ...change });

  it.each<[IntegerOperation, Record<string, unknown>]>([
    ['integer_factorisation', { n: 'ia' }],
    ['integer_primality', { n: 'ia' }],
    ['integer_divisors', { n: 'ia', count: 32, offset: '0' }],
    ['integer_multiples', { n: 'ia', count: 32, offset: '0', start: '-2' }],
    ['integer_euclid', { a: 'ia', b: 'ib' }],
    ['integer_divisibility', { a: 'ia', b: 'ib' }],
    ['integer_division', { a: 'ia', b: 'ib' }],
    ['integer_residue', { a: 'ia', m: 'im' }],
    ['integer_inverse', { a: 'ia', m: 'im' }],
    ['integer_modular', { a: 'ia', b: 'ib', m: 'im', mode: 'add', exponent: '2' }],
    ['integer_linear_congruence', { a: 'ia', b: 'ib', m: 'im', count: 32, offset: '0' }],
  ])('%s reads the inputs and members it takes', (operation, members) => {
    expect(operationArguments(draft(operation), chosen)).toEqual({ ok: true, value: { operation, ...members } });
  });

  it.each(['', '3.5', '-1', '1e2', '12 rows'])('refuses the row count %j', (count) => {
    for (const operation of ['integer_divisors', 'integer_multiples', 'integer_linear_congruence'] as const) {
      expect(operationArguments(draft(operation, { count }), chosen)).toEqual({ ok: false, error: 'Supply a whole row count.' });
    }
  });

  it('sends a row count of digits as a number, the window only where it belongs', () => {
    expect(operationArguments(draft('integer_divisors', { count: ' 256 ', offset: ' 4 ' }), chosen)).toMatchObject({ ok: true, value: { count: 256, offset: '4' } });
    expect(operationArguments(draft('integer_euclid', { count: 'many' }), chosen)).toEqual({ ok: true, value: { operation: 'integer_euclid', a: 'ia', b: 'ib' } });
  });
});

describe('the factor list', () => {
  it.each([
    ['2, 3^2', [{ base: '2', exponent: 1 }, { base: '3', exponent: 2 }], '2¹·3²'],
    ['2^4\n3 ^ 1,5', [{ base: '2', exponent: 4 }, { base: '3', exponent: 1 }, { base: '5', exponent: 1 }], '2⁴·3¹·5¹'],
    ['7^10,', [{ base: '7', exponent: 10 }], '7¹⁰'],
  ])('reads %j', (text, factors, shown) => {
    const read = readFactorList(text);
    expect(read).toEqual({ ok: true, value: factors });
    expect(factorListText(factors)).toBe(shown);
  });

  it.each(['2^x', '2^', '2^-1', 'x^2', '2^1.5', '2 3'])('refuses %j', (text) => {
    expect(readFactorList(text)).toEqual({ ok: false, error: 'Use prime^exponent, separated by commas.' });
  });
});

describe('integer claims', () => {
  const base = { a: 'ia', n: 'ia', b: 'ib', m: 'im', value: '2', q: '', r: '', u: '', v: '', holds: true };

  it.each<[Record<string, string>, Record<string, unknown>]>([
    [{ kind: 'gcd', value: '2' }, {}],
    [{ kind: 'divisibility', value: '2', holds: 'false' }, { holds: false }],
    [{ kind: 'primeFactorisation', value: '2', factors: '2^4, 3, 5', unit: '-1' }, { factors: [{ base: '2', exponent: 4 }, { base: '3', exponent: 1 }, { base: '5', exponent: 1 }], unit: -1 }],
    [{ kind: 'factorProduct', value: '2', factors: '' }, { factors: [], unit: 1 }],
    [{ kind: 'inverse', value: '2', inverse: 'none' }, { candidate: { kind: 'none' } }],
    [{ kind: 'inverse', value: '2' }, { candidate: { kind: 'value', value: '2' } }],
    [{ kind: 'linearCongruenceSolutions', value: '2', solutions: 'empty' }, { candidate: { kind: 'empty' } }],
    [{ kind: 'linearCongruenceSolutions', value: '2', base: '3', period: '7', count: '1' }, { candidate: { kind: 'residueProgression', base: '3', period: '7', count: '1' } }],
  ])('%j adds what its kind needs to the common members', (draft, extra) => {
    expect(claimRequest(readClaimDraft(draft), chosen)).toEqual({ ok: true, value: { ...base, kind: draft.kind, ...extra } });
  });

  it('refuses a factor claim whose list does not read, and names only the inputs chosen', () => {
    expect(claimRequest(readClaimDraft({ kind: 'factorProduct', factors: '2^y' }), chosen)).toEqual({ ok: false, error: 'Use prime^exponent, separated by commas.' });
    const alone = claimRequest(readClaimDraft({ kind: 'gcd' }), { a: 'ia', b: null, m: null });
    expect(alone.ok && Object.keys(alone.value)).not.toContain('b');
  });
});

describe('a change of lens', () => {
  const operationDraft = readOperationDraft({ operation: 'integer_primality' });

  it.each<[IntegerLens, Record<string, unknown>]>([
    ['numbers', { compare: false }],
    ['remainders', { compare: false, operation: 'integer_linear_congruence' }],
    ['connections', { compare: false }],
    ['euclid', { comparisonView: 'euclid', operation: 'integer_euclid' }],
    ['working', { comparisonView: 'working' }],
    ['factors', { operation: 'integer_factorisation' }],
  ])('to %s while comparing', (lens, expected) => {
    const patch = lensPatch({ compare: true, operationDraft }, lens);
    const { operation, ...rest } = expected;
    expect(patch).toEqual({ lens, ...rest, ...(operation ? { operationDraft: { ...operationDraft, operation } } : {}) });
  });

  it('leaves the comparison alone when it is off', () => {
    expect(lensPatch({ compare: false, operationDraft }, 'numbers')).toEqual({ lens: 'numbers' });
  });
});

describe('the chosen inputs and the review request', () => {
  const inputs = [{ id: 'x' }, { id: 'y' }, { id: 'z' }];

  it('keeps chosen inputs the item still declares and falls back to its first three', () => {
    expect(chosenInputs({ a: 'z', b: 'gone' }, inputs)).toEqual({ a: 'z', b: 'y', m: 'z' });
    expect(chosenInputs(null, inputs.slice(0, 1))).toEqual({ a: 'x', b: null, m: null });
  });

  it('sends typed text alone, or structured rows keeping only declared identities', () => {
    expect(integerReviewRequest(newIntegerDraft({ text: 'a = 240, b = 46' }), null)).toEqual({
      name: 'Numbers',
      text: 'a = 240, b = 46',
      sourceRole: 'definition',
      fromDraft: false,
    });
    const draft = newIntegerDraft({
      name: '  Pair ',
      structured: true,
      inputs: [
        { id: 'kept', name: 'a', value: ' 12 ' },
        { id: 'new', name: 'b', value: '' },
        { id: 'link', name: 'c', value: '9', scalarSymbolId: 's:c' },
      ],
    });
    expect(integerReviewRequest(draft, { scopeId: 'g', versionId: 'g1' }, new Set(['kept']))).toMatchObject({
      name: 'Pair',
      inputs: [{ id: 'kept', name: 'a', value: '12' }, { name: 'b', value: null }, { name: 'c', scalarSymbolId: 's:c' }],
      scopeRef: { scopeId: 'g', versionId: 'g1' },
    });
  });
});
