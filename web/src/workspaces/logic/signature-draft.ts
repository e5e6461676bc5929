// Reads the symbols a draft of formulas uses as declarations.
import type { SymbolDraft } from './model';

export function readDeclarations(_text: string, existing: readonly SymbolDraft[]): SymbolDraft[] {
  return [...existing];
}
