import { describe, expect, it } from 'vitest';
import type { ItemSummary } from './types';
import { NOT_A_NUMBER } from '../rational';
import { compareCandidates, evidenceLines, keepCheckedSolutions, workingRulePayload, type EvidencePart } from './working';

const rational = (numerator: string) => ({ kind: 'rational', value: { denominator: '1', numerator } });

// The solve answer of x^2 - 9 = 0 as the service writes it.
const solved = {
  domain: 'real',
  kind: 'solutions',
  set: '\\left\\{-3, 3\\right\\}',
  targetSymbolId: 's:x',
  values: [
    { exact: rational('-3'), multiplicity: 1 },
    { exact: rational('3'), multiplicity: 1 },
  ],
};

describe('the solution set kept in Working', () => {
  it('keeps the whole answer when nothing is left out and drops only the values left out', () => {
    expect(keepCheckedSolutions(solved, [])).toEqual(solved);
    // The checkbox's value may be written with its members in another order.
    const withoutMinusThree = keepCheckedSolutions(solved, [{ value: { numerator: '-3', denominator: '1' }, kind: 'rational' }]);
    expect(withoutMinusThree).toEqual({ ...solved, values: [solved.values[1]] });
    expect(keepCheckedSolutions(solved, [rational('-3'), rational('3')])?.values).toEqual([]);
    expect(solved.values).toHaveLength(2);
  });

  it('answers null for an answer without solution values', () => {
    expect(keepCheckedSolutions(null, [])).toBeNull();
    expect(keepCheckedSolutions({ kind: 'scalar', exact: { numerator: '1', denominator: '1' } }, [])).toBeNull();
  });
});

describe('the statements an item can be compared with', () => {
  const item = (itemId: string, contextVersionId: string | null): ItemSummary => ({
    itemId,
    versionId: `${itemId}-v`,
    authoredText: itemId,
    kind: 'relation',
    functionDomain: null,
    contextVersionId,
  });

  it('are the other items of the same recorded context', () => {
    const items = [item('a', 'c1'), item('b', 'c1'), item('c', 'c2'), item('d', null)];
    expect(compareCandidates(items, items[0]).map((entry) => entry.itemId)).toEqual(['b']);
    expect(compareCandidates([...items, item('e', null)], items[3])).toEqual([]);
  });
});

describe('a stored check read as text', () => {
  // What follows the reason of a check the exact arithmetic could not weigh:
  // Kelvra's limit, the step left unchecked, right or wrong.
  const LIMIT = "Kelvra can't weigh this exactly yet, so it could not check the step: that is its limit, and the step may be right or wrong.";
  const whole = (numerator: string) => ({ numerator, denominator: '1' });
  // The item's context knows its own symbol; a step of another item names
  // one of that item's scope.
  const nameOf = (symbolId: string) => (symbolId === 's:x' ? 'x' : undefined);
  const shown = (evidence: unknown) => {
    const read = evidenceLines(evidence, nameOf);
    const text = (parts: EvidencePart[]) => parts.map((part) => (typeof part === 'string' ? part : `[${part.tex}]`)).join('');
    return [read.outcome, ...read.lines.map(text)];
  };

  it.each([
    ['an established equivalence', { outcome: 'established', claim: 'Equivalent solution sets in this context' }, ['Checked', 'Equivalent solution sets in this context']],
    [
      // A residual of 0 written with another denominator still holds.
      'a counterexample where the premise holds',
      {
        outcome: 'refuted',
        claim: 'The proposed equivalence',
        witness: { targetSymbolId: 's:x', value: whole('2'), premiseResidual: { numerator: '0', denominator: '3' }, conclusionResidual: whole('-1') },
      },
      ['Counterexample found', 'The proposed equivalence', 'At x=2, the premise holds and the conclusion does not hold'],
    ],
    [
      // Opened from another item's Working: the letter, never the scope's id.
      "a counterexample of another item's step",
      {
        outcome: 'refuted',
        witness: { targetSymbolId: '6758e0fe-5a1c-4f0e-9d3b-2c7a1e0b9f42:x', value: whole('2'), premiseResidual: whole('0'), conclusionResidual: whole('3') },
      },
      ['Counterexample found', 'At x=2, the premise holds and the conclusion does not hold'],
    ],
    [
      'a counterexample where only the conclusion holds',
      {
        outcome: 'refuted',
        witness: { targetSymbolId: 's:x', value: { numerator: '-1', denominator: '2' }, premiseResidual: whole('4'), conclusionResidual: whole('0') },
      },
      ['Counterexample found', 'At x=-1/2, the premise does not hold and the conclusion holds'],
    ],
    [
      'an incomplete solution set',
      {
        outcome: 'refuted',
        claim: 'Complete solution set',
        witness: {
          missingSolution: { exact: rational('-3'), multiplicity: 1 },
          substitution: { argument: whole('-3'), left: whole('0'), right: whole('0'), residual: whole('0'), targetSymbolId: 's:x' },
          completeSolutionSet: { ...solved, set: 'finite' },
        },
      },
      [
        'Counterexample found',
        'Complete solution set',
        'The answer omits [-3].',
        'Substitution in the original equation gives 0=0 .',
        '[\\left\\{-3, 3\\right\\}]',
      ],
    ],
    [
      'a check that needs context',
      { outcome: 'prerequisiteMissing', diagnostic: { code: 'scope_required', message: 'Give the item a context.' } },
      ['Context needed', 'Give the item a context.'],
    ],
    [
      // No check ran: the record still holds its operation's id as the claim.
      'a check that could not run',
      {
        outcome: 'unavailable',
        claim: 'check_identity',
        operation: { id: 'check_identity', version: 1 },
        diagnostic: { code: 'degree_unavailable', message: 'One original side exceeds the current polynomial view.' },
      },
      [
        'Check unavailable',
        'One original side exceeds the current polynomial view.',
        LIMIT,
      ],
    ],
    [
      'a step after a logarithm',
      { outcome: 'unavailable', diagnostic: { code: 'real_value', message: 'This line is worth a real number.' } },
      [
        'Check unavailable',
        'This line is worth a real number.',
        LIMIT,
      ],
    ],
    [
      'a step after a root of a letter',
      { outcome: 'unavailable', diagnostic: { code: 'root_unavailable', message: 'This root is a real number.' } },
      ['Check unavailable', 'This root is a real number.', LIMIT],
    ],
    [
      // A reason that is no limit of the arithmetic says nothing of one.
      'a check that could not compare the lines',
      { outcome: 'unavailable', diagnostic: { code: 'check_unavailable', message: 'These lines cannot be compared.' } },
      ['Check unavailable', 'These lines cannot be compared.'],
    ],
    [
      'a check that ran under its operation',
      { outcome: 'established', claim: 'Equivalent form in the recorded domain', operation: { id: 'factor', version: 1 } },
      ['Checked', 'Equivalent form in the recorded domain'],
    ],
    ['an unknown outcome', { outcome: 'later' }, ['Check unavailable']],
  ])('%s', (_, evidence, lines) => {
    expect(shown(evidence)).toEqual(lines);
  });
});

describe('the rule sent with a step', () => {
  it('is null, a term, or a multiplier read exactly, and a multiplier that is no number is refused', () => {
    expect(workingRulePayload('', 'ignored')).toEqual({ ok: true, rule: null });
    expect(workingRulePayload('add_both_sides', '3x')).toEqual({ ok: true, rule: { id: 'add_both_sides', version: 1, arguments: { term: '3x' } } });
    expect(workingRulePayload('multiply_both_sides', '-0.5')).toEqual({
      ok: true,
      rule: { id: 'multiply_both_sides', version: 1, arguments: { value: { numerator: '-1', denominator: '2' } } },
    });
    expect(workingRulePayload('multiply_both_sides', 'two')).toEqual({ ok: false, error: NOT_A_NUMBER });
  });
});
