// A formula or term as the service writes it (JSON with symbol ids and
// binder ids) turned back into text with the declared names, in the
// symbols the formula reader accepts, so that a shown formula can be
// typed again as it reads.
import { isRecord, listOf, textOr } from '../../notebook/service-values';

export interface NamedSymbol {
  id: string;
  name: string;
  role: string;
  arity: number;
}

// The symbols of a signature as the service lists them.
export function readSymbols(value: unknown): NamedSymbol[] {
  return listOf<unknown>(value)
    .filter(isRecord)
    .map((symbol) => ({
      id: textOr(symbol.id),
      name: textOr(symbol.name, textOr(symbol.id)),
      role: textOr(symbol.role),
      arity: typeof symbol.arity === 'number' ? symbol.arity : 0,
    }));
}

const CONNECTIVES: Record<string, string> = { and: '∧', or: '∨', implies: '→', iff: '↔' };
const QUANTIFIERS: Record<string, string> = { forall: '∀', exists: '∃' };

type Names = (id: string) => string;

function termOf(term: unknown, symbol: Names, bound: Map<string, string>): string {
  if (!isRecord(term)) return '?';
  const id = textOr(term.id);
  switch (term.kind) {
    case 'variable':
      return bound.get(id) ?? id;
    case 'parameter':
      return id;
    case 'constant':
      return symbol(textOr(term.symbolId));
    case 'apply':
      return `${symbol(textOr(term.symbolId))}(${listOf<unknown>(term.arguments)
        .map((argument) => termOf(argument, symbol, bound))
        .join(', ')})`;
    default:
      return '?';
  }
}

function formulaOf(formula: unknown, symbol: Names, bound: Map<string, string>, nested: boolean): string {
  if (!isRecord(formula)) return '?';
  const kind = textOr(formula.kind);
  if (kind === 'truth') return '⊤';
  if (kind === 'falsity') return '⊥';
  if (kind === 'predicate') {
    const args = listOf<unknown>(formula.arguments);
    const name = symbol(textOr(formula.symbolId));
    return args.length === 0 ? name : `${name}(${args.map((argument) => termOf(argument, symbol, bound)).join(', ')})`;
  }
  if (kind === 'equal') return `${termOf(formula.left, symbol, bound)} = ${termOf(formula.right, symbol, bound)}`;
  if (kind === 'not') return `¬${formulaOf(formula.body, symbol, bound, true)}`;
  if (kind in CONNECTIVES) {
    const text = `${formulaOf(formula.left, symbol, bound, true)} ${CONNECTIVES[kind]} ${formulaOf(formula.right, symbol, bound, true)}`;
    return nested ? `(${text})` : text;
  }
  if (kind in QUANTIFIERS) {
    const name = textOr(formula.displayName, textOr(formula.binderId));
    const inner = new Map(bound).set(textOr(formula.binderId), name);
    const body = formula.body;
    // A binary body is bracketed so that the quantifier's reach is seen.
    const text = `${QUANTIFIERS[kind]}${name} ${formulaOf(body, symbol, inner, true)}`;
    return nested ? `(${text})` : text;
  }
  return '?';
}

const namesOf = (symbols: readonly NamedSymbol[]): Names => {
  const names = new Map(symbols.map((entry) => [entry.id, entry.name]));
  return (id) => names.get(id) ?? id;
};

export const formulaText = (formula: unknown, symbols: readonly NamedSymbol[]): string => formulaOf(formula, namesOf(symbols), new Map(), false);

export const termText = (term: unknown, symbols: readonly NamedSymbol[]): string => termOf(term, namesOf(symbols), new Map());
