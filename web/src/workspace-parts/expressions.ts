// The service's expression trees and domains written out, both as typed
// notation (to edit them again) and as LaTeX (to show them). The function
// and geometry workspaces both write them, so they stand apart from either.
import { functionLatex } from '../notation/latex';
import { isRecord } from '../notebook/service-values';

type Style = 'typed' | 'latex';

// Binding strength: sums, products, powers, atoms.
const SUM = 1;
const PRODUCT = 2;
const POWER = 3;
const ATOM = 4;

// A symbol's name: its id after the scope's prefix.
export const nameOf = (id: string) => id.slice(id.lastIndexOf(':') + 1);

function rationalOf(value: unknown): { numerator: string; denominator: string } | null {
  return isRecord(value) && typeof value.numerator === 'string' && typeof value.denominator === 'string'
    ? { numerator: value.numerator, denominator: value.denominator }
    : null;
}

// What a negative term is the negation of, so that a sum reads a − b.
function negatedOf(expr: unknown): unknown {
  if (!isRecord(expr)) return null;
  if (expr.kind === 'negate') return expr.value;
  const value = expr.kind === 'rational' ? rationalOf(expr.value) : null;
  return value && value.numerator.startsWith('-') ? { ...expr, value: { ...value, numerator: value.numerator.slice(1) } } : null;
}

function written(expr: unknown, style: Style): { text: string; level: number } {
  if (!isRecord(expr)) return { text: '?', level: ATOM };
  const latex = style === 'latex';
  const inner = (value: unknown, level: number) => {
    const part = written(value, style);
    if (part.level >= level) return part.text;
    return latex ? `\\left(${part.text}\\right)` : `(${part.text})`;
  };
  const whole = (value: unknown) => written(value, style).text;
  switch (expr.kind) {
    case 'rational':
    case 'approximate': {
      const value = rationalOf(expr.value);
      if (!value) return { text: '?', level: ATOM };
      const negative = value.numerator.startsWith('-');
      const magnitude = negative ? value.numerator.slice(1) : value.numerator;
      const mark = expr.kind === 'approximate' ? (latex ? '\\approx ' : '') : '';
      const body = value.denominator === '1' ? magnitude : latex ? `\\frac{${magnitude}}{${value.denominator}}` : `${magnitude}/${value.denominator}`;
      const text = `${mark}${negative ? '-' : ''}${body}`;
      return { text, level: negative ? SUM : value.denominator === '1' ? ATOM : PRODUCT };
    }
    case 'pi':
      return { text: latex ? '\\pi' : 'pi', level: ATOM };
    case 'e':
      return { text: 'e', level: ATOM };
    case 'symbol':
      return { text: typeof expr.id === 'string' ? nameOf(expr.id) : '?', level: ATOM };
    case 'negate':
      return { text: `-${inner(expr.value, PRODUCT)}`, level: SUM };
    case 'add': {
      const subtracted = negatedOf(expr.right);
      const right = subtracted ? ` - ${inner(subtracted, PRODUCT)}` : ` + ${inner(expr.right, SUM + 1)}`;
      return { text: `${inner(expr.left, SUM)}${right}`, level: SUM };
    }
    case 'multiply':
      return { text: `${inner(expr.left, PRODUCT)}${latex ? ' \\cdot ' : '*'}${inner(expr.right, PRODUCT + 1)}`, level: PRODUCT };
    case 'divide':
      return latex
        ? { text: `\\frac{${whole(expr.left)}}{${whole(expr.right)}}`, level: PRODUCT }
        : { text: `${inner(expr.left, PRODUCT)}/${inner(expr.right, PRODUCT + 1)}`, level: PRODUCT };
    case 'integerPower':
    case 'positiveRealPower': {
      const exponent = expr.kind === 'integerPower' ? String(expr.exponent) : whole(expr.exponent);
      const simple = /^\d+$/.test(exponent);
      const raised = latex ? `^{${exponent}}` : simple ? `^${exponent}` : `^(${exponent})`;
      return { text: `${inner(expr.base, ATOM)}${raised}`, level: POWER };
    }
    case 'elementaryCall':
    case 'functionCall': {
      const name = typeof expr.function === 'string' ? expr.function : '?';
      if (latex && name === 'sqrt') return { text: `\\sqrt{${whole(expr.argument)}}`, level: ATOM };
      if (latex) return { text: `${functionLatex(name)}\\left(${whole(expr.argument)}\\right)`, level: ATOM };
      return { text: `${name}(${whole(expr.argument)})`, level: ATOM };
    }
    case 'restricted':
      return written(expr.value, style);
    case 'piecewise': {
      const cases = Array.isArray(expr.cases) ? expr.cases.filter(isRecord) : [];
      if (!latex) return { text: cases.map((piece) => whole(piece.value)).join('; '), level: ATOM };
      const rows = cases.map((piece) => `${whole(piece.value)} & ${nameOf(typeof piece.argument === 'string' ? piece.argument : 'x')} \\in ${domainWritten(piece.domain, 'latex')}`);
      return { text: `\\begin{cases} ${rows.join(' \\\\ ')} \\end{cases}`, level: ATOM };
    }
    default:
      return { text: '?', level: ATOM };
  }
}

export const exprText = (expr: unknown) => written(expr, 'typed').text;
export const exprLatex = (expr: unknown) => written(expr, 'latex').text;

function domainWritten(domain: unknown, style: Style): string {
  if (!isRecord(domain)) return '';
  const latex = style === 'latex';
  const intervals = Array.isArray(domain.intervals) ? domain.intervals.filter(isRecord) : [];
  const points = Array.isArray(domain.excludedPoints) ? domain.excludedPoints : [];
  const periodic = Array.isArray(domain.periodicExclusions) ? domain.periodicExclusions.filter(isRecord) : [];
  const whole = (expr: unknown) => written(expr, style).text;
  const pieces = intervals.map((interval) => {
    if (interval.lower == null && interval.upper == null) return latex ? '\\mathbb{R}' : 'R';
    const lower = interval.lower == null ? (latex ? '-\\infty' : '-inf') : whole(interval.lower);
    const upper = interval.upper == null ? (latex ? '\\infty' : 'inf') : whole(interval.upper);
    const open = interval.lowerClosed ? '[' : '(';
    const close = interval.upperClosed ? ']' : ')';
    return latex ? `\\left${open}${lower}, ${upper}\\right${close}` : `${open}${lower}, ${upper}${close}`;
  });
  let text = pieces.length === 0 ? (latex ? '\\varnothing' : 'empty') : pieces.join(latex ? ' \\cup ' : '; ');
  const excluded = [
    ...points.map(whole),
    ...periodic.map((entry) => (latex ? `${whole(entry.offset)} + ${whole(entry.positivePeriod)}\\mathbb{Z}` : `period(${whole(entry.offset)},${whole(entry.positivePeriod)})`)),
  ];
  if (excluded.length > 0) text += latex ? ` \\setminus \\left\\{${excluded.join(', ')}\\right\\}` : `\\{${excluded.join(', ')}}`;
  return text;
}

// A domain as the editor's notation reads it back, and as LaTeX.
export const domainText = (domain: unknown) => domainWritten(domain, 'typed');
export const domainLatex = (domain: unknown) => domainWritten(domain, 'latex');
