// Builds a finite model for the argument's signature without writing JSON:
// the objects by their labels, then for each symbol what it means among
// them (a constant's object, the tuples a predicate holds of, a function's
// value for each argument tuple). Every declared symbol is covered, so the
// model always has the shape the service validates; it can start from a
// model shown in the workspace.
import { useState } from 'react';
import { logicPartsWords as words, logicWords } from '../../texts/logic-words';
import { Button } from '../../ui/button';
import { isRecord, listOf } from '../../notebook/service-values';
import type { NamedSymbol } from './formula-text';
import { argumentTuples } from './ModelView';

export interface ModelDraft {
  labels: string;
  // Per symbol id: the object of a constant or variable, the tuple keys
  // ("0,1") a predicate holds of, a function's value per tuple key.
  objects: Record<string, number>;
  holds: Record<string, string[]>;
  values: Record<string, Record<string, number>>;
}

const tupleKey = (tuple: readonly number[]) => tuple.join(',');
const MAX_OBJECTS = 16;

export function readLabels(text: string): string[] | null {
  const labels = text
    .split(',')
    .map((label) => label.trim())
    .filter((label) => label !== '');
  const distinct = new Set(labels).size === labels.length;
  return labels.length >= 1 && labels.length <= MAX_OBJECTS && distinct ? labels : null;
}

// The draft of a model the service wrote (object indices), or an empty one
// of two objects.
export function draftOfModel(interpretation: unknown, symbols: readonly NamedSymbol[]): ModelDraft {
  const model = isRecord(interpretation) ? interpretation : {};
  const domain = listOf<unknown>(model.domain).map(String);
  const index = (entry: unknown) => (typeof entry === 'number' ? entry : Math.max(0, domain.indexOf(String(entry))));
  const mapOf = (key: string) => (isRecord(model[key]) ? (model[key] as Record<string, unknown>) : {});
  const objects: Record<string, number> = {};
  for (const key of ['constants', 'variables']) for (const [id, value] of Object.entries(mapOf(key))) objects[id] = index(value);
  const holds: Record<string, string[]> = {};
  for (const [id, tuples] of Object.entries(mapOf('predicates'))) holds[id] = listOf<unknown>(tuples).map((tuple) => tupleKey(listOf<unknown>(tuple).map(index)));
  const values: Record<string, Record<string, number>> = {};
  for (const [id, table] of Object.entries(mapOf('functions'))) {
    const entries = listOf<unknown>(table);
    const arity = symbols.find((symbol) => symbol.id === id)?.arity ?? 1;
    values[id] = Object.fromEntries(argumentTuples(domain.length, arity).map((tuple, at) => [tupleKey(tuple), index(entries[at] ?? 0)]));
  }
  return { labels: domain.length > 0 ? domain.join(', ') : 'a, b', objects, holds, values };
}

// The interpretation of a draft: all five parts, every declared symbol in
// its part; an index past the objects falls back to the first object.
export function modelOfDraft(draft: ModelDraft, symbols: readonly NamedSymbol[]): Record<string, unknown> | null {
  const domain = readLabels(draft.labels);
  if (!domain) return null;
  const size = domain.length;
  const within = (value: number | undefined) => (value !== undefined && value < size ? value : 0);
  const part = (role: string, value: (symbol: NamedSymbol) => unknown) =>
    Object.fromEntries(symbols.filter((symbol) => symbol.role === role).map((symbol) => [symbol.id, value(symbol)]));
  return {
    domain,
    constants: part('constant', (symbol) => within(draft.objects[symbol.id])),
    variables: part('freeVariable', (symbol) => within(draft.objects[symbol.id])),
    predicates: part('predicate', (symbol) => {
      const held = new Set(draft.holds[symbol.id] ?? []);
      return argumentTuples(size, symbol.arity).filter((tuple) => held.has(tupleKey(tuple)));
    }),
    functions: part('function', (symbol) => argumentTuples(size, symbol.arity).map((tuple) => within(draft.values[symbol.id]?.[tupleKey(tuple)]))),
  };
}

export function ModelEditor({
  symbols,
  seed,
  busy,
  onEvaluate,
  onSave,
}: {
  symbols: readonly NamedSymbol[];
  // The model to start from; a new seed replaces the draft.
  seed: unknown;
  busy: boolean;
  onEvaluate: (interpretation: Record<string, unknown>) => void;
  onSave: (interpretation: Record<string, unknown>) => void;
}) {
  const [held, setHeld] = useState<{ seed: unknown; draft: ModelDraft }>(() => ({ seed, draft: draftOfModel(seed, symbols) }));
  const draft = held.seed === seed ? held.draft : draftOfModel(seed, symbols);
  const set = (next: ModelDraft) => setHeld({ seed, draft: next });
  const domain = readLabels(draft.labels);
  const model = modelOfDraft(draft, symbols);
  const call = (tuple: readonly number[]) => (tuple.length === 0 ? '' : `(${tuple.map((object) => domain?.[object] ?? '?').join(', ')})`);
  const objectChoice = (value: number, onChoose: (object: number) => void, label: string) => (
    <select aria-label={label} value={domain && value < domain.length ? value : 0} onChange={(event) => onChoose(Number(event.target.value))}>
      {(domain ?? []).map((object, index) => (
        <option key={index} value={index}>
          {object}
        </option>
      ))}
    </select>
  );
  return (
    <fieldset className="logic-model-editor">
      <legend>{words.modelEditor}</legend>
      <label className="field">
        <span>{words.objectLabels}</span>
        <input type="text" value={draft.labels} onChange={(event) => set({ ...draft, labels: event.target.value })} />
      </label>
      {!domain ? <p className="foundation-error">{words.domainShape}</p> : null}
      {symbols.length === 0 ? <p className="muted">{words.noSymbols}</p> : null}
      {domain
        ? symbols.map((symbol) => {
            const size = domain.length;
            if (symbol.role === 'constant' || symbol.role === 'freeVariable') {
              return (
                <p key={symbol.id} className="logic-model-symbol" data-symbol-id={symbol.id}>
                  <code>{symbol.name}</code> ↦{' '}
                  {objectChoice(draft.objects[symbol.id] ?? 0, (object) => set({ ...draft, objects: { ...draft.objects, [symbol.id]: object } }), symbol.name)}
                </p>
              );
            }
            const tuples = argumentTuples(size, symbol.arity);
            if (symbol.role === 'predicate') {
              const held = new Set(draft.holds[symbol.id] ?? []);
              const toggle = (key: string) =>
                set({ ...draft, holds: { ...draft.holds, [symbol.id]: held.has(key) ? [...held].filter((entry) => entry !== key) : [...held, key] } });
              return (
                <p key={symbol.id} className="logic-model-symbol" data-symbol-id={symbol.id}>
                  {tuples.map((tuple) => {
                    const key = tupleKey(tuple);
                    return (
                      <label key={key} className="check-field">
                        <input type="checkbox" checked={held.has(key)} onChange={() => toggle(key)} />
                        {symbol.name}
                        {call(tuple)}
                      </label>
                    );
                  })}
                </p>
              );
            }
            return (
              <p key={symbol.id} className="logic-model-symbol" data-symbol-id={symbol.id}>
                {tuples.map((tuple) => {
                  const key = tupleKey(tuple);
                  const name = `${symbol.name}${call(tuple)}`;
                  return (
                    <span key={key} className="logic-model-value">
                      <code>{name}</code> ={' '}
                      {objectChoice(draft.values[symbol.id]?.[key] ?? 0, (object) => set({ ...draft, values: { ...draft.values, [symbol.id]: { ...draft.values[symbol.id], [key]: object } } }), name)}
                    </span>
                  );
                })}
              </p>
            );
          })
        : null}
      <div className="logic-model-actions">
        <Button size="sm" variant="outline" busy={busy} disabled={!model} onClick={() => model && onEvaluate(model)}>
          {logicWords.evaluateModel}
        </Button>
        <Button size="sm" variant="ghost" busy={busy} disabled={!model} onClick={() => model && onSave(model)}>
          {words.saveInterpretation}
        </Button>
      </div>
    </fieldset>
  );
}
