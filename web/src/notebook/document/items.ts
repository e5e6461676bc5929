// The document's item list and the selection commands, which the stage and
// the workspaces share.
import { useEffect, useMemo, useState } from 'react';
import type { CommandAnswer, ViewEditName, ViewPatch } from '../../bridge';
import { errorText } from '../../texts/errors';
import type { NotebookController, ViewAreaName } from '../controller/controller';
import { barCommands, proofIdOf } from './select';
import { readMathDocument, type ItemSummary, type MathDocumentView } from './types';

// The view area each selection command is written to as a view patch.
const VIEW_EDITS: Record<string, ViewAreaName> = {
  set_geometry_view: 'geometry',
  set_algebra_view: 'algebra',
  set_logic_view: 'logic',
  set_data_view: 'data',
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
    const answer: CommandAnswer<'list_math_items'> = await controller.call('list_math_items', { notebookId, documentId, cursor: next });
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

// Sends a choice's commands in order, after the drafts waiting: a view
// patch is written at once, anything else is a mutation.
export async function sendSelection(controller: NotebookController, notebookId: string, commands: [ViewEditName, ViewPatch][]) {
  await controller.flushDrafts(notebookId);
  for (const [command, payload] of commands) {
    const area = VIEW_EDITS[command];
    if (area) {
      controller.editView(notebookId, area, null, payload);
      await controller.flushDrafts(notebookId);
    } else {
      await controller.mutateFor(notebookId, command, payload, true);
    }
  }
}

// After a command that makes an argument, the stage moves to it: the proof
// the document has now and had not before is chosen as the bar would choose
// it, so a construction or a group shown until then gives way.
export async function showNewProof(controller: NotebookController, notebookId: string, before: MathDocumentView | null) {
  const after = readMathDocument(controller.viewOf(notebookId)?.mathDocument);
  if (!after) return;
  const known = new Set((before?.logic.proofs ?? []).map(proofIdOf));
  const created = after.logic.proofs.map(proofIdOf).find((proofId) => proofId !== null && !known.has(proofId));
  if (created) await sendSelection(controller, notebookId, barCommands({ kind: 'proof', proofId: created }));
}
