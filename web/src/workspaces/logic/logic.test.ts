import { describe, expect, it } from 'vitest';
import { logicWords as words } from '../../texts/logic-words';
import {
  citables,
  defaultRoles,
  draftOfLine,
  emptyDraft,
  lineAction,
  linesStatingGoal,
  moveAction,
  parseOccurrences,
  readProof,
  searchSentence,
  termValue,
  truthGrid,
  truthSentence,
  verdicts,
} from './model';

const ref = (id: string) => ({ itemId: id, versionId: `${id}-v` });
const rule = (id: string, citations: number, required: string[] = [], subproofs = 0) => ({ id, citations, subproofs, arguments: { required } });

// ∀x (P(x) → Q(x)), P(c) ⊢ Q(c): line s1 in the root, then a scope b1
// assuming R holding line s2, then line s3 in the root.
function proofAnswer(check: unknown = null) {
  return {
    proof: {
      id: 'p-v2',
      proofId: 'p',
      title: 'An argument',
      premises: [ref('all'), ref('pc')],
      goal: ref('qc'),
      root: { id: 'root', kind: 'root', entries: ['s1', { id: 'b1', kind: 'assumption', assumption: ref('r'), entries: ['s2'] }, 's3'] },
      goalStepId: null,
      models: [],
    },
    steps: ['s1', 's2', 's3'].map((id) => ({ id, conclusion: { ref: ref(`${id}f`) }, rule: { id: 'reiterate' }, logic: { citations: [], subproofs: [], arguments: {} } })),
    items: [
      ['all', 'forall x (P(x) -> Q(x))'],
      ['pc', 'P(c)'],
      ['qc', 'Q(c)'],
      ['r', 'R'],
      ['s1f', 'P(c) -> Q(c)'],
      ['s2f', 'R'],
      ['s3f', 'Q(c)'],
    ].map(([id, text]) => ({ itemId: id, versionId: `${id}-v`, authoredText: text })),
    definitions: {
      rules: [rule('reiterate', 1), rule('implies_elim', 2), rule('forall_elim', 1, ['term']), rule('equality_substitute', 2, ['occurrences']), rule('implies_intro', 0, [], 1)],
    },
    check,
    dependenciesCurrent: true,
    viewState: { generation: 0 },
  };
}

const proof = readProof(proofAnswer())!;

describe('the line action', () => {
  it.each([
    ['0.1;2', [[0, 1], [2]]],
    [' 3 ; 0.0.1 ;', [[3], [0, 0, 1]]],
    ['', []],
    ['0..1', null],
    ['a', null],
  ])('reads the occurrences %j', (text, paths) => {
    expect(parseOccurrences(text)).toEqual(paths);
  });

  it('sends a term as JSON when it parses, else as the text', () => {
    expect(termValue('{"kind":"constant","symbolId":"c"}')).toEqual({ kind: 'constant', symbolId: 'c' });
    expect(termValue('c')).toBe('c');
  });

  it('sends only as many citations as the rule takes, and only its required arguments', () => {
    const draft = { ...emptyDraft('forall_elim'), conclusion: ' P(c) -> Q(c) ', citations: ['premise:all-v', 'premise:pc-v'], term: 'c', parameterId: 'ignored', occurrences: '0' };
    expect(lineAction(proof, draft, 'root')).toEqual({
      ok: true,
      value: {
        kind: 'appendLine',
        blockId: 'root',
        conclusion: 'P(c) -> Q(c)',
        rule: { profile: 'logic-classical-v1', id: 'forall_elim', version: 1 },
        citations: [{ kind: 'premise', itemRef: ref('all') }],
        subproofs: [],
        arguments: { term: 'c' },
      },
    });
  });

  it('reads occurrences with their direction, and refuses an unknown rule or unreadable occurrences', () => {
    const substitute = { ...emptyDraft('equality_substitute'), conclusion: 'x', occurrences: '0.1;2', direction: 'reverse' };
    const built = lineAction(proof, substitute, 'root');
    expect(built.ok && built.value.arguments).toEqual({ occurrences: [[0, 1], [2]], direction: 'reverse' });
    expect(lineAction(proof, { ...substitute, occurrences: '0,1' }, 'root')).toEqual({ ok: false, message: words.occurrencesHint });
    expect(lineAction(proof, emptyDraft('no_such_rule'), 'root')).toEqual({ ok: false, message: words.chooseRule });
  });

  it('revises a line from its own draft, citing its own lines and its subproof', () => {
    const answer: { steps: unknown[] } = proofAnswer();
    answer.steps[2] = {
      id: 's3',
      conclusion: { ref: ref('s3f') },
      rule: { id: 'implies_intro' },
      logic: { citations: [{ kind: 'step', stepId: 's1' }], subproofs: [{ blockId: 'b1', conclusionStepId: 's2' }], arguments: {} },
    };
    const read = readProof(answer)!;
    const draft = draftOfLine(read, 's3');
    expect(draft).toMatchObject({ conclusion: 'Q(c)', rule: 'implies_intro', revising: 's3', citations: ['step:s1'], subproofs: ['b1'] });
    const built = lineAction(read, draft, 'root');
    expect(built.ok && built.value).toMatchObject({ kind: 'reviseLine', stepId: 's3', citations: [], subproofs: [{ blockId: 'b1', conclusionStepId: 's2' }] });
  });
});

describe('revising a line that discharges an object', () => {
  it('shows the object by the name it was opened with, not by its stored id', () => {
    const answer = proofAnswer();
    const object = { id: 'b2', kind: 'arbitrary', parameter: { id: 'obj-1', displayName: 'a' }, entries: [] };
    const read = readProof({
      ...answer,
      proof: { ...answer.proof, root: { ...answer.proof.root, entries: [...answer.proof.root.entries, object, 's4'] } },
      steps: [...answer.steps, { id: 's4', conclusion: { ref: ref('s3f') }, rule: { id: 'forall_intro' }, logic: { citations: [], subproofs: [{ blockId: 'b2' }], arguments: { parameterId: 'obj-1' } } }],
    })!;
    expect(draftOfLine(read, 's4').parameterId).toBe('a');
  });
});

describe('the citable formulas of a scope', () => {
  it('offers the premises, the enclosing assumptions and the visible lines, numbered in document order', () => {
    expect(citables(proof, 'root').map((entry) => entry.label)).toEqual([
      'Premise 1: forall x (P(x) -> Q(x))',
      'Premise 2: P(c)',
      'Line 1: P(c) -> Q(c)',
      'Line 3: Q(c)',
    ]);
    expect(citables(proof, 'b1').map((entry) => entry.label)).toEqual([
      'Premise 1: forall x (P(x) -> Q(x))',
      'Premise 2: P(c)',
      'Assumption: R',
      'Line 1: P(c) -> Q(c)',
      'Line 3: Q(c)',
      'Line 2: R',
    ]);
  });
});

describe('the order of a scope', () => {
  it('moves a line or a scope one place, and not past either end', () => {
    expect(moveAction(proof.root, 'b1', -1)).toEqual({ kind: 'reorderBlock', blockId: 'root', order: ['b1', 's1', 's3'] });
    expect(moveAction(proof.root, 's3', 1)).toBeNull();
    expect(moveAction(proof.root, 's1', -1)).toBeNull();
  });
});

describe('the checks and sentences', () => {
  it('keeps the verdicts of a check of this version only, with each wrong step’s reason', () => {
    const lines = [
      { stepId: 's1', outcome: 'established', diagnostic: null },
      { stepId: 's3', outcome: 'prerequisiteMissing', diagnostic: { code: 'rule_mismatch', message: 'The conclusion, citations or discharged scope do not satisfy this rule.' } },
    ];
    const own = readProof(proofAnswer({ proofRef: { proofId: 'p', versionId: 'p-v2' }, result: { kind: 'logicProofCheck', outcome: 'ruleRejected', lines } }))!;
    expect([...verdicts(own)]).toEqual([
      ['s1', { outcome: 'established', message: null }],
      ['s3', { outcome: 'prerequisiteMissing', message: 'The conclusion, citations or discharged scope do not satisfy this rule.' }],
    ]);
    const older = readProof(proofAnswer({ proofRef: { proofId: 'p', versionId: 'p-v1' }, result: { lines } }))!;
    expect(verdicts(older).size).toBe(0);
  });

  it.each([
    [truthSentence({ outcome: 'established' }), 'Every premise-satisfying assignment satisfies the goal.'],
    [truthSentence({ outcome: 'refuted' }), 'An assignment makes the premises true and the goal false.'],
    [searchSentence({ completedSizes: [1, 2, 3], model: null, stopReason: null }), 'No countermodel within domain sizes 1, 2, 3.'],
    [searchSentence({ completedSizes: [1, 2, 3], model: null, stopReason: 'no_countermodel_within_bounds' }), 'No countermodel within domain sizes 1, 2, 3.'],
    [searchSentence({ completedSizes: [1], model: null, stopReason: 'node budget' }), 'Search stopped: node budget.'],
  ])('says %j', (said, expected) => {
    expect(said).toBe(expected);
  });

  // The service writes each column as hexadecimal digits, four assignments
  // a digit with the lowest bit first; the first atom is the most
  // significant bit of an assignment's number.
  it('draws the truth table from hexadecimal bits, one column a subformula and the premise and goal columns marked', () => {
    const result = {
      atoms: ['p', 'q'],
      columns: [
        { label: 'p', bits: 'c' },
        { label: 'q', bits: 'a' },
        { label: 'p -> q', bits: 'b' },
      ],
      premiseColumns: [2, 0],
      goalColumn: 1,
      assignmentCount: 4,
    };
    expect(truthGrid(result)).toEqual({
      labels: ['p', 'q', 'p -> q'],
      roles: ['premise', 'goal', 'premise'],
      rows: [
        [false, false, true],
        [false, true, true],
        [true, false, false],
        [true, true, true],
      ],
    });
    expect(truthGrid(result, 2)?.rows).toHaveLength(2);
    // Three atoms: two digits, the second holding assignments 4 to 7.
    const three = truthGrid({ columns: [{ label: 'p', bits: '0f' }, { label: 'r', bits: 'aa' }], premiseColumns: [], goalColumn: 1, assignmentCount: 8 });
    expect(three?.rows.map((row) => row.map(Number).join(''))).toEqual(['00', '01', '00', '01', '10', '11', '10', '11']);
  });

  it('gives an argument’s last formula with a meaning the goal, the others premises; outside an argument each is a formula', () => {
    expect(defaultRoles([true, true, false], true)).toEqual(['premise', 'goal', 'keepText']);
    expect(defaultRoles([true, true], false)).toEqual(['formula', 'formula']);
  });
});

describe('the lines that state the goal', () => {
  const every = () => true;
  const withItems = (changes: Record<string, string>, proofChanges: Record<string, unknown> = {}) => {
    const answer = proofAnswer();
    return readProof({
      ...answer,
      proof: { ...answer.proof, ...proofChanges },
      items: answer.items.map((item) => (item.itemId in changes ? { ...item, authoredText: changes[item.itemId] } : item)),
    })!;
  };

  it.each([
    ['a root line written like the goal', withItems({}), every, ['s3']],
    ['the same formula spaced otherwise', withItems({ s3f: ' Q( c ) ' }), every, ['s3']],
    ['a line not established', withItems({}), (stepId: string) => stepId !== 's3', []],
    ['a line inside a scope', withItems({ s2f: 'Q(c)', s3f: 'R' }), every, []],
    ['a proof whose goal line is chosen', withItems({}, { goalStepId: 's1' }), every, []],
    ['an argument without a goal', withItems({}, { goal: null }), every, []],
  ])('%s', (_, read, established, expected) => {
    expect([...linesStatingGoal(read, established)]).toEqual(expected);
  });
});
