// "Use in counting": an exact integer reached elsewhere becomes the value of
// a local parameter of a counting item. The student chooses the item and
// the parameter; the counting editor then opens on that item with the
// value as its source, and its review copies the value through the
// operation that produced it.
import { useState } from 'react';
import { useNotebook } from '../../notebook/notebook-context';
import { useLatestRead } from '../../notebook/latest-read';
import type { ItemSummary, MathDocumentView } from '../../notebook/document/types';
import { countingWords as words } from '../../texts/counting-words';
import { Button } from '../../ui/button';
import { FailureLine } from '../connected/parts';
import { CountingEditor } from './CountingEditor';
import { KIND, newCountingDraft, readCountingItem, type SourceValue } from './model';

export function UseInCounting({
  document,
  items,
  source,
  value,
  onDone,
}: {
  document: MathDocumentView;
  items: readonly ItemSummary[];
  // Where the value comes from: the operation of another item and the path
  // of the value in its answer.
  source: Omit<SourceValue, 'parameterId'>;
  value: string;
  onDone: () => void;
}) {
  const { controller, notebookId } = useNotebook();
  const countings = items.filter((entry) => entry.kind === KIND);
  const [itemId, setItemId] = useState(countings[0]?.itemId ?? '');
  const [parameterId, setParameterId] = useState('');
  const [editing, setEditing] = useState(false);
  const summary = countings.find((entry) => entry.itemId === itemId) ?? null;
  const read = useLatestRead(summary ? `${notebookId}:${summary.versionId}` : null, async () =>
    readCountingItem(await controller.call('read_math_item', { notebookId, versionId: summary!.versionId })),
  );
  const counting = read?.value ?? null;
  const specification = counting?.specification ?? null;
  const locals = specification ? specification.parameters.filter((parameter) => counting?.bindings.some((entry) => entry.parameterId === parameter.id && entry.binding.kind === 'local')) : [];
  const chosen = locals.find((parameter) => parameter.id === parameterId) ?? locals[0] ?? null;

  if (countings.length === 0) return <p className="muted">{words.noCountingItems}</p>;
  if (editing && counting && specification && chosen) {
    return (
      <CountingEditor
        document={document}
        start={newCountingDraft({
          specification,
          bindings: counting.bindings,
          replaceItem: counting.itemRef,
          scopeId: counting.scalarScope?.scopeId ?? '',
          sourceValue: { ...source, parameterId: chosen.id },
        })}
        onDone={onDone}
      />
    );
  }
  return (
    <section className="counting-use" aria-label={words.useInCounting}>
      <p>{words.copiedValueIs(value)}</p>
      <label className="field">
        <span>{words.countingItem}</span>
        <select value={itemId} onChange={(event) => setItemId(event.target.value)}>
          {countings.map((entry) => (
            <option key={entry.itemId} value={entry.itemId}>
              {entry.authoredText}
            </option>
          ))}
        </select>
      </label>
      <FailureLine text={read?.failure ?? null} />
      {specification && locals.length === 0 ? <p className="muted">{words.noLocalParameter}</p> : null}
      {locals.length > 0 ? (
        <label className="field">
          <span>{words.receivingParameter}</span>
          <select value={chosen?.id ?? ''} onChange={(event) => setParameterId(event.target.value)}>
            {locals.map((parameter) => (
              <option key={parameter.id} value={parameter.id}>
                {parameter.name}
              </option>
            ))}
          </select>
        </label>
      ) : null}
      <Button size="sm" disabled={!chosen} onClick={() => setEditing(true)}>
        {words.openInEditor}
      </Button>
    </section>
  );
}
