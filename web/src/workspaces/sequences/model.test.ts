import { describe, expect, it } from 'vitest';
import {
  comparedSequences,
  formulaRequest,
  newSequenceDraft,
  plainIdentityLatex,
  readFormulaOutcome,
  readTermValue,
  readSequenceView,
  sequenceReviewRequest,
  termsRequest,
} from './model';

describe('compared sequences', () => {
  const candidates = ['s1', 's2', 's3', 's4', 's5'].map((itemId) => ({ itemId }));

  it('reads only the first three of those chosen that are still in the document', () => {
    expect(comparedSequences(['s2', 's3', 's4', 's5'], candidates, 'self')).toEqual(['s2', 's3', 's4']);
    expect(comparedSequences(['gone', 'self', 's5', 's1'], candidates, 'self')).toEqual(['s5', 's1']);
  });
});

describe('the window of terms', () => {
  it.each([
    [{ from: '', count: '8' }],
    [{ from: '0', count: '' }],
    [{ from: '1.5', count: '8' }],
    [{ from: '0', count: '-2' }],
  ])('refuses %j', (window) => {
    expect(termsRequest(window)).toEqual({ ok: false, error: 'Choose an integer first index and row count.' });
  });

  it('reads the terms from the first index, the stored window defaulting to it', () => {
    expect(termsRequest(readSequenceView({}, 1).window)).toEqual({ ok: true, value: { operation: 'sequence_terms', fromIndex: 1, count: 8 } });
  });
});

describe('formula checks', () => {
  it.each([
    ['term', 'declaredDomain', undefined],
    ['term', 'finiteRange', { fromIndex: 2, count: 5 }],
    ['prefixSum', 'finiteRange', { fromCount: 2, count: 5 }],
  ] as const)('a %s claim over %s', (claim, scope, range) => {
    const built = formulaRequest({ claim, candidate: ' 2n + 1 ', scope, from: '2', count: '5' });
    expect(built).toEqual({ ok: true, value: { operation: 'check_sequence_formula', claim, candidate: '2n + 1', scope, ...(range ? { range } : {}) } });
  });

  it('reads the induction step of an established check and where a refuted one fails', () => {
    const established = readFormulaOutcome({
      kind: 'formulaCheck',
      outcome: 'established',
      conclusion: { candidateLatex: '2n+1' },
      certificate: { step: { identityLatex: 'a_{n+1}=2(n+1)+1', outcome: 'established' } },
    });
    expect(established).toMatchObject({ outcome: 'established', step: 'a_{n+1}=2(n+1)+1', counterexampleIndex: null });
    const refuted = readFormulaOutcome({ kind: 'formulaCheck', outcome: 'refuted', conclusion: {}, counterexample: { index: 0 } });
    expect(refuted).toMatchObject({ outcome: 'refuted', counterexampleIndex: 0 });
  });
});

describe('a certificate identity written in plain text', () => {
  it.each([
    ['P(m+1)-P(m)=a_(first+m)', 1, 'P(m+1)-P(m)=a_{1+m}'],
    ['P(m+1)-P(m)=a_(first+m)', 0, 'P(m+1)-P(m)=a_{m}'],
    ['P(m+1)-P(m)=a_(first+m)', null, 'P(m+1)-P(m)=a_{n_0+m}'],
    ['q^(m+1)=q*q^m', 3, 'q^{m+1}=q\\cdot q^m'],
  ] as const)('%s from index %s is typeset as %s', (identity, first, latex) => {
    expect(plainIdentityLatex(identity, first)).toBe(latex);
  });

  it('shows the candidate and the terms without the brackets that change nothing', () => {
    const result = { kind: 'formulaCheck', outcome: 'established', conclusion: { candidateLatex: '\\left(2\\cdot \\left(m\\right)^{2}+m\\right)' }, certificate: {} };
    expect(readFormulaOutcome(result)?.candidateLatex).toBe('2\\cdot m^{2}+m');
    expect(readTermValue({ status: 'exact', latex: '\\left(3+4\\cdot n\\right)' }).latex).toBe('3+4\\cdot n');
  });

  it('shows the step of a sum check with the sequence first index, never the word', () => {
    const result = { kind: 'formulaCheck', outcome: 'established', conclusion: {}, certificate: { step: { identity: 'P(m+1)-P(m)=a_(first+m)' } } };
    expect(readFormulaOutcome(result, 2)?.step).toBe('P(m+1)-P(m)=a_{2+m}');
  });
});

describe('the review request', () => {
  it('sends the indices as numbers, null for an unbounded sequence, and the named parameters', () => {
    const draft = newSequenceDraft({ text: 'a_0 = 1; a_{n+1} = a_n + c', parameters: [{ name: 'c', value: ' 2 ' }, { name: ' ', value: '9' }] });
    expect(sequenceReviewRequest(draft, null)).toEqual({
      ok: true,
      value: { name: 'a', index: 'n', first: 0, last: null, mode: 'recurrence', text: 'a_0 = 1; a_{n+1} = a_n + c', parameters: [{ name: 'c', value: '2' }] },
    });
    expect(sequenceReviewRequest(newSequenceDraft({ first: '-1', unbounded: false, last: '5' }), null)).toMatchObject({ ok: true, value: { first: -1, last: 5 } });
    // A function's rule replaces the typed definition's form.
    const copied = sequenceReviewRequest(newSequenceDraft({ sourceFunction: { itemId: 'f', versionId: 'fv' } }), null);
    expect(copied.ok && copied.value).toMatchObject({ sourceFunction: { itemId: 'f', versionId: 'fv' } });
    expect(copied.ok && 'mode' in copied.value).toBe(false);
  });

  it.each([
    [{ first: '' }, 'Choose the starting index.'],
    [{ first: '9007199254740993' }, 'Choose the starting index.'],
    [{ unbounded: false, last: '' }, 'Choose an integer final index.'],
    [{ unbounded: false, last: '2.0' }, 'Choose an integer final index.'],
  ])('refuses %j', (change, error) => {
    expect(sequenceReviewRequest(newSequenceDraft(change), null)).toEqual({ ok: false, error });
  });
});
