// A saved polynomial guide about p(x) = x² + c − 9 at revision "m1", as
// `open_guide` answers it: two steps over three cases, one of which could
// not be analysed; and guides about a connected group and a plain item.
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

// ---- A connected group and a plain item --------------------------------------

// The group "Lines" (scope s1 at version sv1) of x + y = a and x − y = 1
// with a = 5, and its system y1 in x and y, selected.
const MEMBERS = [
  { itemId: 'i1', versionId: 'v1', authoredText: 'x + y = a' },
  { itemId: 'i2', versionId: 'v2', authoredText: 'x - y = 1' },
];
const GROUP_SYMBOLS = [
  { id: 'sx', name: 'x', role: 'scalar' },
  { id: 'sy', name: 'y', role: 'scalar' },
  { id: 'sa', name: 'a', role: 'scalar' },
];

export function groupDocument(scopeVersionId = 'sv1') {
  const scope = { scopeId: 's1', versionId: scopeVersionId };
  return {
    document: { id: `doc-${scopeVersionId}`, reviewBatchId: null, items: MEMBERS.map(({ itemId, versionId }) => ({ itemId, versionId })), workingStepIds: [] },
    items: MEMBERS.map((member) => ({ ...member, kind: 'relation', contextVersionId: null })),
    selectedItemId: null,
    connected: {
      groups: [{ ref: scope, title: 'Lines', members: MEMBERS.map(({ itemId, versionId }) => ({ itemId, versionId })) }],
      systems: [{ id: 'yv1', systemId: 'y1', scope, unknowns: ['x', 'y'] }],
      selection: { scopeId: 's1', systemId: 'y1', itemId: null },
    },
  };
}

const groupContext = (a: string) => ({
  id: `ctx-${a}`,
  domain: 'real',
  symbols: GROUP_SYMBOLS,
  givenValues: [{ symbolId: 'sa', value: whole(a), sources: [] }],
  assumptions: [],
});

const groupSnapshot = (a: string, values?: unknown) => ({
  context: groupContext(a),
  documentId: 'doc-sv1',
  items: MEMBERS.map((member) => ({ id: member.versionId, itemId: member.itemId, authoredText: member.authoredText })),
  request: { scope: { scopeId: 's1', versionId: 'sv1' }, system: { systemId: 'y1', versionId: 'yv1' }, item: null },
  ...(values ? { values } : {}),
});

const systemAnswer = (x: string, y: string) => ({
  outcome: 'established',
  result: { kind: 'systemSolutions', set: 'affine', unknowns: ['x', 'y'], origin: [whole(x), whole(y)], parameters: [], basis: [] },
});

export const CONNECTED = { id: 'connected-algebra-v1', version: 1 };

export function connectedAttempt() {
  return {
    id: 'g1',
    anchor: { profile: CONNECTED, mathRevisionId: 'sv1', snapshot: groupSnapshot('5') },
    result: {
      title: 'What $a$ does to the lines',
      profile: CONNECTED,
      cases: [
        { id: 'current', label: 'Original context', snapshot: groupSnapshot('5'), diagnostic: null },
        { id: 'c1', label: 'c1', snapshot: groupSnapshot('7', { givenValues: [{ symbolId: 'sa', value: whole('7'), sources: [] }] }), diagnostic: null },
      ],
      steps: [
        {
          id: 's1',
          title: 'Solve the system',
          explanation: 'Both lines meet once.',
          lens: 'solutions',
          operation: { ruleId: 'solve_system', ruleVersion: 1, caseIds: ['current', 'c1'], arguments: {} },
          cards: [
            { label: 'Original context', latex: null, text: null, status: 'passed', prerequisites: [], evidence: systemAnswer('3', '2') },
            { label: 'c1', latex: null, text: null, status: 'passed', prerequisites: [], evidence: systemAnswer('4', '3') },
          ],
          status: 'passed',
          diagnostic: null,
        },
      ],
    },
    status: 'complete',
    diagnostic: null,
  };
}

// The plain item x² − b = 0 (i1 at v1) with b = 4, and a case b = 9.
export const PLAIN_ITEM = { itemId: 'i1', versionId: 'v1' };

export function plainDocument(versionId = 'v1') {
  return {
    document: { id: 'doc1', reviewBatchId: null, items: [{ itemId: 'i1', versionId }], workingStepIds: [] },
    items: [{ itemId: 'i1', versionId, authoredText: 'x^2 - b = 0', kind: 'relation', contextVersionId: 'c1' }],
    selectedItemId: 'i1',
  };
}

const itemSnapshot = (b: number) => ({
  item: { id: 'v1', itemId: 'i1', authoredText: 'x^2 - b = 0', contextVersionId: 'c1' },
  context: {
    id: 'c1',
    domain: 'real',
    symbols: [
      { id: 'sx', name: 'x', role: 'scalar' },
      { id: 'sb', name: 'b', role: 'scalar' },
    ],
    targetSymbolId: 'sx',
    givenValues: [{ symbolId: 'sb', value: whole(String(b)), sources: [] }],
    evaluationArgument: null,
    assumptions: [],
  },
  // The capability draws x² + c − 9 at c = 9 − b.
  capability: { status: 'ready', result: { result: polynomialResult(9 - b) }, diagnostic: null },
});

const solveAnswer = (root: string) => ({
  claim: 'Complete solution set',
  outcome: 'established',
  result: { set: 'finite', domain: 'real', values: [{ exact: `-${root}` }, { exact: root }] },
  witness: { value: whole(root), targetSymbolId: 'sx', premiseResidual: whole('0') },
});

export const SCALAR = { id: 'scalar-algebra-v1', version: 1 };

export function scalarAttempt() {
  return {
    id: 'g1',
    anchor: { profile: SCALAR, mathRevisionId: 'v1', snapshot: { item: itemSnapshot(4).item, context: itemSnapshot(4).context, computed: {} } },
    result: {
      title: 'Where the solutions of $x^2 = b$ go',
      profile: SCALAR,
      cases: [
        { id: 'current', label: 'Original context', snapshot: itemSnapshot(4), diagnostic: null },
        { id: 'b9', label: 'b9', snapshot: itemSnapshot(9), diagnostic: null },
      ],
      steps: [
        {
          id: 's1',
          title: 'Solve for $x$',
          explanation: 'Take square roots.',
          lens: 'roots',
          operation: { ruleId: 'solve', ruleVersion: 1, caseIds: ['current', 'b9'], arguments: {} },
          cards: [
            { label: 'Original context', latex: 'x^{2} - 4 = 0', text: 'Complete solution set', status: 'passed', prerequisites: [], evidence: solveAnswer('2') },
            { label: 'b9', latex: 'x^{2} - 9 = 0', text: 'Complete solution set', status: 'failed', prerequisites: [], evidence: { ...solveAnswer('3'), outcome: 'refuted' } },
          ],
          status: 'unavailable',
          diagnostic: null,
        },
        {
          id: 's2',
          title: 'Compare the cases',
          explanation: 'A larger $b$ lowers the parabola.',
          lens: 'graph',
          operation: { ruleId: 'compare', ruleVersion: 1, caseIds: ['current', 'b9'], arguments: {} },
          cards: [],
          status: 'passed',
          diagnostic: null,
        },
      ],
    },
    status: 'complete',
    diagnostic: null,
  };
}
