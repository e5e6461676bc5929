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
  document?: boolean;
  draft?: 'accepted' | 'typed' | 'edited' | 'empty';
  acceptedDraftId?: string | null;
}

function situation(state: State): StageSituation {
  const draftText = state.draft === 'accepted' && !state.document ? REVISION.acceptedInput : state.draft === 'empty' ? '' : DRAFT.text;
  const origin = state.writingChanged ? inkOf('s0') : state.pagesOrigin ? fromPage(state.pagesOrigin === 'gone' ? 'pv1a' : 'pv1b') : null;
  const view = normalizeNotebookView({
    notebook: { id: 'n1', revision: 4 },
    sourceRevision: { id: 's1', activeStrokeIds: [] },
    mathRevision: state.revision ? REVISION : null,
    mathOrigin: origin,
    draft: { ...DRAFT, text: draftText },
    mathDocument: state.document ? DOCUMENT : null,
    pages: PAGES,
  });
  const held = bufferFromVersion(view.draft);
  return {
    view,
    draft: state.draft === 'edited' ? editBuffer(held, `${DRAFT.text} `) : held,
    saving: state.saving === true,
    preview: state.preview ? { value: { numerator: '1', denominator: '2' } } : null,
    guide: state.guide ? { current: state.guide === 'current' } : null,
    acceptedDraftId: state.acceptedDraftId ?? null,
  };
}

describe('the stage status line', () => {
  it.each<[string, State, string]>([
    ['a guide on the current mathematics comes first', { guide: 'current', pagesOrigin: 'gone', saving: true, preview: true, revision: true }, 'Guide case'],
    ['a guide on earlier mathematics', { guide: 'earlier', pagesOrigin: 'gone', saving: true, revision: true }, 'Earlier investigation'],
    [
      'mathematics from a page the collection no longer holds, before saving',
      { pagesOrigin: 'gone', saving: true, preview: true, revision: true, draft: 'typed' },
      'Accepted mathematics · earlier source pages',
    ],
    ['saving, before a preview', { saving: true, preview: true, writingChanged: true, revision: true, draft: 'typed' }, 'Saving your thought…'],
    ['a parameter preview', { preview: true, writingChanged: true, revision: true, draft: 'typed' }, 'Preview · c = 1/2'],
    ['writing changed after the accepted ink', { writingChanged: true, revision: true, draft: 'typed' }, 'Writing changed · showing the accepted expression'],
    ['a draft beside the accepted revision', { revision: true, draft: 'typed' }, 'Draft edits · accepted revision visible'],
    ['a draft with nothing accepted', { draft: 'typed' }, 'Draft expression · ready to review'],
    ['the accepted revision, drafted as accepted', { revision: true, draft: 'accepted' }, 'A living investigation'],
    ['mathematics from a page still in the collection', { pagesOrigin: 'kept', revision: true, draft: 'accepted' }, 'A living investigation'],
    ['a document whose accepted review is the draft', { document: true, draft: 'accepted', acceptedDraftId: 'd1' }, 'A living investigation'],
    ['a document, the accepted draft edited since', { document: true, draft: 'edited', acceptedDraftId: 'd1' }, 'Draft expression · ready to review'],
    ['a document whose accepted review is an earlier draft', { document: true, draft: 'typed', acceptedDraftId: 'd0' }, 'Draft expression · ready to review'],
    ['a document whose accepted review is not known', { document: true, draft: 'typed' }, 'Draft expression · ready to review'],
    ['a document over an earlier revision', { document: true, revision: true, draft: 'typed', acceptedDraftId: 'd0' }, 'Draft expression · ready to review'],
    ['an empty draft', { draft: 'empty' }, 'A living investigation'],
  ])('%s', (_, state, line) => {
    expect(stageStatus(situation(state))).toBe(line);
  });
});
