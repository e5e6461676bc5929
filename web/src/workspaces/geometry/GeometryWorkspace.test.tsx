import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { act, useSyncExternalStore } from 'react';
import { NotebookController } from '../../notebook/controller/controller';
import { readMathDocument } from '../../notebook/document/types';
import { mount, until } from '../../notebook/testing/page';
import { GeometryWorkspace } from './GeometryWorkspace';
import { recordingService, type RecordedCall } from '../../notebook/testing/recording-service';
import { InNotebook } from '../../notebook/testing/notebook';

const REF = { constructionId: 'k', versionId: 'kv-1' };
const point = (id: string, x: number, y: number) => ({ id, label: id.toUpperCase(), status: 'exact', value: { kind: 'point', point: { x, y } }, diagnostic: null, dependencies: [] });
const free = (id: string, x: string, y: string) => ({ id, label: id.toUpperCase(), constructor: { kind: 'freePoint', x, y } });

// A(0, 0) and B(1, 1), both free, in the construction k at kv-1.
function geometryService() {
  let revision = 1;
  const calls: RecordedCall[] = [];
  const previews: { args: Record<string, unknown>; resolve: (value: unknown) => void }[] = [];
  const summary = () => ({ id: 'n1', title: 'Plane', revision, updatedAt: '2024-01-01' });
  // The geometry view state as set_geometry_view leaves it.
  let geometryState: Record<string, unknown> = { generation: 0, selection: { constructionId: 'k', objectId: 'a' } };
  const view = () => ({
    notebook: summary(),
    messages: [],
    history: [],
    mathDocument: {
      document: { id: 'doc-1', reviewBatchId: null, items: [], workingStepIds: [] },
      items: [],
      nextItemCursor: null,
      selectedItemId: null,
      geometry: {
        constructions: [{ ref: REF, title: 'Two points', members: [{ itemId: 'a', versionId: 'av' }, { itemId: 'b', versionId: 'bv' }] }],
        viewState: geometryState,
      },
    },
  });
  const respond = (name: string, args: Record<string, unknown>): unknown => {
    switch (name) {
      case 'open_notebook':
        return view();
      case 'set_geometry_view': {
        // The service answers a view change with the math view it stored.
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
        return { items: [], nextCursor: null };
      case 'read_geometry_construction':
        return {
          construction: { id: 'kv-1', constructionId: 'k', title: 'Two points', members: [{ itemId: 'a', versionId: 'av' }, { itemId: 'b', versionId: 'bv' }], parameters: [], currentValues: {} },
          objects: [free('a', '0', '0'), free('b', '1', '1')],
          evaluation: [],
          rendering: [point('a', 0, 0), point('b', 1, 1)],
          curves: [],
          connections: { edges: [], labels: {} },
          dependenciesCurrent: true,
          inputs: {},
        };
      case 'run_math_operation':
        return { result: { latex: `${args.objectId}_${args.selector}` } };
      case 'preview_geometry_inputs':
        return new Promise((resolve) => previews.push({ args, resolve }));
    }
    const baseRevision = revision;
    revision += 1;
    return { kind: 'notebookMutation', notebook: summary(), baseRevision, changes: {} };
  };
  return {
    previews,
    ...recordingService(respond, calls),
  };
}

function Workspace({ controller }: { controller: NotebookController }) {
  useSyncExternalStore(controller.subscribe, controller.getVersion, controller.getVersion);
  const document = readMathDocument(controller.viewOf('n1')?.mathDocument)!;
  return (
    <InNotebook controller={controller}>
      <GeometryWorkspace document={document} items={[]} constructionId="k" />
    </InNotebook>
  );
}

// The drawing is 600 × 400 on the screen, as in its own view box: the
// default window puts (x, y) at (50(x + 6), 50(4 − y)).
const at = ([x, y]: [number, number]) => ({ clientX: 50 * (x + 6), clientY: 50 * (4 - y), bubbles: true, pointerId: 1 });
const pointer = (target: Element, type: string, place: [number, number]) => act(() => void target.dispatchEvent(new MouseEvent(type, at(place))));

describe('the geometry workspace', () => {
  const box = SVGElement.prototype.getBoundingClientRect;
  beforeEach(() => {
    SVGElement.prototype.getBoundingClientRect = () => ({ left: 0, top: 0, width: 600, height: 400, x: 0, y: 0, right: 600, bottom: 400, toJSON: () => ({}) });
  });
  afterEach(() => {
    SVGElement.prototype.getBoundingClientRect = box;
  });

  it('shows the exact values it measured, previews a drag frame by frame and stores the grid position it is released at', async () => {
    const service = geometryService();
    let id = 0;
    const controller = new NotebookController({ invoke: service.invoke, newId: () => `id-${++id}` });
    await controller.start();
    controller.adoptPrepared(await service.invoke('open_notebook', { notebookId: 'n1' }));
    controller.setCurrent('n1');
    const page = await mount(<Workspace controller={controller} />);
    await until('the exact values', () => page.querySelectorAll('.geometry-exact').length === 2);
    expect([...page.querySelectorAll('.geometry-exact annotation')].map((node) => node.textContent)).toEqual([
      '\\left(a_x, a_y\\right)',
      '\\left(b_x, b_y\\right)',
    ]);

    const svg = page.querySelector('svg.geometry-drawing') as SVGSVGElement;
    const b = page.querySelector('.geometry-point[data-label="B"]') as Element;
    pointer(b, 'pointerdown', [1, 1]);
    pointer(svg, 'pointermove', [1.1, 0.9]); // still on the grid position (1, 1): no frame
    pointer(svg, 'pointermove', [1.05, 0.45]);
    pointer(svg, 'pointermove', [0.96, 0.04]);
    expect(service.previews.map((entry) => [entry.args.generation, entry.args.values])).toEqual([
      [1, { '@object:b:x': '1', '@object:b:y': '0.5' }],
      [2, { '@object:b:x': '1', '@object:b:y': '0' }],
    ]);
    expect(service.calls('cancel_math_operation').map((args) => args.requestId)).toContain(service.previews[0].args.requestId);
    expect(service.previews[1].args).toMatchObject({ baseDocumentId: 'doc-1', constructionRef: REF, bounds: [-6, 6, -4, 4] });

    // The newest frame answers first; the older one, late, is not drawn.
    await act(async () => service.previews[1].resolve({ generation: 2, rendering: [point('a', 0, 0), point('b', 1, 0)], curves: [] }));
    await act(async () => service.previews[0].resolve({ generation: 1, rendering: [point('a', 0, 0), point('b', 1, 0.5)], curves: [] }));
    expect(svg.getAttribute('data-preview-generation')).toBe('2');
    expect(b.querySelector('circle')?.getAttribute('cy')).toBe('200');

    pointer(svg, 'pointerup', [0.96, 0.04]);
    await until('the stored input', () => service.calls('set_geometry_inputs').length === 1);
    expect(service.calls('set_geometry_inputs')[0]).toMatchObject({
      payload: { baseDocumentId: 'doc-1', constructionRef: REF, values: { '@object:b:x': '1', '@object:b:y': '0' } },
    });
  });
});
