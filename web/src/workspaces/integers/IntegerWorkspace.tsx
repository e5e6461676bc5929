// The workspace of one Numbers item: its inputs and their local values,
// the integer operations on the chosen inputs a, b and m, Euclid's
// algorithm, the factors of a and b side by side, claims checked by the
// service, results kept in Working, branching and asking about a selected
// value. Every exact value shown is the service's.
import { useCallback, useEffect, useState } from 'react';
import { Dialog } from '../../frame/Dialog';
import { MathText } from '../../math/MathText';
import { spokenLatex } from '../../notation';
import { integersWords as words } from '../../texts/integers-words';
import { companionWords, spokenMathWords } from '../../texts/notebook-words';
import { useAskAbout } from '../../notebook/companion/ask';
import { itemContext, selectionContext } from '../../notebook/companion/question';
import { Button, cn } from '../../ui/button';
import { useNotebook } from '../../notebook/notebook-context';
import { channelActions, domainItemView, useDomainItem } from '../../notebook/document/domain-item';
import { useChannelResults } from '../../notebook/latest-run';
import { isRecord } from '../../notebook/service-values';
import type { ItemRef, ItemSummary, MathDocumentView } from '../../notebook/document/types';
import { KeptSteps } from '../../notebook/document/WorkingSteps';
import { FailureLine, GroupLink, ItemActions, LensTabBar, SourcePageAction, TextField, useWork } from '../../workspace-parts/parts';
import { IntegerEditor } from './IntegerEditor';
import {
  CLAIM_KINDS,
  DIVISOR_ROWS,
  LENSES,
  MODULAR_MODES,
  OPERATIONS,
  PROFILE,
  claimRequest,
  factorBases,
  factorListText,
  lensPatch,
  newIntegerDraft,
  operationArguments,
  readFactorList,
  readIntegerItem,
  readIntegerView,
  type ChosenInputs,
  type ClaimDraft,
  type IntegerItem,
  type IntegerLens,
  type OperationDraft,
} from './model';
import { IntegerResult } from './results';
import './integers.css';

export interface IntegerWorkspaceProps {
  document: MathDocumentView;
  // The selected item of kind "integerInvestigation".
  item: ItemSummary;
}

function ValuesForm({ integer, busy, onApply }: { integer: IntegerItem; busy: boolean; onApply: (values: Record<string, string | null>) => void }) {
  const [fields, setFields] = useState<Record<string, string>>(() =>
    Object.fromEntries(integer.bindings.filter((binding) => binding.kind === 'local').map((binding) => [binding.inputId, binding.value ?? ''])),
  );
  const nameOf = (id: string) => integer.inputs.find((input) => input.id === id)?.name ?? id;
  return (
    <form
      className="integer-values"
      aria-label={words.values}
      onSubmit={(event) => {
        event.preventDefault();
        onApply(Object.fromEntries(Object.entries(fields).map(([id, text]) => [id, text.trim() === '' ? null : text.trim()])));
      }}
    >
      {integer.bindings.map((binding) =>
        binding.kind === 'local' ? (
          <TextField key={binding.inputId} label={nameOf(binding.inputId)} value={fields[binding.inputId] ?? ''} onChange={(text) => setFields({ ...fields, [binding.inputId]: text })} />
        ) : (
          <p key={binding.inputId}>
            {nameOf(binding.inputId)}: <span className="muted">{words.linked}</span>
          </p>
        ),
      )}
      {Object.keys(fields).length > 0 ? (
        <Button type="submit" size="sm" variant="outline" busy={busy}>
          {words.applyValues}
        </Button>
      ) : null}
    </form>
  );
}

function OperationFields({ draft, onDraft }: { draft: OperationDraft; onDraft: (change: Partial<OperationDraft>) => void }) {
  const windowed = draft.operation === 'integer_divisors' || draft.operation === 'integer_multiples' || draft.operation === 'integer_linear_congruence';
  return (
    <div className="integer-operation-fields">
      <label className="field">
        <span>{words.operation}</span>
        <select value={draft.operation} onChange={(event) => onDraft({ operation: event.target.value as OperationDraft['operation'] })}>
          {OPERATIONS.map((operation) => (
            <option key={operation} value={operation}>
              {words.operations[operation]}
            </option>
          ))}
        </select>
      </label>
      {draft.operation === 'integer_modular' ? (
        <>
          <label className="field">
            <span>{words.mode}</span>
            <select value={draft.mode} onChange={(event) => onDraft({ mode: event.target.value })}>
              {MODULAR_MODES.map((mode) => (
                <option key={mode} value={mode}>
                  {words.modes[mode]}
                </option>
              ))}
            </select>
          </label>
          {draft.mode === 'power' ? <TextField label={words.exponent} value={draft.exponent} onChange={(exponent) => onDraft({ exponent })} /> : null}
        </>
      ) : null}
      {draft.operation === 'integer_multiples' ? <TextField label={words.start} value={draft.start} onChange={(start) => onDraft({ start })} /> : null}
      {windowed ? (
        <>
          <TextField label={words.offset} value={draft.offset} onChange={(offset) => onDraft({ offset })} />
          <TextField label={words.count} value={draft.count} onChange={(count) => onDraft({ count })} />
        </>
      ) : null}
    </div>
  );
}

function ClaimFields({ draft, onDraft }: { draft: ClaimDraft; onDraft: (change: Partial<ClaimDraft>) => void }) {
  const kind = draft.kind;
  const factors = kind === 'factorProduct' || kind === 'primeFactorisation' ? readFactorList(draft.factors) : null;
  return (
    <div className="integer-claim-fields">
      <label className="field">
        <span>{words.claimKind}</span>
        <select value={kind} onChange={(event) => onDraft({ kind: event.target.value as ClaimDraft['kind'] })}>
          {CLAIM_KINDS.map((entry) => (
            <option key={entry} value={entry}>
              {words.claimKinds[entry]}
            </option>
          ))}
        </select>
      </label>
      {kind === 'gcd' || kind === 'lcm' || kind === 'bezout' ? <TextField label={words.claimValue} value={draft.value} onChange={(value) => onDraft({ value })} /> : null}
      {kind === 'bezout' ? (
        <>
          <TextField label={words.coefficientU} value={draft.u} onChange={(u) => onDraft({ u })} />
          <TextField label={words.coefficientV} value={draft.v} onChange={(v) => onDraft({ v })} />
        </>
      ) : null}
      {kind === 'division' ? (
        <>
          <TextField label={words.quotient} value={draft.q} onChange={(q) => onDraft({ q })} />
          <TextField label={words.remainder} value={draft.r} onChange={(r) => onDraft({ r })} />
        </>
      ) : null}
      {kind === 'divisibility' || kind === 'congruence' ? (
        <label className="field">
          <span>{words.holds}</span>
          <select value={draft.holds} onChange={(event) => onDraft({ holds: event.target.value === 'false' ? 'false' : 'true' })}>
            <option value="true">{words.holdsTrue}</option>
            <option value="false">{words.holdsFalse}</option>
          </select>
        </label>
      ) : null}
      {factors ? (
        <>
          <TextField label={words.factors} value={draft.factors} wide onChange={(value) => onDraft({ factors: value })} />
          <p className="muted">{factors.ok ? `${words.readAs} ${factorListText(factors.value)}` : words.factorsHint}</p>
          <TextField label={words.unit} value={draft.unit} onChange={(unit) => onDraft({ unit })} />
        </>
      ) : null}
      {kind === 'inverse' ? (
        <>
          <label className="field">
            <span>{words.inverseCandidate}</span>
            <select value={draft.inverse} onChange={(event) => onDraft({ inverse: event.target.value === 'none' ? 'none' : 'value' })}>
              <option value="value">{words.inverseValue}</option>
              <option value="none">{words.noInverse}</option>
            </select>
          </label>
          {draft.inverse === 'value' ? <TextField label={words.claimValue} value={draft.value} onChange={(value) => onDraft({ value })} /> : null}
        </>
      ) : null}
      {kind === 'linearCongruenceSolutions' ? (
        <>
          <label className="field">
            <span>{words.solutionsCandidate}</span>
            <select value={draft.solutions} onChange={(event) => onDraft({ solutions: event.target.value === 'empty' ? 'empty' : 'residueProgression' })}>
              <option value="residueProgression">{words.residueProgression}</option>
              <option value="empty">{words.noSolutions}</option>
            </select>
          </label>
          {draft.solutions === 'residueProgression' ? (
            <>
              <TextField label={words.base} value={draft.base} onChange={(base) => onDraft({ base })} />
              <TextField label={words.period} value={draft.period} onChange={(period) => onDraft({ period })} />
              <TextField label={words.solutionCount} value={draft.count} onChange={(count) => onDraft({ count })} />
            </>
          ) : null}
        </>
      ) : null}
    </div>
  );
}

export function IntegerWorkspace({ document, item }: IntegerWorkspaceProps) {
  const { controller, notebookId } = useNotebook();
  const baseDocumentId = document.document.id;
  const versionId = item.versionId;
  const ref: ItemRef = { itemId: item.itemId, versionId };
  const read = useDomainItem(controller, notebookId, item, baseDocumentId, readIntegerItem);
  const integer = read?.value ?? null;
  const stored = domainItemView(document.integers, item.itemId, controller.pendingView(notebookId, 'integer', item.itemId));
  const view = readIntegerView(stored, integer?.inputs ?? []);
  const setView = (patch: Record<string, unknown>) => controller.editView(notebookId, 'integer', item.itemId, { itemView: patch });
  const results = useChannelResults(controller, notebookId, PROFILE, versionId);
  const askAbout = useAskAbout(controller);
  const { busy, failure, setFailure, work: act } = useWork();
  const [kept, setKept] = useState(false);
  const [editing, setEditing] = useState(false);
  const ready = integer?.ready === true;

  // Runs one operation on a channel of its own, on the item's recorded context.
  const { calculate: run } = results;
  const contextId = integer?.contextId ?? null;
  const calculate = useCallback(
    (channel: string, args: Record<string, unknown>) =>
      run(channel, { ...args, item: { itemId: item.itemId, versionId }, ...(contextId ? { contextId } : {}) }),
    [run, item.itemId, versionId, contextId],
  );

  const { a, b } = view.inputs;
  const compareOn = view.compare;
  // The lens shown computes what it draws once the item is read; the
  // calculations kept in the view run again.
  useEffect(() => {
    if (!ready) return;
    if (view.lens === 'euclid' || (compareOn && view.comparisonView === 'euclid')) void calculate('euclid', { operation: 'integer_euclid', a, b });
    if (view.lens === 'factors') void calculate('factorsA', { operation: 'integer_factorisation', n: a });
    // The stored calculations are named by their key.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [ready, view.lens, compareOn, view.comparisonView, a, b, calculate]);
  const calculationsKey = JSON.stringify(view.calculations);
  useEffect(() => {
    if (ready && view.calculations.length > 0) void calculate('operation', view.calculations[0]);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [ready, calculate]);

  const chooseLens = (lens: IntegerLens) => setView(lensPatch(view, lens));
  const setInputs = (change: Partial<ChosenInputs>) => setView({ inputs: { ...view.inputs, ...change } });
  const setOperationDraft = (change: Partial<OperationDraft>) => setView({ operationDraft: { ...view.operationDraft, ...change } });
  const setClaimDraft = (change: Partial<ClaimDraft>) => setView({ claimDraft: { ...view.claimDraft, ...change } });

  const onCalculate = () => {
    const args = operationArguments(view.operationDraft, view.inputs);
    if (!args.ok) {
      setFailure(args.error);
      return;
    }
    setFailure(null);
    setKept(false);
    if (calculationsKey !== JSON.stringify([args.value])) setView({ calculations: [args.value] });
    void calculate('operation', args.value);
  };
  const onClaim = () => {
    const claim = claimRequest(view.claimDraft, view.inputs);
    if (!claim.ok) {
      setFailure(claim.error);
      return;
    }
    setFailure(null);
    void calculate('claim', { operation: 'check_integer_claim', claim: claim.value });
  };
  const compareFactors = () => {
    void calculate('factorsA', { operation: 'integer_factorisation', n: a });
    void calculate('factorsB', { operation: 'integer_factorisation', n: b });
    void calculate('divisors', { operation: 'integer_divisors', a, b, offset: '0', count: DIVISOR_ROWS });
    if (compareOn) void calculate('euclid', { operation: 'integer_euclid', a, b });
  };

  const { current } = results;
  const { keep, selectIn } = channelActions(results, baseDocumentId, act, () => setKept(true), (selection) => setView({ selection }));

  const askContext =
    view.selection && integer?.contextId
      ? selectionContext('integerSelection', ref, integer.contextId, view.selection)
      : itemContext(ref, integer?.contextId ?? item.contextVersionId);

  // One channel's answer with its failure line and "Keep in Working".
  const resultBlock = (channel: string) => {
    const entry = current(channel);
    if (!entry) return null;
    const keepIt = keep(channel);
    return (
      <div className="integer-result-block" data-channel={channel}>
        <FailureLine text={entry.failure} />
        {entry.result ? <IntegerResult result={entry.result} onSelect={selectIn(channel)} /> : null}
        {keepIt ? (
          <Button size="sm" variant="outline" busy={busy} onClick={() => void keepIt()}>
            {words.keepInWorking}
          </Button>
        ) : null}
      </div>
    );
  };

  const commonBases = new Set(factorBases(current('factorsA')?.result).filter((base) => factorBases(current('factorsB')?.result).includes(base)));
  const nameOf = (id: string | null) => integer?.inputs.find((input) => input.id === id)?.name ?? '';

  return (
    <article className="integer-workspace" aria-busy={!read}>
      <header className="item-header">
        <h1 className="stage-expression" aria-label={spokenLatex(integer?.notation && integer.readable ? integer.notation : item.authoredText, spokenMathWords)}>{integer?.notation && integer.readable ? <MathText text={integer.notation} /> : item.authoredText}</h1>
        <ItemActions
          busy={busy}
          enabled={integer !== null}
          labels={{ branch: words.branch, remove: words.remove, ask: companionWords.askAboutItem }}
          onBranch={() => void act(() => controller.mutateFor(notebookId, 'branch_integer', { baseDocumentId, item: ref }, true))}
          onRemove={() => void act(() => controller.mutateFor(notebookId, 'remove_math_item', { item: ref, baseDocumentId }, true))}
          onAsk={() => askAbout(askContext)}
        >
          <Button size="sm" variant="ghost" busy={busy} disabled={!integer} onClick={() => setEditing(true)}>
            {words.editNumbers}
          </Button>
          <SourcePageAction sources={integer?.sources ?? []} label={words.showSourcePage} busy={busy} work={act} />
        </ItemActions>
      </header>
      <FailureLine text={failure ?? read?.failure ?? null} />
      {!read ? <p className="muted">{words.opening}</p> : null}
      {read && !integer?.readable ? <p className="muted">{integer?.diagnostic ?? words.requiresReader}</p> : null}
      {integer?.readable ? (
        <>
          {!integer.dependenciesCurrent ? <p className="muted">{words.olderVersion}</p> : null}
          {!integer.ready && integer.diagnostic ? <p className="muted">{integer.diagnostic}</p> : null}
          <div className="integer-chosen">
            {(['a', 'b', 'm'] as const).map((role) => (
              <label key={role} className="field">
                <span>{words.chosenInput(role)}</span>
                <select value={view.inputs[role] ?? ''} onChange={(event) => setInputs({ [role]: event.target.value })}>
                  {integer.inputs.map((input) => (
                    <option key={input.id} value={input.id}>
                      {input.name}
                    </option>
                  ))}
                </select>
              </label>
            ))}
            <label className="check-field">
              <input type="checkbox" checked={view.compare} onChange={(event) => setView({ compare: event.target.checked })} />
              {words.compare}
            </label>
          </div>
          <LensTabBar label={words.views} lenses={LENSES} lens={view.lens} names={words.lenses} onLens={chooseLens} />
          <div role="tabpanel" className="lens-panel integer-lens" data-lens={view.lens}>
            {view.lens === 'numbers' || view.lens === 'remainders' ? (
              <>
                <ValuesForm
                  key={integer.itemRef.versionId}
                  integer={integer}
                  busy={busy}
                  onApply={(values) =>
                    void act(() => controller.mutateFor(notebookId, 'set_integer_values', { baseDocumentId, item: ref, contextId: integer.contextId ?? '', values }, true))
                  }
                />
                <ul className="integer-input-values">
                  {integer.inputs.map((input) => {
                    const value = integer.values[input.id];
                    return (
                      <li key={input.id}>
                        {input.name} = {value?.latex !== null && value?.latex !== undefined ? <MathText text={value.latex} /> : <span className="muted">{value?.diagnostic ?? '?'}</span>}
                        <Button size="sm" variant="ghost" onClick={() => setView({ selection: { kind: 'input', inputId: input.id } })}>
                          {words.selectPart}
                        </Button>
                      </li>
                    );
                  })}
                </ul>
                {ready ? (
                  <section className="integer-operation" aria-label={words.operation}>
                    <OperationFields draft={view.operationDraft} onDraft={setOperationDraft} />
                    <Button size="sm" onClick={onCalculate}>
                      {words.calculate}
                    </Button>
                    {resultBlock('operation')}
                  </section>
                ) : null}
              </>
            ) : null}
            {view.lens === 'factors' && ready ? (
              <section className="integer-factors">
                <Button size="sm" variant="outline" onClick={compareFactors}>
                  {words.compareFactors}
                </Button>
                <div className="integer-factor-columns">
                  {(['factorsA', 'factorsB'] as const).map((channel) => {
                    const entry = current(channel);
                    const bases = factorBases(entry?.result);
                    return entry ? (
                      <div key={channel} className="integer-factor-column" data-channel={channel}>
                        {resultBlock(channel)}
                        {bases.length > 0 ? (
                          <p>
                            {bases.map((base) => (
                              <span key={base} className={cn('integer-prime', commonBases.has(base) && 'integer-prime-common')}>
                                {base}
                              </span>
                            ))}
                          </p>
                        ) : null}
                      </div>
                    ) : null;
                  })}
                </div>
                {commonBases.size > 0 ? <p className="muted">{words.commonFactors}</p> : null}
                {current('divisors') ? (
                  <>
                    <p className="nb-eyebrow">{words.divisorsOf(`${nameOf(a)}, ${nameOf(b)}`)}</p>
                    {resultBlock('divisors')}
                  </>
                ) : null}
              </section>
            ) : null}
            {(view.lens === 'euclid' || (view.compare && view.comparisonView === 'euclid' && view.lens === 'factors')) && ready ? (
              <section className="integer-euclid-lens">
                {resultBlock('euclid')}
              </section>
            ) : null}
            {view.lens === 'connections' ? (
              <GroupLink
                scopeId={integer.scalarScope?.scopeId ?? null}
                label={words.openGroup}
                none={words.noConnections}
                onOpen={(scopeId) => void act(() => controller.mutateFor(notebookId, 'set_algebra_view', { selection: { scopeId } }, true))}
              />
            ) : null}
          </div>
          {ready && view.lens !== 'connections' ? (
            <section className="integer-claim" aria-label={words.claim}>
              <p className="nb-eyebrow">{words.claim}</p>
              <ClaimFields draft={view.claimDraft} onDraft={setClaimDraft} />
              <Button size="sm" variant="outline" onClick={onClaim}>
                {words.checkClaim}
              </Button>
              {resultBlock('claim')}
            </section>
          ) : null}
          {kept ? <p className="muted">{words.kept}</p> : null}
          <p className="muted integer-conventions">{words.conventions}</p>
          {view.lens === 'working' || (view.compare && view.comparisonView === 'working') ? (
            <KeptSteps
              documentId={baseDocumentId}
              members={new Set([item.itemId])}
              latexOf={(step) => {
                const value = isRecord(step.conclusion.value) ? step.conclusion.value : null;
                const result = isRecord(value?.value) ? value.value : value;
                return isRecord(result) && typeof result.latex === 'string' ? result.latex : null;
              }}
              className="integer-working"
              heading={words.working}
              empty={words.noWorking}
              busy={busy}
              onRemove={(stepId) => void act(() => controller.mutateFor(notebookId, 'remove_working_step', { stepId, baseDocumentId }, true))}
              onFailure={setFailure}
            />
          ) : null}
          <Dialog open={editing} onOpenChange={setEditing} title={words.editNumbers} wide>
            {editing ? (
              <IntegerEditor
                document={document}
                start={newIntegerDraft({
                  name: integer.name,
                  structured: true,
                  replaceItem: ref,
                  scopeId: integer.scalarScope?.scopeId ?? '',
                  inputs: integer.inputs.map((input) => {
                    const binding = integer.bindings.find((entry) => entry.inputId === input.id);
                    return binding?.kind === 'scalar' && binding.symbolId
                      ? { id: input.id, name: input.name, value: '', scalarSymbolId: binding.symbolId }
                      : { id: input.id, name: input.name, value: binding?.value ?? '' };
                  }),
                })}
                declaredIds={new Set(integer.inputs.map((input) => input.id))}
                onDone={() => setEditing(false)}
              />
            ) : null}
          </Dialog>
        </>
      ) : null}
    </article>
  );
}
