// The new-item editors of the domain workspaces and the "Add mathematics"
// menu that starts them. Each editor has one place, so that one stored
// draft is never edited twice at once: the family's tab of the
// interpretation area, which can start from the expression draft, and for
// a construction its dialog on the stage. The menu brings that place into
// view rather than opening an editor of its own.
import { createContext, useContext, useMemo, useRef, useState } from 'react';
import { Dialog } from '../../frame/Dialog';
import { Menu } from '../../frame/Menu';
import { countingWords } from '../../texts/counting-words';
import { dataWords } from '../../texts/data-words';
import { functionsWords } from '../../texts/functions-words';
import { geometryWords } from '../../texts/geometry-words';
import { mathDocumentWords as words } from '../../texts/notebook-words';
import { integersWords } from '../../texts/integers-words';
import { sequencesWords } from '../../texts/sequences-words';
import { probabilityWords } from '../../texts/probability-words';
import { Button } from '../../ui/button';
import { documentIdOf } from './commands';
import { CountingEditor } from '../../workspaces/counting/CountingEditor';
import { newCountingDraft } from '../../workspaces/counting/model';
import { DataEditor } from '../../workspaces/data/DataEditor';
import { newDataDraft, type DataDraft } from '../../workspaces/data/model';
import { FunctionEditor } from '../../workspaces/functions/FunctionEditor';
import { newDraft as newFunctionDraft } from '../../workspaces/functions/model';
import { ConstructionEditor, emptyDraft, storedConstructionDraft } from '../../workspaces/geometry/ConstructionEditor';
import { IntegerEditor } from '../../workspaces/integers/IntegerEditor';
import { newIntegerDraft } from '../../workspaces/integers/model';
import { ProbabilityEditor } from '../../workspaces/probability/ProbabilityEditor';
import { copyDraft, empiricalDraft, newProbabilityDraft, type ProbabilityDraft } from '../../workspaces/probability/model';
import { SequenceEditor } from '../../workspaces/sequences/SequenceEditor';
import { newSequenceDraft } from '../../workspaces/sequences/model';
import type { Study, StudyProps } from '../../workspace-parts/study';
import { useNotebook } from '../notebook-context';
import type { ItemSummary, MathDocumentView } from './types';

// The menu's options, in its order.
export const NEW_ITEM_FAMILIES = ['data', 'probability', 'counting', 'numbers', 'sequence', 'function', 'construction'] as const;
export type NewItemFamily = (typeof NEW_ITEM_FAMILIES)[number];
// The families whose editor is a tab of the interpretation area.
export type AreaEditorFamily = Exclude<NewItemFamily, 'construction'>;

export const newItemLabels: Record<NewItemFamily, string> = {
  data: dataWords.data,
  probability: probabilityWords.probability,
  counting: countingWords.counting,
  numbers: integersWords.numbers,
  sequence: sequencesWords.sequence,
  function: functionsWords.function,
  construction: geometryWords.construction,
};

// A new function drafted from the interpretation area, stored under its own
// key so that a study of an item does not take it up.
const NEW_FUNCTION_KEY = 'new';

// The editor of a new item of the family, as its interpretation tab shows
// it; a data table starts from the expression draft.
// `onDone` says whether the editor made an item: an item used leaves the
// document another version than the one the editor opened on, a cancel the
// same.
export function AreaEditor({ family, document, onDone: finished }: { family: AreaEditorFamily; document: MathDocumentView | null; onDone: (made: boolean) => void }) {
  const { controller, notebookId } = useNotebook();
  const openedOn = useRef(documentIdOf(controller.viewOf(notebookId)));
  const onDone = () => finished(documentIdOf(controller.viewOf(notebookId)) !== openedOn.current);
  switch (family) {
    case 'data':
      return <DataEditor document={document} start={newDataDraft({ text: controller.draft(notebookId, 'expression')?.text ?? '' })} onDone={onDone} />;
    case 'probability':
      return <ProbabilityEditor document={document} start={newProbabilityDraft()} onDone={onDone} />;
    case 'counting':
      return <CountingEditor document={document} start={newCountingDraft()} onDone={onDone} />;
    case 'numbers':
      return <IntegerEditor document={document} start={newIntegerDraft()} onDone={onDone} />;
    case 'sequence':
      return <SequenceEditor document={document} start={newSequenceDraft()} onDone={onDone} />;
    case 'function':
      return <FunctionEditor document={document} start={newFunctionDraft(NEW_FUNCTION_KEY)} onDone={onDone} />;
  }
}

// Where a study starts its editor; null when its answer reads as none.
function studyStart(study: Study): { family: 'probability'; draft: ProbabilityDraft } | { family: 'data'; draft: DataDraft } | null {
  switch (study.kind) {
    case 'probabilityCopy': {
      const made = copyDraft(study.answer, null);
      return made ? { family: 'probability', draft: made.draft } : null;
    }
    case 'empiricalProbability': {
      const draft = empiricalDraft(study.answer);
      return draft ? { family: 'probability', draft } : null;
    }
    case 'trialsAsData':
      return { family: 'data', draft: newDataDraft({ runId: study.runId }) };
  }
}

// The editor a workspace's study opens, in its dialog: what the stage
// provides to the workspaces as their study dialog.
export function StudyEditor({ study, title, document, onDone }: StudyProps) {
  const start = useMemo(() => (study ? studyStart(study) : null), [study]);
  return (
    <Dialog open={start !== null} onOpenChange={(open) => (open ? null : onDone())} title={title} wide>
      {start?.family === 'probability' ? <ProbabilityEditor document={document} start={start.draft} onDone={onDone} /> : null}
      {start?.family === 'data' ? <DataEditor document={document} start={start.draft} onDone={onDone} /> : null}
    </Dialog>
  );
}

// What the workspace does when the menu asks for an editor of the
// interpretation area: shows that tab. Absent outside a workspace, where
// the menu offers only what the stage opens itself.
export const ShowAreaEditorContext = createContext<((family: AreaEditorFamily) => void) | null>(null);

// "Add mathematics": the stage's menu of new items.
export function AddMathematics({ document, items }: { document: MathDocumentView | null; items: readonly ItemSummary[] }) {
  const { controller, notebookId } = useNotebook();
  const showAreaEditor = useContext(ShowAreaEditorContext);
  const [constructing, setConstructing] = useState(false);
  const options = NEW_ITEM_FAMILIES.flatMap((family) => {
    if (family === 'construction') return [{ label: newItemLabels[family], act: () => setConstructing(true) }];
    return showAreaEditor ? [{ label: newItemLabels[family], act: () => showAreaEditor(family) }] : [];
  });
  return (
    <>
      <Menu
        label={words.addMathematics}
        groups={[options]}
        trigger={(props) => (
          <Button {...props} size="sm" variant="outline">
            {words.addMathematics}
          </Button>
        )}
      />
      {/* A new construction opens on its stored draft, if one waits. */}
      <Dialog open={constructing} onOpenChange={setConstructing} title={geometryWords.newConstruction} wide>
        {constructing ? (
          <ConstructionEditor
            document={document}
            items={items}
            initial={storedConstructionDraft(controller, notebookId, null) ?? emptyDraft()}
            onDone={() => setConstructing(false)}
          />
        ) : null}
      </Dialog>
    </>
  );
}
