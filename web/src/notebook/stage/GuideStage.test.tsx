import { describe, expect, it } from 'vitest';
import { act, useRef, useSyncExternalStore } from 'react';
import { WorkspaceLayoutProvider, useWorkspaceLayout } from '../../frame/workspace-layout';
import type { NotebookController } from '../controller/controller';
import { button, click, mount, until } from '../testing/page';
import { GUIDE_STEPS, guideAttempt, type AttemptOptions } from '../testing/guide-fixture';
import { settle } from '../testing/promises';
import { openController, payloadOf, tutorService, type ServiceOptions } from '../testing/tutor-service';
import { Workspace, type WorkspaceHandle } from '../Workspace';

// The whole workspace, as the notebook page lays it out.
function Page({ controller }: { controller: NotebookController }) {
  useSyncExternalStore(controller.subscribe, controller.getVersion);
  const layout = useWorkspaceLayout();
  const handle = useRef<WorkspaceHandle | null>(null);
  return (
    <WorkspaceLayoutProvider value={layout}>
      <Workspace
        controller={controller}
        notebookId="n1"
        lens="graph"
        onLens={() => {}}
        layout={layout}
        handleRef={handle}
        compareOpen={false}
        onCompareOpen={() => {}}
        onUndo={() => {}}
        onRedo={() => {}}
        onOpenNotebook={() => {}}
      />
    </WorkspaceLayoutProvider>
  );
}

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
    expect(button(viewer, 'Previous')?.disabled).toBe(true);
    expect(viewer.querySelector('.guide-step-title strong')?.textContent).toBe('square');
    // The step's lens comes first, showing the case's own forms.
    expect(viewer.querySelector('[role="tab"][aria-selected="true"]')?.textContent).toContain('Forms');
    expect([...viewer.querySelectorAll('[role="tab"]')].map((tab) => tab.textContent?.slice(1))).toEqual(['Graph', 'Forms', 'Roots', 'Geometry']);
    expect(viewer.querySelector('#guide-lens-panel .lens-forms')).not.toBeNull();

    await click(viewer, 'Next');
    expect(service.calls('set_guide_view').map(payloadOf).at(-1)).toEqual({ guideId: 'g1', stepId: 's2', open: true });
    await until('the second step', () => stage().querySelector('.guide-position')?.textContent === '2 / 2');
    expect(button(stage(), 'Next')?.disabled).toBe(true);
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
    expect(apply().disabled).toBe(true);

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
    expect(apply().disabled).toBe(true);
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
