// "Use in probability": an exact number reached elsewhere becomes the value
// of a local input of a probability item, through the probability editor
// opened on that item.
import { probabilityWords as words } from '../../texts/probability-words';
import type { ValueTarget } from '../../workspace-parts/use-value';
import { ProbabilityEditor } from './ProbabilityEditor';
import { KIND, declaredInputs, newProbabilityDraft } from './model';
import { readProbabilityItem, type ProbabilityItem } from '../../workspace-parts/probability-model';

export const probabilityTarget: ValueTarget<ProbabilityItem> = {
  kind: KIND,
  readItem: readProbabilityItem,
  // The inputs bound locally, named as the editor names them.
  locals: (probability) =>
    (probability.specification ? declaredInputs(probability.specification) : [])
      .filter((input) => probability.bindings.some((entry) => entry.inputId === input.id && entry.binding.kind === 'local'))
      .map((input) => ({ id: input.id, name: input.label })),
  words: words.useValue,
  editor: (probability, inputId, { document, source, onDone }) => (
    <ProbabilityEditor
      document={document}
      start={newProbabilityDraft({
        specification: probability.specification ?? undefined,
        bindings: probability.bindings,
        replaceItem: probability.itemRef,
        scopeId: probability.scalarScope?.scopeId ?? '',
        sourceValue: { ...source, inputId },
      })}
      onDone={onDone}
    />
  ),
};
