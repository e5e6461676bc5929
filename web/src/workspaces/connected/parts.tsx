// What the connected panels share: one action at a time with its failure
// line, and a list of choices ticked on and off.
import { useState } from 'react';
import { errorText } from '../../texts/errors';

export function useWork() {
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const work = async (action: () => Promise<unknown>) => {
    setBusy(true);
    setFailure(null);
    try {
      await action();
    } catch (refusal) {
      setFailure(errorText(refusal));
    } finally {
      setBusy(false);
    }
  };
  return { busy, failure, setFailure, work };
}

export function FailureLine({ text }: { text: string | null }) {
  return text ? (
    <p role="alert" className="foundation-error">
      {text}
    </p>
  ) : null;
}

export function CheckList<T>({
  legend,
  entries,
  keyOf,
  labelOf,
  chosen,
  onChosen,
  className,
}: {
  legend: string;
  entries: readonly T[];
  keyOf: (entry: T) => string;
  labelOf: (entry: T) => string;
  chosen: readonly string[];
  onChosen: (chosen: string[]) => void;
  className?: string;
}) {
  return (
    <fieldset className={className}>
      <legend>{legend}</legend>
      {entries.map((entry) => {
        const key = keyOf(entry);
        return (
          <label key={key} className="check-field">
            <input
              type="checkbox"
              checked={chosen.includes(key)}
              onChange={(event) => onChosen(event.target.checked ? [...chosen, key] : chosen.filter((entry) => entry !== key))}
            />
            {labelOf(entry)}
          </label>
        );
      })}
    </fieldset>
  );
}
