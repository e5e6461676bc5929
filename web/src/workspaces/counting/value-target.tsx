// "Use in counting": an exact integer reached elsewhere becomes the value of
// a local parameter of a counting item, through the counting editor opened
// on that item.
import { countingWords as words } from '../../texts/counting-words';
import type { ValueTarget } from '../../workspace-parts/use-value';
import { CountingEditor } from './CountingEditor';
import { KIND, newCountingDraft, readCountingItem, type CountingItem } from './model';

export const countingTarget: ValueTarget<CountingItem> = {
  kind: KIND,
  readItem: readCountingItem,
  // The parameters bound locally.
  locals: (counting) =>
    (counting.specification?.parameters ?? []).filter((parameter) =>
      counting.bindings.some((entry) => entry.parameterId === parameter.id && entry.binding.kind === 'local'),
    ),
  words: words.useValue,
  editor: (counting, parameterId, { document, source, onDone }) => (
    <CountingEditor
      document={document}
      start={newCountingDraft({
        specification: counting.specification ?? undefined,
        bindings: counting.bindings,
        replaceItem: counting.itemRef,
        scopeId: counting.scalarScope?.scopeId ?? '',
        sourceValue: { ...source, parameterId },
      })}
      onDone={onDone}
    />
  ),
};
