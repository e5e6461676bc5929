import { describe, expect, it, vi } from 'vitest';
import { geometryWords as words } from '../../texts/geometry-words';
import { constructionRequest, draftOfConstruction, gridStep, readConstruction, snapToGrid, type ConstructionDraft, type ObjectDraft } from './model';
import { PreviewSession } from './preview';

const object = (id: string, label: string, kind: string, fields: Record<string, string>): ObjectDraft => ({ id, label, kind, fields });

const circleAndLine = (): ConstructionDraft => ({
  constructionRef: null,
  title: ' Circle and line ',
  parameters: [],
  givens: '',
  objects: [
    object('a-id', 'A', 'freePoint', { x: '0', y: '0' }),
    object('b-id', 'B', 'freePoint', { x: '1', y: '1' }),
    object('c-id', 'c', 'circle', { centre: 'A', radius: '2' }),
    object('l-id', 'l', 'line', { first: 'A', second: 'B' }),
    object('p-id', 'P', 'intersection', { first: 'l', second: 'c', branch: 'upper' }),
  ],
});

describe('the construction request', () => {
  it('names objects by id, keeps values as typed and trims the title', () => {
    const request = constructionRequest(circleAndLine());
    expect(request).toEqual({
      ok: true,
      value: {
        title: 'Circle and line',
        objects: [
          { id: 'a-id', label: 'A', constructor: { kind: 'freePoint', x: '0', y: '0' } },
          { id: 'b-id', label: 'B', constructor: { kind: 'freePoint', x: '1', y: '1' } },
          { id: 'c-id', label: 'c', constructor: { kind: 'circle', centre: 'a-id', radius: '2' } },
          { id: 'l-id', label: 'l', constructor: { kind: 'line', first: 'a-id', second: 'b-id' } },
          { id: 'p-id', label: 'P', constructor: { kind: 'intersection', first: 'l-id', second: 'c-id', branch: 'upper' } },
        ],
      },
    });
  });

  it.each([
    ['an object without a label', (draft: ConstructionDraft) => (draft.objects[1].label = '  '), words.labelNeeded],
    ['two objects with one label', (draft: ConstructionDraft) => (draft.objects[1].label = 'A'), words.distinctLabels],
    ['a field naming no object', (draft: ConstructionDraft) => (draft.objects[3].fields.second = 'Q'), words.chooseObject('Second', 'l')],
    ['an object standing on itself', (draft: ConstructionDraft) => (draft.objects[2].fields.centre = 'c'), words.chooseObject('Centre', 'c')],
    ['an empty value', (draft: ConstructionDraft) => (draft.objects[0].fields.y = ''), words.writeValue('y', 'A')],
    ['a given without a value', (draft: ConstructionDraft) => (draft.givens = 'r ='), words.givenShape('r =')],
  ])('is refused for %s', (_, change, error) => {
    const draft = circleAndLine();
    change(draft);
    expect(constructionRequest(draft)).toEqual({ ok: false, error });
  });

  it('edits a stored construction with its objects named by label again', () => {
    const half = { kind: 'rational', value: { numerator: '1', denominator: '2' } };
    const read = readConstruction({
      construction: { id: 'kv', constructionId: 'k', title: 'Stored', parameters: [] },
      objects: [
        { id: 'a-id', label: 'A', constructor: { kind: 'freePoint', x: half, y: { kind: 'rational', value: { numerator: '-3', denominator: '1' } } } },
        { id: 'c-id', label: 'c', constructor: { kind: 'circle', centre: 'a-id', radius: half } },
      ],
    });
    const draft = draftOfConstruction(read!);
    expect(draft.objects.map((entry) => [entry.label, entry.fields])).toEqual([
      ['A', { x: '1/2', y: '-3' }],
      ['c', { centre: 'A', radius: '1/2' }],
    ]);
    const request = constructionRequest(draft);
    expect(request.ok && request.value.constructionRef).toEqual({ constructionId: 'k', versionId: 'kv' });
    expect(request.ok && request.value.objects).toEqual([
      { id: 'a-id', label: 'A', constructor: { kind: 'freePoint', x: '1/2', y: '-3' } },
      { id: 'c-id', label: 'c', constructor: { kind: 'circle', centre: 'a-id', radius: '1/2' } },
    ]);
  });
});

describe('the grid', () => {
  it('cuts the default window into half units', () => {
    expect(gridStep([-6, 6, -4, 4])).toEqual({ digit: 5, power: -1 });
    expect(gridStep([-60, 60, -1, 1])).toEqual({ digit: 5, power: 0 });
    expect(gridStep([0, 0.24, 0, 0.1])).toEqual({ digit: 1, power: -2 });
  });

  it.each([
    [0.74, { digit: 5, power: -1 }, '0.5'],
    [0.76, { digit: 5, power: -1 }, '1'],
    [-1.26, { digit: 5, power: -1 }, '-1.5'],
    [0.2, { digit: 5, power: -1 }, '0'],
    [0.30000000000000004, { digit: 1, power: -1 }, '0.3'],
    [-0.071, { digit: 2, power: -2 }, '-0.08'],
    [1234, { digit: 2, power: 2 }, '1200'],
  ])('writes %d on step %j as the exact text %s', (value, step, text) => {
    expect(snapToGrid(value, step as { digit: 1 | 2 | 5; power: number })).toBe(text);
  });
});

describe('the previews of a drag', () => {
  function session() {
    const answers = new Map<string, { resolve: (value: unknown) => void; reject: (failure: unknown) => void }>();
    let count = 0;
    const calls = {
      newId: () => `request-${++count}`,
      preview: vi.fn(
        (requestId: string) =>
          new Promise<unknown>((resolve, reject) => {
            answers.set(requestId, { resolve, reject });
          }),
      ),
      cancel: vi.fn(() => Promise.resolve(null)),
    };
    const listener = { onPreview: vi.fn(), onFailure: vi.fn() };
    return { answers, calls, listener, preview: new PreviewSession(calls, listener, 10) };
  }
  const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

  it('cancels the running preview at every frame and takes only the newest generation', async () => {
    const { answers, calls, listener, preview } = session();
    expect(preview.frame({ '@object:B:x': '1' })).toBe(11);
    expect(preview.frame({ '@object:B:x': '1.5' })).toBe(12);
    expect(calls.cancel).toHaveBeenCalledWith('request-1');
    expect(preview.inFlight).toBe('request-2');
    expect(calls.preview).toHaveBeenLastCalledWith('request-2', 12, { '@object:B:x': '1.5' });

    // The newer answer arrives first; the older one, late, is dropped.
    answers.get('request-2')!.resolve({ generation: 12 });
    answers.get('request-1')!.resolve({ generation: 11 });
    await flush();
    expect(listener.onPreview).toHaveBeenCalledTimes(1);
    expect(listener.onPreview).toHaveBeenCalledWith({ generation: 12 }, 12);

    // An older generation's failure (its cancel) is never reported either.
    preview.frame({ '@object:B:x': '2' });
    preview.frame({ '@object:B:x': '2.5' });
    answers.get('request-3')!.reject({ code: 'canceled' });
    await flush();
    expect(listener.onFailure).not.toHaveBeenCalled();
  });

  it('takes nothing after the release', async () => {
    const { answers, calls, listener, preview } = session();
    preview.frame({ '@object:B:y': '0' });
    preview.end();
    expect(calls.cancel).toHaveBeenCalledWith('request-1');
    answers.get('request-1')!.resolve({});
    await flush();
    expect(listener.onPreview).not.toHaveBeenCalled();
    preview.frame({ '@object:B:y': '1' });
    expect(calls.preview).toHaveBeenCalledTimes(1);
  });
});
