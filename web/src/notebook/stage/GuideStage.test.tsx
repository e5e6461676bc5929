import { describe, expect, it } from 'vitest';
import { act } from 'react';
import { button, click, mount, until, unavailable } from '../testing/page';
import {
  GUIDE_STEPS,
  PLAIN_ITEM,
  connectedAttempt,
  groupDocument,
  guideAttempt,
  plainDocument,
  scalarAttempt,
  type AttemptOptions,
} from '../testing/guide-fixture';
import { settle } from '../testing/promises';
import { openController, payloadOf, tutorService, type ServiceOptions } from '../testing/tutor-service';
import { WorkspacePage as Page } from '../testing/workspace-page';

const GUIDE_MESSAGE = { id: 't1', role: 'tutor', text: 'A guide in two steps.', status: 'complete', guideId: 'g1' };

async function openPage(attempt: AttemptOptions = {}, options: ServiceOptions = {}) {
  const service = tutorService({
    attempts: { g1: guideAttempt(attempt) },
    guides: [{ id: 'g1', checkStatus: 'passed' }],
    messages: [GUIDE_MESSAGE],
    ...options,
  });
  const controller = await openController(service);
  const container = await mount(<Page controller={controller} />);
  const stage = () => container.querySelector('#math-stage') as HTMLElement;
  const status = () => stage().querySelector('.stage-status')?.textContent;
  return { service, controller, container, stage, status };
}

const typeset = (element: Element | null | undefined) => element?.querySelector('.katex') !== null && element !== null;

// The first test mounts the whole workspace and pays for loading its modules;
// on a loaded machine that alone can pass the default five seconds.
describe('the guide viewer', { timeout: 20_000 }, () => {
  it('opens a guide from its message, walks its steps and gives the focus back on return', async () => {
    const { service, container, stage, status } = await openPage();
    const release = service.gate('open_guide');
    const open = button(container, 'Open guide') as HTMLButtonElement;
    open.focus();
    await act(async () => open.click());
    // The controller reads the guide before opening it; the stage reads it again.
    await act(async () => release());
    await until('the guide open', () => stage().querySelector('.guide-viewer') !== null || stage().textContent === 'Opening your guide…');
    expect(service.calls('set_guide_view').map(payloadOf)).toEqual([{ guideId: 'g1', stepId: 's1', open: true }]);
    await until('the title', () => typeset(stage().querySelector('.guide-title')));
    expect(status()).toBe('Guide case');

    const viewer = stage().querySelector('.guide-viewer') as HTMLElement;
    expect(viewer.querySelector('.nb-eyebrow')?.textContent).toBe('Saved guide · 2 steps');
    expect(viewer.querySelector('.guide-position')?.textContent).toBe('1 / 2');
    expect(unavailable(button(viewer, 'Previous'))).toBe(true);
    expect(viewer.querySelector('.guide-step-title strong')?.textContent).toBe('square');
    // The step's lens comes first, showing the case's own forms.
    expect(viewer.querySelector('[role="tab"][aria-selected="true"]')?.textContent).toContain('Forms');
    expect([...viewer.querySelectorAll('[role="tab"]')].map((tab) => tab.textContent?.slice(1))).toEqual(['Graph', 'Forms', 'Roots', 'Geometry']);
    expect(viewer.querySelector('#guide-lens-panel .lens-forms')).not.toBeNull();

    await click(viewer, 'Next');
    expect(service.calls('set_guide_view').map(payloadOf).at(-1)).toEqual({ guideId: 'g1', stepId: 's2', open: true });
    await until('the second step', () => stage().querySelector('.guide-position')?.textContent === '2 / 2');
    expect(unavailable(button(stage(), 'Next'))).toBe(true);
    expect(stage().querySelector('[role="tab"][aria-selected="true"]')?.textContent).toContain('Graph');

    const back = button(stage(), 'Return to notebook') as HTMLButtonElement;
    back.focus();
    await act(async () => back.click());
    expect(service.calls('set_guide_view').map(payloadOf).at(-1)).toEqual({ guideId: 'g1', stepId: 's2', open: false });
    await until('the current mathematics', () => stage().querySelector('.current-math') !== null);
    await act(settle);
    expect(document.activeElement?.textContent).toBe('Open guide');
    expect(status()).not.toBe('Guide case');
  });

  it('shows each card with its status, conditions and evidence', async () => {
    const { stage } = await openPage({}, { guideView: { guideId: 'g1', open: true, stepId: 's1' } });
    await until('the cards', () => stage().querySelector('.guide-card') !== null);
    const card = stage().querySelector('.guide-card') as HTMLElement;
    expect(card.getAttribute('data-status')).toBe('passed');
    expect(card.querySelector('.guide-card-head')?.textContent).toBe('Factor the leading coefficientPassed');
    expect(card.textContent).toContain('Checked relation');
    expect(typeset(card.querySelector('.katex-display')?.parentElement)).toBe(true);
    const details = card.querySelector('details') as HTMLElement;
    expect(details.querySelector('summary')?.textContent).toBe('Conditions and evidence');
    expect(details.textContent).toContain('Prerequisites: quadratic');
    expect([...details.querySelectorAll('.guide-evidence annotation')].map((node) => node.textContent)).toEqual(['a = 1', 'b = 0', 'd = -9']);
    expect(details.textContent).toContain('Both expressions have the same exact coefficients as this polynomial.');

    await click(stage(), 'Next');
    await until('the second step', () => stage().querySelector('.guide-card')?.getAttribute('data-status') === 'explanation');
    const explained = stage().querySelector('.guide-card') as HTMLElement;
    expect(explained.querySelector('.guide-card-status')?.textContent).toBe('Explanation');
    expect(explained.textContent).not.toContain('Checked relation');
    // Without conditions, the card names the cases of its step.
    expect(explained.querySelector('summary')?.textContent).toBe('Case context');
    expect([...explained.querySelectorAll('details li')].map((node) => node.textContent)).toEqual([
      'c = 0 · real numbers',
      'c = 4 · real numbers',
      'c = 9 · real numbers',
    ]);
  });

  it('applies the viewed case while the guide belongs to the mathematics on the page', async () => {
    const { service, controller, stage, status } = await openPage({}, { guideView: { guideId: 'g1', open: true, stepId: 's2' } });
    await until('the cases', () => stage().querySelector('.guide-cases') !== null);
    const cases = () => [...stage().querySelectorAll<HTMLButtonElement>('.guide-cases button')];
    const pressed = () => cases().find((entry) => entry.getAttribute('aria-pressed') === 'true')?.textContent;
    expect(cases().map((entry) => entry.textContent)).toEqual(['c = 0 · real numbers', 'c = 4 · real numbers', 'c = 9 · real numbers']);
    expect(pressed()).toBe('c = 0 · real numbers');
    const apply = () => button(stage(), 'Apply this case') as HTMLButtonElement;

    // A case that could not be analysed draws nothing and cannot be applied.
    await act(async () => cases()[2].click());
    expect(stage().querySelector('.guide-visual .guide-diagnostic')?.textContent).toBe('This case could not be analysed.');
    expect(stage().querySelector('#guide-lens-panel')).toBeNull();
    expect(unavailable(apply())).toBe(true);

    await act(async () => cases()[1].click());
    expect(stage().querySelector('#guide-lens-panel .graph-view')).not.toBeNull();
    service.fail('apply_guided_case', { code: 'guide_check_changed', message: 'This saved case needs a new check before application.' });
    await act(async () => apply().click());
    await until('the refusal', () => stage().querySelector('.guide-error') !== null);
    expect(stage().querySelector('.guide-error')?.textContent).toBe('This saved case needs a new check before application.');
    // The refusal is the viewer's own, not the notebook's error.
    expect(controller.error).toBeNull();

    await act(async () => apply().click());
    expect(service.calls('apply_guided_case').map(payloadOf).at(-1)).toEqual({ guideId: 'g1', caseId: 'c4', expectedMathRevisionId: 'm1' });
    // The notebook moved on: the guide stays readable, its cases stay where they are.
    await until('the earlier investigation', () => status() === 'Earlier investigation');
    expect(stage().querySelector('.guide-error')).toBeNull();
    expect(unavailable(apply())).toBe(true);
    expect(stage().querySelector('.guide-apply')?.textContent).toContain('This guide keeps its earlier mathematical context.');
  });

  it('asks about the step shown, with the companion’s question field in focus', async () => {
    const { controller, container, stage } = await openPage({}, { guideView: { guideId: 'g1', open: true, stepId: 's2' } });
    await until('the step', () => button(stage(), 'Ask about this step') !== null);
    await click(stage(), 'Ask about this step');
    await until('the question field in focus', () => document.activeElement === container.querySelector('#companion-question'));
    expect(controller.draft('n1', 'question')?.context).toEqual({ kind: 'guideStep', guideId: 'g1', stepId: GUIDE_STEPS[1].id });
    await until('the step named', () => container.querySelector('.companion-context')?.textContent?.startsWith('Question about step:') ?? false);
  });

  it.each([
    ['a guide it cannot read', { profile: { id: 'polynomial-guide-v1', version: 1 } }, { attempts: {} }, 'This guide could not be opened.'],
    ['a polynomial guide of a later version', { profile: { id: 'polynomial-guide-v1', version: 2 } }, {}, 'This saved mathematical view needs a compatible profile.'],
  ])('tells when it cannot draw %s', async (_, attempt, options, shown) => {
    const { stage } = await openPage(attempt, { guideView: { guideId: 'g1', open: true, stepId: 's1' }, ...options });
    await until('the guide read', () => stage().textContent?.includes(shown) ?? false);
    expect(stage().querySelector('.lens-tabs')).toBeNull();
  });
});

const annotations = (element: Element | null | undefined) => [...(element?.querySelectorAll('annotation') ?? [])].map((node) => node.textContent);
const OPEN = { guideView: { guideId: 'g1', open: true, stepId: 's1' } };

describe('the viewer of a guide about a connected group', { timeout: 20_000 }, () => {
  it('shows each case as shared values and applies one only after its review', async () => {
    const { service, controller, stage, status } = await openPage(
      {},
      { ...OPEN, attempts: { g1: connectedAttempt() }, mathDocument: groupDocument(), documentAfter: { apply_guided_case: groupDocument('sv2') } },
    );
    await until('the cards', () => typeset(stage().querySelector('.guide-card')));
    expect(status()).toBe('Guide case');
    // The solved system of each case, read from the operation's answer.
    expect([...stage().querySelectorAll('.guide-card')].map((card) => [card.querySelector('.guide-card-head')?.textContent, annotations(card)])).toEqual([
      ['Original contextPassed', ['x = 3,\\; y = 2']],
      ['c1Passed', ['x = 4,\\; y = 3']],
    ]);
    const cases = [...stage().querySelectorAll('.guide-case')];
    expect(cases.map((entry) => annotations(entry.querySelector('.guide-shared-values')))).toEqual([['a = 5'], ['a = 7']]);
    expect(cases[1].querySelector('[data-changed="true"]')).not.toBeNull();
    // The captured context is there to compare with, not to apply.
    expect(button(cases[0], 'Review shared values')).toBeNull();

    await click(cases[1], 'Review shared values');
    const dialog = () => document.body.querySelector('[role="dialog"]');
    await until('the review', () => dialog() !== null);
    expect(dialog()?.textContent).toContain('Apply these values to the current group. Your earlier results keep their original inputs.');
    expect(annotations(dialog())).toEqual(['a = 7']);
    expect(service.calls('apply_guided_case')).toEqual([]);

    service.fail('apply_guided_case', { code: 'stale_guide', message: 'This guide belongs to earlier group inputs. Start a new investigation to apply a case.' });
    await click(dialog() as Element, 'Apply reviewed case');
    await until('the refusal', () => stage().querySelector('.guide-error') !== null);
    expect(stage().querySelector('.guide-error')?.textContent).toBe('This guide belongs to earlier group inputs. Start a new investigation to apply a case.');
    expect(dialog()).toBeNull();
    expect(controller.error).toBeNull();

    await click(stage().querySelectorAll('.guide-case')[1], 'Review shared values');
    await until('the review', () => dialog() !== null);
    await click(dialog() as Element, 'Apply reviewed case');
    // The case is applied against the captured group version.
    expect(service.calls('apply_guided_case').map(payloadOf).at(-1)).toEqual({ guideId: 'g1', caseId: 'c1', expectedMathRevisionId: 'sv1' });
    await until('the earlier investigation', () => status() === 'Earlier investigation');
    expect(unavailable(button(stage(), 'Review shared values'))).toBe(true);
    expect(stage().querySelector('.guide-shared-cases')?.textContent).toContain('This guide belongs to earlier group inputs.');
  });
});

describe('the viewer of a guide about a plain item', { timeout: 20_000 }, () => {
  it('shows the checked mathematics of each case, keeps the original result in Working and applies a proposed case', async () => {
    const { service, stage } = await openPage({}, { ...OPEN, attempts: { g1: scalarAttempt() }, mathDocument: plainDocument() });
    await until('the cards', () => typeset(stage().querySelector('.guide-card')));
    expect(stage().querySelector('.guide-checked .nb-eyebrow')?.textContent).toBe('Checked mathematics');
    const cards = [...stage().querySelectorAll('.guide-card')];
    expect(cards.map((card) => card.querySelector('.guide-card-head')?.textContent)).toEqual(['Original contextPassed', 'b9Did not hold']);
    // The statement, the result, the claim and the evidence.
    expect(annotations(cards[0])).toEqual(['x^{2} - 4 = 0', '\\left\\{-2, 2\\right\\}']);
    expect(cards[0].textContent).toContain('Complete solution set');
    expect(cards[0].querySelector('details summary')?.textContent).toBe('Mathematical evidence');
    expect(cards[0].querySelector('details')?.textContent).toContain('the premise holds');
    // Only the captured context's result can be kept.
    expect(button(cards[1], 'Keep in Working')).toBeNull();
    await click(cards[0], 'Keep in Working');
    expect(service.calls('append_working_step').map(payloadOf)).toEqual([
      {
        item: PLAIN_ITEM,
        baseDocumentId: 'doc1',
        conclusion: { set: 'finite', domain: 'real', values: [{ exact: '-2' }, { exact: '2' }] },
        relation: 'solves',
        rule: null,
      },
    ]);

    // Each case with its values and graph; the captured one is not applied.
    const cases = [...stage().querySelectorAll('.guide-case')];
    expect(cases.map((entry) => [annotations(entry.querySelector('.guide-shared-values')), entry.querySelector('.graph-view') !== null])).toEqual([
      [['b = 4'], true],
      [['b = 9'], true],
    ]);
    expect(button(cases[0], 'Apply this case')).toBeNull();
    await click(cases[1], 'Apply this case');
    expect(service.calls('apply_guided_case').map(payloadOf)).toEqual([{ guideId: 'g1', caseId: 'b9', expectedMathRevisionId: 'v1' }]);

    // A compare step draws its cases on common axes.
    await click(stage(), 'Next');
    await until('the comparison', () => stage().querySelector('.guide-common-axes .graph-view') !== null);
    expect(stage().querySelectorAll('.guide-common-axes .graph-curve').length).toBe(2);
  });

  it('offers neither Keep in Working nor Apply this case once the item has changed', async () => {
    const { stage, status } = await openPage({}, { ...OPEN, attempts: { g1: scalarAttempt() }, mathDocument: plainDocument('v2') });
    await until('the cards', () => typeset(stage().querySelector('.guide-card')));
    expect(status()).toBe('Earlier investigation');
    expect(stage().querySelector('.guide-card')?.textContent).toContain('Mathematical evidence');
    expect(button(stage(), 'Keep in Working')).toBeNull();
    expect(button(stage(), 'Apply this case')).toBeNull();
  });
});
