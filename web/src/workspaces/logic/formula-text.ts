// A formula or term as the service writes it (JSON with symbol ids and
// binder ids) turned back into text with the declared names.
export interface NamedSymbol {
  id: string;
  name: string;
  role: string;
  arity: number;
}

export function formulaText(_formula: unknown, _symbols: readonly NamedSymbol[]): string {
  return '';
}
