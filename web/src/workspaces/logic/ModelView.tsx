// A finite model drawn: its objects and what each symbol means there.
import type { NamedSymbol } from './formula-text';

export function ModelView(_props: { interpretation: unknown; symbols: readonly NamedSymbol[] }) {
  return null;
}
