// The inputs of an investigation item whose model declares them (a counting
// model's parameters, a probability model's inputs): a form that sets the
// locally bound ones, each linked one named as such, then every input's
// value as the service worked it out, each selectable.
import { useState } from 'react';
import type { InputValue } from '../notebook/document/domain-item';
import { Button } from '../ui/button';
import type { Binding } from './choices';
import { TextField } from './parts';

// An input the model declares, with the name it shows.
export interface NamedInput {
  id: string;
  name: string;
}

// The binding of the input `id` in the item's context.
export interface BoundInput {
  id: string;
  binding: Binding;
}

export interface InputValuesWords {
  values: string;
  linked: string;
  applyValues: string;
  selectPart: string;
}

export interface InputValuesProps {
  // The item version the fields start from; another version starts them again.
  version: string;
  inputs: readonly NamedInput[];
  bindings: readonly BoundInput[];
  values: Record<string, InputValue>;
  // Typed fields kept over the bindings' values, when the domain keeps them.
  draft?: Record<string, string> | null;
  maxLength: number;
  busy: boolean;
  formClassName: string;
  listClassName: string;
  // Each listed input carries its name as `data-<dataKey>`.
  dataKey: string;
  words: InputValuesWords;
  onDraft?: (fields: Record<string, string>) => void;
  onApply: (fields: Record<string, string>) => void;
  onSelect: (id: string) => void;
}

type ValuesFormProps = Pick<InputValuesProps, 'inputs' | 'bindings' | 'draft' | 'maxLength' | 'busy' | 'words' | 'onDraft' | 'onApply'> & { className: string };

function ValuesForm({ inputs, bindings, draft, maxLength, busy, words, onDraft, onApply, className }: ValuesFormProps) {
  const [fields, setFields] = useState<Record<string, string>>(() => ({
    ...Object.fromEntries(bindings.map((entry) => [entry.id, entry.binding.kind === 'local' ? (entry.binding.value ?? '') : ''])),
    ...(draft ?? {}),
  }));
  const nameOf = (id: string) => inputs.find((input) => input.id === id)?.name ?? id;
  const local = bindings.some((entry) => entry.binding.kind === 'local');
  return (
    <form
      className={className}
      aria-label={words.values}
      onSubmit={(event) => {
        event.preventDefault();
        onApply(fields);
      }}
    >
      {bindings.map((entry) =>
        entry.binding.kind === 'local' ? (
          <TextField
            key={entry.id}
            label={nameOf(entry.id)}
            maxLength={maxLength}
            value={fields[entry.id] ?? ''}
            onChange={(text) => {
              const next = { ...fields, [entry.id]: text };
              setFields(next);
              onDraft?.(next);
            }}
          />
        ) : (
          <p key={entry.id}>
            {nameOf(entry.id)}: <span className="muted">{words.linked}</span>
          </p>
        ),
      )}
      {local ? (
        <Button type="submit" size="sm" variant="outline" busy={busy}>
          {words.applyValues}
        </Button>
      ) : null}
    </form>
  );
}

export function InputValues({ version, values, formClassName, listClassName, dataKey, onSelect, ...form }: InputValuesProps) {
  return (
    <>
      <ValuesForm key={version} className={formClassName} {...form} />
      <ul className={listClassName}>
        {form.inputs.map((input) => {
          const value = values[input.id];
          return (
            <li key={input.id} {...{ [`data-${dataKey}`]: input.name }} data-value={value?.value ?? ''}>
              {input.name} = {value?.value ?? <span className="muted">{value?.diagnostic ?? '?'}</span>}
              <Button size="sm" variant="ghost" onClick={() => onSelect(input.id)}>
                {form.words.selectPart}
              </Button>
            </li>
          );
        })}
      </ul>
    </>
  );
}
