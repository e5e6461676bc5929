// The workspace of one Numbers item: its inputs and their local values,
// the integer operations on the chosen inputs a, b and m, Euclid's
// algorithm, the factors of a and b side by side, claims checked by the
// service, results kept in Working, branching and asking about a selected
// value. Every exact value shown is the service's.
import { useEffect, useState } from 'react';
import { Dialog } from '../../frame/Dialog';
import { MathText } from '../../math/MathText';
import { integersWords as words } from '../../texts/integers-words';
import { Button, cn } from '../../ui/button';
import { isRecord } from '../../notebook/service-values';
import type { ItemSummary, MathDocumentView } from '../../notebook/document/types';
import { EntryField, SelectField, TextField } from '../../workspace-parts/parts';
import { InvestigationAnswer, InvestigationWorkspace, keptResult, useInvestigation, type InvestigationDomain } from '../../workspace-parts/investigation';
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
  type IntegerView,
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
      <SelectField label={words.operation} value={draft.operation} options={OPERATIONS.map((operation) => ({ value: operation, label: words.operations[operation] }))} onChange={(operation) => onDraft({ operation })} />
      {draft.operation === 'integer_modular' ? (
        <>
          <SelectField label={words.mode} value={draft.mode} options={MODULAR_MODES.map((mode) => ({ value: mode, label: words.modes[mode] }))} onChange={(mode) => onDraft({ mode })} />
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
      <SelectField label={words.claimKind} value={kind} options={CLAIM_KINDS.map((entry) => ({ value: entry, label: words.claimKinds[entry] }))} onChange={(entry) => onDraft({ kind: entry })} />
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
        <SelectField label={words.holds} value={draft.holds} options={[{ value: 'true', label: words.holdsTrue }, { value: 'false', label: words.holdsFalse }] as const} onChange={(holds) => onDraft({ holds })} />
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
          <SelectField label={words.inverseCandidate} value={draft.inverse} options={[{ value: 'value', label: words.inverseValue }, { value: 'none', label: words.noInverse }] as const} onChange={(inverse) => onDraft({ inverse })} />
          {draft.inverse === 'value' ? <TextField label={words.claimValue} value={draft.value} onChange={(value) => onDraft({ value })} /> : null}
        </>
      ) : null}
      {kind === 'linearCongruenceSolutions' ? (
        <>
          <SelectField label={words.solutionsCandidate} value={draft.solutions} options={[{ value: 'residueProgression', label: words.residueProgression }, { value: 'empty', label: words.noSolutions }] as const} onChange={(solutions) => onDraft({ solutions })} />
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

// How a Numbers item is read, viewed and calculated on.
const INTEGERS: InvestigationDomain<IntegerItem, IntegerView> = {
  area: 'integer',
  profile: PROFILE,
  readItem: readIntegerItem,
  readView: (stored, integer) => readIntegerView(stored, integer?.inputs ?? []),
  onContext: true,
};

export function IntegerWorkspace({ document, item }: IntegerWorkspaceProps) {
  const investigation = useInvestigation(INTEGERS, document, item);
  const { controller, notebookId, baseDocumentId, ref, value: integer, view, setView, current, calculate, calculateBuilt, selectIn, ready, setKept, busy, work: act } = investigation;
  const [editing, setEditing] = useState(false);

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
    if (!calculateBuilt('operation', args)) return;
    setKept(false);
    if (calculationsKey !== JSON.stringify([args.value])) setView({ calculations: [args.value] });
  };
  const onClaim = () => calculateBuilt('claim', claimRequest(view.claimDraft, view.inputs), (claim) => ({ operation: 'check_integer_claim', claim }));
  const compareFactors = () => {
    void calculate('factorsA', { operation: 'integer_factorisation', n: a });
    void calculate('factorsB', { operation: 'integer_factorisation', n: b });
    void calculate('divisors', { operation: 'integer_divisors', a, b, offset: '0', count: DIVISOR_ROWS });
    if (compareOn) void calculate('euclid', { operation: 'integer_euclid', a, b });
  };

  // One channel's answer with its failure line and "Keep in Working".
  const resultBlock = (channel: string) => (
    <InvestigationAnswer investigation={investigation} channel={channel} words={words}>
      {(entry) => <IntegerResult result={entry.result} onSelect={selectIn(channel)} />}
    </InvestigationAnswer>
  );

  const commonBases = new Set(factorBases(current('factorsA')?.result).filter((base) => factorBases(current('factorsB')?.result).includes(base)));
  const nameOf = (id: string | null) => integer?.inputs.find((input) => input.id === id)?.name ?? '';

  return (
    <InvestigationWorkspace
      investigation={investigation}
      readable={integer?.readable === true}
      branch="branch_integer"
      words={words}
      actions={
        <Button size="sm" variant="ghost" busy={busy} disabled={!integer} onClick={() => setEditing(true)}>
          {words.editNumbers}
        </Button>
      }
      head={
        integer ? (
          <div className="integer-chosen">
            {(['a', 'b', 'm'] as const).map((role) => (
              <EntryField key={role} label={words.chosenInput(role)} entries={integer.inputs} value={view.inputs[role]} onChange={(id) => setInputs({ [role]: id })} />
            ))}
            <label className="check-field">
              <input type="checkbox" checked={view.compare} onChange={(event) => setView({ compare: event.target.checked })} />
              {words.compare}
            </label>
          </div>
        ) : null
      }
      lenses={LENSES}
      lens={view.lens}
      onLens={chooseLens}
      claim={ready && view.lens !== 'connections' ? { fields: <ClaimFields draft={view.claimDraft} onDraft={setClaimDraft} />, onCheck: onClaim, answer: resultBlock('claim') } : null}
      foot={<p className="muted integer-conventions">{words.conventions}</p>}
      working={{
        shown: view.lens === 'working' || (view.compare && view.comparisonView === 'working'),
        latexOf: (step) => {
          const result = keptResult(step);
          return isRecord(result) && typeof result.latex === 'string' ? result.latex : null;
        },
      }}
      dialogs={
        integer?.readable ? (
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
        ) : null
      }
    >
      {integer ? (
        <>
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
        </>
      ) : null}
    </InvestigationWorkspace>
  );
}
