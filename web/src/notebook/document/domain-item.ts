// What the domain workspaces and editors read alike: the item as
// `read_math_item` answers it, its view in the domain's view state with the
// patches not yet sent laid over it, an editor's stored review draft, and a
// selected part of an operation's result.
import type { NotebookController } from '../controller/controller';
import { useLatestRead, type LatestRead } from '../latest-read';
import type { useChannelResults } from '../latest-run';
import { isRecord, listOf, textOr, textOrNull } from '../service-values';
import type { DomainViewState, ItemRef, ItemSource, ItemSummary } from './types';

export function useDomainItem<T>(
  controller: NotebookController,
  notebookId: string,
  item: ItemSummary,
  documentId: string,
  readItem: (answer: unknown) => T | null,
): LatestRead<T | null> | null {
  const versionId = item.versionId;
  return useLatestRead(`${notebookId}:${versionId}:${documentId}`, async () => readItem(await controller.call('read_math_item', { notebookId, versionId })));
}

// The item's view as stored, with what waits to be sent over it: the
// domain's pending patch of the item (`pendingView` of the domain's area).
export function domainItemView(state: DomainViewState, itemId: string, pending: Record<string, unknown> | null): Record<string, unknown> {
  const waiting = pending?.itemView;
  return { ...(state.items[itemId] ?? {}), ...(isRecord(waiting) ? waiting : {}) };
}

// The review draft an editor left, read once with the domain's view read.
export function useStoredReviewDraft<T>(
  controller: NotebookController,
  notebookId: string,
  command: 'read_integer_view' | 'read_sequence_view' | 'read_counting_view' | 'read_probability_view' | 'read_data_view',
  readDraft: (value: unknown) => T | null,
): LatestRead<T | null> | null {
  return useLatestRead(`${notebookId}:${command}`, async () => {
    const view = await controller.call(command, { notebookId });
    return readDraft(isRecord(view) ? view.reviewDraft : null);
  });
}

// What a selection of a result part names of its request: the operation's
// own arguments, without the target the workspace supplies.
const TARGET_KEYS = new Set(['notebookId', 'item', 'profile', 'requestId', 'contextId']);

export function operationSelection(request: Record<string, unknown>, resultPath: string): Record<string, unknown> {
  const args = Object.fromEntries(Object.entries(request).filter(([key]) => !TARGET_KEYS.has(key)));
  return { kind: 'operation', arguments: args, resultPath };
}

// "Keep in Working" and "Select this part" for what a channel shows: each
// null while the channel shows no result. A kept result runs its request
// once more as a working step; a selected part names the request's own
// arguments and the part's path.
export function channelActions(
  results: ReturnType<typeof useChannelResults>,
  baseDocumentId: string,
  work: (action: () => Promise<unknown>) => Promise<void>,
  onKept: () => void,
  onSelection: (selection: Record<string, unknown>) => void,
) {
  const keep = (channel: string) =>
    results.current(channel)?.result
      ? () =>
          work(async () => {
            await results.keep(channel, baseDocumentId);
            onKept();
          })
      : null;
  const selectIn = (channel: string) => {
    const entry = results.current(channel);
    return entry?.result ? (resultPath: string) => onSelection(operationSelection(entry.request, resultPath)) : null;
  };
  return { keep, selectIn };
}

// ---- Investigation items ------------------------------------------------------

// The value of one input or parameter as the service worked it out.
export interface InputValue {
  status: string;
  value: string | null;
  diagnostic: string | null;
}

const messageOf = (value: unknown): string | null => (isRecord(value) && typeof value.message === 'string' ? value.message : null);

export function readInputValue(value: unknown): InputValue {
  const entry = isRecord(value) ? value : {};
  return { status: textOr(entry.status, 'unavailable'), value: textOrNull(entry.value), diagnostic: messageOf(entry.diagnostic) };
}

// An item whose meaning is a specification with numeric inputs bound in a
// context of its own (counting, probability), as `read_math_item` answers it.
export interface InvestigationItem<S, B> {
  itemRef: ItemRef;
  contextId: string | null;
  notation: string;
  specification: S | null;
  bindings: B[];
  values: Record<string, InputValue>;
  scalarScope: { scopeId: string; versionId: string } | null;
  ready: boolean;
  diagnostic: string | null;
  dependenciesCurrent: boolean;
  sources: ItemSource[];
}

// Null when the answer names no item; the domain reads its specification
// and bindings.
export function readInvestigationItem<S, B>(
  value: unknown,
  readSpecification: (value: unknown) => S | null,
  readBinding: (value: unknown) => B | null,
): InvestigationItem<S, B> | null {
  if (!isRecord(value) || !isRecord(value.item) || typeof value.item.id !== 'string' || typeof value.item.itemId !== 'string') return null;
  const capability = isRecord(value.capability) ? value.capability : {};
  const context = isRecord(value.context) ? value.context : null;
  const scope = isRecord(context?.scalarScope) ? context.scalarScope : null;
  const values = isRecord(value.values) ? value.values : {};
  return {
    itemRef: { itemId: value.item.itemId, versionId: value.item.id },
    contextId: textOrNull(context?.id),
    notation: textOr(value.notation),
    specification: readSpecification(value.specification),
    bindings: listOf<unknown>(context?.bindings)
      .map(readBinding)
      .filter((entry): entry is B => entry !== null),
    values: Object.fromEntries(Object.entries(values).map(([id, entry]) => [id, readInputValue(entry)])),
    scalarScope: scope && typeof scope.scopeId === 'string' && typeof scope.versionId === 'string' ? { scopeId: scope.scopeId, versionId: scope.versionId } : null,
    ready: capability.status === 'ready',
    diagnostic: messageOf(capability.diagnostic),
    dependenciesCurrent: value.dependenciesCurrent === true,
    sources: listOf<ItemSource>(value.item.sources),
  };
}
