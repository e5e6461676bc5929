import { afterEach, describe, expect, it } from 'vitest';
import { click, enter, labelled, unmountAll, until } from '../../notebook/testing/page';
import { SOURCE_CASES, SOURCE_PAGES, expectSourcePageAction } from '../../notebook/testing/definition-source';
import { recordingService, type RecordedCall } from '../../notebook/testing/recording-service';
import { mountStage } from '../../notebook/testing/workspace-page';
import { isRecord } from '../../notebook/service-values';

const ITEM = { itemId: 'odd', versionId: 'ov-1' };
const OTHERS = ['s1', 's2', 's3', 's4'];
const term = (value: number) => ({ status: 'exact', latex: String(value), approximation: value, value: { numerator: String(value), denominator: '1' } });

// A notebook holding the odd numbers from index 1 and four other
// sequences, all four chosen for comparison.
function sequenceService(sources: unknown[] = []) {
  let revision = 1;
  let itemView: Record<string, unknown> = { lens: 'terms', comparisonItems: OTHERS };
  const calls: RecordedCall[] = [];
  const summary = () => ({ id: 'n1', title: 'Sequences', revision, updatedAt: '2024-01-01' });
  const items = [ITEM, ...OTHERS.map((itemId) => ({ itemId, versionId: `${itemId}-v` }))];
  const view = () => ({
    notebook: summary(),
    messages: [],
    history: [],
    pages: SOURCE_PAGES,
    mathDocument: {
      document: { id: 'doc-1', reviewBatchId: null, items, workingStepIds: [] },
      items: items.map((ref) => ({ ...ref, authoredText: `${ref.itemId}_n = n\nmore`, kind: 'sequence', contextVersionId: `${ref.itemId}-ctx` })),
      nextItemCursor: null,
      selectedItemId: 'odd',
      sequences: { generation: 2, items: { odd: itemView } },
    },
  });
  const respond = (name: string, args: Record<string, unknown>): unknown => {
    // The stored view follows the patches sent, as the service keeps it.
    const patch = isRecord(args.payload) && isRecord(args.payload.itemView) ? args.payload.itemView : null;
    if (name === 'set_sequence_view' && patch) itemView = { ...itemView, ...patch };
    switch (name) {
      case 'open_notebook':
        return view();
      case 'list_notebooks':
        return [summary()];
      case 'read_math_item':
        return {
          item: { id: 'ov-1', itemId: 'odd', authoredText: 'a_1 = 1; a_{n+1} = a_n + 2', contextVersionId: 'odd-ctx', sources },
          notation: 'a_{1}=1',
          specification: { kind: 'sequence', name: 'a', index: 'n', first: 1 },
          context: { id: 'odd-ctx', parameters: [] },
          totality: { outcome: 'established', detail: '' },
          values: {},
          capability: { status: 'ready', diagnostic: null },
          dependenciesCurrent: true,
        };
      case 'run_math_operation': {
        if (args.operation === 'sequence_terms') {
          const rows = Array.from({ length: Number(args.count) }, (_, at) => ({ n: Number(args.fromIndex) + at, term: term(2 * at + 1), prefixSum: term((at + 1) ** 2) }));
          return { operation: args.operation, result: { kind: 'terms', rows } };
        }
        return { operation: args.operation, result: { kind: 'formulaCheck', outcome: 'established', conclusion: { candidate: args.candidate, candidateLatex: '2n-1' }, certificate: { step: { identityLatex: '2(n+1)-1 = (2n-1)+2' } } } };
      }
      case 'list_working_steps':
        return { items: [], nextCursor: null };
      case 'global_tutor_activity':
      case 'provider_status':
      case 'cancel_math_operation':
        return null;
    }
    const baseRevision = revision;
    revision += 1;
    // A view patch answers with the notebook view it leaves.
    if (name === 'set_sequence_view') return view();
    return { kind: 'notebookMutation', notebook: summary(), baseRevision, changes: {} };
  };
  return recordingService(respond, calls);
}

const open = async (sources: unknown[] = []) => {
  const service = sequenceService(sources);
  return { service, ...(await mountStage(service)) };
};

afterEach(unmountAll);

describe('the sequence workspace', () => {
  it('reads its terms from the first index beside the first three compared sequences, and keeps a formula check', async () => {
    const { service, page } = await open();
    await until('the table', () => page.querySelectorAll('.sequence-table tbody tr').length === 8);
    const reads = service.calls('run_math_operation');
    expect(reads.map((call) => (call.item as { itemId: string }).itemId)).toEqual(['odd', 's1', 's2', 's3']);
    expect(reads.every((call) => call.operation === 'sequence_terms' && call.fromIndex === 1 && call.count === 8 && call.profile === 'rational-sequences-v1')).toBe(true);
    // Each compared column is named by the first line of its text.
    expect([...page.querySelectorAll('.sequence-table th')].map((cell) => cell.textContent).slice(4)).toEqual(['s1_n = n', 's2_n = n', 's3_n = n']);

    await click(page, 'Sequence');
    enter(labelled(page, 'Candidate formula'), ' 2n - 1 ');
    await click(page, 'Check formula');
    await until('the verdict', () => page.querySelector('.sequence-formula-result[data-outcome="established"] .sequence-induction-step') !== null);
    await click(page, 'Keep in Working');
    await until('the kept check', () => service.calls('append_working_step').length === 1);
    expect(service.calls('append_working_step')[0].payload).toEqual({
      baseDocumentId: 'doc-1',
      profile: 'rational-sequences-v1',
      operation: 'check_sequence_formula',
      claim: 'term',
      candidate: '2n - 1',
      scope: 'declaredDomain',
      item: ITEM,
    });
  });

  // The heading shows its formula typeset; its name is the formula as text.
  it('names its formula heading by the formula as text', async () => {
    const { page } = await open();
    const heading = () => page.querySelector('h1.stage-expression');
    await until('the formula', () => heading()?.querySelector('.katex') != null);
    expect(heading()?.getAttribute('aria-label')).toBe('a sub 1 equals 1');
  });

  it.each(SOURCE_CASES)('offers the original page of a definition read from %s', async (_, sources, pageId) => {
    const { service, page } = await open(sources);
    await expectSourcePageAction(service, page, pageId);
  });
});
