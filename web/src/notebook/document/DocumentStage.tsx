// The stage of a notebook that holds a mathematical document: the item bar
// above the workspace that the current selection chooses.
import { useEffect, useMemo, useState, type ComponentType } from 'react';
import { errorText } from '../../texts/errors';
import { connectedWords, mathDocumentWords as words, mathReviewWords } from '../../texts/notebook-words';
import { Dialog } from '../../frame/Dialog';
import { Button } from '../../ui/button';
import { ConnectEditor } from '../../workspaces/connected/ConnectEditor';
import { ConnectedWorkspace } from '../../workspaces/connected/ConnectedWorkspace';
import { ConstructionEditor, emptyDraft, storedConstructionDraft } from '../../workspaces/geometry/ConstructionEditor';
import { GeometryWorkspace } from '../../workspaces/geometry/GeometryWorkspace';
import { FunctionWorkspace } from '../../workspaces/functions/FunctionWorkspace';
import { NewArgument } from '../../workspaces/logic/ArgumentEditor';
import { FormulaWorkspace } from '../../workspaces/logic/FormulaWorkspace';
import { LogicWorkspace } from '../../workspaces/logic/LogicWorkspace';
import { geometryWords } from '../../texts/geometry-words';
import type { NotebookController } from '../controller/controller';
import { ScalarWorkspace } from './ScalarWorkspace';
import { barCommands, barGroups, barKey, selectWorkspace, type BarEntry } from './select';
import { readMathDocument, type ItemSummary, type MathDocumentView } from './types';

// The workspace of each item family that has one of its own, by item kind.
// A family not listed here says that its workspace is missing.
const FAMILY_WORKSPACES: Record<string, ComponentType<{ controller: NotebookController; notebookId: string; document: MathDocumentView; item: ItemSummary }>> = {
  functionSpec: FunctionWorkspace,
  formula: FormulaWorkspace,
};

// The area of the view patches that carries each selection command.
const VIEW_AREAS: Record<string, string> = {
  set_geometry_view: 'geometry',
  set_algebra_view: 'algebra',
  set_logic_view: 'logic',
};

// The document's items from `cursor` on, page by page.
export async function readItemPages(
  controller: NotebookController,
  notebookId: string,
  documentId: string,
  cursor: number,
): Promise<ItemSummary[]> {
  const items: ItemSummary[] = [];
  let next: number | null = cursor;
  while (next !== null) {
    const answer = (await controller.call('list_math_items', { notebookId, documentId, cursor: next })) as {
      items?: ItemSummary[];
      nextCursor?: number | null;
    };
    items.push(...(Array.isArray(answer?.items) ? answer.items : []));
    next = typeof answer?.nextCursor === 'number' ? answer.nextCursor : null;
  }
  return items;
}

// The document's whole item list: the view's first page, completed with
// `list_math_items` from its cursor whenever the document changes.
export function useDocumentItems(controller: NotebookController, notebookId: string, document: MathDocumentView | null) {
  const [pages, setPages] = useState<{ documentId: string; items: ItemSummary[] } | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const documentId = document?.document.id ?? null;
  const cursor = document?.nextItemCursor ?? null;
  useEffect(() => {
    setFailure(null);
    if (!documentId || cursor === null) return;
    let live = true;
    readItemPages(controller, notebookId, documentId, cursor).then((items) => {
      if (live) setPages({ documentId, items });
    }, (refusal) => {
      if (live) setFailure(errorText(refusal));
    });
    return () => {
      live = false;
    };
  }, [controller, notebookId, documentId, cursor]);

  const items = useMemo(() => {
    const first = document?.items ?? [];
    if (!pages || pages.documentId !== documentId) return first;
    const seen = new Set(first.map((item) => item.itemId));
    return [...first, ...pages.items.filter((item) => !seen.has(item.itemId))];
  }, [document, pages, documentId]);
  return { items, failure };
}

export async function sendSelection(controller: NotebookController, notebookId: string, commands: [string, Record<string, unknown>][]) {
  await controller.flushDrafts(notebookId);
  for (const [command, payload] of commands) {
    const area = VIEW_AREAS[command];
    if (area) {
      controller.editView(notebookId, area, payload);
      await controller.flushDrafts(notebookId);
    } else {
      await controller.mutateFor(notebookId, command, payload, true);
    }
  }
}

// "New construction": the editor opens on the stored draft of a new
// construction, if one waits, else on an empty one.
function NewConstruction({
  controller,
  notebookId,
  document,
  items,
}: {
  controller: NotebookController;
  notebookId: string;
  document: MathDocumentView;
  items: readonly ItemSummary[];
}) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <Button size="sm" variant="outline" onClick={() => setOpen(true)}>
        {geometryWords.newConstruction}
      </Button>
      <Dialog open={open} onOpenChange={setOpen} title={geometryWords.newConstruction} wide>
        {open ? (
          <ConstructionEditor
            controller={controller}
            notebookId={notebookId}
            document={document}
            items={items}
            initial={storedConstructionDraft(controller, notebookId, null) ?? emptyDraft()}
            onDone={() => setOpen(false)}
          />
        ) : null}
      </Dialog>
    </>
  );
}

function ItemBar({
  controller,
  notebookId,
  document,
  items,
  current,
  onFailure,
}: {
  controller: NotebookController;
  notebookId: string;
  document: MathDocumentView;
  items: readonly ItemSummary[];
  current: string;
  onFailure: (text: string | null) => void;
}) {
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
        <ConnectEditor controller={controller} notebookId={notebookId} document={document} items={items} batch={null} onDone={() => setConnecting(false)} />
      </Dialog>
      <NewConstruction controller={controller} notebookId={notebookId} document={document} items={items} />
      <NewArgument controller={controller} notebookId={notebookId} document={document} />
    </div>
  );
}

export function DocumentStage({ controller, notebookId }: { controller: NotebookController; notebookId: string }) {
  const view = controller.viewOf(notebookId);
  const document = useMemo(() => readMathDocument(view?.mathDocument), [view?.mathDocument]);
  const { items, failure: listFailure } = useDocumentItems(controller, notebookId, document);
  const [failure, setFailure] = useState<string | null>(null);
  if (!document) return null;
  const choice = selectWorkspace(document, items);
  const Family = choice.kind === 'family' ? FAMILY_WORKSPACES[choice.family] : undefined;
  const shownFailure = failure ?? listFailure;
  return (
    <div className="math-document">
      {choice.kind !== 'none' ? (
        <ItemBar controller={controller} notebookId={notebookId} document={document} items={items} current={barKey(choice)} onFailure={setFailure} />
      ) : null}
      {shownFailure ? (
        <p role="alert" className="foundation-error">
          {shownFailure}
        </p>
      ) : null}
      {choice.kind === 'none' ? (
        <>
          <p className="muted document-empty">{words.noItem}</p>
          <NewConstruction controller={controller} notebookId={notebookId} document={document} items={items} />
          <NewArgument controller={controller} notebookId={notebookId} document={document} />
        </>
      ) : null}
      {choice.kind === 'scalar' ? (
        <ScalarWorkspace
          key={choice.item.itemId}
          controller={controller}
          notebookId={notebookId}
          document={document}
          items={items}
          item={choice.item}
        />
      ) : null}
      {choice.kind === 'connected' ? (
        <ConnectedWorkspace
          key={choice.scopeId}
          controller={controller}
          notebookId={notebookId}
          document={document}
          choice={choice}
        />
      ) : null}
      {choice.kind === 'construction' ? (
        <GeometryWorkspace
          key={choice.constructionId}
          controller={controller}
          notebookId={notebookId}
          document={document}
          items={items}
          constructionId={choice.constructionId}
        />
      ) : null}
      {Family && choice.kind === 'family' ? <Family key={choice.item.itemId} controller={controller} notebookId={notebookId} document={document} item={choice.item} /> : null}
      {choice.kind === 'proof' ? <LogicWorkspace key={choice.proofId} controller={controller} notebookId={notebookId} document={document} proofId={choice.proofId} /> : null}
      {choice.kind === 'family' && !Family ? (
        <p className="muted">{mathReviewWords.documentWorkspaceMissing}</p>
      ) : null}
    </div>
  );
}
