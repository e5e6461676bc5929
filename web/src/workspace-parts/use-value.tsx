// A value reached elsewhere carried on into a local input of an
// investigation item (a counting parameter, a probability input): the
// student chooses the item and the input, then the domain's editor opens on
// that item with the value as its source, and its review copies the value
// through the operation that produced it.
import { useState, type ReactNode } from 'react';
import { useNotebook } from '../notebook/notebook-context';
import { useLatestRead } from '../notebook/latest-read';
import type { InvestigationItem } from '../notebook/document/domain-item';
import type { ItemRef, ItemSummary, MathDocumentView } from '../notebook/document/types';
import { Button } from '../ui/button';
import { FailureLine } from './parts';

// Where the value comes from: the operation of another item and the path
// of the value in its answer.
export interface ValueSource {
  item: ItemRef;
  operationArguments: Record<string, unknown>;
  resultValuePath: string;
}

export interface LocalInput {
  id: string;
  name: string;
}

export interface UseValueWords {
  heading: string;
  copiedValueIs: (value: string) => string;
  item: string;
  receiving: string;
  noLocal: string;
  noItems: string;
  open: string;
}

// What a domain brings to take a value: its kind of item, read as
// `read_math_item` answers it, the local inputs of such an item, and its
// editor on the item with the value as the source of one input.
export interface ValueTarget<T extends InvestigationItem<unknown, unknown>> {
  kind: string;
  readItem: (answer: unknown) => T | null;
  // In the order the domain's editor shows them.
  locals: (item: T) => LocalInput[];
  words: UseValueWords;
  editor: (item: T, inputId: string, opened: { document: MathDocumentView; source: ValueSource; onDone: () => void }) => ReactNode;
}

export function UseValueIn<T extends InvestigationItem<unknown, unknown>>({
  target,
  document,
  items,
  source,
  value,
  onDone,
}: {
  target: ValueTarget<T>;
  document: MathDocumentView;
  items: readonly ItemSummary[];
  source: ValueSource;
  // The value as the student sees it.
  value: string;
  onDone: () => void;
}) {
  const { kind, readItem, locals, words, editor } = target;
  const { controller, notebookId } = useNotebook();
  const candidates = items.filter((entry) => entry.kind === kind);
  const [itemId, setItemId] = useState(candidates[0]?.itemId ?? '');
  const [inputId, setInputId] = useState('');
  const [editing, setEditing] = useState(false);
  const summary = candidates.find((entry) => entry.itemId === itemId) ?? null;
  const read = useLatestRead(summary ? `${notebookId}:${summary.versionId}` : null, async () =>
    readItem(await controller.call('read_math_item', { notebookId, versionId: summary!.versionId })),
  );
  const item = read?.value ?? null;
  const inputs = item?.specification ? locals(item) : [];
  const chosen = inputs.find((input) => input.id === inputId) ?? inputs[0] ?? null;

  if (candidates.length === 0) return <p className="muted">{words.noItems}</p>;
  if (editing && item && chosen) return <>{editor(item, chosen.id, { document, source, onDone })}</>;
  return (
    <section className="use-value" aria-label={words.heading}>
      <p>{words.copiedValueIs(value)}</p>
      <label className="field">
        <span>{words.item}</span>
        <select value={itemId} onChange={(event) => setItemId(event.target.value)}>
          {candidates.map((entry) => (
            <option key={entry.itemId} value={entry.itemId}>
              {entry.authoredText}
            </option>
          ))}
        </select>
      </label>
      <FailureLine text={read?.failure ?? null} />
      {item?.specification && inputs.length === 0 ? <p className="muted">{words.noLocal}</p> : null}
      {inputs.length > 0 ? (
        <label className="field">
          <span>{words.receiving}</span>
          <select value={chosen?.id ?? ''} onChange={(event) => setInputId(event.target.value)}>
            {inputs.map((input) => (
              <option key={input.id} value={input.id}>
                {input.name}
              </option>
            ))}
          </select>
        </label>
      ) : null}
      <Button size="sm" disabled={!chosen} onClick={() => setEditing(true)}>
        {words.open}
      </Button>
    </section>
  );
}
