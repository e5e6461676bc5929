// The workspace of one probability item: its model and input values, its
// space as a law page, order groups or a tree under a chosen condition, its
// events and their relation, the distribution of a random variable with E
// and Var, claims judged by the service, conditioned and grouped copies,
// simulated trials and a saved run studied as data, results kept in
// Working, branching and asking about a selection. Every probability shown
// is the service's.
import { useEffect, useState } from 'react';
import { Dialog } from '../../frame/Dialog';
import { probabilityWords as words } from '../../texts/probability-words';
import { dataWords } from '../../texts/data-words';
import { selectionContext } from '../../notebook/companion/question';
import { Button } from '../../ui/button';
import { isRecord, textOr } from '../../notebook/service-values';
import type { ItemSummary, MathDocumentView } from '../../notebook/document/types';
import { EntryField, SelectField, TextField } from '../../workspace-parts/parts';
import { InvestigationAnswer, InvestigationWorkspace, PageButtons, keptResult, useInvestigation, type InvestigationDomain } from '../../workspace-parts/investigation';
import { InputValues } from '../../workspace-parts/input-values';
import { StudyDialog, type Study } from '../../workspace-parts/study';
import { ProbabilityEditor } from './ProbabilityEditor';
import { CLAIM_KINDS, LENSES, PROFILE, RERUN_LENSES, SPACE_MODES, calculationChannel, claimArguments, copyDraft, declaredInputs, distributionArguments, eventArguments, inputValues, newProbabilityDraft, outcomeLabels, readProbabilityView, relationArguments, spaceArguments, wireText, type ClaimDraft, type CopyMode, type ProbabilityDraft, type ProbabilityLens, type ProbabilityView } from './model';
import { readProbabilityItem, type ProbabilityItem, type ProbabilitySpecification } from '../../workspace-parts/probability-model';
import { ProbabilityResult } from './results';
import { TrialsLens } from './TrialsLens';
import { runTarget, type TrialRunRecord } from './trials';
import './probability.css';

export interface ProbabilityWorkspaceProps {
  document: MathDocumentView;
  // The selected item of kind "probabilityInvestigation".
  item: ItemSummary;
}

function ModelSummary({ specification }: { specification: ProbabilitySpecification }) {
  const space = specification.space;
  return (
    <div className="probability-model-summary">
      {specification.experiment ? <p>{specification.experiment}</p> : null}
      <p>
        {words.space}: {space.kind === 'atoms' ? space.outcomes.map((atom) => atom.label).join(', ') : words.spaceKinds.counting}
      </p>
      <p>
        {words.law}: {specification.law ? `${words.lawKinds[specification.law.kind]} · ${words.lawNotes[specification.law.kind]}` : words.noLaw}
      </p>
      {specification.events.length > 0 ? (
        <p>
          {words.events}: {specification.events.map((event) => event.name).join(', ')}
        </p>
      ) : null}
      {specification.variables.length > 0 ? (
        <p>
          {words.variables}: {specification.variables.map((variable) => variable.name).join(', ')}
        </p>
      ) : null}
    </div>
  );
}

// The condition of a lens: the whole space or one of the named events.
function GivenField({ specification, value, onChange }: { specification: ProbabilitySpecification; value: string | null; onChange: (given: string | null) => void }) {
  return <EntryField label={words.given} none={words.wholeSpace} entries={specification.events} value={value} onChange={onChange} />;
}

function ClaimFields({ draft, specification, onDraft }: { draft: ClaimDraft; specification: ProbabilitySpecification; onDraft: (change: Partial<ClaimDraft>) => void }) {
  const events = specification.events;
  return (
    <div className="probability-claim-fields">
      <SelectField label={words.claimKind} value={draft.kind} options={CLAIM_KINDS.map((kind) => ({ value: kind, label: words.claimKinds[kind] }))} onChange={(kind) => onDraft({ kind })} />
      {draft.kind === 'probability' ? <EntryField label={words.claimEvent} entries={events} value={draft.eventId || (events[0]?.id ?? null)} onChange={(eventId) => onDraft({ eventId: eventId ?? '' })} /> : null}
      {draft.kind === 'independence' ? (
        <>
          <EntryField label={words.event} entries={events} value={draft.leftEventId || (events[0]?.id ?? null)} onChange={(id) => onDraft({ leftEventId: id ?? '' })} />
          <EntryField label={words.secondEvent} entries={events} value={draft.rightEventId || (events[0]?.id ?? null)} onChange={(id) => onDraft({ rightEventId: id ?? '' })} />
          <SelectField label={words.claimHolds} value={draft.holds} options={[{ value: 'true', label: words.independentWord }, { value: 'false', label: words.dependentWord }] as const} onChange={(holds) => onDraft({ holds })} />
        </>
      ) : null}
      {draft.kind === 'expectation' || draft.kind === 'variance' ? (
        <EntryField
          label={words.claimVariable}
          entries={specification.variables}
          value={draft.variableId || (specification.variables[0]?.id ?? null)}
          onChange={(variableId) => onDraft({ variableId: variableId ?? '' })}
        />
      ) : null}
      {draft.kind !== 'independence' ? <TextField label={words.claimedValue} maxLength={160} value={draft.value} onChange={(value) => onDraft({ value })} /> : null}
    </div>
  );
}

// A claim's choices fall back to the first event or variable, as shown.
const claimWithDefaults = (draft: ClaimDraft, specification: ProbabilitySpecification): ClaimDraft => ({
  ...draft,
  eventId: draft.eventId || (specification.events[0]?.id ?? ''),
  leftEventId: draft.leftEventId || (specification.events[0]?.id ?? ''),
  rightEventId: draft.rightEventId || (specification.events[0]?.id ?? ''),
  variableId: draft.variableId || (specification.variables[0]?.id ?? ''),
});

// The value a kept step shows: an event's probability, a distribution's
// expectation, a claim's verdict.
function keptText(step: { conclusion: { value?: unknown } }): string | null {
  const result = keptResult(step, true);
  if (!isRecord(result)) return null;
  if (result.kind === 'event' && result.status === 'exact') return wireText(result.probability);
  if (result.kind === 'distribution' && result.status === 'exact') return `E = ${wireText(result.expectation)}`;
  return null;
}

// How a probability item is read, viewed and calculated on.
const PROBABILITY: InvestigationDomain<ProbabilityItem, ProbabilityView> = {
  area: 'probability',
  profile: PROFILE,
  readItem: readProbabilityItem,
  readView: (stored, probability) => readProbabilityView(stored, probability?.specification ?? null),
  onContext: true,
};

export function ProbabilityWorkspace({ document, item }: ProbabilityWorkspaceProps) {
  const investigation = useInvestigation(PROBABILITY, document, item);
  const { controller, notebookId, baseDocumentId, ref, value: probability, view, setView, current, calculate, selectIn, nextCursor, ready, contextId, busy, setFailure, setKept, work: act } = investigation;
  const specification = probability?.specification ?? null;
  const [editing, setEditing] = useState<{ start: ProbabilityDraft; note: string | null } | null>(null);
  // The data editor's start on a saved run's trials.
  const [studied, setStudied] = useState<Study | null>(null);
  const labels = outcomeLabels(specification);

  // The calculations kept in the view: the newest of each channel.
  const remember = (requests: Record<string, unknown>[]) => {
    const channels = new Set(requests.map(calculationChannel));
    setView({ calculations: [...view.calculations.filter((entry) => !channels.has(calculationChannel(entry))), ...requests].slice(-4) });
  };
  const runAll = (requests: Record<string, unknown>[]) => {
    setKept(false);
    setFailure(null);
    remember(requests);
    for (const request of requests) {
      const channel = calculationChannel(request);
      if (channel) void calculate(channel, request);
    }
  };

  // The calculations kept for the lenses of results run again once the
  // item is read.
  useEffect(() => {
    if (!ready || !RERUN_LENSES.has(view.lens)) return;
    for (const request of view.calculations) {
      const channel = calculationChannel(request);
      if (channel && channel !== 'claim') void calculate(channel, request);
    }
    // The kept calculations are those of the view the item opened on.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [ready, calculate]);

  const showSpace = (shown: Pick<ProbabilityView, 'spaceMode' | 'given' | 'offset' | 'path' | 'prefix'>, cursor: unknown = null) => {
    const args = spaceArguments(shown);
    remember([args]);
    setKept(false);
    setFailure(null);
    void calculate('space', cursor === null ? args : { ...args, cursor });
  };
  const spaceView = (change: Partial<ProbabilityView>) => {
    const next = { ...view, offset: '0', ...change };
    setView({ spaceMode: next.spaceMode, given: next.given, offset: next.offset, path: next.path, prefix: next.prefix });
    if (ready) showSpace(next);
  };
  const spaceResult = current('space');
  const spaceCursor = nextCursor('space');

  const weighEvents = (change: Partial<ProbabilityView> = {}) => {
    const next = { ...view, ...change };
    if (!next.eventId) return;
    const requests = [eventArguments(next.eventId, next.given)];
    if (next.leftEventId && next.rightEventId) requests.push(relationArguments(next.leftEventId, next.rightEventId, next.given));
    runAll(requests);
  };
  const showDistribution = (change: Partial<ProbabilityView> = {}, cursor: unknown = null) => {
    const next = { ...view, ...change };
    if (!next.variableId) return;
    const args = distributionArguments(next.variableId, next.given);
    remember([args]);
    setKept(false);
    void calculate('distribution', cursor === null ? args : { ...args, cursor });
  };

  const copy = (mode: CopyMode, given: string | null) =>
    act(async () => {
      const answer = await controller.call('prepare_probability_copy', { notebookId, item: ref, mode: mode === 'conditioned' ? 'conditioned' : 'grouped', given });
      const made = copyDraft(answer, mode);
      if (!made) return;
      setEditing({ start: made.draft, note: made.omitted.length > 0 ? words.omittedEvents(made.omitted.join(', ')) : null });
    });

  const onClaim = () => {
    if (!specification) return;
    const args = claimArguments(claimWithDefaults(view.claimDraft, specification), view.given);
    remember([args]);
    setFailure(null);
    void calculate('claim', args);
  };

  const keepRun = (trial: TrialRunRecord) =>
    act(async () => {
      await controller.flushDrafts(notebookId);
      await controller.mutateFor(
        notebookId,
        'append_working_step',
        { baseDocumentId, profile: PROFILE, item: trial.itemRef ?? ref, operation: 'keep_probability_run', runId: trial.id, contextId: trial.contextId ?? contextId ?? '' },
        true,
      );
      setKept(true);
    });

  const trialTarget = view.selection?.kind === 'trial' && typeof view.selection.runId === 'string' ? runTarget(document.probabilityRunTargets, view.selection.runId) : null;
  // A selected trial is asked about in the context of its run.
  const askContext = view.selection && trialTarget?.contextId ? selectionContext('probabilitySelection', trialTarget.itemRef, trialTarget.contextId, view.selection) : investigation.askContext;
  const eventName = (id: unknown) => specification?.events.find((event) => event.id === id)?.name ?? '';

  // One channel's answer with its failure line and "Keep in Working".
  const resultBlock = (channel: string) => (
    <InvestigationAnswer investigation={investigation} channel={channel} words={words}>
      {(entry) => (
        <ProbabilityResult
          result={entry.result}
          labels={labels}
          onSelect={selectIn(channel)}
          eventName={eventName(entry.request.eventId)}
          onPrefix={(prefix) => spaceView({ prefix })}
        />
      )}
    </InvestigationAnswer>
  );

  return (
    <InvestigationWorkspace
      investigation={{ ...investigation, askContext }}
      readable={specification !== null}
      branch="branch_probability"
      words={words}
      actions={
        <Button
          size="sm"
          variant="ghost"
          busy={busy} disabled={!specification}
          onClick={() =>
            probability &&
            setEditing({
              start: newProbabilityDraft({ specification: specification ?? undefined, bindings: probability.bindings, replaceItem: ref, scopeId: probability.scalarScope?.scopeId ?? '' }),
              note: null,
            })
          }
        >
          {words.editProbability}
        </Button>
      }
      lenses={LENSES}
      lens={view.lens}
      onLens={(lens: ProbabilityLens) => setView({ lens })}
      claim={
        ready && specification && (view.lens === 'model' || RERUN_LENSES.has(view.lens))
          ? {
              fields: <ClaimFields draft={view.claimDraft} specification={specification} onDraft={(change) => setView({ claimDraft: { ...view.claimDraft, ...change } })} />,
              onCheck: onClaim,
              answer: resultBlock('claim'),
            }
          : null
      }
      working={{ shown: view.lens === 'working', latexOf: keptText }}
      dialogs={
        <>
          <Dialog open={editing !== null} onOpenChange={(open) => (open ? null : setEditing(null))} title={words.editProbability} wide>
            {editing ? <ProbabilityEditor document={document} start={editing.start} note={editing.note} onDone={() => setEditing(null)} /> : null}
          </Dialog>
          <StudyDialog study={studied} title={dataWords.newData} document={document} onDone={() => setStudied(null)} />
        </>
      }
    >
      {probability && specification ? (
        <>
          {view.lens === 'model' ? (
            <section className="probability-model">
              <ModelSummary specification={specification} />
              <InputValues
                version={probability.itemRef.versionId}
                inputs={declaredInputs(specification).map((input) => ({ id: input.id, name: input.label }))}
                bindings={probability.bindings.map((entry) => ({ id: entry.inputId, binding: entry.binding }))}
                values={probability.values}
                draft={view.valueDraft}
                maxLength={160}
                busy={busy}
                formClassName="probability-values"
                listClassName="probability-input-values"
                dataKey="input"
                words={words}
                onDraft={(valueDraft) => setView({ valueDraft })}
                onApply={(fields) =>
                  void act(async () => {
                    await controller.mutateFor(notebookId, 'set_probability_inputs', { baseDocumentId, item: ref, contextId: contextId ?? '', inputs: inputValues(probability.bindings, fields) }, true);
                    setView({ valueDraft: null });
                  })
                }
                onSelect={(inputId) => setView({ selection: { kind: 'input', inputId } })}
              />
            </section>
          ) : null}
          {view.lens === 'space' && ready ? (
            <section className="probability-space" aria-label={words.showSpace}>
              <div className="probability-fields">
                <SelectField label={words.spaceMode} value={view.spaceMode} options={SPACE_MODES.map((mode) => ({ value: mode, label: words.spaceModes[mode] }))} onChange={(mode) => spaceView({ spaceMode: mode, prefix: [], path: [] })} />
                <GivenField specification={specification} value={view.given} onChange={(given) => spaceView({ given })} />
                <Button size="sm" onClick={() => showSpace(view)}>
                  {words.showSpace}
                </Button>
              </div>
              {resultBlock('space')}
              {spaceResult?.result ? (
                <PageButtons
                  className="probability-paging"
                  first={view.offset !== '0'}
                  next={spaceCursor !== null}
                  words={words}
                  onFirst={() => spaceView({})}
                  onNext={() => {
                    if (!spaceCursor) return;
                    const offset = textOr(spaceCursor.offset, '0');
                    setView({ offset });
                    showSpace({ ...view, offset }, spaceCursor);
                  }}
                />
              ) : null}
              {specification.space.kind === 'counting' ? (
                <div className="probability-copies" role="group" aria-label={words.copies}>
                  <Button size="sm" variant="outline" busy={busy} onClick={() => void copy('grouped', view.given)}>
                    {words.keepGrouped}
                  </Button>
                  <Button size="sm" variant="outline" busy={busy} onClick={() => void copy('equallyLikely', view.given)}>
                    {words.equallyLikely}
                  </Button>
                </div>
              ) : null}
            </section>
          ) : null}
          {view.lens === 'events' && ready ? (
            specification.events.length === 0 ? (
              <p className="muted">{words.noEvents}</p>
            ) : (
              <section className="probability-events" aria-label={words.events}>
                <div className="probability-fields">
                  <EntryField label={words.event} entries={specification.events} value={view.eventId} onChange={(eventId) => setView({ eventId, leftEventId: eventId })} />
                  <EntryField
                    label={words.secondEvent}
                    entries={specification.events}
                    value={view.rightEventId}
                    none={words.noSecondEvent}
                    onChange={(rightEventId) => setView({ rightEventId })}
                  />
                  <GivenField specification={specification} value={view.given} onChange={(given) => setView({ given })} />
                  <Button size="sm" onClick={() => weighEvents({ leftEventId: view.eventId })}>
                    {words.showEvents}
                  </Button>
                </div>
                {resultBlock('event')}
                {view.rightEventId ? resultBlock('relation') : null}
                <div className="probability-copies" role="group" aria-label={words.copies}>
                  <Button size="sm" variant="outline" busy={busy} disabled={!view.eventId} onClick={() => void copy('conditioned', view.eventId)}>
                    {words.keepConditioned}
                  </Button>
                </div>
              </section>
            )
          ) : null}
          {view.lens === 'distribution' && ready ? (
            specification.variables.length === 0 ? (
              <p className="muted">{words.noVariables}</p>
            ) : (
              <section className="probability-distribution-lens" aria-label={words.variable}>
                <div className="probability-fields">
                  <EntryField label={words.variable} entries={specification.variables} value={view.variableId} onChange={(variableId) => setView({ variableId })} />
                  <GivenField specification={specification} value={view.given} onChange={(given) => setView({ given })} />
                  <Button size="sm" onClick={() => showDistribution()}>
                    {words.showDistribution}
                  </Button>
                </div>
                {resultBlock('distribution')}
              </section>
            )
          ) : null}
          {view.lens === 'trials' && ready && contextId ? (
            <TrialsLens
              specification={specification}
              item={ref}
              contextId={contextId}
              recipe={view.trialRecipe}
              runId={view.runId}
              busy={busy}
              onView={setView}
              onKeep={keepRun}
              onStudy={(trial) => setStudied({ kind: 'trialsAsData', runId: trial.id })}
            />
          ) : null}
        </>
      ) : null}
    </InvestigationWorkspace>
  );
}
