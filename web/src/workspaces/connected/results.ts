// What a connected operation's answer shows: its result as one formula, and
// the row operations of a solved system, line by line.
import { solutionSetLatex } from '../../notebook/document/working';
import { isRational, makeRational, rationalLatex, type Rational } from '../../notebook/rational';
import { isRecord } from '../../notebook/service-values';

// A group symbol id is the group id, a colon and the letter; a function's
// argument ends in ":bound:" and its name. People read the last part.
export function symbolName(symbolId: string): string {
  const at = symbolId.lastIndexOf(':');
  return at < 0 ? symbolId : symbolId.slice(at + 1);
}

// The operation's own result inside a whole answer record, or the value
// itself when it is already one.
function innerResult(value: unknown): Record<string, unknown> | null {
  if (!isRecord(value)) return null;
  // A whole answer names its profile and outcome beside the result.
  if ('result' in value && ('outcome' in value || 'profile' in value)) return isRecord(value.result) ? value.result : null;
  return value;
}

const ZERO: Rational = { numerator: '0', denominator: '1' };

// origin + Σ s_j · direction_j, written as people write a parametrised value.
function parametrisedLatex(origin: Rational, terms: { coefficient: Rational; name: string }[]): string {
  let text = origin.numerator === '0' && terms.some((term) => term.coefficient.numerator !== '0') ? '' : rationalLatex(origin);
  for (const { coefficient, name } of terms) {
    if (coefficient.numerator === '0') continue;
    const negative = coefficient.numerator.startsWith('-');
    const magnitude = negative ? makeRational(-BigInt(coefficient.numerator), BigInt(coefficient.denominator)) : coefficient;
    const factor = magnitude.numerator === '1' && magnitude.denominator === '1' ? '' : rationalLatex(magnitude);
    const parameter = name.replace(/_(\d+)$/, '_{$1}');
    if (text === '') text = `${negative ? '-' : ''}${factor}${parameter}`;
    else text += ` ${negative ? '-' : '+'} ${factor}${parameter}`;
  }
  return text;
}

function systemLatex(result: Record<string, unknown>): string | null {
  if (result.set === 'empty') return '\\varnothing';
  const unknowns = Array.isArray(result.unknowns) ? result.unknowns.filter((entry): entry is string => typeof entry === 'string') : [];
  const origin = Array.isArray(result.origin) ? result.origin : [];
  if (unknowns.length === 0 || origin.length !== unknowns.length || !origin.every(isRational)) return null;
  const basis = (Array.isArray(result.basis) ? result.basis : []).filter(Array.isArray) as unknown[][];
  const parameters = (Array.isArray(result.parameters) ? result.parameters : []).map((entry, index) =>
    isRecord(entry) && typeof entry.name === 'string' ? entry.name : `s_${index + 1}`,
  );
  return unknowns
    .map((unknown, index) => {
      const terms = basis.map((direction, at) => ({
        coefficient: isRational(direction[index]) ? (direction[index] as Rational) : ZERO,
        name: parameters[at] ?? `s_${at + 1}`,
      }));
      return `${symbolName(unknown)} = ${parametrisedLatex(origin[index] as Rational, terms)}`;
    })
    .join(',\\; ');
}

function solutionsLatex(result: Record<string, unknown>): string | null {
  const target = typeof result.targetSymbolId === 'string' ? symbolName(result.targetSymbolId) : null;
  const set = solutionSetLatex(result);
  if (set === null) return null;
  return target ? `${target} \\in ${set}` : set;
}

// The result as one LaTeX formula; null when it has no formula of its own
// (a check, or a record without a result).
export function connectedResultLatex(answer: unknown): string | null {
  const result = innerResult(answer);
  if (!result) return null;
  if (result.kind === 'systemSolutions') return systemLatex(result);
  if (typeof result.notation === 'string' && result.notation !== '') return result.notation;
  if (result.kind === 'solutions') return solutionsLatex(result);
  if (result.kind === 'cases' && Array.isArray(result.cases)) {
    const cases = result.cases.filter(isRecord).map((entry) => {
      const value = connectedResultLatex(entry.result) ?? '';
      const conditions = (Array.isArray(entry.conditions) ? entry.conditions : [])
        .map((condition) => (isRecord(condition) && typeof condition.notation === 'string' ? condition.notation : ''))
        .filter((text) => text !== '');
      return conditions.length > 0 ? `${value} & ${conditions.join(',\\; ')}` : value;
    });
    return cases.length > 0 ? `\\begin{cases} ${cases.join(' \\\\ ')} \\end{cases}` : null;
  }
  return null;
}

const row = (index: unknown) => `R_{${typeof index === 'number' ? index + 1 : '?'}}`;

// The elimination's steps as formulas: rows are counted from 1 for people.
export function rowOperationLines(answer: unknown): string[] {
  const result = innerResult(answer);
  if (!result || !Array.isArray(result.rowOperations)) return [];
  return result.rowOperations.filter(isRecord).map((operation) => {
    if (operation.kind === 'swap' && Array.isArray(operation.rows)) return `${row(operation.rows[0])} \\leftrightarrow ${row(operation.rows[1])}`;
    if (operation.kind === 'scale' && isRational(operation.value)) {
      // A pivot that is already 1 is recorded as a scale by 1: nothing to show.
      if (operation.value.numerator === '1' && operation.value.denominator === '1') return '';
      return `${row(operation.row)} \\to ${rationalLatex(operation.value)}\\,${row(operation.row)}`;
    }
    if (operation.kind === 'add' && isRational(operation.factor)) {
      const factor = operation.factor;
      const negative = factor.numerator.startsWith('-');
      const magnitude = negative ? makeRational(-BigInt(factor.numerator), BigInt(factor.denominator)) : factor;
      const shown = magnitude.numerator === '1' && magnitude.denominator === '1' ? '' : `${rationalLatex(magnitude)}\\,`;
      return `${row(operation.row)} \\to ${row(operation.row)} ${negative ? '-' : '+'} ${shown}${row(operation.from)}`;
    }
    return '';
  }).filter((line) => line !== '');
}

// The service's check of a solved system speaks of a parametrisation; a
// system with one solution has none, so that check is told in `single`.
export function verificationLine(answer: unknown, single: string): string | null {
  const result = innerResult(answer);
  if (typeof result?.verification !== 'string') return null;
  const unique = result.kind === 'systemSolutions' && result.set === 'affine' && Array.isArray(result.parameters) && result.parameters.length === 0;
  return unique ? single : result.verification;
}
