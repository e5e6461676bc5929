// The meaning of logic material: the declared symbols of a signature, each
// with its role and arity, and a formula as the service read it, written
// back in the names of that signature.
import { logicPartsWords, logicWords } from '../../texts/logic-words';
import { isRecord } from '../../notebook/service-values';
import { formulaText, type NamedSymbol } from './formula-text';

export function SignatureView({ symbols }: { symbols: readonly NamedSymbol[] }) {
  if (symbols.length === 0) return null;
  return (
    <div className="logic-signature-view">
      <p className="nb-eyebrow">{logicWords.signature}</p>
      <ul>
        {symbols.map((symbol) => (
          <li key={symbol.id} data-symbol-id={symbol.id}>
            <code>{symbol.name}</code> · {logicWords.roles[symbol.role] ?? symbol.role} · {logicPartsWords.arityOf(symbol.arity)}
          </li>
        ))}
      </ul>
    </div>
  );
}

// The formula a logic item's meaning holds, or nothing for an item without one.
export function FormulaMeaning({ meaning, symbols }: { meaning: unknown; symbols: readonly NamedSymbol[] }) {
  const payload = isRecord(meaning) && isRecord(meaning.payload) ? meaning.payload : null;
  if (!payload || !isRecord(payload.formula)) return null;
  return (
    <p className="logic-formula-meaning">
      {logicPartsWords.formulaMeaning}: <code>{formulaText(payload.formula, symbols)}</code>
    </p>
  );
}
