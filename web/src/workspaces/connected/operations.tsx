// The operation panel of the connected workspace: the catalogue's operations
// for the selection, their arguments, "Calculate", the answer with its row
// operations, and "Keep in Working".
import { MathText } from '../../math/MathText';
import { connectedWords as words } from '../../texts/connected-words';
import { mathReviewWords } from '../../texts/notebook-words';
import { Button } from '../../ui/button';
import { isRecord } from '../../notebook/service-values';
import type { ContextSymbol } from '../../notebook/document/types';
import type { CatalogueOperation, OperationDraft } from './model';
import { connectedResultLatex, rowOperationLines, verificationLine } from './results';

// A line typed for an operation holds at most this many characters.
export const OPERATION_TEXT_MAX = 1024;

export function OperationAnswer({ answer }: { answer: unknown }) {
  if (!isRecord(answer)) return null;
  const outcome = typeof answer.outcome === 'string' ? answer.outcome : null;
  const latex = connectedResultLatex(answer);
  const rows = rowOperationLines(answer);
  const diagnostic = isRecord(answer.diagnostic) && typeof answer.diagnostic.message === 'string' ? answer.diagnostic.message : null;
  const verification = verificationLine(answer, words.holdsForTheSolution);
  return (
    <section className="connected-answer" aria-label={words.result}>
      {outcome ? <p className="nb-eyebrow">{words.outcomes[outcome] ?? outcome}</p> : null}
      {latex ? (
        <p className="connected-result">
          <MathText text={latex} />
        </p>
      ) : null}
      {rows.length > 0 ? (
        <div className="connected-rows">
          <p className="nb-eyebrow">{words.rowOperations}</p>
          <ol aria-label={words.rowOperations}>
            {rows.map((line, index) => (
              <li key={index}>
                <MathText text={line} />
              </li>
            ))}
          </ol>
        </div>
      ) : null}
      {verification ? <p className="muted">{verification}</p> : null}
      {diagnostic ? <p className="review-diagnostic">{diagnostic}</p> : null}
    </section>
  );
}

export function OperationPanel({
  operations,
  draft,
  targets,
  busy,
  answer,
  onDraft,
  onCalculate,
  onKeep,
}: {
  operations: readonly CatalogueOperation[];
  draft: OperationDraft;
  targets: readonly ContextSymbol[];
  busy: boolean;
  answer: unknown;
  onDraft: (change: OperationDraft) => void;
  onCalculate: () => void;
  onKeep: (() => void) | null;
}) {
  const chosen = operations.find((operation) => operation.id === draft.operation) ?? operations[0];
  if (!chosen) return null;
  const takes = new Set(chosen.arguments);
  return (
    <section className="connected-operations" aria-label={words.operation}>
      <form
        className="connected-operation-form"
        onSubmit={(event) => {
          event.preventDefault();
          onCalculate();
        }}
      >
        <label className="field">
          <span>{words.operation}</span>
          <select value={chosen.id} onChange={(event) => onDraft({ operation: event.target.value })}>
            {operations.map((operation) => (
              <option key={operation.id} value={operation.id}>
                {words.operations[operation.id] ?? operation.id}
              </option>
            ))}
          </select>
        </label>
        {takes.has('targetSymbolId') && targets.length > 0 ? (
          <label className="field">
            <span>{mathReviewWords.target}</span>
            <select value={draft.targetSymbolId ?? ''} onChange={(event) => onDraft({ targetSymbolId: event.target.value })}>
              {!draft.targetSymbolId ? <option value="" /> : null}
              {targets.map((symbol) => (
                <option key={symbol.id} value={symbol.id}>
                  {symbol.name}
                </option>
              ))}
            </select>
          </label>
        ) : null}
        {(['term', 'conclusion', 'value'] as const)
          .filter((key) => takes.has(key))
          .map((key) => (
            <label key={key} className="field">
              <span>{words.argumentLabels[key]}</span>
              <input
                type="text"
                maxLength={OPERATION_TEXT_MAX}
                spellCheck={false}
                value={draft[key] ?? ''}
                onChange={(event) => onDraft({ [key]: event.target.value })}
              />
            </label>
          ))}
        <Button type="submit" size="sm" busy={busy}>
          {busy ? words.calculating : words.calculate}
        </Button>
      </form>
      <OperationAnswer answer={answer} />
      {onKeep ? (
        <Button size="sm" variant="outline" busy={busy} onClick={onKeep}>
          {words.keepInWorking}
        </Button>
      ) : null}
    </section>
  );
}
