// The context choices that the review and the item workspace share: the
// number domain and, when several symbols qualify, the target symbol.
import { mathReviewWords as words } from '../../texts/notebook-words';
import type { ContextSymbol } from './types';

export function DomainField({ value, disabled, onChange }: { value: string; disabled?: boolean; onChange: (domain: string) => void }) {
  return (
    <label className="field">
      <span>{words.domain}</span>
      <select value={value} disabled={disabled} onChange={(event) => onChange(event.target.value)}>
        <option value="real">{words.realNumbers}</option>
        <option value="complex">{words.complexNumbers}</option>
      </select>
    </label>
  );
}

export function TargetField({
  symbols,
  value,
  disabled,
  onChange,
}: {
  symbols: readonly ContextSymbol[];
  value: string | null;
  disabled?: boolean;
  onChange: (symbolId: string) => void;
}) {
  if (symbols.length < 2) return null;
  return (
    <label className="field">
      <span>{words.target}</span>
      <select value={value ?? ''} disabled={disabled} onChange={(event) => onChange(event.target.value)}>
        {value === null || value === '' ? <option value="" /> : null}
        {symbols.map((symbol) => (
          <option key={symbol.id} value={symbol.id}>
            {symbol.name}
          </option>
        ))}
      </select>
    </label>
  );
}
