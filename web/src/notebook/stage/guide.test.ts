import { describe, expect, it } from 'vitest';
import { normalizeNotebookView } from '../controller/view';
import { groupDocument } from '../testing/guide-fixture';
import { DOCUMENT, revisionAt } from '../testing/tutor-service';
import { anchorIsCurrent, readGuideRecord } from './guide';

describe('whether a guide belongs to the mathematics on the page', () => {
  const withProof = { ...DOCUMENT, logic: { proofs: [{ proofId: 'p1', versionId: 'pv1', title: 'Roots' }] } };
  it.each([
    ['the current revision', null, 'm1', true],
    ['an earlier revision', null, 'm0', false],
    ['no revision', null, null, false],
    ['an item version of the document', withProof, 'v1', true],
    ['a proof version of the document', withProof, 'pv1', true],
    ['a group version of the document', groupDocument('sv1'), 'sv1', true],
    ['an earlier group version', groupDocument('sv2'), 'sv1', false],
    ['the revision beside a document', withProof, 'm1', false],
  ])('a guide made for %s', (_, mathDocument, mathRevisionId, current) => {
    const view = normalizeNotebookView({ notebook: { id: 'n1', revision: 1 }, mathRevision: revisionAt('m1', 0), mathDocument });
    const record = readGuideRecord({ id: 'g1', anchor: { profile: { id: 'polynomial-guide-v1', version: 1 }, mathRevisionId } });
    expect(anchorIsCurrent(view, record)).toBe(current);
  });
});
