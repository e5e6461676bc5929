import { describe, expect, it } from 'vitest';
import { act, useSyncExternalStore } from 'react';
import { NotebookController } from '../../notebook/controller/controller';
import { readMathDocument } from '../../notebook/document/types';
import { studyDraft } from '../../notebook/document/ScalarWorkspace';
import { button, click, enter, labelled, mount, unavailable, unmountAll, until } from '../../notebook/testing/page';
import { deferred } from '../../notebook/testing/promises';
import { FunctionEditor } from './FunctionEditor';
import { MathematicsArea } from '../../notebook/document/ItemReview';
import { FunctionWorkspace } from './FunctionWorkspace';
import { recordingService, type RecordedCall } from '../../notebook/testing/recording-service';
import { InNotebook } from '../../notebook/testing/notebook';

const q = (numerator: string, denominator = '1') => ({ kind: 'rational', value: { numerator, denominator } });
const FROM_ZERO = { intervals: [{ lower: q('0'), upper: null, lowerClosed: true, upperClosed: false }], excludedPoints: [], periodicExclusions: [] };
const FROM_MINUS_ONE = { intervals: [{ lower: q('-1'), upper: null, lowerClosed: true, upperClosed: false }], excludedPoints: [], periodicExclusions: [] };
const ANALYSIS = {
  expressionDomain: FROM_ZERO,
  range: FROM_MINUS_ONE,
  totality: { outcome: 'established', detail: '' },
  rangeStatus: { outcome: 'established', detail: '' },
  codomainInclusion: { outcome: 'established', detail: '' },
  injectivity: { outcome: 'established', detail: 'x^2 - 1 increases on [0, inf).' },
};
const FUNCTION = { itemId: 'fn', versionId: 'fv-1' };

// A notebook whose document holds the function f(x) = x² − 1 on [0, ∞) and
// the plain item it was studied from. `evaluate` answers when the test says.
const ALL_REALS = { intervals: [{ lower: null, upper: null }], excludedPoints: [], periodicExclusions: [] };

function functionService({ codomain = FROM_MINUS_ONE, acceptMakesVersion = false }: { codomain?: unknown; acceptMakesVersion?: boolean } = {}) {
  let revision = 1;
  const calls: RecordedCall[] = [];
  const evaluations: ReturnType<typeof deferred<unknown>>[] = [];
  const summary = () => ({ id: 'n1', title: 'Functions', revision, updatedAt: '2024-01-01' });
  let documentId = 'doc-1';
  // The geometry view state as set_geometry_view leaves it.
  let geometryState: Record<string, unknown> = { generation: 0, selection: null };
  const view = () => ({
    notebook: summary(),
    messages: [],
    history: [],
    mathDocument: {
      document: { id: documentId, reviewBatchId: null, items: [FUNCTION, { itemId: 'i-1', versionId: 'iv-1' }], workingStepIds: [] },
      items: [
        { itemId: 'fn', versionId: 'fv-1', authoredText: 'f(x) = x^2 - 1', kind: 'functionSpec', contextVersionId: 'c-1' },
        { itemId: 'i-1', versionId: 'iv-1', authoredText: 'f(x) = x^2 - 1', kind: 'functionDefinition', contextVersionId: 'c-0' },
      ],
      nextItemCursor: null,
      selectedItemId: 'fn',
      geometry: { constructions: [], viewState: geometryState },
      connected: { groups: [{ ref: { scopeId: 's', versionId: 'sv-2' }, title: 'Functions and geometry', members: [] }], systems: [], viewState: { generation: 0, selection: null } },
    },
  });
  const respond = (name: string, args: Record<string, unknown>): unknown => {
    switch (name) {
      case 'open_notebook':
        return view();
      case 'set_geometry_view': {
        // The service answers a view change with the math view it stored,
        // so a lens chosen stays chosen once the patch is sent.
        geometryState = { ...geometryState, ...((args.payload ?? {}) as Record<string, unknown>) };
        revision += 1;
        return { kind: 'notebookMutation', notebook: summary(), baseRevision: revision - 1, changes: { mathDocument: view().mathDocument } };
      }
      case 'list_notebooks':
        return [summary()];
      case 'global_tutor_activity':
      case 'provider_status':
      case 'cancel_math_operation':
        return null;
      case 'list_working_steps':
        return {
          items: [
            { id: 'st-1', relation: 'computes', premisesCurrent: true, premises: [FUNCTION], conclusion: { set: 'finite', formattedValues: [{ latex: '1' }] } },
            { id: 'st-2', relation: 'computes', premisesCurrent: true, premises: [{ itemId: 'other', versionId: 'ov' }], conclusion: { notation: 'y' } },
          ],
          nextCursor: null,
        };
      case 'review_function_specification': {
        // On the whole line the body is not defined everywhere: the review
        // refutes totality and finds where the expression is defined.
        const whole = (args.specification as Record<string, unknown>).domain === 'R';
        const analysis = whole ? { ...ANALYSIS, totality: { outcome: 'refuted', detail: 'The expression is undefined at an input in the declared domain.' } } : ANALYSIS;
        const domain = whole ? ALL_REALS : FROM_ZERO;
        const reviewedCodomain = (args.specification as Record<string, unknown>).codomain === 'R' ? ALL_REALS : FROM_MINUS_ONE;
        return { notation: 'f(x) = x^{2} - 1', analysis, measurement: null, scopeRef: { scopeId: 's', versionId: 'sv' }, specification: { domain, codomain: reviewedCodomain }, symbols: [{ id: 'fn:argument:x', name: 'x', role: 'boundArgument' }] };
      }
      case 'read_math_item':
        return {
          item: {
            id: 'fv-1',
            itemId: 'fn',
            authoredText: 'f(x) = x^2 - 1',
            contextVersionId: 'c-1',
            meaning: { family: { id: 'scalar-v1', version: 3 }, payload: { kind: 'functionSpec', scopeRef: { scopeId: 's', versionId: 'sv-1' } } },
          },
          notation: 'f(x) = x^{2} - 1',
          specification: {
            kind: 'functionSpec',
            name: 'f',
            argument: 'fn:argument:x',
            body: { kind: 'add', left: { kind: 'integerPower', base: { kind: 'symbol', id: 'fn:argument:x' }, exponent: 2 }, right: q('-1') },
            domain: FROM_ZERO,
            codomain,
          },
          analysis: ANALYSIS,
          capability: { status: 'ready' },
          dependenciesCurrent: true,
          values: {},
          inputs: {},
        };
      case 'run_math_operation': {
        const record = (result: unknown, resultKind = 'exact') => ({ operation: args.operation, result, resultKind, status: 'established' });
        switch (args.operation) {
          case 'plot':
            return record({ kind: 'approximatePlot', bounds: args.bounds, segments: [[[0, -1], [1, 0], [2, 3]], [[3, null], [3.5, null]], [[4, 15], [5, 24]]], partial: false }, 'approximate');
          case 'table':
            return record({ rows: (args.rows as string[]).map((row) => ({ status: 'exact', input: { latex: row === 'pi/6' ? '\\frac{\\pi}{6}' : row }, value: { latex: row === 'pi/6' ? '\\frac{\\pi^{2}}{36} - 1' : '?' } })) });
          case 'evaluate': {
            const answer = deferred<unknown>();
            evaluations.push(answer);
            return answer.promise.then((value) => record(value));
          }
          case 'levelRoots':
            return record({ set: 'finite', values: [q('1')], formattedValues: [{ latex: '1' }], complete: true });
          case 'inverse':
            if (codomain !== FROM_MINUS_ONE) throw { code: 'inverse_unavailable', message: 'The declared codomain must equal the established image.' };
            return record({ notation: '\\sqrt{x + 1}', specification: {} });
        }
        return null;
      }
    }
    const baseRevision = revision;
    revision += 1;
    // A kept step makes the next document version, and so may an accepted item.
    if (name === 'append_working_step' || (acceptMakesVersion && name === 'accept_function_specification')) {
      documentId = `doc-${revision}`;
      return { kind: 'notebookMutation', notebook: summary(), baseRevision, changes: { mathDocument: view().mathDocument } };
    }
    return { kind: 'notebookMutation', notebook: summary(), baseRevision, changes: {} };
  };
  return {
    ...recordingService(respond, calls),
    evaluations,
  };
}

async function open(panel: 'workspace' | 'editor', options: Parameters<typeof functionService>[0] = {}) {
  const service = functionService(options);
  let id = 0;
  const controller = new NotebookController({ invoke: service.invoke, newId: () => `id-${++id}` });
  await controller.start();
  controller.adoptPrepared(await service.invoke('open_notebook', { notebookId: 'n1' }));
  controller.setCurrent('n1');
  let done = 0;
  function Panel() {
    useSyncExternalStore(controller.subscribe, controller.getVersion, controller.getVersion);
    const document = readMathDocument(controller.viewOf('n1')?.mathDocument)!;
    return (
      <InNotebook controller={controller}>
        {panel === 'workspace' ? (
          <FunctionWorkspace document={document} item={document.items[0]} />
        ) : (
          <FunctionEditor
            document={document}
            start={studyDraft('i-1', 'f(x) = x^2 - 1')}
            sourceItem={{ itemId: 'i-1', versionId: 'iv-1' }}
            onDone={() => (done += 1)}
          />
        )}
      </InNotebook>
    );
  }
  const page = await mount(<Panel />);
  return { service, page, controller, done: () => done };
}

const tab = (page: HTMLElement, name: string) => [...page.querySelectorAll('[role="tab"]')].find((entry) => entry.textContent === name) as HTMLButtonElement;
const latexIn = (page: HTMLElement, selector: string) => [...page.querySelectorAll(`${selector} annotation`)].map((entry) => entry.textContent);

describe('the function editor', () => {
  it('holds the studied item, keeps the draft, and accepts only a review that was shown for exactly these fields', async () => {
    const { service, page, done } = await open('editor');
    expect(['Name', 'Input', 'Piece 1 expression'].map((label) => labelled(page, label).value)).toEqual(['f', 'x', 'x^2 - 1']);
    enter(labelled(page, 'Domain'), '[0, inf)');
    enter(labelled(page, 'Codomain'), '[-1, inf)');
    expect(unavailable(button(page, 'Accept'))).toBe(true);

    await click(page, 'Review');
    await until('the review', () => latexIn(page, '.function-review .function-range').length === 1);
    // The draft reached the view state before the review was asked for.
    const names = service.names();
    expect(names.indexOf('set_geometry_view')).toBeLessThan(names.indexOf('review_function_specification'));
    expect(service.calls('set_geometry_view').at(-1)?.payload).toMatchObject({ functionDraft: { key: 'study:i-1', domain: '[0, inf)', codomain: '[-1, inf)' } });
    const specification = { name: 'f', argument: 'x', expression: 'x^2 - 1', domain: '[0, inf)', codomain: '[-1, inf)' };
    expect(service.calls('review_function_specification')).toEqual([
      { notebookId: 'n1', baseDocumentId: 'doc-1', specification, sourceItem: { itemId: 'i-1', versionId: 'iv-1' } },
    ]);
    expect(latexIn(page, '.function-review .function-range')).toEqual(['\\left[-1, \\infty\\right)']);

    // A change after the review needs a new one.
    enter(labelled(page, 'Codomain'), 'R');
    expect(unavailable(button(page, 'Accept'))).toBe(true);
    enter(labelled(page, 'Codomain'), '[-1, inf)');
    expect(unavailable(button(page, 'Accept'))).toBe(false);

    await click(page, 'Accept');
    await until('the accept', () => done() === 1);
    expect(service.calls('accept_function_specification').map((args) => args.payload)).toEqual([
      { baseDocumentId: 'doc-1', mappingConfirmed: true, specification, sourceItem: { itemId: 'i-1', versionId: 'iv-1' } },
    ]);
  });
});

describe('the function editor after a refuted domain', () => {
  it('offers where the expression is defined as the domain, to be reviewed again', async () => {
    const { page } = await open('editor');
    expect(labelled(page, 'Domain').value).toBe('R');
    await click(page, 'Review');
    await until('the offer', () => button(page, 'Use this domain') !== null);
    expect(latexIn(page, '.function-natural-domain')).toEqual(['\\left[0, \\infty\\right)']);

    await click(page, 'Use this domain');
    expect(labelled(page, 'Domain').value).toBe('[0, inf)');
    // The review was of the whole line: the new domain needs its own.
    expect(unavailable(button(page, 'Accept'))).toBe(true);
    expect(button(page, 'Use this domain')).toBeNull();
    await click(page, 'Review');
    await until('the new review', () => !unavailable(button(page, 'Accept')));
    expect(button(page, 'Use this domain')).toBeNull();
  });
});

describe('the function workspace', () => {
  it('shows the exact analysis, draws the graph only from the sampled runs in the default window, and asks about the function', async () => {
    const { service, page, controller } = await open('workspace');
    await until('the read', () => latexIn(page, '.function-analysis .function-range').length === 1);
    expect(latexIn(page, '.function-analysis .function-domain')).toEqual(['\\left[0, \\infty\\right)']);
    expect(latexIn(page, '.function-analysis .function-range')).toEqual(['\\left[-1, \\infty\\right)']);
    expect(service.calls('run_math_operation')).toEqual([]);
    // Only the steps that rest on this function are its working.
    await until('the working', () => latexIn(page, '.function-working').length > 0);
    expect(latexIn(page, '.function-working')).toEqual(['x = 1']);

    await act(async () => tab(page, 'Graph').click());
    await until('the plot', () => page.querySelectorAll('polyline').length > 0);
    expect(service.calls('run_math_operation')[0]).toMatchObject({ notebookId: 'n1', profile: 'functions-geometry', item: FUNCTION, operation: 'plot', bounds: [-6, 6, -4, 4] });
    // Two runs with points, the run without numbers drawn as nothing.
    expect(page.querySelectorAll('polyline')).toHaveLength(2);

    await act(async () => tab(page, 'Table').click());
    await until('the table', () => page.querySelectorAll('.function-table tbody tr').length === 6);
    expect(service.calls('run_math_operation')[1]).toMatchObject({ operation: 'table', rows: ['0', 'pi/6', 'pi/2', 'pi', '3*pi/2', '2*pi'] });
    expect(latexIn(page, '.function-table tbody tr:nth-child(2)')).toEqual(['\\frac{\\pi}{6}', '\\frac{\\pi^{2}}{36} - 1']);

    await click(page, 'Ask about this item');
    expect(controller.draft('n1', 'question')?.context).toEqual({ kind: 'item', itemRef: FUNCTION, contextVersionId: 'c-1' });
  });

  it('cancels a running operation for a new one and on leaving, and keeps a result in Working', async () => {
    const { service, page } = await open('workspace');
    await until('the read', () => labelled(page, 'Operation') !== undefined);
    enter(labelled(page, 'Evaluate at'), 'pi/6');
    await click(page, 'Calculate');
    await until('the evaluation', () => service.evaluations.length === 1);
    const first = service.calls('run_math_operation')[0];
    expect(first).toMatchObject({ operation: 'evaluate', input: 'pi/6', item: FUNCTION });

    enter(labelled(page, 'Operation'), 'levelRoots');
    expect(labelled(page, 'Window').value).toBe('[0,2*pi)');
    enter(labelled(page, 'Level L'), '0');
    await click(page, 'Calculate');
    await until('the roots', () => latexIn(page, '.function-roots').length === 1);
    expect(service.calls('cancel_math_operation')).toEqual([{ notebookId: 'n1', requestId: first.requestId }]);
    expect(latexIn(page, '.function-roots')).toEqual(['x = 1']);
    const roots = service.calls('run_math_operation')[1];
    expect(roots).toMatchObject({ operation: 'levelRoots', level: '0', window: '[0,2*pi)' });
    expect(roots.requestId).not.toBe(first.requestId);
    // The superseded answer arrives late and is dropped.
    await act(async () => service.evaluations[0].resolve({ status: 'exact', input: { latex: 'x' }, value: { latex: '99' } }));
    expect(latexIn(page, '.function-roots')).toEqual(['x = 1']);

    await click(page, 'Keep in Working');
    await until('the step', () => service.calls('append_working_step').length === 1);
    expect(service.calls('append_working_step')[0].payload).toEqual({
      baseDocumentId: 'doc-1',
      profile: 'functions-geometry',
      item: FUNCTION,
      operation: 'levelRoots',
      level: '0',
      window: '[0,2*pi)',
    });
    // The new document is read again with the answers kept and nothing run again.
    await until('the read of the new document', () => service.calls('read_math_item').length === 2);
    expect(service.calls('run_math_operation')).toHaveLength(2);
    expect(latexIn(page, '.function-roots')).toEqual(['x = 1']);

    enter(labelled(page, 'Operation'), 'inverse');
    await click(page, 'Calculate');
    await until('the inverse', () => latexIn(page, '.function-result').length === 1);
    expect(service.calls('run_math_operation')[2]).toMatchObject({ operation: 'inverse', ontoDeclaredCodomain: true });
    expect(latexIn(page, '.function-result')).toEqual(['\\sqrt{x + 1}']);

    enter(labelled(page, 'Operation'), 'evaluate');
    enter(labelled(page, 'Evaluate at'), '2');
    await click(page, 'Calculate');
    await until('a second evaluation', () => service.evaluations.length === 2);
    const running = service.calls('run_math_operation')[3];
    unmountAll();
    expect(service.calls('cancel_math_operation').at(-1)).toEqual({ notebookId: 'n1', requestId: running.requestId });
  });

  it('offers the established image as the codomain when the inverse waits for it, in the workspace and in the review', async () => {
    const { service, page } = await open('workspace', { codomain: ALL_REALS });
    await until('the read', () => labelled(page, 'Operation') !== undefined);
    // No offer before the inverse is asked for.
    expect(button(page, 'Use the image as codomain')).toBeNull();
    enter(labelled(page, 'Operation'), 'inverse');
    await click(page, 'Calculate');
    await until('the refusal', () => button(page, 'Use the image as codomain') !== null);
    expect(page.textContent).toContain('The declared codomain must equal the established image.');
    expect(latexIn(page, '.function-image-offer')).toEqual(['\\left[-1, \\infty\\right)']);

    await click(page, 'Use the image as codomain');
    const dialog = document.querySelector('[role="dialog"]') as HTMLElement;
    expect(['Domain', 'Codomain'].map((label) => labelled(dialog, label).value)).toEqual(['[0, inf)', '[-1, inf)']);
    // Reviewed with the whole line as codomain, the review offers the image again.
    enter(labelled(dialog, 'Codomain'), 'R');
    await click(dialog, 'Review');
    await until('the review offer', () => button(dialog, 'Use the image as codomain') !== null);
    await click(dialog, 'Use the image as codomain');
    expect(labelled(dialog, 'Codomain').value).toBe('[-1, inf)');
    await click(dialog, 'Review');
    await until('the second review', () => service.calls('review_function_specification').length === 2);
    await until('the review of the image', () => unavailable(button(dialog, 'Accept')) === false);
    expect(button(dialog, 'Use the image as codomain')).toBeNull();
    expect(service.calls('review_function_specification')[1]).toMatchObject({ specification: { codomain: '[-1, inf)' }, replaceItem: FUNCTION });
  });

  it('edits the function in place: the editor holds its specification and reviews it in its current group', async () => {
    const { service, page } = await open('workspace');
    await until('the read', () => unavailable(button(page, 'Edit function')) === false);
    await click(page, 'Edit function');
    const dialog = document.querySelector('[role="dialog"]') as HTMLElement;
    expect(['Name', 'Input', 'Piece 1 expression', 'Domain', 'Codomain'].map((label) => labelled(dialog, label).value)).toEqual(['f', 'x', 'x^2 - 1', '[0, inf)', '[-1, inf)']);
    await click(dialog, 'Review');
    await until('the review', () => service.calls('review_function_specification').length === 1);
    expect(service.calls('review_function_specification')[0]).toMatchObject({ replaceItem: FUNCTION, scopeRef: { scopeId: 's', versionId: 'sv-2' } });
    expect(service.calls('review_function_specification')[0]).not.toHaveProperty('sourceItem');
  });
});

describe('the function editor of the mathematics area', () => {
  it.each([
    ['accepted, says an item was made (its drawer then closes)', true, [1]],
    ['cancelled, says nothing was made', false, []],
  ])('%s', async (_, accepting, accepted) => {
    const service = functionService({ acceptMakesVersion: true });
    let id = 0;
    const controller = new NotebookController({ invoke: service.invoke, newId: () => `id-${++id}` });
    await controller.start();
    controller.adoptPrepared(await service.invoke('open_notebook', { notebookId: 'n1' }));
    controller.setCurrent('n1');
    const made: number[] = [];
    const chosen: string[] = [];
    function Area() {
      useSyncExternalStore(controller.subscribe, controller.getVersion, controller.getVersion);
      return (
        <InNotebook controller={controller}>
          <MathematicsArea chosen="function" onChoose={(family) => chosen.push(family)} onAccepted={() => made.push(1)} />
        </InNotebook>
      );
    }
    const page = await mount(<Area />);
    if (accepting) {
      enter(labelled(page, 'Name'), 'f');
      enter(labelled(page, 'Input'), 'x');
      enter(labelled(page, 'Piece 1 expression'), 'x^2 - 1');
      enter(labelled(page, 'Domain'), '[0, inf)');
      enter(labelled(page, 'Codomain'), '[-1, inf)');
      await click(page, 'Review');
      await until('the review', () => unavailable(button(page, 'Accept')) === false);
      await click(page, 'Accept');
    } else {
      await click(page, 'Cancel');
    }
    await until('the editor done', () => chosen.length === 1);
    expect(chosen).toEqual(['algebra']);
    expect(made).toEqual(accepted);
  });
});
