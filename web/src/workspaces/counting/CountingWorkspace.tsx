// The workspace of one counting item: its model and parameters, the count
// of a chosen node with the outcomes listed page by page as a table, a
// tree of prefixes or the order groups of a draw, the reasoning behind the
// count, claims judged by the service, results kept in Working, branching,
// taking the model on as a probability space and asking about a selected
// value. Every count shown is the service's.
import { useEffect, useState } from 'react';
import { Dialog } from '../../frame/Dialog';
import { countingWords as words } from '../../texts/counting-words';
import { Button } from '../../ui/button';
import { isRecord, textOr } from '../../notebook/service-values';
import type { ItemSummary, MathDocumentView } from '../../notebook/document/types';
import { SelectField, TextField } from '../../workspace-parts/parts';
import { InvestigationAnswer, InvestigationWorkspace, PageButtons, keptResult, useInvestigation, type InvestigationDomain } from '../../workspace-parts/investigation';
import { InputValues } from '../../workspace-parts/input-values';
import { StudyDialog, type Study } from '../../workspace-parts/study';
import { CountingEditor } from './CountingEditor';
import { CLAIM_KINDS, LENSES, OUTCOME_MODES, PROFILE, calculationChannel, claimRequest, countArguments, effectiveMode, listingArguments, newCountingDraft, parameterValues, readCountingItem, readCountingView, type ClaimDraft, type CountingItem, type CountingLens, type CountingView, type OperationDraft, type OutcomeMode } from './model';
import { choiceNodes, findChoice, labelsOf, memberName, type Choice, type CountingSpecification } from '../../workspace-parts/choices';
import { CountingResult } from './results';
import './counting.css';

export interface CountingWorkspaceProps {
  document: MathDocumentView;
  // The selected item of kind "countingInvestigation".
  item: ItemSummary;
}

const sizeText = (size: { kind: string; value?: string; parameterId?: string }, specification: CountingSpecification) =>
  size.kind === 'parameter' ? (specification.parameters.find((parameter) => parameter.id === size.parameterId)?.name ?? '?') : (size.value ?? '');

// A choice in a sentence, with the choices below it.
function ChoiceSummary({ choice, specification, labels }: { choice: Choice; specification: CountingSpecification; labels: ReadonlyMap<string, string> }) {
  if (choice.kind === 'draw') {
    const pool = specification.pools.find((entry) => entry.id === choice.poolId)?.name ?? '?';
    return (
      <p className="counting-summary-choice">
        {words.drawSummary(sizeText(choice.length, specification), pool, words.orders[choice.order], words.repetitions[choice.repetition])}
        {choice.slotLabels && choice.slotLabels.length > 0 ? ` · ${words.rolesSummary(choice.slotLabels.join(', '))}` : null}
      </p>
    );
  }
  if (choice.kind === 'multisetArrangement') {
    return <p className="counting-summary-choice">{words.multisetSummary(choice.types.map((type) => `${type.label} × ${sizeText(type.multiplicity, specification)}`).join(', '))}</p>;
  }
  if (choice.kind === 'constrained') {
    return (
      <div className="counting-summary-choice">
        <p>{words.constrainedSummary}</p>
        <ChoiceSummary choice={choice.base} specification={specification} labels={labels} />
      </div>
    );
  }
  const parts = choice.kind === 'product' ? choice.parts : choice.alternatives;
  return (
    <div className="counting-summary-choice">
      <p>{choice.kind === 'product' ? words.productSummary : words.unionSummary}</p>
      <ul>
        {parts.map((part) => (
          <li key={part.id}>
            {part.label}: <ChoiceSummary choice={part.choice} specification={specification} labels={labels} />
          </li>
        ))}
      </ul>
    </div>
  );
}

// The nodes a count or listing may be about, named after the parts that
// lead to them.
function nodeChoices(specification: CountingSpecification): { id: string; label: string }[] {
  const labels = labelsOf(specification);
  const named: { id: string; label: string }[] = [];
  const walk = (choice: Choice, path: string[]) => {
    named.push({ id: choice.id, label: path.length === 0 ? words.wholeModel : path.join(' · ') });
    if (choice.kind === 'constrained') walk(choice.base, [...path, words.withoutCondition]);
    const parts = choice.kind === 'product' ? choice.parts : choice.kind === 'taggedUnion' ? choice.alternatives : [];
    for (const part of parts) walk(part.choice, [...path, labels.get(part.id) || part.id]);
  };
  walk(specification.root, []);
  return named;
}

function ClaimFields({ draft, onDraft }: { draft: ClaimDraft; onDraft: (change: Partial<ClaimDraft>) => void }) {
  return (
    <div className="counting-claim-fields">
      <SelectField label={words.claimKind} value={draft.kind} options={CLAIM_KINDS.map((kind) => ({ value: kind, label: words.claimKinds[kind] }))} onChange={(kind) => onDraft({ kind })} />
      {draft.kind === 'count' ? <TextField label={words.claimedCount} maxLength={78} value={draft.value} onChange={(value) => onDraft({ value })} /> : null}
      {draft.kind === 'membership' ? (
        <>
          <SelectField label={words.holds} value={draft.holds} options={[{ value: 'true', label: words.belongs }, { value: 'false', label: words.doesNotBelong }] as const} onChange={(holds) => onDraft({ holds })} />
          <TextField label={words.proposedOutcome} wide value={draft.outcomes} onChange={(outcomes) => onDraft({ outcomes })} />
        </>
      ) : null}
      {draft.kind === 'outcomeList' ? (
        <>
          <SelectField label={words.listMeaning} value={draft.meaning} options={[{ value: 'sample', label: words.sample }, { value: 'complete', label: words.complete }] as const} onChange={(meaning) => onDraft({ meaning })} />
          <TextField label={words.proposedOutcomes} wide maxLength={32768} value={draft.outcomes} onChange={(outcomes) => onDraft({ outcomes })} />
        </>
      ) : null}
    </div>
  );
}

// How a counting item is read, viewed and calculated on.
const COUNTING: InvestigationDomain<CountingItem, CountingView> = {
  area: 'counting',
  profile: PROFILE,
  readItem: readCountingItem,
  readView: (stored, counting) => readCountingView(stored, counting?.specification ?? null),
  onContext: true,
};

export function CountingWorkspace({ document, item }: CountingWorkspaceProps) {
  const investigation = useInvestigation(COUNTING, document, item);
  const { controller, notebookId, baseDocumentId, ref, value: counting, view, setView, current, calculate, calculateBuilt, selectIn, nextCursor, ready, busy, setFailure, setKept, work: act } = investigation;
  const specification = counting?.specification ?? null;
  const [editing, setEditing] = useState(false);
  // The probability editor's start on this counting model as a space.
  const [studied, setStudied] = useState<Study | null>(null);
  const labels = labelsOf(specification);
  const node = specification ? findChoice(specification.root, view.nodeId) : null;
  const mode = effectiveMode(view.outcomeMode, node);

  // The calculations kept in the view run again once the item is read.
  useEffect(() => {
    if (!ready) return;
    for (const request of view.calculations) {
      const channel = calculationChannel(request);
      if (channel) void calculate(channel, request);
    }
    // The kept calculations are those of the view the item opened on.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [ready, calculate]);

  // The count and the listing of the view given, remembered to run again.
  const explore = (shown: Pick<CountingView, 'nodeId' | 'prefix' | 'operationDraft' | 'outcomeMode'>, cursor: unknown = null) => {
    const listed = listingArguments(shown, effectiveMode(shown.outcomeMode, specification ? findChoice(specification.root, shown.nodeId) : null));
    if (!listed.ok) {
      setFailure(listed.error);
      return;
    }
    setFailure(null);
    setKept(false);
    const count = countArguments(shown.nodeId);
    setView({ calculations: [count, listed.value] });
    void calculate('count', count);
    void calculate('listing', cursor === null ? listed.value : { ...listed.value, cursor });
  };
  const draftWith = (change: Partial<OperationDraft>) => ({ ...view.operationDraft, ...change });
  const chooseMode = (outcomeMode: OutcomeMode) => {
    const operationDraft = draftWith({ offset: '0' });
    setView({ outcomeMode, operationDraft });
    if (ready) explore({ ...view, outcomeMode, operationDraft });
  };
  const chooseNode = (nodeId: string) => {
    const operationDraft = draftWith({ offset: '0', groupRank: '0', memberOffset: '0' });
    setView({ nodeId, prefix: [], operationDraft });
    explore({ ...view, nodeId, prefix: [], operationDraft });
  };
  const movePrefix = (prefix: unknown[]) => {
    const operationDraft = draftWith({ offset: '0' });
    setView({ prefix, operationDraft });
    explore({ ...view, prefix, operationDraft });
  };
  const openGroup = (groupRank: string) => {
    const operationDraft = draftWith({ groupRank, memberOffset: '0' });
    setView({ operationDraft });
    explore({ ...view, operationDraft });
  };
  // Later windows go by the cursor the service handed out with the last one.
  const listing = current('listing');
  const listingCursor = nextCursor('listing');
  const nextPage = () => {
    if (!listingCursor) return;
    const operationDraft = draftWith({ offset: textOr(listingCursor.offset, '0') });
    setView({ operationDraft });
    explore({ ...view, operationDraft }, listingCursor);
  };
  const firstPage = () => {
    const operationDraft = draftWith({ offset: '0' });
    setView({ operationDraft });
    explore({ ...view, operationDraft });
  };

  const studyAsProbability = () =>
    act(async () => {
      setStudied({ kind: 'probabilityCopy', answer: await controller.call('prepare_probability_copy', { notebookId, item: ref }) });
    });

  const onClaim = () => calculateBuilt('claim', claimRequest(view.claimDraft, view.nodeId), (claim) => ({ operation: 'check_counting_claim', claim }));
  const showReasoning = view.lens === 'reasoning';
  useEffect(() => {
    if (ready && showReasoning && !current('count')) void calculate('count', countArguments(view.nodeId));
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [ready, showReasoning]);

  // One channel's answer with its failure line and "Keep in Working".
  const resultBlock = (channel: string, extra: { reasoning?: boolean } = {}) => (
    <InvestigationAnswer investigation={investigation} channel={channel} words={words}>
      {(entry) => <CountingResult result={entry.result} labels={labels} onSelect={selectIn(channel)} onPrefix={movePrefix} onGroup={openGroup} reasoning={extra.reasoning} />}
    </InvestigationAnswer>
  );

  return (
    <InvestigationWorkspace
      investigation={investigation}
      readable={specification !== null}
      branch="branch_counting"
      words={words}
      actions={
        <>
          <Button size="sm" variant="ghost" busy={busy} disabled={!specification} onClick={() => setEditing(true)}>
            {words.editCounting}
          </Button>
          <Button size="sm" variant="ghost" busy={busy} disabled={!specification} onClick={() => void studyAsProbability()}>
            {words.studyAsProbability}
          </Button>
        </>
      }
      lenses={LENSES}
      lens={view.lens}
      onLens={(lens: CountingLens) => setView({ lens })}
      claim={
        ready && view.lens !== 'connections' && view.lens !== 'working'
          ? { fields: <ClaimFields draft={view.claimDraft} onDraft={(change) => setView({ claimDraft: { ...view.claimDraft, ...change } })} />, onCheck: onClaim, answer: resultBlock('claim') }
          : null
      }
      working={{
        shown: view.lens === 'working',
        latexOf: (step) => {
          const result = keptResult(step, true);
          return isRecord(result) && result.kind === 'count' && typeof result.value === 'string' ? result.value : null;
        },
      }}
      dialogs={
        counting && specification ? (
          <>
            <Dialog open={editing} onOpenChange={setEditing} title={words.editCounting} wide>
              {editing ? (
                <CountingEditor
                  document={document}
                  start={newCountingDraft({ specification, bindings: counting.bindings, replaceItem: ref, scopeId: counting.scalarScope?.scopeId ?? '' })}
                  onDone={() => setEditing(false)}
                />
              ) : null}
            </Dialog>
            <StudyDialog study={studied} title={words.studyAsProbability} document={document} onDone={() => setStudied(null)} />
          </>
        ) : null
      }
    >
      {counting && specification ? (
        <>
          {view.lens === 'model' ? (
            <section className="counting-model">
              <ul className="counting-pools-summary">
                {specification.pools.map((pool) => (
                  <li key={pool.id}>
                    {pool.name}: {pool.kind === 'named' ? pool.members.map((_, index) => memberName(pool, index)).join(', ') : words.indexedPool(sizeText(pool.size, specification))}
                  </li>
                ))}
              </ul>
              <ChoiceSummary choice={specification.root} specification={specification} labels={labels} />
              <InputValues
                version={counting.itemRef.versionId}
                inputs={specification.parameters}
                bindings={counting.bindings.map((entry) => ({ id: entry.parameterId, binding: entry.binding }))}
                values={counting.values}
                maxLength={78}
                busy={busy}
                formClassName="counting-values"
                listClassName="counting-parameter-values"
                dataKey="parameter"
                words={words}
                onApply={(fields) =>
                  void act(() =>
                    controller.mutateFor(notebookId, 'set_counting_parameters', { baseDocumentId, item: ref, contextId: counting.contextId ?? '', parameters: parameterValues(counting.bindings, fields) }, true),
                  )
                }
                onSelect={(parameterId) => setView({ selection: { kind: 'parameter', parameterId } })}
              />
            </section>
          ) : null}
          {view.lens === 'outcomes' && ready ? (
            <section className="counting-explore" aria-label={words.explore}>
              <div className="counting-fields">
                {choiceNodes(specification.root).length > 1 ? (
                  <label className="field">
                    <span>{words.node}</span>
                    <select value={view.nodeId ?? specification.root.id} onChange={(event) => chooseNode(event.target.value)}>
                      {nodeChoices(specification).map((entry) => (
                        <option key={entry.id} value={entry.id}>
                          {entry.label}
                        </option>
                      ))}
                    </select>
                  </label>
                ) : null}
                <SelectField label={words.outcomeMode} value={view.outcomeMode} options={OUTCOME_MODES.map((entry) => ({ value: entry, label: words.modes[entry] }))} onChange={chooseMode} />
                <TextField label={words.rows} maxLength={8} value={view.operationDraft.count} onChange={(count) => setView({ operationDraft: draftWith({ count }) })} />
                <Button size="sm" onClick={() => explore(view)}>
                  {words.exploreOutcomes}
                </Button>
              </div>
              {mode !== view.outcomeMode ? <p className="muted">{words.shownAsTable}</p> : null}
              {resultBlock('count')}
              {resultBlock('listing')}
              {listing?.result ? (
                <PageButtons className="counting-paging" first={view.operationDraft.offset !== '0'} next={listingCursor !== null} words={words} onFirst={firstPage} onNext={nextPage} />
              ) : null}
            </section>
          ) : null}
          {view.lens === 'reasoning' && ready ? <section className="counting-reasoning-lens">{resultBlock('count', { reasoning: true })}</section> : null}
        </>
      ) : null}
    </InvestigationWorkspace>
  );
}
