// The rules of the item review: the choices a batch starts with, when a
// batch no longer matches the draft or the document, which roles an item may
// take, and when the reviewed material may be used.
import { mathReviewWords as words } from '../../texts/notebook-words';
import { leading, type ChoiceMode, type ContextSymbol, type ItemChoice, type ItemRef, type ItemSummary, type ReviewBatch, type ReviewItem } from './types';

// The draft and correction fields stop where the service does.
export const REVIEW_TEXT_MAX = 1024;
// Items are named in the "For item" choice by this many characters.
export const FOR_ITEM_LABEL_CHARACTERS = 35;

export function initialChoices(batch: ReviewBatch): ItemChoice[] {
  return batch.items.map((item) => ({
    mode: item.meaning ? 'acceptMeaning' : 'keepText',
    domain: item.context?.domain ?? 'real',
  }));
}

export interface ReviewSituation {
  draftId: string | null;
  documentId: string | null;
  draftText: string;
  // The draft text when the batch was made from the current draft.
  rememberedText: string | null;
}

export function batchIsStale(batch: ReviewBatch, now: ReviewSituation): boolean {
  if (batch.draftVersionId !== null && batch.draftVersionId !== now.draftId) return true;
  if (batch.baseDocumentId !== now.documentId) return true;
  return now.rememberedText !== null && now.rememberedText !== now.draftText;
}

// A corrected reading waits for "Check corrected reading" until the item
// shows that text.
export function uncheckedCorrection(batch: ReviewBatch, choices: readonly ItemChoice[]): boolean {
  return choices.some((choice, index) => choice.text !== undefined && choice.text !== batch.items[index]?.text);
}

export function acceptDisabled(
  batch: ReviewBatch | null,
  choices: readonly ItemChoice[],
  state: { saving: boolean; accepting: boolean; stale: boolean },
): boolean {
  if (!batch || state.stale || state.saving || state.accepting) return true;
  if (choices.length !== batch.items.length) return true;
  return uncheckedCorrection(batch, choices);
}

// The roles offered for the item at `index`.
export function offeredModes(item: ReviewItem, choice: ItemChoice, index: number, documentHasItems: boolean): ChoiceMode[] {
  const modes: ChoiceMode[] = [];
  if (item.meaning || (choice.text !== undefined && choice.text.trim() !== '')) modes.push('acceptMeaning');
  modes.push('keepText', 'retainDraft');
  if (index > 0 || documentHasItems) modes.push('given', 'evaluation');
  return modes;
}

// The symbols that may be the target: the bound arguments of a function
// definition, otherwise every symbol that is not a function.
export function targetCandidates(kind: string | null, symbols: readonly ContextSymbol[]): ContextSymbol[] {
  if (kind === 'functionDefinition') return symbols.filter((symbol) => symbol.role === 'boundArgument');
  return symbols.filter((symbol) => symbol.role !== 'function');
}

export type ForItemOption = { key: string; label: string; forIndex?: number; forItem?: ItemRef };

export function forItemOptions(batch: ReviewBatch, index: number, saved: readonly ItemSummary[]): ForItemOption[] {
  const earlier = batch.items.slice(0, index).map((item, at) => ({
    key: `index:${at}`,
    label: words.batchItem(at + 1, leading(item.text, FOR_ITEM_LABEL_CHARACTERS)),
    forIndex: at,
  }));
  const items = saved
    .filter((item) => item.contextVersionId !== null && item.contextVersionId !== undefined)
    .map((item) => ({
      key: `item:${item.itemId}`,
      label: words.savedItem(leading(item.authoredText, FOR_ITEM_LABEL_CHARACTERS)),
      forItem: { itemId: item.itemId, versionId: item.versionId },
    }));
  return [...earlier, ...items];
}

export function forItemKey(choice: ItemChoice): string {
  if (choice.forIndex !== undefined) return `index:${choice.forIndex}`;
  if (choice.forItem) return `item:${choice.forItem.itemId}`;
  return '';
}

// A new mode for one choice. A supplied value starts aimed at the first item
// of the batch, or for the first item at the selected document item.
export function withMode(choice: ItemChoice, mode: ChoiceMode, index: number, selected: ItemRef | null): ItemChoice {
  const { forIndex: _index, forItem: _item, ...rest } = choice;
  const next: ItemChoice = { ...rest, mode };
  if (mode === 'given' || mode === 'evaluation') {
    if (index > 0) next.forIndex = 0;
    else if (selected) next.forItem = selected;
  }
  return next;
}

// The choices as `review_math_items` and `accept_math_items` take them.
export function choicesPayload(choices: readonly ItemChoice[]): Record<string, unknown>[] {
  return choices.map((choice) => {
    const entry: Record<string, unknown> = { mode: choice.mode, domain: choice.domain };
    if (choice.targetSymbolId !== undefined) entry.targetSymbolId = choice.targetSymbolId;
    if (choice.text !== undefined) entry.text = choice.text;
    if (choice.mode === 'given' || choice.mode === 'evaluation') {
      if (choice.forIndex !== undefined) entry.forIndex = choice.forIndex;
      else if (choice.forItem) entry.forItem = choice.forItem;
    }
    return entry;
  });
}
