import { describe, expect, it } from 'vitest';
import { bufferFromVersion, editBuffer } from './controller/draft-buffer';
import { normalizeNotebookView } from './controller/view';
import { stageStatus, type StageSituation } from './stage-status';

const DRAFT = { id: 'd1', text: '2x + 1 = 5', origin: { kind: 'typed' } };
const REVISION = {
  id: 'm1',
  expression: 'x^2 - 1',
  acceptedInput: 'x^2 - 1',
  parameter: { numerator: '1', denominator: '1' },
  domain: 'real',
  reason: 'accepted',
};
const DOCUMENT = { document: { id: 'doc1', reviewBatchId: 'b1', items: [{ itemId: 'i1', versionId: 'v1' }], workingStepIds: [] }, items: [] };
const PAGES = { collectionId: 'pc2', entries: [{ pageId: 'p1', pageVersionId: 'pv1b' }] };
const fromPage = (pageVersionId: string) => ({
  kind: 'pages',
  collectionRevisionId: 'pc1',
  passages: [{ pageVersionId, readingVersionId: 'r1', start: 0, end: 4 }],
  corrected: false,
});
const inkOf = (sourceRevisionId: string) => ({ kind: 'ink', sourceRevisionId, candidateId: 'c1', corrected: false });

// Every state names what holds; each row also holds the states below it in
// the order of precedence, so that a row shows which one wins.
interface State {
  guide?: 'current' | 'earlier';
  pagesOrigin?: 'gone' | 'kept';
  saving?: boolean;
  preview?: boolean;
  writingChanged?: boolean;
  revision?: boolean;
  // The items of a document in the notebook.
  items?: string[];
  // The draft as stored, and as typed since when it differs.
  draft?: string;
  typed?: string;
}

function situation(state: State): StageSituation {
  const origin = state.writingChanged ? inkOf('s0') : state.pagesOrigin ? fromPage(state.pagesOrigin === 'gone' ? 'pv1a' : 'pv1b') : null;
  const view = normalizeNotebookView({
    notebook: { id: 'n1', revision: 4 },
    sourceRevision: { id: 's1', activeStrokeIds: [] },
    mathRevision: state.revision ? REVISION : null,
    mathOrigin: origin,
    draft: { ...DRAFT, text: state.draft ?? DRAFT.text },
    mathDocument: state.items ? DOCUMENT : null,
    pages: PAGES,
  });
  const held = bufferFromVersion(view.draft);
  return {
    view,
    draft: state.typed === undefined ? held : editBuffer(held, state.typed),
    saving: state.saving === true,
    preview: state.preview ? { value: { numerator: '1', denominator: '2' } } : null,
    guide: state.guide ? { current: state.guide === 'current' } : null,
    documentItems: (state.items ?? []).map((authoredText) => ({ authoredText })),
  };
}

describe('the stage status line', () => {
  it.each<[string, State, string]>([
    ['a guide on the current mathematics comes first', { guide: 'current', pagesOrigin: 'gone', saving: true, preview: true, revision: true }, 'Guide case'],
    ['a guide on earlier mathematics', { guide: 'earlier', pagesOrigin: 'gone', saving: true, revision: true }, 'Earlier investigation'],
    [
      'mathematics from a page the collection no longer holds, before saving',
      { pagesOrigin: 'gone', saving: true, preview: true, revision: true },
      'Accepted mathematics · earlier source pages',
    ],
    ['saving, before a preview', { saving: true, preview: true, writingChanged: true, revision: true }, 'Saving your thought…'],
    ['a parameter preview', { preview: true, writingChanged: true, revision: true }, 'Preview · c = 1/2'],
    ['writing changed after the accepted ink', { writingChanged: true, revision: true }, 'Writing changed · showing the accepted expression'],
    ['a draft beside the accepted revision', { revision: true }, 'Draft edits · accepted revision visible'],
    ['a draft with nothing accepted', {}, 'Draft expression · ready to review'],
    ['the accepted revision, drafted as accepted', { revision: true, draft: 'x^2 - 1' }, 'A living investigation'],
    ['the accepted revision, typed over', { revision: true, draft: 'x^2 - 1', typed: 'x^2 - 4' }, 'Draft edits · accepted revision visible'],
    ['mathematics from a page still in the collection', { pagesOrigin: 'kept', revision: true, draft: 'x^2 - 1' }, 'A living investigation'],
    ['a draft accepted into the document', { items: ['2x + 1 = 5'] }, 'A living investigation'],
    ['a draft of two statements, both items', { items: ['y = 2', '2x + 1 = 5'], draft: '  $2x + 1 = 5$ \n\ny = 2\n' }, 'A living investigation'],
    ['a draft with a statement not yet an item', { items: ['2x + 1 = 5'], draft: '2x + 1 = 5\ny = 2' }, 'Draft expression · ready to review'],
    ['an accepted draft typed over', { items: ['2x + 1 = 5'], typed: '2x + 1 = 7' }, 'Draft expression · ready to review'],
    [
      // A summary holds only the first 160 characters of an item's text.
      'a long statement accepted into the document',
      { items: ['x'.repeat(160)], draft: `${'x'.repeat(200)} = 1` },
      'A living investigation',
    ],
    ['a document over an earlier revision', { items: ['y = 2'], revision: true }, 'Draft expression · ready to review'],
    ['an empty draft', { draft: ' \n ' }, 'A living investigation'],
  ])('%s', (_, state, line) => {
    expect(stageStatus(situation(state))).toBe(line);
  });
});
