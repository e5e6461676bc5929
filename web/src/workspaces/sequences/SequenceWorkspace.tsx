// The workspace of one sequence item: its definition and whether it is
// defined on its index domain, a window of exact terms with up to three
// other sequences beside it, their plot, sums, formula checks kept in
// Working, its local parameters, branching and asking about a selected term,
// range or prefix. Every exact value shown is the service's LaTeX.
import { useCallback, useEffect, useState } from 'react';
import { MathText } from '../../math/MathText';
import { sequencesWords as words } from '../../texts/sequences-words';
import { Button, cn } from '../../ui/button';
import { isRational, rationalText } from '../../notebook/rational';
import { isRecord } from '../../notebook/service-values';
import type { ItemSummary, MathDocumentView } from '../../notebook/document/types';
import { FailureLine, TextField } from '../../workspace-parts/parts';
import { InvestigationWorkspace, keptResult, useInvestigation, type InvestigationDomain } from '../../workspace-parts/investigation';
import {
  COMPARED_MAX,
  KIND,
  LENSES,
  PROFILE,
  comparedSequences,
  formulaRequest,
  prefixSelection,
  rangeSelection,
  readFormulaOutcome,
  readSequenceItem,
  readSequenceView,
  readTermRows,
  readTermValue,
  sumRequest,
  termSelection,
  termsRequest,
  type FormulaDraft,
  type SequenceItem,
  type SequenceLens,
  type SequenceView,
  type TermRow,
  type TermWindow,
} from './model';
import { FormulaResult, TotalityVerdict } from './results';
import './sequences.css';

export interface SequenceWorkspaceProps {
  document: MathDocumentView;
  // The selected item of kind "sequence".
  item: ItemSummary;
}

const firstLine = (text: string) => text.split('\n')[0];

function ParametersForm({ sequence, busy, onApply }: { sequence: SequenceItem; busy: boolean; onApply: (values: Record<string, string | null>) => void }) {
  const locals = sequence.parameters.filter((parameter) => parameter.kind !== 'scalar');
  const [fields, setFields] = useState<Record<string, string>>(() =>
    Object.fromEntries(locals.map((parameter) => [parameter.symbolId, isRational(parameter.value) ? rationalText(parameter.value) : ''])),
  );
  if (sequence.parameters.length === 0) return null;
  return (
    <form
      className="sequence-parameter-values"
      aria-label={words.localParameters}
      onSubmit={(event) => {
        event.preventDefault();
        onApply(Object.fromEntries(Object.entries(fields).map(([id, text]) => [id, text.trim() === '' ? null : text.trim()])));
      }}
    >
      <p className="muted">{words.localParameters}</p>
      {sequence.parameters.map((parameter) =>
        parameter.kind === 'scalar' ? (
          <p key={parameter.symbolId}>
            {words.parameter(parameter.name)}: <span className="muted">{words.linkedParameter}</span>
          </p>
        ) : (
          <TextField
            key={parameter.symbolId}
            label={words.parameter(parameter.name)}
            value={fields[parameter.symbolId] ?? ''}
            onChange={(text) => setFields({ ...fields, [parameter.symbolId]: text })}
          />
        ),
      )}
      {locals.length > 0 ? (
        <Button type="submit" size="sm" variant="outline" busy={busy}>
          {words.applyValues}
        </Button>
      ) : null}
    </form>
  );
}

// The terms as points; positions are approximations of the exact values.
function TermsPlot({ rows }: { rows: TermRow[] }) {
  const points = rows.filter((row) => row.term.approximation !== null).map((row) => [row.n, row.term.approximation as number] as const);
  if (points.length === 0) return null;
  const xs = points.map(([x]) => x);
  const ys = points.map(([, y]) => y);
  const [x0, x1] = [Math.min(...xs), Math.max(...xs)];
  const [y0, y1] = [Math.min(0, ...ys), Math.max(0, ...ys)];
  const sx = (x: number) => 20 + ((x - x0) / (x1 - x0 || 1)) * 360;
  const sy = (y: number) => 180 - ((y - y0) / (y1 - y0 || 1)) * 160;
  return (
    <svg className="sequence-plot" viewBox="0 0 400 200" role="img" aria-label={words.lenses.plot}>
      <line x1={20} x2={380} y1={sy(0)} y2={sy(0)} className="sequence-axis" />
      {points.map(([x, y]) => (
        <circle key={x} cx={sx(x)} cy={sy(y)} r={4} className="sequence-point" data-index={x} />
      ))}
    </svg>
  );
}

// How a sequence item is read, viewed and calculated on: its operations
// name the item alone.
const SEQUENCES: InvestigationDomain<SequenceItem, SequenceView> = {
  area: 'sequence',
  profile: PROFILE,
  readItem: readSequenceItem,
  readView: (stored, sequence) => readSequenceView(stored, sequence?.first ?? 0),
  onContext: false,
};

export function SequenceWorkspace({ document, item }: SequenceWorkspaceProps) {
  const investigation = useInvestigation(SEQUENCES, document, item);
  const { controller, notebookId, baseDocumentId, ref, value: sequence, view, setView, results, current, calculate, calculateBuilt, keep, ready, setKept, busy, work: act } = investigation;
  const { refuse } = results;

  const others = document.items.filter((entry) => entry.kind === KIND && entry.itemId !== item.itemId);
  const compared = comparedSequences(view.comparisonItems, others, item.itemId);
  const comparedKey = compared.join(',');
  const showTerms = useCallback(
    (window: TermWindow) => {
      const request = termsRequest(window);
      if (!request.ok) {
        refuse('terms', request.error);
        return;
      }
      void calculate('terms', request.value);
      for (const id of compared) {
        const other = others.find((entry) => entry.itemId === id);
        if (other) void calculate(`compare:${id}`, request.value, { itemId: other.itemId, versionId: other.versionId });
      }
    },
    // The compared sequences are named by their key.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [calculate, refuse, comparedKey],
  );
  useEffect(() => {
    if (ready) showTerms(view.window);
    // A changed window waits for "Show terms"; a newly compared sequence is read at once.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [ready, showTerms]);

  const chooseLens = (lens: SequenceLens) => setView({ lens });
  const setWindow = (change: Partial<TermWindow>) => setView({ window: { ...view.window, ...change } });
  const setFormula = (change: Partial<FormulaDraft>) => setView({ formulaDraft: { ...view.formulaDraft, ...change } });
  const setSum = (change: Partial<TermWindow>) => setView({ sumDraft: { ...view.sumDraft, ...change } });
  const selected = (selection: Record<string, unknown>) => JSON.stringify(view.selection) === JSON.stringify(selection);

  const onFormula = () => {
    if (calculateBuilt('formula', formulaRequest(view.formulaDraft))) setKept(false);
  };
  const onSum = () => calculateBuilt('sum', sumRequest(view.sumDraft));

  const terms = current('terms');
  const rows = readTermRows(terms?.result);
  const keepFormula = keep('formula');
  const keepTerms = keep('terms');
  const sumEntry = current('sum');

  return (
    <InvestigationWorkspace
      investigation={investigation}
      readable={sequence?.readable === true}
      branch="branch_sequence"
      words={{ ...words, requiresReader: words.requiresVersion }}
      head={sequence?.totality ? <TotalityVerdict verdict={sequence.totality} /> : null}
      lenses={LENSES}
      lens={view.lens}
      onLens={chooseLens}
      working={{
        shown: view.lens === 'working',
        latexOf: (step) => {
          const outcome = readFormulaOutcome(keptResult(step));
          return outcome?.candidateLatex ? `${outcome.candidateLatex}\\;\\text{(${words.outcomes[outcome.outcome] ?? outcome.outcome})}` : null;
        },
      }}
    >
      {sequence ? (
        <>
          {view.lens === 'sequence' ? (
            <>
              <ParametersForm
                key={sequence.itemRef.versionId}
                sequence={sequence}
                busy={busy}
                onApply={(values) =>
                  void act(() =>
                    controller.mutateFor(notebookId, 'set_sequence_parameters', { baseDocumentId, item: ref, contextId: sequence.contextId ?? '', values }, true),
                  )
                }
              />
              {ready ? (
                <section className="sequence-formula" aria-label={words.formulaCheck}>
                  <p className="nb-eyebrow">{words.formulaCheck}</p>
                  <div className="sequence-fields">
                    <label className="field">
                      <span>{words.claim}</span>
                      <select value={view.formulaDraft.claim} onChange={(event) => setFormula({ claim: event.target.value === 'prefixSum' ? 'prefixSum' : 'term' })}>
                        <option value="term">{words.claims.term}</option>
                        <option value="prefixSum">{words.claims.prefixSum}</option>
                      </select>
                    </label>
                    <TextField label={words.candidate} value={view.formulaDraft.candidate} onChange={(candidate) => setFormula({ candidate })} />
                    <label className="field">
                      <span>{words.scope}</span>
                      <select
                        value={view.formulaDraft.scope}
                        onChange={(event) => setFormula({ scope: event.target.value === 'finiteRange' ? 'finiteRange' : 'declaredDomain' })}
                      >
                        <option value="declaredDomain">{words.scopes.declaredDomain}</option>
                        <option value="finiteRange">{words.scopes.finiteRange}</option>
                      </select>
                    </label>
                    {view.formulaDraft.scope === 'finiteRange' ? (
                      <>
                        <TextField label={words.from} value={view.formulaDraft.from} onChange={(from) => setFormula({ from })} />
                        <TextField label={words.count} value={view.formulaDraft.count} onChange={(count) => setFormula({ count })} />
                      </>
                    ) : null}
                  </div>
                  <div className="sequence-actions">
                    <Button size="sm" onClick={onFormula}>
                      {words.checkFormula}
                    </Button>
                    {keepFormula ? (
                      <Button size="sm" variant="outline" busy={busy} onClick={() => void keepFormula()}>
                        {words.keepInWorking}
                      </Button>
                    ) : null}
                  </div>
                  <p className="muted">{words.checkKeeps}</p>
                  <FailureLine text={current('formula')?.failure ?? null} />
                  <FormulaResult result={current('formula')?.result} first={sequence?.first ?? null} />
                </section>
              ) : null}
            </>
          ) : null}
          {view.lens === 'terms' || view.lens === 'plot' ? (
            <section className="sequence-terms">
              <form
                className="sequence-fields"
                onSubmit={(event) => {
                  event.preventDefault();
                  showTerms(view.window);
                }}
              >
                <TextField label={words.from} value={view.window.from} onChange={(from) => setWindow({ from })} />
                <TextField label={words.count} value={view.window.count} onChange={(count) => setWindow({ count })} />
                <Button type="submit" size="sm" variant="outline">
                  {words.showTerms}
                </Button>
                {keepTerms ? (
                  <Button size="sm" variant="outline" busy={busy} onClick={() => void keepTerms()}>
                    {words.keepInWorking}
                  </Button>
                ) : null}
              </form>
              {others.length > 0 ? (
                <fieldset className="sequence-compare">
                  <legend>{words.compareWith}</legend>
                  {others.map((other) => (
                    <label key={other.itemId} className="check-field">
                      <input
                        type="checkbox"
                        checked={compared.includes(other.itemId)}
                        disabled={!compared.includes(other.itemId) && compared.length >= COMPARED_MAX}
                        onChange={(event) =>
                          setView({
                            comparisonItems: event.target.checked ? [...compared, other.itemId] : compared.filter((id) => id !== other.itemId),
                          })
                        }
                      />
                      {firstLine(other.authoredText)}
                    </label>
                  ))}
                  <p className="muted">{words.compareAtMost}</p>
                </fieldset>
              ) : null}
              <FailureLine text={terms?.failure ?? null} />
              {view.lens === 'terms' && rows.length > 0 ? (
                <>
                  <table className="sequence-table">
                    <thead>
                      <tr>
                        <th>{sequence.index}</th>
                        <th>{words.termColumn}</th>
                        <th>{words.differenceColumn}</th>
                        <th>{words.prefixColumn}</th>
                        {compared.map((id) => (
                          <th key={id}>{firstLine(others.find((entry) => entry.itemId === id)?.authoredText ?? '')}</th>
                        ))}
                      </tr>
                    </thead>
                    <tbody>
                      {rows.map((row, at) => (
                        <tr key={row.n} data-index={row.n} className={cn(selected(termSelection(row.n)) && 'sequence-row-selected')}>
                          <td>{row.n}</td>
                          <td>
                            {row.term.latex !== null ? <MathText text={row.term.latex} /> : <span className="muted">{row.term.diagnostic}</span>}
                            <Button size="sm" variant="ghost" onClick={() => setView({ selection: termSelection(row.n) })}>
                              {words.selectTerm(String(row.n))}
                            </Button>
                          </td>
                          <td>{row.difference?.latex ? <MathText text={row.difference.latex} /> : null}</td>
                          <td>
                            {row.prefixSum.latex !== null ? <MathText text={row.prefixSum.latex} /> : null}
                            {row.n === sequence.first + at ? (
                              <Button size="sm" variant="ghost" onClick={() => setView({ selection: prefixSelection(at + 1) })}>
                                {words.selectPrefix}
                              </Button>
                            ) : null}
                          </td>
                          {compared.map((id) => {
                            const value = readTermRows(current(`compare:${id}`)?.result)[at]?.term ?? readTermValue(null);
                            return <td key={id}>{value.latex !== null ? <MathText text={value.latex} /> : <span className="muted">{value.diagnostic}</span>}</td>;
                          })}
                        </tr>
                      ))}
                    </tbody>
                  </table>
                  <p className="muted">{words.tableNote}</p>
                </>
              ) : null}
              {view.lens === 'plot' ? (
                <>
                  <TermsPlot rows={rows} />
                  <p className="muted">{words.plotNote}</p>
                </>
              ) : null}
            </section>
          ) : null}
          {view.lens === 'sums' && ready ? (
            <section className="sequence-sums" aria-label={words.sum}>
              <div className="sequence-fields">
                <TextField label={words.sumFrom} value={view.sumDraft.from} onChange={(from) => setSum({ from })} />
                <TextField label={words.sumCount} value={view.sumDraft.count} onChange={(count) => setSum({ count })} />
                <Button size="sm" onClick={onSum}>
                  {words.calculate}
                </Button>
              </div>
              <FailureLine text={sumEntry?.failure ?? null} />
              {sumEntry?.result && isRecord(sumEntry.result) ? (
                <p className="sequence-sum">
                  {(() => {
                    const value = readTermValue(sumEntry.result.value);
                    return value.latex !== null ? <MathText text={value.latex} /> : <span className="muted">{value.diagnostic}</span>;
                  })()}
                  <Button
                    size="sm"
                    variant="ghost"
                    onClick={() => {
                      const from = Number(sumEntry.request.from);
                      const count = Number(sumEntry.request.count);
                      setView({ selection: from === sequence.first ? prefixSelection(count) : rangeSelection(from, count) });
                    }}
                  >
                    {words.selectRange}
                  </Button>
                  {keep('sum') ? (
                    <Button size="sm" variant="outline" busy={busy} onClick={() => void keep('sum')?.()}>
                      {words.keepInWorking}
                    </Button>
                  ) : null}
                </p>
              ) : null}
            </section>
          ) : null}
        </>
      ) : null}
    </InvestigationWorkspace>
  );
}
