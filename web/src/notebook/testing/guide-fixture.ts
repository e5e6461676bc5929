// A saved polynomial guide about p(x) = x² + c − 9 at revision "m1", as
// `open_guide` answers it: two steps over three cases, one of which could
// not be analysed.
import { polynomialResult, revisionAt, whole } from './tutor-service';

export const POLYNOMIAL = { id: 'polynomial-guide-v1', version: 1 };

const caseAt = (id: string, c: number, label: string) => ({
  id,
  label,
  snapshot: { revision: revisionAt('m1', c), result: polynomialResult(c), evaluation: null },
  diagnostic: null,
});

const GUIDE_CASES = [
  caseAt('current', 0, 'c = 0 · real numbers'),
  caseAt('c4', 4, 'c = 4 · real numbers'),
  {
    id: 'c9',
    label: 'c = 9 · real numbers',
    snapshot: { revision: revisionAt('m1', 9) },
    diagnostic: { code: 'degree_too_high', message: 'This case could not be analysed.' },
  },
];

export const GUIDE_STEPS = [
  {
    id: 's1',
    title: 'Complete the **square**',
    explanation: 'Write $p(x)$ as a square plus a constant.',
    lens: 'forms',
    operation: { ruleId: 'complete_square', ruleVersion: 1, caseIds: ['current'], arguments: {} },
    cards: [
      {
        label: 'Factor the leading coefficient',
        latex: '(1)(x^2+(0)x)+(-9)',
        text: null,
        status: 'passed',
        prerequisites: ['quadratic'],
        evidence: { coefficients: { a: whole('1'), b: whole('0'), constant: whole('-9') } },
      },
    ],
    status: 'passed',
    diagnostic: null,
  },
  {
    id: 's2',
    title: 'Compare values of $c$',
    explanation: 'Raising $c$ lifts the parabola.',
    lens: 'graph',
    operation: { ruleId: 'compare', ruleVersion: 1, caseIds: ['c9', 'current', 'c4'], arguments: {} },
    cards: [{ label: 'Raising c', latex: null, text: 'The vertex moves up.', status: 'explanation', prerequisites: [], evidence: null }],
    status: 'explanation',
    diagnostic: null,
  },
];

export interface AttemptOptions {
  id?: string;
  profile?: { id: string; version: number };
  // The revision the guide was made for ("m1", the service's current one).
  mathRevisionId?: string;
  result?: boolean;
  diagnostic?: unknown;
}

export function guideAttempt(options: AttemptOptions = {}) {
  const profile = options.profile ?? POLYNOMIAL;
  return {
    id: options.id ?? 'g1',
    anchor: { profile, mathRevisionId: options.mathRevisionId ?? 'm1', snapshot: {} },
    result:
      options.result === false
        ? null
        : { title: 'Where the roots of $x^2 - 9$ come from', profile, status: 'passed', cases: GUIDE_CASES, steps: GUIDE_STEPS },
    status: 'complete',
    diagnostic: options.diagnostic ?? null,
  };
}
