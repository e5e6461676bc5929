// The exact solutions of an item as the solver writes them: a rational, or a
// root of a quadratic given by the quadratic formula with its branch.
import { isRational, makeRational, rationalLatex, type Rational } from '../rational';

const parts = (value: Rational): [bigint, bigint] => [BigInt(value.numerator), BigInt(value.denominator)];

export function exactRootLatex(exact: unknown): string {
  if (typeof exact === 'string') return exact;
  if (typeof exact !== 'object' || exact === null) return '';
  const root = exact as Record<string, unknown>;
  if (root.kind === 'rational' && isRational(root.value)) return rationalLatex(root.value);
  if (root.kind === 'quadraticRoot' && isRational(root.a) && isRational(root.b) && isRational(root.c)) {
    const [an, ad] = parts(root.a);
    const [bn, bd] = parts(root.b);
    const [cn, cd] = parts(root.c);
    const discriminant = makeRational(bn * bn * ad * cd - 4n * an * cn * bd * bd, bd * bd * ad * cd);
    const sign = root.branch === 'minus' ? '-' : '+';
    return `\\frac{${rationalLatex(makeRational(-bn, bd))} ${sign} \\sqrt{${rationalLatex(discriminant)}}}{${rationalLatex(makeRational(2n * an, ad))}}`;
  }
  return '';
}
