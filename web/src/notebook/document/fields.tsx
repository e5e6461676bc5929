// The context choices that the review and the item workspace share: the
// number domain and, when several symbols qualify, the target symbol. A
// choice starts work; while it works (`busy`) the drop-down keeps the focus
// and takes no other choice.
import { mathReviewWords as words } from '../../texts/notebook-words';
import { busyControl } from '../../ui/button';
import type { ContextSymbol } from './types';

export function DomainField({ value, busy = false, onChange }: { value: string; busy?: boolean; onChange: (domain: string) => void }) {
  return (
    <label className="field">
      <span>{words.domain}</span>
      <select value={value} {...busyControl(busy)} onChange={(event) => onChange(event.target.value)}>
        <option value="real">{words.realNumbers}</option>
        <option value="complex">{words.complexNumbers}</option>
      </select>
    </label>
  );
}

export function TargetField({
  symbols,
  value,
  busy = false,
  onChange,
}: {
  symbols: readonly ContextSymbol[];
  value: string | null;
  busy?: boolean;
  onChange: (symbolId: string) => void;
}) {
  if (symbols.length < 2) return null;
  return (
    <label className="field">
      <span>{words.target}</span>
      <select value={value ?? ''} {...busyControl(busy)} onChange={(event) => onChange(event.target.value)}>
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
