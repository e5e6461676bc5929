import { describe, expect, it } from 'vitest';
import { studiesAsFunction, studyDraft } from '../../notebook/document/ScalarWorkspace';
import { domainLatex, domainText, exprLatex, exprText } from '../../workspace-parts/expressions';
import {
  DEFAULT_TABLE_ROWS,
  draftFromSpecification,
  keptResultLatex,
  naturalDomainOffer,
  newDraft,
  operationArguments,
  readAnalysis,
  readStudyText,
  specificationRequest,
  storedOperationDraft,
  tableRows,
} from './model';

const q = (numerator: string, denominator = '1') => ({ kind: 'rational', value: { numerator, denominator } });
const x = { kind: 'symbol', id: 'item-1:argument:x' };

describe('studying an item as a function', () => {
  it.each([
    ['f(x) = x^2 - 1', { name: 'f', argument: 'x', body: 'x^2 - 1' }],
    ['g(t) := 2t', { name: 'g', argument: 't', body: '2t' }],
    ['  h ( s )=s+1 ', { name: 'h', argument: 's', body: 's+1' }],
    ['x^2 - 1', { name: 'f', argument: 'x', body: 'x^2 - 1' }],
    // A relation is no definition: the whole text is the body.
    ['x = 3', { name: 'f', argument: 'x', body: 'x = 3' }],
    ['f(x) == 2', { name: 'f', argument: 'x', body: 'f(x) == 2' }],
  ])('reads %j', (text, expected) => {
    expect(readStudyText(text)).toEqual(expected);
  });

  it('is offered for expressions and function definitions of the scalar family only', () => {
    const meaning = (id: string, kind: string) => ({ family: { id, version: 2 }, payload: { kind } });
    expect(
      [meaning('scalar-v1', 'expression'), meaning('scalar-v1', 'functionDefinition'), meaning('scalar-v1', 'relation'), meaning('logic-v1', 'expression'), null].map(
        studiesAsFunction,
      ),
    ).toEqual([true, true, false, false, false]);
  });

  it('starts the editor with the name, the input and the body as its one piece', () => {
    expect(studyDraft('i-1', 'f(x) = x^2 - 1')).toEqual({
      key: 'study:i-1',
      name: 'f',
      argument: 'x',
      pieces: [{ interval: '', expression: 'x^2 - 1' }],
      domain: 'R',
      codomain: 'R',
      givens: '',
      scopeId: '',
    });
  });
});

describe('the specification request', () => {
  it('sends one piece without an interval as the body, several as interval pieces, with the givens by name', () => {
    const single = specificationRequest({ ...newDraft('k', { pieces: [{ interval: ' ', expression: ' x^2 - a ' }] }), givens: 'a = 1\n\n b=pi/2 ' }, { sourceItem: { itemId: 'i', versionId: 'v' } });
    expect(single).toEqual({
      ok: true,
      request: {
        specification: { name: 'f', argument: 'x', domain: 'R', codomain: 'R', expression: 'x^2 - a' },
        givenValues: [
          { name: 'a', value: '1' },
          { name: 'b', value: 'pi/2' },
        ],
        sourceItem: { itemId: 'i', versionId: 'v' },
      },
    });
    const pieces = specificationRequest(newDraft('k', { pieces: [{ interval: '(-inf, 0)', expression: '-x' }, { interval: '[0, inf)', expression: 'x' }] }));
    expect(pieces.ok && pieces.request.specification).toEqual({
      name: 'f',
      argument: 'x',
      domain: 'R',
      codomain: 'R',
      pieces: [
        { domain: '(-inf, 0)', expression: '-x' },
        { domain: '[0, inf)', expression: 'x' },
      ],
    });
  });

  it.each([
    ['a given without a value', { givens: 'a =' }, 'Write “a =” as name = exact value.'],
    ['a second piece without an interval', { pieces: [{ interval: '[0, 1]', expression: 'x' }, { interval: '', expression: '1' }] }, 'Give every piece an interval and an expression.'],
  ])('refuses %s', (_case, change, error) => {
    expect(specificationRequest({ ...newDraft('k'), ...change })).toEqual({ ok: false, error });
  });
});

describe('expressions and domains from the service', () => {
  // √(x + 1) on [−1, ∞) less the point 3, and (x − 1/2)² · π.
  const root = { kind: 'elementaryCall', function: 'sqrt', argument: { kind: 'add', left: x, right: q('1') } };
  const domain = { intervals: [{ lower: q('-1'), upper: null, lowerClosed: true, upperClosed: false }], excludedPoints: [q('3')], periodicExclusions: [] };
  const square = { kind: 'multiply', left: { kind: 'integerPower', base: { kind: 'add', left: x, right: { kind: 'negate', value: q('1', '2') } }, exponent: 2 }, right: { kind: 'pi' } };

  it('writes them as the editor reads them back and as LaTeX', () => {
    expect([exprText(root), exprLatex(root)]).toEqual(['sqrt(x + 1)', '\\sqrt{x + 1}']);
    const less = { kind: 'add', left: x, right: q('-3', '2') };
    expect([exprText(less), exprLatex(less)]).toEqual(['x - 3/2', 'x - \\frac{3}{2}']);
    expect([exprText(square), exprLatex(square)]).toEqual(['(x - 1/2)^2*pi', '\\left(x - \\frac{1}{2}\\right)^{2} \\cdot \\pi']);
    expect(domainText(domain)).toBe('[-1, inf)\\{3}');
    expect(domainLatex(domain)).toBe('\\left[-1, \\infty\\right) \\setminus \\left\\{3\\right\\}');
    expect(domainText({ intervals: [{ lower: null, upper: null }] })).toBe('R');
    expect(domainText({ intervals: [] })).toBe('empty');
  });

  it('gives a stored specification back to the editor, pieces included', () => {
    const spec = {
      name: 'g',
      argument: 'item-1:argument:x',
      body: { kind: 'piecewise', cases: [{ argument: 'item-1:argument:x', domain, value: root }] },
      domain,
      codomain: { intervals: [{ lower: null, upper: null }] },
    };
    expect(draftFromSpecification('item:item-1', spec)).toMatchObject({
      name: 'g',
      argument: 'x',
      pieces: [{ interval: '[-1, inf)\\{3}', expression: 'sqrt(x + 1)' }],
      domain: '[-1, inf)\\{3}',
      codomain: 'R',
    });
  });
});

describe('the domain offered after a review', () => {
  const whole = { intervals: [{ lower: null, upper: null }], excludedPoints: [], periodicExclusions: [] };
  const fromOne = { intervals: [{ lower: q('1'), upper: null, lowerClosed: true, upperClosed: false }], excludedPoints: [], periodicExclusions: [] };
  const analysis = (outcome: string, expressionDomain: unknown) => ({
    ...readAnalysis({ totality: { outcome, detail: '' } }),
    expressionDomain,
  });
  it.each([
    ['refuted, where the expression is defined', analysis('refuted', fromOne), whole, fromOne],
    ['unavailable, where the expression is defined', analysis('unavailable', fromOne), whole, fromOne],
    ['established', analysis('established', fromOne), fromOne, null],
    ['refuted, with no such set found', analysis('refuted', null), whole, null],
    ['unavailable, the declared domain already', analysis('unavailable', fromOne), fromOne, null],
  ])('%s', (_, found, declared, offered) => {
    expect(naturalDomainOffer(found, declared)).toEqual(offered);
  });
  it('is written as the editor reads a domain back', () => {
    expect(domainText(fromOne)).toBe('[1, inf)');
  });
});

describe('the workspace requests', () => {
  it('reads the rows field as its non-empty lines', () => {
    expect(tableRows(' 0 \n\npi/6\n   \n3*pi/2\n')).toEqual(['0', 'pi/6', '3*pi/2']);
    expect(tableRows(DEFAULT_TABLE_ROWS.join('\n'))).toEqual(['0', 'pi/6', 'pi/2', 'pi', '3*pi/2', '2*pi']);
    expect(tableRows('')).toEqual([]);
  });

  it.each([
    [{ operation: 'evaluate', input: ' pi/6 ' }, { ok: true, arguments: { input: 'pi/6' } }],
    [{ operation: 'evaluate', input: ' ' }, { ok: false, error: 'Enter an exact input.' }],
    [{ operation: 'inverse' }, { ok: true, arguments: { ontoDeclaredCodomain: true } }],
    [{ operation: 'levelRoots', level: '0' }, { ok: true, arguments: { level: '0', window: '[0,2*pi)' } }],
    [{ operation: 'levelRoots', level: '1', window: '[0, 1]' }, { ok: true, arguments: { level: '1', window: '[0, 1]' } }],
    [{ operation: 'unknown' }, { ok: true, arguments: { input: 'x' } }],
  ])('builds the arguments of %j', (stored, expected) => {
    const draft = storedOperationDraft({ input: 'x', ...stored });
    expect(operationArguments(draft)).toEqual(expected);
  });
});

describe('a result kept in Working', () => {
  const shown = (latex: string) => ({ latex });
  it.each([
    ['an inverse', { notation: '\\sqrt{x + 1}' }, '\\sqrt{x + 1}'],
    ['level roots', { set: 'finite', formattedValues: [shown('1'), shown('-1')] }, 'x = 1,\\; -1'],
    ['no level roots', { set: 'empty', formattedValues: [] }, '\\varnothing'],
    ['an evaluation', { status: 'exact', input: shown('2'), value: shown('3') }, '2 \\mapsto 3'],
    ['a table, less its undefined rows', { rows: [{ status: 'exact', input: shown('0'), value: shown('-1') }, { status: 'undefined', input: shown('-1') }] }, '0 \\mapsto -1'],
    ['a range', { range: { intervals: [{ lower: q('-1'), upper: null, lowerClosed: true }] } }, '\\left[-1, \\infty\\right)'],
  ])('shows %s, listed alone or stored under its value', (_case, result, latex) => {
    expect([keptResultLatex(result), keptResultLatex({ value: result })]).toEqual([latex, latex]);
  });
});
