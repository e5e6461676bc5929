// The workspace of one data item: its observations page by page with each
// column's quality, cells corrected with their origin kept, observations
// added and removed, exact summaries, frequencies, histograms, groups and
// pairs under a filter and a missing-value policy, claims checked by the
// service, a comparison with a probability model of the notebook, the
// observations behind a selected result part, questions about it, analyses
// kept in Working, the original it was read from, a new branch, an
// empirical probability model proposed from a column, and the editors that
// review its meaning again or append to it.
import { useCallback, useEffect, useRef, useState } from 'react';
import { Dialog } from '../../frame/Dialog';
import { dataWords as words } from '../../texts/data-words';
import { Button } from '../../ui/button';
import { useNotebook } from '../../notebook/notebook-context';
import { domainItemView, useDomainItem } from '../../notebook/document/domain-item';
import { useChannelResults } from '../../notebook/latest-run';
import { isRecord } from '../../notebook/service-values';
import type { ItemRef, ItemSummary, MathDocumentView } from '../../notebook/document/types';
import { KeptSteps } from '../../notebook/document/WorkingSteps';
import { FailureLine, ItemActions, LensTabBar, TextField, useWork } from '../../workspace-parts/parts';
import { useAskAbout } from '../../notebook/companion/ask';
import { itemContext, selectionContext } from '../../notebook/companion/question';
import { companionWords } from '../../texts/notebook-words';
import { canonicalKey } from '../../notebook/service-values';
import { operationSelection } from '../../notebook/document/domain-item';
import { StudyDialog, type Study } from '../../workspace-parts/study';
import { DataEditor } from './DataEditor';
import { ModelLens } from './ModelLens';
import { comparisonArguments, modelArgument, selectedPart, type ModelChoice } from './comparison';
import {
  LENSES,
  POLICIES,
  PROFILE,
  RELATIONS,
  analysisAgain,
  atOffset,
  bareRequest,
  claimArguments,
  columnFilter,
  columnOf,
  fieldsOfColumn,
  frequencyArguments,
  groupArguments,
  histogramArguments,
  lensDefault,
  newDataDraft,
  pairsArguments,
  qualityArguments,
  readDataItem,
  readDataView,
  readEdges,
  recipeArguments,
  rowIdsFilter,
  rowsArguments,
  summaryArguments,
  type DataLens,
  type DataSpecification,
  type DataView,
  type MissingPolicy,
  type Recipe,
} from './model';
import { AnalysisResult, QualityView, resultWindow } from './results';
import { OriginalViewer } from './OriginalViewer';
import { RowsTable, type RowsPatch } from './RowsTable';
import './data.css';

export interface DataWorkspaceProps {
  document: MathDocumentView;
  // The selected item of kind "dataInvestigation".
  item: ItemSummary;
}

function ColumnChoice({
  label,
  specification,
  value,
  accept = () => true,
  onChange,
}: {
  label: string;
  specification: DataSpecification;
  value: string | null;
  accept?: (kind: string) => boolean;
  onChange: (columnId: string) => void;
}) {
  return (
    <label className="field">
      <span>{label}</span>
      <select value={value ?? ''} onChange={(event) => onChange(event.target.value)}>
        {specification.columns
          .filter((column) => accept(column.kind))
          .map((column) => (
            <option key={column.id} value={column.id}>
              {column.name}
            </option>
          ))}
      </select>
    </label>
  );
}

// The recipe's controls: the missing-value policy and a one-term filter.
function RecipeFields({ specification, recipe, onRecipe, onFailure }: { specification: DataSpecification; recipe: Recipe; onRecipe: (recipe: Recipe) => void; onFailure: (text: string) => void }) {
  const [columnId, setColumnId] = useState(specification.columns[0]?.id ?? '');
  const [relation, setRelation] = useState('eq');
  const [value, setValue] = useState('');
  const filter = () => {
    const column = columnOf(specification, columnId);
    const made = column ? columnFilter(column, relation, value) : null;
    if (!made) onFailure(words.filterUnread);
    else onRecipe({ ...recipe, filter: made });
  };
  return (
    <div className="data-recipe">
      <label className="field">
        <span>{words.missingPolicy}</span>
        <select value={recipe.missing ?? 'requireComplete'} onChange={(event) => onRecipe({ ...recipe, missing: event.target.value as MissingPolicy })}>
          {POLICIES.map((policy) => (
            <option key={policy} value={policy}>
              {words.policies[policy]}
            </option>
          ))}
        </select>
      </label>
      <ColumnChoice label={words.filterColumn} specification={specification} value={columnId} onChange={setColumnId} />
      <label className="field">
        <span>{words.filterRelation}</span>
        <select value={relation} onChange={(event) => setRelation(event.target.value)}>
          {RELATIONS.map((entry) => (
            <option key={entry} value={entry}>
              {words.relations[entry]}
            </option>
          ))}
        </select>
      </label>
      <TextField label={words.filterValue} maxLength={4096} value={value} onChange={setValue} />
      <Button size="sm" variant="outline" onClick={filter}>
        {words.filterObservations}
      </Button>
      {recipe.filter ? (
        <>
          <span className="muted data-filtered">{words.filtered}</span>
          <Button size="sm" variant="ghost" onClick={() => onRecipe({ ...recipe, filter: null })}>
            {words.clearFilter}
          </Button>
        </>
      ) : null}
    </div>
  );
}

export function DataWorkspace({ document, item }: DataWorkspaceProps) {
  const { controller, notebookId } = useNotebook();
  const baseDocumentId = document.document.id;
  const versionId = item.versionId;
  const ref: ItemRef = { itemId: item.itemId, versionId };
  const read = useDomainItem(controller, notebookId, item, baseDocumentId, readDataItem);
  const data = read?.value ?? null;
  const specification = data?.specification ?? null;
  const contextId = data?.contextId ?? null;
  const stored = domainItemView(document.data, item.itemId, controller.pendingView(notebookId, 'data', item.itemId));
  const view = readDataView(stored, specification);
  const setView = (patch: Record<string, unknown>) => controller.editView(notebookId, 'data', item.itemId, { itemView: patch });
  const results = useChannelResults(controller, notebookId, PROFILE, versionId);
  const { busy, failure, setFailure, work } = useWork();
  const [kept, setKept] = useState(false);
  const [editor, setEditor] = useState<'meaning' | 'append' | null>(null);
  const [original, setOriginal] = useState(false);
  const [empirical, setEmpirical] = useState<Study | null>(null);
  const askAbout = useAskAbout(controller);
  const ready = specification !== null && contextId !== null;
  // A membership names the rows of the dataset version it was selected in.
  const membership = view.membership && view.membership.datasetVersionId === data?.datasetVersionId ? view.membership : null;

  const chosen = columnOf(specification, view.columnId);
  const { calculate: run, clear } = results;
  const calculate = useCallback(
    (channel: string, args: Record<string, unknown>) => run(channel, { ...args, item: { itemId: item.itemId, versionId }, ...(contextId ? { contextId } : {}) }),
    [run, item.itemId, versionId, contextId],
  );
  const showRows = (shown: Pick<DataView, 'offset' | 'sort' | 'recipe'>, members = membership) => {
    void calculate('rows', rowsArguments({ ...shown, membership: members }));
    void calculate('quality', qualityArguments(shown.recipe));
  };
  // The analysis last asked for, so that the view coming back with it
  // does not ask again.
  const lastAsked = useRef<string | null>(null);
  const analyze = (request: Record<string, unknown>) => {
    lastAsked.current = canonicalKey(bareRequest(request));
    void calculate('analysis', request);
  };
  const runAnalysis = (request: Record<string, unknown> | null) => {
    if (!request) return;
    setKept(false);
    setFailure(null);
    clear('claim');
    setView({ calculations: [request] });
    analyze(request);
  };

  // Once the item version is read: its rows, or the analysis its lens kept
  // (else the lens's own), computed again.
  useEffect(() => {
    if (!ready || !specification) return;
    if (view.lens === 'data') showRows(view);
    else if (view.lens !== 'working') {
      const request = view.calculations.find((entry) => entry.operation !== 'check_data_claim') ?? lensDefault(view, specification);
      if (request) analyze(request);
      const claim = view.calculations.find((entry) => entry.operation === 'check_data_claim');
      if (claim) void calculate('claim', claim);
    }
    // The view is the one the item version opened on.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [ready, calculate]);

  // An analysis stored from elsewhere (a guide's recipe used on the item)
  // is shown as soon as the view holds it on a lens that shows analyses and
  // the item is read, in whichever order those arrive: the view can come
  // back while the lens still reads "data" (a patch of the rows lens not yet
  // through), and the lens change alone must then ask for it.
  const storedAnalysis = view.calculations.find((entry) => entry.operation !== 'check_data_claim') ?? null;
  const storedKey = storedAnalysis ? canonicalKey(bareRequest(storedAnalysis)) : null;
  const showsAnalysis = view.lens !== 'data' && view.lens !== 'working';
  useEffect(() => {
    if (!ready || !storedAnalysis || !showsAnalysis || storedKey === lastAsked.current) return;
    analyze(storedAnalysis);
    // Keyed by what decides whether the stored analysis is shown.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [ready, storedKey, showsAnalysis]);

  const chooseLens = (lens: DataLens) => {
    clear('analysis');
    clear('claim');
    setKept(false);
    const next = { ...view, lens, offset: 0, calculations: [] };
    setView({ lens, offset: 0, calculations: [] });
    if (!specification) return;
    if (lens === 'data') showRows(next);
    else if (lens !== 'working') runAnalysis(lensDefault(next, specification));
  };
  const changeView = (change: Partial<DataView>, analysis: 'again' | 'default') => {
    if (!specification) return;
    const next = { ...view, ...change };
    const patch: Record<string, unknown> = { ...change };
    if (change.recipe) patch.recipe = { filter: change.recipe.filter, missing: change.recipe.missing };
    if (next.lens === 'data') {
      patch.offset = change.offset ?? 0;
      setView(patch);
      showRows({ ...next, offset: change.offset ?? 0 });
      return;
    }
    setView(patch);
    const currentRequest = view.calculations[0];
    runAnalysis(analysis === 'again' && currentRequest ? analysisAgain(currentRequest, next) : lensDefault(next, specification));
  };
  const changeRecipe = (recipe: Recipe) => changeView({ recipe }, 'again');

  const editRows = (patch: RowsPatch) =>
    work(async () => {
      if (!contextId || !data?.datasetVersionId) return;
      await controller.mutateFor(notebookId, 'edit_data_rows', { item: ref, contextId, datasetVersionId: data.datasetVersionId, baseDocumentId, patch: { ...patch } }, true);
      // The rows a selection or a row filter named belong to the version edited.
      const cleared: Record<string, unknown> = { selection: null, membership: null };
      if (view.recipe.filter?.kind === 'rowIds') cleared.recipe = { filter: null, missing: view.recipe.missing };
      setView(cleared);
    });

  const checkClaim = () => {
    if (!specification) return;
    const shown = results.current('analysis');
    const first = shown?.request ?? view.calculations.find((entry) => entry.operation !== 'check_data_claim') ?? lensDefault(view, specification);
    if (!first) {
      setFailure(words.noAnalysis);
      return;
    }
    const claim = claimArguments(first, view.claimDraft, view.recipe);
    setView({ calculations: [bareRequest(first), claim] });
    void calculate('claim', claim);
  };

  const keepIn = (channel: string) =>
    results.current(channel)?.result
      ? () =>
          work(async () => {
            await results.keep(channel, baseDocumentId);
            chooseLens('working');
            setKept(true);
          })
      : null;

  // A result part chosen: its observations are selected, and a question
  // can be about it.
  const selectPart = (request: Record<string, unknown>) => (resultPath: string) => {
    if (!data?.datasetVersionId) return;
    const chosen = selectedPart(operationSelection(request, resultPath), data.datasetVersionId);
    setView(chosen);
  };
  const clearSelection = () => {
    setView({ selection: null, membership: null });
    if (view.lens === 'data') showRows(view, null);
  };
  const revealInTable = () => {
    if (!specification) return;
    // The analysis shown goes: back on its lens, the stored one is asked again.
    lastAsked.current = null;
    clear('analysis');
    clear('claim');
    const next = { ...view, lens: 'data' as const, offset: 0 };
    setView({ lens: 'data', offset: 0 });
    showRows(next);
  };
  // The selection asked about, else the analysis shown, else the quality
  // of the observations under the recipe.
  const askContext = () => {
    if (!contextId) return null;
    if (view.selection) return selectionContext('dataSelection', ref, contextId, view.selection);
    const shown = results.current('analysis');
    const request = shown?.result ? shown.request : qualityArguments(view.recipe);
    return selectionContext('dataSelection', ref, contextId, operationSelection(request, ''));
  };
  const compareWithModel = (choice: ModelChoice) => runAnalysis(comparisonArguments(view.columnId, recipeArguments(view.recipe), modelArgument(choice, chosen)));
  const makeEmpiricalModel = () =>
    work(async () => {
      if (!view.columnId) {
        setFailure(words.noColumn);
        return;
      }
      const answer = await controller.call('prepare_empirical_probability', {
        notebookId,
        versionId,
        item: ref,
        contextId: contextId ?? '',
        columnId: view.columnId,
        recipe: recipeArguments(view.recipe),
      });
      setEmpirical({ kind: 'empiricalProbability', answer });
    });

  const histogram = () => {
    const edges = readEdges(view.edgesDraft);
    if (!edges.ok) {
      setFailure(edges.error);
      return;
    }
    runAnalysis(histogramArguments(view.columnId, view.recipe, edges.edges));
  };

  // One channel's answer, with its pages, its failure and "Keep in Working".
  const resultBlock = (channel: string) => {
    const entry = results.current(channel);
    if (!entry || !specification) return null;
    const keepIt = keepIn(channel);
    const shown = isRecord(entry.result) ? entry.result : null;
    const window = shown ? resultWindow(entry.request, shown) : null;
    const page = (offset: number) => runAnalysis(atOffset(bareRequest(entry.request), offset));
    // The part selected of this very analysis shows as chosen.
    const selectable = channel === 'analysis' && data?.datasetVersionId;
    const selectedPath =
      membership && canonicalKey(membership.arguments) === canonicalKey(bareRequest(entry.request)) ? membership.resultPath : null;
    return (
      <div className="data-result" data-channel={channel} data-operation={String(entry.request.operation ?? '')}>
        <FailureLine text={entry.failure} />
        {shown ? (
          <AnalysisResult request={entry.request} result={shown} specification={specification} onSelect={selectable ? selectPart(entry.request) : undefined} selectedPath={selectedPath} />
        ) : null}
        {window ? (
          <div className="data-actions">
            {window.offset > 0 ? (
              <Button size="sm" variant="ghost" onClick={() => page(Math.max(0, window.offset - window.page))}>
                {words.previousResults}
              </Button>
            ) : null}
            {window.offset + window.page < window.total ? (
              <Button size="sm" variant="ghost" onClick={() => page(window.offset + window.page)}>
                {words.nextResults}
              </Button>
            ) : null}
          </div>
        ) : null}
        {keepIt ? (
          <Button size="sm" variant="outline" busy={busy} onClick={() => void keepIt()}>
            {words.keepInWorking}
          </Button>
        ) : null}
      </div>
    );
  };

  const retained = (
    <KeptSteps
      documentId={baseDocumentId}
      members={new Set([item.itemId])}
      latexOf={() => null}
      className="data-working"
      heading={words.retainedWorking}
      empty={words.noWorking}
      busy={busy}
      onRemove={(stepId) => void work(() => controller.mutateFor(notebookId, 'remove_working_step', { stepId, baseDocumentId }, true))}
      onFailure={setFailure}
    />
  );
  const numeric = (kind: string) => kind === 'numeric';
  const selectionLine = membership ? (
    <div className="data-selection" role="status">
      <span>{words.contributingSelected}</span>
      {view.lens !== 'data' ? (
        <Button size="sm" variant="outline" onClick={revealInTable}>
          {words.revealInTable}
        </Button>
      ) : null}
      <Button size="sm" variant="ghost" onClick={clearSelection}>
        {words.clearSelection}
      </Button>
    </div>
  ) : null;
  const asked = ready ? askContext() : null;
  const askButton = asked ? (
    <Button size="sm" variant="ghost" onClick={() => askAbout(asked)}>
      {view.selection ? words.askAboutSelection : words.askAboutResult}
    </Button>
  ) : null;
  const rows = results.current('rows');
  const quality = results.current('quality');

  return (
    <article className="data-workspace" aria-busy={!read}>
      <header className="item-header">
        <h1 className="stage-expression">{data?.notation || item.authoredText}</h1>
        <ItemActions
          busy={busy}
          enabled={ready}
          labels={{ branch: words.branch, remove: words.remove, ask: companionWords.askAboutItem }}
          onAsk={() => askAbout(itemContext(ref, contextId))}
          onBranch={() => void work(() => controller.mutateFor(notebookId, 'branch_data', { item: ref, contextId: contextId ?? '', baseDocumentId }, true))}
          onRemove={() => void work(() => controller.mutateFor(notebookId, 'remove_math_item', { item: ref, baseDocumentId }, true))}
        >
          <Button size="sm" variant="ghost" busy={busy} disabled={!ready} onClick={() => setEditor('meaning')}>
            {words.reviewMeaningAction}
          </Button>
          <Button size="sm" variant="ghost" busy={busy} disabled={!ready} onClick={() => setEditor('append')}>
            {words.appendAction}
          </Button>
          <Button size="sm" variant="ghost" disabled={!ready} onClick={() => setOriginal(true)}>
            {words.openOriginal}
          </Button>
          <Button size="sm" variant="ghost" busy={busy} disabled={!ready} onClick={() => void makeEmpiricalModel()}>
            {words.makeEmpiricalModel}
          </Button>
        </ItemActions>
      </header>
      <FailureLine text={failure ?? read?.failure ?? null} />
      {!read ? <p className="muted">{words.opening}</p> : null}
      {read && !specification ? <p className="muted">{data?.diagnostic ?? words.requiresReader}</p> : null}
      {ready && specification ? (
        <>
          <LensTabBar label={words.views} lenses={LENSES} lens={view.lens} names={words.lenses} onLens={chooseLens} />
          {view.lens !== 'working' ? <RecipeFields specification={specification} recipe={view.recipe} onRecipe={changeRecipe} onFailure={setFailure} /> : null}
          <div role="tabpanel" className="lens-panel data-lens" data-lens={view.lens}>
            {view.lens !== 'working' ? (
              <div className="data-actions">
                {selectionLine}
                {askButton}
              </div>
            ) : null}
            {view.lens === 'model' ? (
              <div className="data-fields">
                <ColumnChoice label={words.chosenColumn} specification={specification} value={view.columnId} onChange={(columnId) => setView({ columnId, model: view.model ? { ...view.model, mappingConfirmed: false } : null })} />
                <ModelLens document={document} column={chosen} choice={view.model} onChoice={(model) => setView({ model })} onCompare={compareWithModel} />
              </div>
            ) : null}
            {view.lens === 'data' ? (
              <>
                {quality?.result && isRecord(quality.result) ? <QualityView result={quality.result} specification={specification} /> : null}
                <FailureLine text={rows?.failure ?? quality?.failure ?? null} />
                {rows?.result && isRecord(rows.result) && data ? (
                  <RowsTable
                    item={ref}
                    specification={specification}
                    result={rows.result}
                    sort={view.sort}
                    offset={view.offset}
                    busy={busy}
                    onSort={(sort) => changeView({ sort, offset: 0 }, 'again')}
                    onOffset={(offset) => changeView({ offset }, 'again')}
                    onPatch={(patch) => void editRows(patch)}
                    onAnalyzeRows={(ids) => changeRecipe({ ...view.recipe, filter: rowIdsFilter(data.datasetId, data.datasetVersionId, ids) })}
                    onFailure={setFailure}
                  />
                ) : null}
              </>
            ) : null}
            {view.lens === 'distribution' || view.lens === 'groups' || view.lens === 'relationships' ? (
              <div className="data-fields">
                <ColumnChoice label={words.chosenColumn} specification={specification} value={view.columnId} onChange={(columnId) => changeView({ columnId }, 'default')} />
                {view.lens === 'distribution' ? (
                  <>
                    {chosen?.kind === 'numeric' ? (
                      <>
                        <Button size="sm" variant="outline" onClick={() => runAnalysis(summaryArguments(view.columnId, view.recipe))}>
                          {words.summary}
                        </Button>
                        <TextField label={words.histogramEdges} maxLength={4096} value={view.edgesDraft} onChange={(edgesDraft) => setView({ edgesDraft })} />
                        <Button size="sm" variant="outline" onClick={histogram}>
                          {words.histogram}
                        </Button>
                        <Button size="sm" variant="outline" onClick={() => runAnalysis(pairsArguments(view.columnId, view.columnId, view.recipe))}>
                          {words.onALine}
                        </Button>
                      </>
                    ) : null}
                    <Button size="sm" variant="outline" onClick={() => runAnalysis(frequencyArguments(view.columnId, view.recipe))}>
                      {words.frequencies}
                    </Button>
                  </>
                ) : null}
                {view.lens === 'groups' ? (
                  view.groupColumnId ? (
                    <>
                      <ColumnChoice
                        label={words.groupColumn}
                        specification={specification}
                        value={view.groupColumnId}
                        accept={(kind) => kind === 'categorical' || kind === 'boolean'}
                        onChange={(groupColumnId) => changeView({ groupColumnId }, 'default')}
                      />
                      <label className="check-field">
                        <input
                          type="checkbox"
                          checked={view.includeMissingGroup}
                          onChange={(event) => runAnalysis(groupArguments(view.groupColumnId, view.columnId, view.recipe, event.target.checked))}
                        />
                        {words.includeMissingGroup}
                      </label>
                      <Button size="sm" variant="outline" onClick={() => runAnalysis(groupArguments(view.groupColumnId, view.columnId, view.recipe, view.includeMissingGroup))}>
                        {words.groupSummary}
                      </Button>
                    </>
                  ) : (
                    <p className="muted">{words.noGrouping}</p>
                  )
                ) : null}
                {view.lens === 'relationships' ? (
                  view.yColumnId ? (
                    <>
                      <ColumnChoice label={words.pairedColumn} specification={specification} value={view.yColumnId} accept={numeric} onChange={(yColumnId) => changeView({ yColumnId }, 'default')} />
                      <Button size="sm" variant="outline" onClick={() => runAnalysis(pairsArguments(view.columnId, view.yColumnId, view.recipe))}>
                        {words.showPairs}
                      </Button>
                    </>
                  ) : (
                    <p className="muted">{words.noNumeric}</p>
                  )
                ) : null}
                <label className="check-field">
                  <input type="checkbox" checked={view.compare} onChange={(event) => setView({ compare: event.target.checked })} />
                  {words.compare}
                </label>
              </div>
            ) : null}
            {view.lens !== 'data' && view.lens !== 'working' ? (
              <div className={view.compare ? 'data-compare' : undefined}>
                {resultBlock('analysis')}
                {view.compare ? retained : null}
              </div>
            ) : null}
            {view.lens === 'working' ? retained : null}
          </div>
          {view.lens !== 'data' && view.lens !== 'working' ? (
            <section className="data-claim" aria-label={words.claim}>
              <p className="nb-eyebrow">{words.claim}</p>
              <div className="data-fields">
                <TextField label={words.claimPath} maxLength={512} value={view.claimDraft.path} onChange={(path) => setView({ claimDraft: { ...view.claimDraft, path } })} />
                <TextField label={words.claimValue} maxLength={4096} value={view.claimDraft.value} onChange={(value) => setView({ claimDraft: { ...view.claimDraft, value } })} />
                <Button size="sm" variant="outline" onClick={checkClaim}>
                  {words.checkClaim}
                </Button>
              </div>
              {resultBlock('claim')}
            </section>
          ) : null}
          {kept ? <p className="muted">{words.kept}</p> : null}
        </>
      ) : null}
      <Dialog open={editor !== null} onOpenChange={(open) => (open ? null : setEditor(null))} title={editor === 'append' ? words.appendObservations : words.reviewMeaning} wide>
        {editor && specification && contextId ? (
          <DataEditor
            document={document}
            start={
              editor === 'append'
                ? newDataDraft({ appendTo: { item: ref, contextId } })
                : newDataDraft({ replaceItem: ref, specification, editorFields: Object.fromEntries(specification.columns.map((column) => [column.id, fieldsOfColumn(column)])) })
            }
            destination={editor === 'append' ? specification : null}
            replaceContextId={editor === 'meaning' ? contextId : null}
            onDone={() => setEditor(null)}
          />
        ) : null}
      </Dialog>
      <StudyDialog study={empirical} title={words.makeEmpiricalModel} document={document} onDone={() => setEmpirical(null)} />
      <Dialog open={original} onOpenChange={setOriginal} title={words.openOriginal} wide>
        {original ? <OriginalViewer assetId={data?.assetIds[0] ?? null} /> : null}
      </Dialog>
    </article>
  );
}
