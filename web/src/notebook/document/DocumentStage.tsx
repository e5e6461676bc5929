// The stage of a notebook that holds a mathematical document: the item bar
// above the workspace that the current selection chooses.
import { useMemo, useState, type ComponentType, type ReactNode } from 'react';
import { errorText } from '../../texts/errors';
import { connectedWords } from '../../texts/connected-words';
import { mathDocumentWords as words, mathReviewWords } from '../../texts/notebook-words';
import { Dialog } from '../../frame/Dialog';
import { Button } from '../../ui/button';
import { ConnectEditor } from '../../workspaces/connected/ConnectEditor';
import { ConnectedWorkspace } from '../../workspaces/connected/ConnectedWorkspace';
import { CountingWorkspace } from '../../workspaces/counting/CountingWorkspace';
import { DataWorkspace } from '../../workspaces/data/DataWorkspace';
import { ProbabilityWorkspace } from '../../workspaces/probability/ProbabilityWorkspace';
import { GeometryWorkspace } from '../../workspaces/geometry/GeometryWorkspace';
import { FunctionWorkspace } from '../../workspaces/functions/FunctionWorkspace';
import { IntegerWorkspace } from '../../workspaces/integers/IntegerWorkspace';
import { SequenceWorkspace } from '../../workspaces/sequences/SequenceWorkspace';
import { NewArgument } from '../../workspaces/logic/ArgumentEditor';
import { FormulaWorkspace } from '../../workspaces/logic/FormulaWorkspace';
import { LogicWorkspace } from '../../workspaces/logic/LogicWorkspace';
import { useNotebook } from '../notebook-context';
import { sendSelection, useDocumentItems } from './items';
import { StudyContext } from '../../workspace-parts/study';
import { AddMathematics, StudyEditor } from './new-items';
import { ScalarWorkspace } from './ScalarWorkspace';
import { barCommands, barGroups, barKey, selectWorkspace, type BarEntry, type WorkspaceChoice } from './select';
import { readMathDocument, type ItemSummary, type MathDocumentView } from './types';

// The workspace of each item family that has one of its own, by item kind.
// A family not listed here says that its workspace is missing.
const FAMILY_WORKSPACES: Record<string, ComponentType<{ document: MathDocumentView; item: ItemSummary }>> = {
  countingInvestigation: CountingWorkspace,
  dataInvestigation: DataWorkspace,
  probabilityInvestigation: ProbabilityWorkspace,
  functionSpec: FunctionWorkspace,
  formula: FormulaWorkspace,
  integerInvestigation: IntegerWorkspace,
  sequence: SequenceWorkspace,
};

function ItemBar({
  document,
  items,
  current,
  onFailure,
}: {
  document: MathDocumentView;
  items: readonly ItemSummary[];
  current: string;
  onFailure: (text: string | null) => void;
}) {
  const { controller, notebookId } = useNotebook();
  const groups = useMemo(() => barGroups(document, items), [document, items]);
  const entries = useMemo(() => new Map<string, BarEntry>(groups.flatMap((group) => group.entries.map((entry) => [entry.key, entry]))), [groups]);
  const [connecting, setConnecting] = useState(false);
  const choose = (key: string) => {
    const entry = entries.get(key);
    if (!entry) return;
    onFailure(null);
    void sendSelection(controller, notebookId, barCommands(entry.target)).catch((refusal) => onFailure(errorText(refusal)));
  };
  return (
    <div className="item-bar">
      <label className="field item-bar-choice">
        <span>{words.itemBar}</span>
        <select value={current} onChange={(event) => choose(event.target.value)}>
          {current === '' ? <option value="" /> : null}
          {groups.map((group) => (
            <optgroup key={group.label} label={group.label}>
              {group.entries.map((entry) => (
                <option key={entry.key} value={entry.key}>
                  {entry.label}
                </option>
              ))}
            </optgroup>
          ))}
        </select>
      </label>
      <Button size="sm" variant="outline" onClick={() => setConnecting(true)}>
        {connectedWords.connectItems}
      </Button>
      <Dialog open={connecting} onOpenChange={setConnecting} title={connectedWords.connectItems} wide>
        <ConnectEditor document={document} items={items} batch={null} onDone={() => setConnecting(false)} />
      </Dialog>
      <AddMathematics document={document} items={items} />
      <NewArgument document={document} />
    </div>
  );
}

// What every workspace of the stage is given.
interface Stage {
  document: MathDocumentView;
  items: readonly ItemSummary[];
}

type Choices = { [C in WorkspaceChoice as C['kind']]: C };

// What the stage shows for each kind of choice, keyed by it.
const WORKSPACES: { [K in keyof Choices]: (choice: Choices[K], stage: Stage) => ReactNode } = {
  none: (_, stage) => (
    <>
      <p className="muted document-empty">{words.noItem}</p>
      <AddMathematics {...stage} />
      <NewArgument document={stage.document} />
    </>
  ),
  scalar: ({ item }, stage) => <ScalarWorkspace key={item.itemId} {...stage} item={item} />,
  connected: (choice, { document }) => <ConnectedWorkspace key={choice.scopeId} document={document} choice={choice} />,
  construction: ({ constructionId }, stage) => <GeometryWorkspace key={constructionId} {...stage} constructionId={constructionId} />,
  proof: ({ proofId }, { document }) => <LogicWorkspace key={proofId} document={document} proofId={proofId} />,
  family: ({ family, item }, { document }) => {
    const Family = FAMILY_WORKSPACES[family];
    if (!Family) return <p className="muted">{mathReviewWords.documentWorkspaceMissing}</p>;
    return <Family key={item.itemId} document={document} item={item} />;
  },
};

function workspaceOf<K extends keyof Choices>(kind: K, choice: Choices[K], stage: Stage): ReactNode {
  return WORKSPACES[kind](choice, stage);
}

export function DocumentStage() {
  const { controller, notebookId } = useNotebook();
  const view = controller.viewOf(notebookId);
  const document = useMemo(() => readMathDocument(view?.mathDocument), [view?.mathDocument]);
  const { items, failure: listFailure } = useDocumentItems(controller, notebookId, document);
  const [failure, setFailure] = useState<string | null>(null);
  if (!document) return null;
  const choice = selectWorkspace(document, items);
  const shownFailure = failure ?? listFailure;
  return (
    <StudyContext.Provider value={StudyEditor}>
      <div className="math-document">
        {choice.kind !== 'none' ? (
          <ItemBar document={document} items={items} current={barKey(choice)} onFailure={setFailure} />
        ) : null}
        {shownFailure ? (
          <p role="alert" className="foundation-error">
            {shownFailure}
          </p>
        ) : null}
        {workspaceOf(choice.kind, choice, { document, items })}
      </div>
    </StudyContext.Provider>
  );
}
