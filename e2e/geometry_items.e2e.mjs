// Function items and constructions stored through IPC, against the real
// program served on loopback (plain HTTP, no browser):
//
//   KELVRA_BIN=/path/to/kelvra node e2e/geometry_items.e2e.mjs
//
// f(x) = x² − 1 on [0, ∞) is reviewed and accepted, its range [−1, ∞);
// A(0, 0), B(1, 1), the circle about A of radius 2, the line AB and their
// upper intersection are reviewed and accepted, the intersection exactly
// (√2, √2); B moved to (1, 0) stores the intersection (2, 0).
import { ProgramFolders, step, stopProgram } from './harness.mjs';

const folders = new ProgramFolders('kelvra-geometry-', 'notebook');
let commands = 0;

async function call(address, name, args) {
  const response = await fetch(new URL(`/ipc/${encodeURIComponent(name)}`, address), {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'X-Kelvra-Token': folders.token },
    body: JSON.stringify({ args }),
  });
  const text = await response.text();
  if (!response.ok) throw new Error(`${name}: ${text}`);
  return text === '' ? null : JSON.parse(text);
}

// The notebook's current document: its id and its construction references.
async function documentOf(address, notebookId) {
  const view = await call(address, 'open_notebook', { notebookId });
  const document = view.mathDocument?.document ?? null;
  const pair = (ref) => (Array.isArray(ref) ? { constructionId: ref[0], versionId: ref[1] } : ref);
  return {
    revision: view.notebook.revision,
    documentId: document?.id ?? null,
    constructions: (document?.constructions ?? []).map(pair),
  };
}

async function edit(address, notebookId, name, payload) {
  const { revision } = await documentOf(address, notebookId);
  return call(address, name, { commandId: `geometry-${++commands}`, notebookId, expectedRevision: revision, payload });
}

// An exact value as the engine writes it: a rational or √ of a rational,
// the only two forms this walk expects.
function exact(expression) {
  if (expression?.kind === 'rational') {
    const { numerator, denominator } = expression.value ?? expression;
    return denominator === '1' ? numerator : `${numerator}/${denominator}`;
  }
  if (expression?.kind === 'elementaryCall' && expression.function === 'sqrt') return `√${exact(expression.argument)}`;
  if (expression?.kind === 'positiveRealPower' && exact(expression.exponent) === '1/2') return `√${exact(expression.base)}`;
  return JSON.stringify(expression);
}

function pointOf(review, id) {
  const entry = review.evaluation.find((object) => object.id === id);
  const point = entry?.value?.point;
  if (!point) throw new Error(`${id} has no point: ${JSON.stringify(entry)}`);
  return `(${exact(point.x)}, ${exact(point.y)})`;
}

function expect(what, found, wanted) {
  if (found !== wanted) throw new Error(`${what}: ${found}, not ${wanted}`);
}

const free = (id, x, y) => ({ id, label: id, constructor: { kind: 'freePoint', x, y } });
const construction = {
  title: 'Circle and line',
  objects: [
    free('A', '0', '0'),
    free('B', '1', '1'),
    { id: 'c', label: 'c', constructor: { kind: 'circle', centre: 'A', radius: '2' } },
    { id: 'l', label: 'l', constructor: { kind: 'line', first: 'A', second: 'B' } },
    { id: 'P', label: 'P', constructor: { kind: 'intersection', first: 'l', second: 'c', branch: 'upper' } },
  ],
};

async function walk(address) {
  const created = await call(address, 'create_notebook', { commandId: 'geometry-create', title: 'Geometry' });
  const notebookId = created.notebook.id;

  step('f(x) = x² − 1 on [0, ∞) is reviewed with its range [−1, ∞) and accepted');
  const specification = { name: 'f', argument: 'x', expression: 'x^2 - 1', domain: '[0, inf)', codomain: 'R' };
  const reviewed = await call(address, 'review_function_specification', { notebookId, specification });
  const [range] = reviewed.analysis.range.intervals;
  expect('the lower end of the range', exact(range.lower), '-1');
  expect('the range is closed at −1 and unbounded above', `${range.lowerClosed} ${range.upper ?? null}`, 'true null');
  const before = await documentOf(address, notebookId);
  await edit(address, notebookId, 'accept_function_specification', {
    baseDocumentId: before.documentId,
    mappingConfirmed: true,
    specification,
  });
  const withFunction = await documentOf(address, notebookId);
  expect('the revision after the accept', withFunction.revision, before.revision + 1);

  step('the construction is reviewed, P exactly (√2, √2), and accepted');
  const review = await call(address, 'review_geometry_construction', { notebookId, ...construction });
  expect('P', pointOf(review, 'P'), '(√2, √2)');
  await edit(address, notebookId, 'accept_geometry_construction', {
    baseDocumentId: withFunction.documentId,
    mappingConfirmed: true,
    ...construction,
  });
  const accepted = await documentOf(address, notebookId);
  expect('constructions stored', accepted.constructions.length, 1);

  step('B moved to (1, 0) stores P = (2, 0)');
  await edit(address, notebookId, 'set_geometry_inputs', {
    baseDocumentId: accepted.documentId,
    constructionRef: accepted.constructions[0],
    values: { '@object:B:y': '0' },
  });
  const moved = await documentOf(address, notebookId);
  const stored = moved.constructions[0];
  if (stored.versionId === accepted.constructions[0].versionId) throw new Error('the construction kept its version');
  const again = await call(address, 'review_geometry_construction', { notebookId, constructionRef: stored });
  expect('B', pointOf(again, 'B'), '(1, 0)');
  expect('P', pointOf(again, 'P'), '(2, 0)');
}

const program = folders.start();
try {
  await walk(await program.address);
  console.log('geometry items end-to-end: passed');
} catch (failure) {
  console.error(`geometry items end-to-end: FAILED\n${failure?.stack ?? failure}`);
  process.exitCode = 1;
} finally {
  await stopProgram(program.child);
  folders.remove();
}
