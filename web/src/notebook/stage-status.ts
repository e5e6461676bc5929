// The one line above the stage that says what the student is looking at:
// the first state that applies wins.
import { notebookAppWords as words } from '../texts/notebook-words';
import type { DraftBuffer } from './controller/draft-buffer';
import type { NotebookView } from './controller/view';
import { rationalText, type Rational } from './rational';
import { isRecord, listOf } from './service-values';
import { ITEM_SUMMARY_CHARACTERS, leading, type ItemSummary } from './document/types';

export interface StageSituation {
  view: NotebookView;
  draft: DraftBuffer | null;
  saving: boolean;
  preview: { value: Rational } | null;
  // The open guide's record, once read, and whether its anchor is still the
  // notebook's mathematics.
  guide: { current: boolean } | null;
  // The items of the notebook's document (none without one).
  documentItems: readonly Pick<ItemSummary, 'authoredText'>[];
}

// Whether the accepted mathematics came from page versions that the page
// collection no longer holds.
function fromEarlierPages(view: NotebookView): boolean {
  const origin = view.mathOrigin;
  if (origin?.kind !== 'pages') return false;
  const pages = isRecord(view.pages) ? view.pages : {};
  const collected = new Set(listOf<unknown>(pages.entries).map((entry) => (isRecord(entry) ? entry.pageVersionId : undefined)));
  return listOf<unknown>(origin.passages).some(
    (passage) => isRecord(passage) && typeof passage.pageVersionId === 'string' && !collected.has(passage.pageVersionId),
  );
}

// The statements a review reads from a draft: its lines trimmed of white
// space and of "$" at both ends, empty ones passed over.
function draftStatements(text: string): string[] {
  return text
    .split('\n')
    .map((line) => line.trim().replace(/^\$+|\$+$/g, '').trim())
    .filter((line) => line !== '');
}

// Whether the expression draft still is what was accepted: the accepted
// revision's input or, in a document, statements that are all items of it.
function draftIsAccepted({ view, documentItems }: StageSituation, text: string): boolean {
  if (view.mathDocument !== null) {
    const kept = new Set(documentItems.map((item) => item.authoredText));
    return draftStatements(text).every((statement) => kept.has(leading(statement, ITEM_SUMMARY_CHARACTERS)));
  }
  const revision = view.mathRevision;
  return revision !== null && text === (revision.acceptedInput ?? revision.expression);
}

export function stageStatus(situation: StageSituation): string {
  const { view, draft, saving, preview, guide } = situation;
  if (guide) return guide.current ? words.guideCase : words.earlierInvestigation;
  if (fromEarlierPages(view)) return words.acceptedFromEarlierPages;
  if (saving) return words.savingYourThought;
  if (preview) return words.previewStatus(rationalText(preview.value));
  const origin = view.mathOrigin;
  if (origin?.kind === 'ink' && 'sourceRevisionId' in origin && origin.sourceRevisionId !== view.sourceRevision?.id) {
    return words.writingChanged;
  }
  const text = draft?.text ?? view.draftExpression;
  if (text.trim() !== '' && !draftIsAccepted(situation, text)) {
    // The accepted revision is on the stage only while no document replaces it.
    return view.mathRevision && view.mathDocument === null ? words.draftEdits : words.draftExpressionReady;
  }
  return words.livingInvestigation;
}
