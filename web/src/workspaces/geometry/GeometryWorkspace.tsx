// The workspace of a construction: its drawing with the free points to
// drag, its objects with their exact values, its parameters, its working,
// its connections and its branch. The construction is read at the version
// the document lists; a drag previews every grid position it passes and
// stores the one it is released at.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useLatestRead, type LatestRead } from '../../notebook/latest-read';
import { useLatestRun } from '../../notebook/latest-run';
import type { EditPayload } from '../../bridge';
import { newUuid } from '../../bridge/ids';
import { Dialog } from '../../frame/Dialog';
import { MathText } from '../../math/MathText';
import { errorText } from '../../texts/errors';
import { geometryWords as words } from '../../texts/geometry-words';
import { Button, busyControl, cn } from '../../ui/button';
import type { NotebookController } from '../../notebook/controller/controller';
import { useNotebook } from '../../notebook/notebook-context';
import { useAskAbout } from '../../notebook/companion/ask';
import { geometryObjectContext } from '../../notebook/companion/question';
import { KeptSteps } from '../../notebook/document/WorkingSteps';
import { isRecord, listOf, textOr } from '../../notebook/service-values';
import type { ItemRef, ItemSummary, MathDocumentView } from '../../notebook/document/types';
import { FailureLine, useWork } from '../../workspace-parts/parts';
import { DEFAULT_BOUNDS, PLANE_PROFILE as PROFILE, draftFits } from '../../workspace-parts/plane';
import { ConstructionDrawing } from './ConstructionDrawing';
import { ConstructionEditor, storedConstructionDraft } from './ConstructionEditor';
import {
  currentConstructionRef,
  draftOfConstruction,
  pointValues,
  readConstruction,
  readCurves,
  readRendering,
  type ConstructionCurve,
  type ConstructionRead,
  type ConstructionRef,
  type RenderedObject,
} from './model';
import { PreviewSession } from './preview';
import './geometry.css';

export interface GeometryWorkspaceProps {
  document: MathDocumentView;
  items: readonly ItemSummary[];
  constructionId: string;
}

const LENSES = ['construction', 'working', 'connections'] as const;
type GeometryLens = (typeof LENSES)[number];

// The stored geometry view state of the notebook, with its pending patch laid over it.
function geometryView(controller: NotebookController, notebookId: string): Record<string, unknown> {
  const document = controller.viewOf(notebookId)?.mathDocument as Record<string, unknown> | null | undefined;
  const geometry = isRecord(document?.geometry) ? document.geometry : null;
  const state = isRecord(geometry?.viewState) ? geometry.viewState : {};
  return { ...state, ...(controller.pendingView(notebookId, 'geometry', null) ?? {}) };
}

function useConstruction(controller: NotebookController, notebookId: string, ref: ConstructionRef | null, bounds: readonly number[]) {
  const constructionId = ref?.constructionId ?? null;
  const versionId = ref?.versionId ?? null;
  const boundsKey = bounds.join(',');
  const read = useLatestRead(constructionId && versionId ? `${notebookId}:${constructionId}:${versionId}:${boundsKey}` : null, async () =>
    readConstruction(
      await controller.call('read_geometry_construction', { notebookId, constructionRef: { constructionId, versionId }, bounds: boundsKey.split(',').map(Number) }),
    ),
  );
  // While a newer version is read, the last one stays on the page (with the
  // preview that led to it), so that a stored drag does not flash empty.
  const last = useRef<{ constructionId: string; read: LatestRead<ConstructionRead | null> } | null>(null);
  if (read && constructionId) last.current = { constructionId, read };
  return last.current && last.current.constructionId === constructionId ? last.current.read : null;
}

// A value display's LaTeX, or its number marked approximate.
function displayLatex(value: unknown): string | null {
  if (!isRecord(value)) return null;
  if (typeof value.latex === 'string') return value.latex;
  if (typeof value.approximation === 'number') return `\\approx ${value.approximation}`;
  return null;
}

// Runs the construction operations of the workspace one at a time (see
// useLatestRun); a new construction version cancels the running one too.
function useOperations(controller: NotebookController, notebookId: string) {
  const { run, cancel } = useLatestRun(controller, notebookId);
  const runOperation = useCallback(
    (constructionRef: ConstructionRef, request: Record<string, unknown>) =>
      run('run_math_operation', { profile: PROFILE, constructionRef, ...request }),
    [run],
  );
  return { run: runOperation, cancel };
}

// The exact coordinates of the construction's points, measured one after
// another from the read version.
function useExactPoints(
  run: (ref: ConstructionRef, request: Record<string, unknown>) => Promise<Record<string, unknown> | null>,
  read: ConstructionRead | null,
  onFailure: (text: string) => void,
) {
  const [values, setValues] = useState<{ versionId: string; latex: Record<string, string> } | null>(null);
  useEffect(() => {
    if (!read) return;
    let live = true;
    const points = read.rendering.filter((object) => object.value?.kind === 'point');
    (async () => {
      const latex: Record<string, string> = {};
      for (const object of points) {
        const coordinates: string[] = [];
        for (const selector of ['x', 'y']) {
          const answer = await run(read.ref, { operation: 'measure', objectId: object.id, selector });
          if (!live || !answer) return;
          coordinates.push(displayLatex(answer.result) ?? '?');
        }
        latex[object.id] = `\\left(${coordinates.join(', ')}\\right)`;
        if (live) setValues({ versionId: read.ref.versionId, latex: { ...latex } });
      }
    })().catch((refusal) => live && onFailure(errorText(refusal)));
    return () => {
      live = false;
    };
  }, [read, run, onFailure]);
  return values && values.versionId === read?.ref.versionId ? values.latex : {};
}

function ObjectList({
  read,
  rendering,
  exact,
  selected,
  onSelect,
  onAsk,
}: {
  read: ConstructionRead;
  rendering: readonly RenderedObject[];
  exact: Record<string, string>;
  selected: string | null;
  onSelect: (objectId: string) => void;
  onAsk: (objectId: string) => void;
}) {
  return (
    <section className="geometry-objects-list" aria-label={words.objectValues}>
      <p className="nb-eyebrow">{words.objectValues}</p>
      <ul>
        {read.objects.map((object) => {
          const shown = rendering.find((entry) => entry.id === object.id);
          const kind = textOr(object.constructor.kind);
          return (
            <li key={object.id} className={cn('geometry-object', object.id === selected && 'geometry-selected')} data-object-id={object.id} data-label={object.label}>
              <button type="button" className="geometry-object-choice" aria-pressed={object.id === selected} onClick={() => onSelect(object.id)}>
                {object.label}
              </button>{' '}
              <span className="muted">{words.kinds[kind] ?? kind}</span>{' '}
              {exact[object.id] ? (
                <span className="geometry-exact">
                  <MathText text={exact[object.id]} />
                </span>
              ) : shown && !shown.value ? (
                <span className="muted">{shown.diagnostic?.message ?? words.noFigure}</span>
              ) : null}
              <Button size="sm" variant="ghost" onClick={() => onAsk(object.id)}>
                {words.askAbout}
              </Button>
            </li>
          );
        })}
      </ul>
    </section>
  );
}

// The construction's parameters with their current values; typed values
// wait in the input draft until applied.
function InputsPanel({
  read,
  typed,
  busy,
  onTyped,
  onApply,
}: {
  read: ConstructionRead;
  typed: Record<string, string>;
  busy: boolean;
  onTyped: (typed: Record<string, string>) => void;
  onApply: (values: Record<string, string | null>) => void;
}) {
  const parameters = listOf<unknown>(read.construction.parameters).filter(isRecord);
  if (parameters.length === 0) return null;
  const current = isRecord(read.construction.currentValues) ? read.construction.currentValues : {};
  return (
    <form
      className="geometry-inputs"
      aria-label={words.inputs}
      onSubmit={(event) => {
        event.preventDefault();
        const values: Record<string, string | null> = {};
        for (const parameter of parameters) {
          const id = textOr(parameter.id);
          if (id in typed) values[id] = typed[id].trim() === '' ? null : typed[id].trim();
        }
        onApply(values);
      }}
    >
      <p className="nb-eyebrow">{words.inputs}</p>
      {parameters.map((parameter) => {
        const id = textOr(parameter.id);
        return (
          <label key={id} className="field">
            <span>{textOr(parameter.name)}</span>
            <input
              type="text"
              maxLength={256}
              placeholder={current[id] == null ? words.unset : undefined}
              value={typed[id] ?? ''}
              onChange={(event) => onTyped({ ...typed, [id]: event.target.value })}
            />
          </label>
        );
      })}
      <Button type="submit" size="sm" variant="outline" busy={busy}>
        {words.applyInputs}
      </Button>
    </form>
  );
}

function Connections({ read }: { read: ConstructionRead }) {
  const connections = isRecord(read.connections) ? read.connections : {};
  const labels = isRecord(connections.labels) ? connections.labels : {};
  const edges = listOf<unknown>(connections.edges);
  const name = (value: unknown) => textOr(labels[textOr(value)], textOr(value));
  return (
    <section className="geometry-connections" aria-label={words.connections}>
      {edges.length === 0 ? <p className="muted">{words.noConnections}</p> : null}
      <ul>
        {edges.map((edge, index) => {
          const [from, to] = Array.isArray(edge) ? edge : isRecord(edge) ? [edge.from, edge.to] : [];
          return (
            <li key={index}>
              {name(from)} → {name(to)}
            </li>
          );
        })}
      </ul>
    </section>
  );
}

// A measurement the student asked for, with the request that made it.
interface Measured {
  versionId: string;
  request: Record<string, unknown>;
  latex: string | null;
}

export function GeometryWorkspace({ document, items, constructionId }: GeometryWorkspaceProps) {
  const { controller, notebookId } = useNotebook();
  const askAbout = useAskAbout(controller);
  const view = geometryView(controller, notebookId);
  const bounds = Array.isArray(view.bounds) && view.bounds.length === 4 && view.bounds.every((entry) => typeof entry === 'number') ? (view.bounds as number[]) : DEFAULT_BOUNDS;
  const ref = currentConstructionRef(document, constructionId);
  const read = useConstruction(controller, notebookId, ref, bounds);
  const construction = read?.value ?? null;
  const { busy, failure, setFailure, work } = useWork();
  const { run, cancel } = useOperations(controller, notebookId);
  // The exact values are measured apart, so that a measurement the student
  // asks for does not cancel them.
  const pointOperations = useOperations(controller, notebookId);
  const onFailure = useCallback((text: string) => setFailure(text), [setFailure]);
  const exact = useExactPoints(pointOperations.run, construction, onFailure);
  const [editing, setEditing] = useState(false);
  const [measured, setMeasured] = useState<Measured | null>(null);
  const [preview, setPreview] = useState<{ versionId: string; generation: number; rendering: RenderedObject[]; curves: ConstructionCurve[] } | null>(null);
  const session = useRef<PreviewSession | null>(null);
  const baseDocumentId = document.document.id;

  const lens: GeometryLens = (LENSES as readonly string[]).includes(textOr(view.lens)) ? (view.lens as GeometryLens) : 'construction';
  const selection = document.geometry.selection;
  const selected = selection?.constructionId === constructionId ? (selection.objectId ?? null) : null;
  const draggable = useMemo(
    () => new Set((construction?.objects ?? []).filter((object) => object.constructor.kind === 'freePoint').map((object) => object.id)),
    [construction],
  );

  // The gesture ends with the workspace.
  useEffect(() => () => session.current?.end(), []);

  const memberRef = (objectId: string): ItemRef | null => {
    const members = listOf<unknown>(construction?.construction.members).filter(isRecord);
    const member = members.find((entry) => entry.itemId === objectId);
    return member && typeof member.versionId === 'string' ? { itemId: objectId, versionId: member.versionId } : null;
  };

  const select = (objectId: string) => {
    controller.editView(notebookId, 'geometry', null, { selection: { constructionId, objectId } });
  };

  const ask = (objectId: string) => {
    const item = memberRef(objectId);
    if (construction && item) askAbout(geometryObjectContext(construction.ref, item));
  };

  const startSession = (constructionRef: ConstructionRef) =>
    new PreviewSession(
      {
        newId: newUuid,
        preview: (requestId, generation, values) =>
          controller.call('preview_geometry_inputs', { notebookId, requestId, generation, baseDocumentId, constructionRef, values, bounds }),
        cancel: (requestId) => controller.call('cancel_math_operation', { notebookId, requestId }),
      },
      {
        onPreview: (answer, generation) => {
          const record = isRecord(answer) ? answer : {};
          setPreview({ versionId: constructionRef.versionId, generation, rendering: readRendering(record.rendering), curves: readCurves(record.curves) });
        },
        // A frame the service refused leaves the last preview in place.
        onFailure: (refusal) => {
          const code = isRecord(refusal) ? refusal.code : null;
          if (code !== 'canceled') setFailure(errorText(refusal));
        },
      },
    );

  const onDrag = (objectId: string, x: string, y: string) => {
    if (!construction) return;
    if (!session.current) session.current = startSession(construction.ref);
    session.current.frame(pointValues(objectId, x, y));
  };

  const onRelease = (objectId: string, x: string, y: string) => {
    session.current?.end();
    session.current = null;
    if (!construction) return;
    const constructionRef = construction.ref;
    void work(() => controller.mutateFor(notebookId, 'set_geometry_inputs', { baseDocumentId, constructionRef, values: pointValues(objectId, x, y) }, true));
  };

  // A new version replaces the preview it came from once it is read.
  const shownPreview = preview && construction && preview.versionId === construction.ref.versionId ? preview : null;
  const rendering = shownPreview?.rendering ?? construction?.rendering ?? [];
  const curves = shownPreview?.curves ?? construction?.curves ?? [];

  const typedInputs = (() => {
    const draft = view.inputDraft;
    if (!isRecord(draft) || draft.versionId !== construction?.ref.versionId || !isRecord(draft.values)) return {};
    return draft.values as Record<string, string>;
  })();

  const measure = (second: string) => {
    if (!construction || !selected) return;
    const request = { operation: 'measure', objectId: selected, secondObjectId: second, selector: 'distance' };
    const versionId = construction.ref.versionId;
    void work(async () => {
      const answer = await run(construction.ref, request);
      if (answer) setMeasured({ versionId, request, latex: displayLatex(answer.result) });
    });
  };
  const shownMeasure = measured && measured.versionId === construction?.ref.versionId ? measured : null;
  const otherPoints = rendering.filter((object) => object.value?.kind === 'point' && object.id !== selected);

  // A stored draft of this construction is taken up again only at the
  // version it was written against.
  const storedDraft = storedConstructionDraft(controller, notebookId, constructionId);
  const editorDraft = construction
    ? storedDraft && storedDraft.constructionRef?.versionId === construction.ref.versionId
      ? storedDraft
      : draftOfConstruction(construction)
    : null;
  const shownFailure = failure ?? read?.failure ?? null;

  return (
    <article className="geometry-workspace" aria-busy={!construction} data-construction-id={constructionId}>
      <header className="item-header">
        <h1 className="stage-expression">{construction?.title ?? ''}</h1>
        <Button size="sm" variant="outline" disabled={!construction} onClick={() => setEditing(true)}>
          {words.editConstruction}
        </Button>
      </header>
      <FailureLine text={shownFailure} />
      {!read ? <p className="muted">{words.opening}</p> : null}
      {construction ? (
        <>
          {!construction.dependenciesCurrent ? <p className="muted">{words.olderVersion}</p> : null}
          <div className="geometry-lenses" role="tablist">
            {LENSES.map((entry) => (
              <Button
                key={entry}
                role="tab"
                size="sm"
                variant={entry === lens ? 'secondary' : 'ghost'}
                aria-selected={entry === lens}
                onClick={() => controller.editView(notebookId, 'geometry', null, { lens: entry })}
              >
                {words.lenses[entry]}
              </Button>
            ))}
          </div>
          {lens === 'construction' ? (
            <>
              <figure className="geometry-figure-area">
                <ConstructionDrawing
                  rendering={rendering}
                  curves={curves}
                  bounds={bounds}
                  draggable={draggable}
                  selected={selected}
                  previewGeneration={shownPreview?.generation ?? null}
                  onSelect={select}
                  onDrag={onDrag}
                  onRelease={onRelease}
                />
                <figcaption className="muted">{words.dragHint}</figcaption>
              </figure>
              <ObjectList read={construction} rendering={rendering} exact={shownPreview ? {} : exact} selected={selected} onSelect={select} onAsk={ask} />
              {selected && otherPoints.length > 0 && rendering.find((object) => object.id === selected)?.value?.kind === 'point' ? (
                <section className="geometry-measure">
                  <label className="field">
                    <span>{words.measureDistance}</span>
                    <select value="" {...busyControl(busy)} onChange={(event) => event.target.value && measure(event.target.value)}>
                      <option value="" />
                      {otherPoints.map((object) => (
                        <option key={object.id} value={object.id}>
                          {object.label}
                        </option>
                      ))}
                    </select>
                  </label>
                  {shownMeasure?.latex ? <MathText text={shownMeasure.latex} /> : null}
                  {shownMeasure ? (
                    <Button
                      size="sm"
                      variant="outline"
                      busy={busy}
                      onClick={() =>
                        void work(() =>
                          controller.mutateFor(
                            notebookId,
                            'append_working_step',
                            { baseDocumentId, profile: PROFILE, constructionRef: construction.ref, ...shownMeasure.request },
                            true,
                          ),
                        )
                      }
                    >
                      {words.keepInWorking}
                    </Button>
                  ) : null}
                </section>
              ) : null}
              <InputsPanel
                key={construction.ref.versionId}
                read={construction}
                typed={typedInputs}
                busy={busy}
                onTyped={(values) => {
                  const inputDraft = { versionId: construction.ref.versionId, values };
                  if (draftFits(inputDraft)) controller.editView(notebookId, 'geometry', null, { inputDraft });
                  else setFailure(words.draftTooLarge);
                }}
                onApply={(values) =>
                  void work(async () => {
                    await controller.flushDrafts(notebookId);
                    await controller.mutateFor(notebookId, 'set_geometry_inputs', { baseDocumentId, constructionRef: construction.ref, values }, true);
                    controller.editView(notebookId, 'geometry', null, { inputDraft: null });
                  })
                }
              />
            </>
          ) : null}
          {lens === 'working' ? (
            <KeptSteps
              documentId={document.document.id}
              members={new Set(construction.objects.map((object) => object.id))}
              latexOf={(step) => displayLatex(isRecord(step.conclusion.value) ? step.conclusion.value : null)}
              className="geometry-working"
              heading={words.lenses.working}
              empty={words.noWorking}
              busy={busy}
              onRemove={(stepId) => void work(() => controller.mutateFor(notebookId, 'remove_working_step', { stepId, baseDocumentId }, true))}
              onFailure={onFailure}
            />
          ) : null}
          {lens === 'connections' ? <Connections read={construction} /> : null}
          <section className="geometry-branch">
            <p className="muted">{words.branchHint}</p>
            <Button
              size="sm"
              variant="outline"
              busy={busy}
              onClick={() => {
                cancel();
                const title = words.branchTitle(construction.title);
                const payload: EditPayload<'branch_geometry_construction'> = { baseDocumentId, constructionRef: construction.ref };
                if ([...title].length <= 120) payload.title = title;
                void work(() => controller.mutateFor(notebookId, 'branch_geometry_construction', payload, true));
              }}
            >
              {words.branch}
            </Button>
          </section>
        </>
      ) : null}
      <Dialog open={editing} onOpenChange={setEditing} title={words.editConstruction} wide>
        {editing && editorDraft ? (
          <ConstructionEditor document={document} items={items} initial={editorDraft} onDone={() => setEditing(false)} />
        ) : null}
      </Dialog>
    </article>
  );
}
