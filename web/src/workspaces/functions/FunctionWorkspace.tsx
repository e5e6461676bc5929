// The workspace of one function item: its domain, exact range and
// injectivity, a table of exact values, the graph the service samples, and
// the operations evaluate, range, inverse and level roots, each kept in
// Working on request. Every exact value shown is the service's LaTeX; the
// graph is drawn only from the service's sampled runs.
import { useCallback, useEffect, useRef, useState } from 'react';
import { Dialog } from '../../frame/Dialog';
import { MathText } from '../../math/MathText';
import { spokenLatex } from '../../notation';
import { errorText } from '../../texts/errors';
import { functionsWords as words } from '../../texts/functions-words';
import { companionWords, spokenMathWords } from '../../texts/notebook-words';
import { useAskAbout } from '../../notebook/companion/ask';
import { itemContext } from '../../notebook/companion/question';
import { Button } from '../../ui/button';
import { useNotebook } from '../../notebook/notebook-context';
import { useLatestRead } from '../../notebook/latest-read';
import { useOperationRunner } from '../../notebook/latest-run';
import { isRecord } from '../../notebook/service-values';
import { GraphView } from '../../notebook/stage/GraphView';
import type { ItemRef, ItemSummary, MathDocumentView } from '../../notebook/document/types';
import { KeptSteps } from '../../notebook/document/WorkingSteps';
import { FailureLine, LensTabBar } from '../../workspace-parts/parts';
import { domainLatex, domainText, exprLatex } from '../../workspace-parts/expressions';
import { codeOf } from '../../notebook/controller/mutation-queue';
import { FunctionEditor } from './FunctionEditor';
import {
  DEFAULT_TABLE_ROWS,
  OPERATIONS,
  PROFILE,
  TABLE_ROWS_MAX,
  draftFromSpecification,
  imageCodomainOffer,
  keptResultLatex,
  operationArguments,
  readAnalysis,
  readBounds,
  readEvaluation,
  readFunction,
  readPlot,
  storedDraft,
  storedOperationDraft,
  tableRows,
  type Bounds,
  type FunctionRead,
  type OperationDraft,
  type SampledPlot,
} from './model';
import { AnalysisList } from './parts';
import { geometryViewState, keepViewMember } from './view-state';
import './functions.css';

export interface FunctionWorkspaceProps {
  document: MathDocumentView;
  // The selected item of kind "functionSpec".
  item: ItemSummary;
}

type Lens = 'function' | 'table' | 'graph';
const LENSES: Lens[] = ['function', 'table', 'graph'];

// A kept answer belongs to the item version it was computed for.
interface Shown<T> {
  versionId: string;
  value: T | null;
  failure: string | null;
  // The code of the refusal, beside its sentence.
  code?: string;
  request?: Record<string, unknown>;
}

const resultOf = (answer: unknown) => (isRecord(answer) ? answer.result : null);
const approximate = (answer: unknown) => isRecord(answer) && answer.resultKind === 'approximate';

function LevelRoots({ result }: { result: Record<string, unknown> }) {
  if (result.kind === 'numericalCandidates') {
    const candidates = Array.isArray(result.candidates) ? result.candidates.filter(isRecord) : [];
    return (
      <div>
        <p className="muted">{words.candidates}</p>
        <ul>
          {candidates.map((candidate, index) => (
            <li key={index}>
              <MathText text={`x \\approx ${typeof candidate.input === 'number' ? candidate.input : '?'}`} />
            </li>
          ))}
        </ul>
      </div>
    );
  }
  if (result.set === 'piecewise') {
    const parts = Array.isArray(result.parts) ? result.parts.filter(isRecord) : [];
    return (
      <>
        {parts.map((part, index) => (
          <LevelRoots key={index} result={{ ...part, formattedValues: (Array.isArray(part.values) ? part.values : []).map((value) => ({ latex: exprLatex(value) })) }} />
        ))}
      </>
    );
  }
  const values = Array.isArray(result.formattedValues) ? result.formattedValues.filter(isRecord) : [];
  if (result.set === 'domainWindow') {
    return (
      <p>
        {words.everyInput} <MathText text={domainLatex(result.domain)} />
      </p>
    );
  }
  if (values.length === 0) return <p className="muted">{words.noSolutions}</p>;
  return (
    <ul className="function-roots">
      {values.map((value, index) => (
        <li key={index}>
          <MathText text={`x = ${typeof value.latex === 'string' ? value.latex : '?'}`} />
        </li>
      ))}
    </ul>
  );
}

function OperationResult({ answer, fn }: { answer: unknown; fn: FunctionRead }) {
  const operation = isRecord(answer) ? answer.operation : null;
  const result = resultOf(answer);
  if (!isRecord(result)) return null;
  let body = null;
  if (operation === 'evaluate') {
    const row = readEvaluation(result);
    body = row.value !== null ? <MathText text={`${row.input} \\mapsto ${row.value}`} /> : <p>{row.note ?? words.valueUndefined}</p>;
  } else if (operation === 'range') {
    body = <AnalysisList analysis={readAnalysis(result)} domain={fn.specification.domain} />;
  } else if (operation === 'inverse') {
    body = (
      <p>
        {words.inverseOf}: <MathText text={typeof result.notation === 'string' ? result.notation : ''} />
      </p>
    );
  } else if (operation === 'levelRoots') {
    body = <LevelRoots result={result} />;
  }
  return (
    <section className="function-result" aria-label={words.result}>
      <p className="nb-eyebrow">
        {words.result}
        {approximate(answer) && operation !== 'plot' ? ` · ${words.approximate}` : ''}
      </p>
      {body}
    </section>
  );
}

function TableView({ answer }: { answer: unknown }) {
  const result = resultOf(answer);
  const rows = isRecord(result) && Array.isArray(result.rows) ? result.rows.map((row) => readEvaluation(row)) : [];
  return (
    <table className="function-table">
      <thead>
        <tr>
          <th>{words.tableInput}</th>
          <th>{words.tableValue}</th>
        </tr>
      </thead>
      <tbody>
        {rows.map((row, index) => (
          <tr key={index}>
            <td>
              <MathText text={row.input} />
            </td>
            <td>{row.value !== null ? <MathText text={row.value} /> : <span className="muted">{row.note ?? words.valueUndefined}</span>}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

function BoundsFields({ bounds, onDraw }: { bounds: Bounds; onDraw: (bounds: Bounds) => void }) {
  const [fields, setFields] = useState(() => bounds.map(String));
  const [invalid, setInvalid] = useState(false);
  return (
    <form
      className="function-bounds"
      aria-label={words.bounds}
      onSubmit={(event) => {
        event.preventDefault();
        const numbers = fields.map((field) => (field.trim() === '' ? Number.NaN : Number(field)));
        const valid = numbers.every(Number.isFinite) && numbers[0] < numbers[1] && numbers[2] < numbers[3];
        setInvalid(!valid);
        if (valid) onDraw(numbers as Bounds);
      }}
    >
      {words.boundLabels.map((label, index) => (
        <label key={label} className="field">
          <span>{label}</span>
          <input type="text" inputMode="decimal" value={fields[index]} onChange={(event) => setFields(fields.map((field, at) => (at === index ? event.target.value : field)))} />
        </label>
      ))}
      <Button type="submit" size="sm" variant="outline">
        {words.draw}
      </Button>
      {invalid ? <p className="muted">{words.boundsInvalid}</p> : null}
    </form>
  );
}

export function FunctionWorkspace({ document, item }: FunctionWorkspaceProps) {
  const { controller, notebookId } = useNotebook();
  const read = useLatestRead(`${notebookId}:${item.versionId}:${document.document.id}`, async () =>
    readFunction(await controller.call('read_math_item', { notebookId, versionId: item.versionId })),
  );
  // While a changed document is read again, the version's last read stays
  // shown, so the lenses and their answers do not start over.
  const lastRead = useRef<FunctionRead | null>(null);
  if (read?.value) lastRead.current = read.value;
  const fn = read?.value ?? (lastRead.current?.itemRef.versionId === item.versionId ? lastRead.current : null);
  const versionId = item.versionId;
  const ref: ItemRef = { itemId: item.itemId, versionId };
  const baseDocumentId = document.document.id;
  const state = geometryViewState(controller, notebookId);
  const lens: Lens = LENSES.find((entry) => entry === state.lens) ?? 'function';
  const bounds = readBounds(state.bounds);
  const rowsText = typeof state.tableRows === 'string' ? state.tableRows : DEFAULT_TABLE_ROWS.join('\n');
  const draft = storedOperationDraft(state.operationDraft);
  const run = useOperationRunner(controller, notebookId, PROFILE);
  const askAbout = useAskAbout(controller);
  const [plot, setPlot] = useState<Shown<SampledPlot> | null>(null);
  const [table, setTable] = useState<Shown<unknown> | null>(null);
  const [operation, setOperation] = useState<Shown<unknown> | null>(null);
  const [calculating, setCalculating] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const [editing, setEditing] = useState(false);
  const [kept, setKept] = useState(false);
  // The last evaluation asked for, repeated when the item changes.
  const lastEvaluation = useRef<Record<string, unknown> | null>(null);
  const calculations = useRef(0);

  const ready = fn?.ready === true;
  const drawPlot = useCallback(
    async (window: Bounds) => {
      try {
        const ran = await run('plot', { item: { itemId: item.itemId, versionId }, operation: 'plot', bounds: window });
        if (ran) setPlot({ versionId, value: readPlot(resultOf(ran.answer)), failure: null });
      } catch (refusal) {
        setPlot({ versionId, value: null, failure: errorText(refusal) });
      }
    },
    [run, item.itemId, versionId],
  );
  const makeTable = useCallback(
    async (text: string) => {
      const rows = tableRows(text);
      if (rows.length > TABLE_ROWS_MAX) {
        setTable({ versionId, value: null, failure: words.tooManyRows });
        return;
      }
      const request = { item: { itemId: item.itemId, versionId }, operation: 'table', rows };
      try {
        const ran = await run('table', request);
        if (ran) setTable({ versionId, value: ran.answer, failure: null, request });
      } catch (refusal) {
        setTable({ versionId, value: null, failure: errorText(refusal), request });
      }
    },
    [run, item.itemId, versionId],
  );
  const calculate = useCallback(
    async (request: Record<string, unknown>) => {
      const mine = ++calculations.current;
      setCalculating(true);
      setKept(false);
      if (request.operation === 'evaluate') lastEvaluation.current = request;
      const sent = { ...request, item: { itemId: item.itemId, versionId } };
      try {
        const ran = await run('operation', sent);
        if (ran) setOperation({ versionId, value: ran.answer, failure: null, request: sent });
      } catch (refusal) {
        setOperation({ versionId, value: null, failure: errorText(refusal), code: codeOf(refusal), request: sent });
      } finally {
        if (calculations.current === mine) setCalculating(false);
      }
    },
    [run, item.itemId, versionId],
  );

  // The lens shown asks for what it draws once the function is read.
  const boundsKey = bounds.join(',');
  useEffect(() => {
    if (ready && lens === 'graph') void drawPlot(bounds);
    // The bounds are named by their key.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [ready, lens, boundsKey, drawPlot]);
  useEffect(() => {
    if (ready && lens === 'table') void makeTable(rowsText);
    // A changed rows field waits for "Make table".
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [ready, lens, makeTable]);
  useEffect(() => {
    if (ready && lastEvaluation.current) void calculate(lastEvaluation.current);
  }, [ready, calculate]);

  const chooseLens = (next: Lens) => controller.editView(notebookId, 'geometry', null, { lens: next });
  const setDraft = (change: Partial<OperationDraft>) => keepViewMember(controller, notebookId, 'operationDraft', { ...draft, ...change });

  const onCalculate = () => {
    const args = operationArguments(draft);
    if (!args.ok) {
      setFailure(args.error);
      return;
    }
    setFailure(null);
    void calculate({ operation: draft.operation, ...args.arguments });
  };

  // A result is kept by running its request once more as a working step.
  const keep = (request: Record<string, unknown> | undefined) =>
    request
      ? async () => {
          setFailure(null);
          try {
            await controller.flushDrafts(notebookId);
            await controller.mutateFor(notebookId, 'append_working_step', { baseDocumentId, profile: PROFILE, ...request }, true);
            setKept(true);
          } catch (refusal) {
            setFailure(errorText(refusal));
          }
        }
      : null;

  const shownPlot = plot?.versionId === versionId ? plot : null;
  const shownTable = table?.versionId === versionId ? table : null;
  const shownOperation = operation?.versionId === versionId ? operation : null;
  const keepOperation = shownOperation?.value ? keep(shownOperation.request) : null;
  const keepTable = shownTable?.value ? keep(shownTable.request) : null;
  const name = typeof fn?.specification.name === 'string' ? fn.specification.name : item.authoredText;
  // An inverse refused on a total, injective function whose image is known
  // waits for the codomain: the image is offered as that codomain.
  const inverseImage =
    fn &&
    shownOperation?.request?.operation === 'inverse' &&
    shownOperation.code === 'inverse_unavailable' &&
    fn.analysis.totality?.outcome === 'established' &&
    fn.analysis.injectivity?.outcome === 'established'
      ? imageCodomainOffer(fn.analysis, fn.specification.codomain)
      : null;
  const editorStart = fn ? draftFromSpecification(`item:${item.itemId}`, fn.specification, fn.scopeId) : null;
  // The editor opens on the fields kept for this item, the image written as
  // the codomain; the student reviews and accepts the change.
  const useImageAsCodomain = () => {
    if (!editorStart || !inverseImage) return;
    const kept = storedDraft(geometryViewState(controller, notebookId).functionDraft, editorStart.key) ?? editorStart;
    keepViewMember(controller, notebookId, 'functionDraft', { ...kept, codomain: domainText(inverseImage) });
    setEditing(true);
  };

  return (
    <article className="function-workspace" aria-busy={!fn}>
      <header className="item-header">
        <h1 className="stage-expression" aria-label={spokenLatex(fn?.notation && fn.ready ? fn.notation : item.authoredText, spokenMathWords)}>{fn?.notation && fn.ready ? <MathText text={fn.notation} /> : item.authoredText}</h1>
        <div className="item-actions">
          <Button size="sm" variant="ghost" disabled={!fn} onClick={() => setEditing(true)}>
            {words.editFunction}
          </Button>
          <Button size="sm" variant="ghost" disabled={!fn} onClick={() => askAbout(itemContext(ref, fn?.contextVersionId ?? item.contextVersionId))}>
            {companionWords.askAboutItem}
          </Button>
        </div>
      </header>
      <FailureLine text={failure ?? read?.failure ?? null} />
      {!fn && !read?.failure ? <p className="muted">{words.openingFunction}</p> : null}
      {fn ? (
        <>
          {!fn.dependenciesCurrent ? <p className="muted">{words.olderVersion}</p> : null}
          {!fn.ready ? <p className="muted">{fn.diagnostic ?? words.unavailable}</p> : null}
          <LensTabBar label={words.views} lenses={LENSES} lens={lens} names={words.lenses} onLens={chooseLens} />
          <div role="tabpanel" className="lens-panel">
            {lens === 'function' ? (
              <>
                <AnalysisList analysis={fn.analysis} domain={fn.specification.domain} />
                {ready ? (
                  <section className="function-operations" aria-label={words.operation}>
                    <label className="field">
                      <span>{words.operation}</span>
                      <select value={draft.operation} onChange={(event) => setDraft({ operation: event.target.value as OperationDraft['operation'] })}>
                        {OPERATIONS.map((entry) => (
                          <option key={entry} value={entry}>
                            {words.operations[entry]}
                          </option>
                        ))}
                      </select>
                    </label>
                    {draft.operation === 'evaluate' ? (
                      <label className="field">
                        <span>{words.evaluateAt}</span>
                        <input type="text" maxLength={256} value={draft.input} onChange={(event) => setDraft({ input: event.target.value })} />
                      </label>
                    ) : null}
                    {draft.operation === 'levelRoots' ? (
                      <>
                        <label className="field">
                          <span>{words.level}</span>
                          <input type="text" maxLength={256} value={draft.level} onChange={(event) => setDraft({ level: event.target.value })} />
                        </label>
                        <label className="field">
                          <span>{words.window}</span>
                          <input type="text" maxLength={256} value={draft.window} onChange={(event) => setDraft({ window: event.target.value })} />
                        </label>
                      </>
                    ) : null}
                    <div className="function-actions">
                      <Button size="sm" onClick={onCalculate}>
                        {words.calculate}
                      </Button>
                      {keepOperation ? (
                        <Button size="sm" variant="outline" onClick={() => void keepOperation()}>
                          {words.keepInWorking}
                        </Button>
                      ) : null}
                    </div>
                    {calculating ? <p className="muted">{words.calculating}</p> : null}
                    <FailureLine text={shownOperation?.failure ?? null} />
                    {inverseImage ? (
                      <p className="function-image-offer">
                        {words.image}: <MathText text={domainLatex(inverseImage)} />{' '}
                        <Button size="sm" variant="outline" onClick={useImageAsCodomain}>
                          {words.useImageAsCodomain}
                        </Button>
                      </p>
                    ) : null}
                    {shownOperation?.value ? <OperationResult answer={shownOperation.value} fn={fn} /> : null}
                    {kept ? <p className="muted">{words.kept}</p> : null}
                  </section>
                ) : null}
              </>
            ) : null}
            {lens === 'table' && ready ? (
              <section className="function-table-lens">
                <label className="field">
                  <span>{words.tableRows}</span>
                  <textarea
                    rows={6}
                    value={rowsText}
                    onChange={(event) => keepViewMember(controller, notebookId, 'tableRows', event.target.value)}
                  />
                </label>
                <div className="function-actions">
                  <Button size="sm" variant="outline" onClick={() => void makeTable(rowsText)}>
                    {words.makeTable}
                  </Button>
                  {keepTable ? (
                    <Button size="sm" variant="outline" onClick={() => void keepTable()}>
                      {words.keepInWorking}
                    </Button>
                  ) : null}
                </div>
                <FailureLine text={shownTable?.failure ?? null} />
                {shownTable?.value ? <TableView answer={shownTable.value} /> : null}
              </section>
            ) : null}
            {lens === 'graph' && ready ? (
              <section className="function-graph">
                <BoundsFields bounds={bounds} onDraw={(next) => (next.join(',') === boundsKey ? void drawPlot(next) : controller.editView(notebookId, 'geometry', null, { bounds: next }))} />
                <FailureLine text={shownPlot?.failure ?? null} />
                {shownPlot?.value ? (
                  <>
                    <GraphView curves={[]} mode="features" label={words.graphOf(name)} sampled={shownPlot.value} />
                    <p className="muted">{shownPlot.value.partial ? words.partialPlot : words.sampledNote}</p>
                  </>
                ) : null}
              </section>
            ) : null}
          </div>
          <KeptSteps
            documentId={baseDocumentId}
            members={new Set([item.itemId])}
            latexOf={(step) => keptResultLatex(step.conclusion.value)}
            className="function-working"
            heading={words.working}
            empty={words.noWorking}
            onRemove={(stepId) =>
              void controller
                .mutateFor(notebookId, 'remove_working_step', { stepId, baseDocumentId }, true)
                .catch((refusal) => setFailure(errorText(refusal)))
            }
            onFailure={setFailure}
          />
          <Dialog open={editing} onOpenChange={setEditing} title={words.editFunction} wide>
            <FunctionEditor
              document={document}
              start={editorStart ?? draftFromSpecification(`item:${item.itemId}`, fn.specification, fn.scopeId)}
              replaceItem={ref}
              onDone={() => setEditing(false)}
            />
          </Dialog>
        </>
      ) : null}
    </article>
  );
}
