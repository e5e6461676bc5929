import { describe, expect, it } from 'vitest';
import type { NotebookController } from '../../notebook/controller/controller';
import { button, click, mount, until } from '../../notebook/testing/page';
import { readProof } from './model';
import { CheckOfVersion, ProofVersions } from './ProofVersions';
import { InNotebook } from '../../notebook/testing/notebook';

const ref = (id: string) => ({ itemId: id, versionId: `${id}-v` });
const WRONG = 'The conclusion, citations or discharged scope do not satisfy this rule.';

// Three versions of one argument: v1 (no lines, never checked), v2 (line
// s1, checked with s1 rejected) and v3 (lines s1 and s2, unchecked).
const VERSIONS: Record<string, { parent: string | null; lines: string[]; check: unknown }> = {
  v1: { parent: null, lines: [], check: null },
  v2: {
    parent: 'v1',
    lines: ['s1'],
    check: { proof: { proofId: 'p', versionId: 'v2' }, outcome: 'ruleRejected', result: { outcome: 'ruleRejected', lines: [{ stepId: 's1', outcome: 'ruleRejected', diagnostic: { message: WRONG } }] } },
  },
  v3: { parent: 'v2', lines: ['s1', 's2'], check: null },
};

const answerOf = (versionId: string) => {
  const version = VERSIONS[versionId];
  return {
    proof: { id: versionId, proofId: 'p', parentVersionId: version.parent, title: 'An argument', premises: [], goal: null, root: { id: 'root', kind: 'root', entries: version.lines }, goalStepId: null, models: [] },
    steps: version.lines.map((id) => ({ id, conclusion: { ref: ref(`${id}f`) }, rule: { id: 'reiterate' }, logic: { citations: [], subproofs: [], arguments: {} } })),
    items: [{ itemId: 's1f', versionId: 's1f-v', authoredText: 'P(c)' }],
    check: version.check,
  };
};

function versionService() {
  const asked: string[] = [];
  const controller = {
    call: async (name: string, args: { proofRef: { versionId: string } }) => {
      if (name !== 'read_logic_proof') throw new Error(name);
      asked.push(args.proofRef.versionId);
      return answerOf(args.proofRef.versionId);
    },
  } as unknown as NotebookController;
  return { controller, asked };
}

const versionsShown = (page: HTMLElement) => [...page.querySelectorAll('.logic-version-list > li')].map((entry) => entry.getAttribute('data-version-id'));

describe('the earlier versions of an argument', () => {
  it('reads the chain of parents one version at a time, each with the check of that very version', async () => {
    const { controller, asked } = versionService();
    const page = await mount(
      <InNotebook controller={controller}>
        <ProofVersions read={readProof(answerOf('v3'))!} />
      </InNotebook>,
    );
    await click(page, 'Show earlier versions');
    await until('the parent', () => versionsShown(page).length === 1);
    const v2 = page.querySelector('[data-version-id="v2"]') as HTMLElement;
    expect(v2.querySelector('.logic-check-version')?.textContent).toBe('Check of this version: a line is rejected');
    expect(v2.textContent).toContain('1 version back · An argument · 1 line');
    await click(v2, 'Show its lines');
    expect(v2.querySelector('.logic-version-lines li[data-step-id="s1"]')?.textContent).toContain(WRONG);

    await click(page, 'Load an earlier version');
    await until('the first version', () => versionsShown(page).length === 2);
    expect((page.querySelector('.logic-version-list [data-version-id="v1"] .logic-check-version') as HTMLElement).textContent).toBe('No check of this version.');
    expect(page.querySelector('.logic-version-list [data-version-id="v1"] strong')?.textContent).toBe('2 versions back');
    expect(button(page, 'Load an earlier version')).toBeNull();
    expect(page.textContent).toContain('No earlier version.');
    expect(asked).toEqual(['v2', 'v1']);
  });

  it('takes a check as one of this version only when it names it', async () => {
    const other = { ...answerOf('v3'), check: { proofRef: { proofId: 'p', versionId: 'v2' }, result: { outcome: 'complete', lines: [] } } };
    const own = { ...answerOf('v3'), check: { proofRef: { proofId: 'p', versionId: 'v3' }, result: { outcome: 'complete', lines: [] } } };
    const page = await mount(
      <>
        <CheckOfVersion read={readProof(other)!} />
        <CheckOfVersion read={readProof(own)!} />
      </>,
    );
    expect([...page.querySelectorAll('.logic-check-version')].map((line) => line.textContent)).toEqual(['No check of this version.', 'Check of this version: complete']);
    const first = await mount(
      <InNotebook controller={versionService().controller}>
        <ProofVersions read={readProof(answerOf('v1'))!} />
      </InNotebook>,
    );
    expect(first.textContent).toBe('This is the first version of the argument.');
  });
});
