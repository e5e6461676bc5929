// The workspace of a formula item: its meaning, its truth table and its
// countermodel search, and an argument made from the document's formulas.
import { useEffect, useState } from 'react';
import { logicWords as words } from '../../texts/logic-words';
import { Button } from '../../ui/button';
import { useLatestRead } from '../../notebook/latest-read';
import { useNotebook } from '../../notebook/notebook-context';
import { useAskAbout } from '../../notebook/companion/ask';
import { itemContext } from '../../notebook/companion/question';
import { showNewProof } from '../../notebook/document/items';
import type { ItemSummary, MathDocumentView } from '../../notebook/document/types';
import { isRecord, listOf, textOr } from '../../notebook/service-values';
import { CheckList, FailureLine, useWork } from '../../workspace-parts/parts';
import { TruthTable, useRuns } from './LogicWorkspace';
import { refusalOf, ruleName, searchSentence, truthSentence } from './model';
import { useProfileRules } from './profile';
import { readSymbols } from './formula-text';
import { FormulaMeaning, SignatureView } from './MeaningView';
import { ModelView } from './ModelView';
import './logic.css';

const ALL_VIEWS = ['meaning', 'working', 'truth', 'models'];

export function FormulaWorkspace({ document, item }: { document: MathDocumentView; item: ItemSummary }) {
  const { controller, notebookId } = useNotebook();
  const askAbout = useAskAbout(controller);
  const [answer, setAnswer] = useState<{ versionId: string; operation: string; reply: Record<string, unknown> } | null>(null);
  const [lens, setLens] = useState('meaning');
  const [premises, setPremises] = useState<string[]>([]);
  const [goal, setGoal] = useState<string>(item.itemId);
  const { busy, failure, setFailure, work } = useWork();
  const { run } = useRuns(controller, notebookId);
  const rules = useProfileRules(controller);
  const formulas = document.items.filter((entry) => entry.kind === 'formula');

  const read = useLatestRead(`${notebookId}:${item.itemId}:${item.versionId}`, async () => {
    const value = await controller.call('read_math_item', { notebookId, itemId: item.itemId, versionId: item.versionId });
    return isRecord(value) ? value : {};
  });
  // A refused read is told in the failure line.
  useEffect(() => {
    if (read?.failure) setFailure(read.failure);
  }, [read, setFailure]);

  const shown = read?.value ?? null;
  // What the formula supports: a first-order formula has no truth table.
  const capability = shown && isRecord(shown.capability) ? shown.capability : null;
  const views = listOf<unknown>(capability?.availableViews).filter((view): view is string => typeof view === 'string');
  const lenses = views.length > 0 ? views : ALL_VIEWS;
  const itemRef = { itemId: item.itemId, versionId: item.versionId };
  const shownAnswer = answer && answer.versionId === item.versionId ? answer : null;
  const result = shownAnswer && isRecord(shownAnswer.reply.result) ? shownAnswer.reply.result : null;

  const operate = (operation: string) =>
    void work(async () => {
      const reply = await run('run_math_operation', { item: itemRef, operation: { id: operation, version: 1 } });
      const reason = refusalOf(reply);
      if (reason) setFailure(reason);
      else if (reply) setAnswer({ versionId: item.versionId, operation, reply });
    });

  const refOf = (itemId: string) => {
    const found = formulas.find((entry) => entry.itemId === itemId);
    return found ? { item: { itemId: found.itemId, versionId: found.versionId } } : null;
  };
  const context = shown && isRecord(shown.context) ? shown.context : null;
  const symbols = readSymbols(context?.signature);
  const meaning = shown && isRecord(shown.item) ? shown.item.meaning : null;

  return (
    <article className="logic-workspace" data-item-id={item.itemId}>
      <header className="item-header">
        <h1 className="stage-expression">
          <code>{item.authoredText}</code>
        </h1>
        <Button size="sm" variant="ghost" onClick={() => askAbout(itemContext(itemRef, item.contextVersionId))}>
          {words.askAbout}
        </Button>
      </header>
      <FailureLine text={failure} />
      <div className="logic-lenses" role="tablist">
        {lenses.map((entry) => (
          <Button key={entry} role="tab" size="sm" variant={entry === lens ? 'secondary' : 'ghost'} aria-selected={entry === lens} onClick={() => setLens(entry)}>
            {words.lenses[entry] ?? entry}
          </Button>
        ))}
      </div>
      {lens === 'truth' ? (
        <section className="logic-truth" aria-label={words.lenses.truth}>
          <Button size="sm" variant="outline" busy={busy} onClick={() => operate('truth_table')}>
            {words.truthTable}
          </Button>
          {shownAnswer?.operation === 'truth_table' ? (
            <>
              <p className="logic-sentence">{truthSentence(result)}</p>
              <TruthTable result={result} />
            </>
          ) : null}
        </section>
      ) : null}
      {lens === 'models' ? (
        <section className="logic-models" aria-label={words.lenses.models}>
          <Button size="sm" variant="outline" busy={busy} onClick={() => operate('find_countermodel')}>
            {words.findCountermodel}
          </Button>
          {shownAnswer?.operation === 'find_countermodel' ? <p className="logic-sentence">{searchSentence(result)}</p> : null}
          {result && isRecord(result.model) ? <ModelView interpretation={result.model} symbols={symbols} /> : null}
        </section>
      ) : null}
      {lens === 'meaning' ? (
        <section className="logic-meaning" aria-label={words.lenses.meaning}>
          <FormulaMeaning meaning={meaning} symbols={symbols} />
          <SignatureView symbols={symbols} />
        </section>
      ) : null}
      {lens === 'meaning' || lens === 'working' ? (
        <form
          className="logic-editor"
          aria-label={words.newArgument}
          onSubmit={(event) => {
            event.preventDefault();
            const goalRef = refOf(goal);
            void work(async () => {
              await controller.mutateFor(
                notebookId,
                'create_logic_proof',
                {
                  baseDocumentId: document.document.id,
                  title: words.defaultTitle,
                  signature: listOf<unknown>(context?.signature),
                  premises: premises.flatMap((id) => (id !== goal && refOf(id) ? [refOf(id)] : [])),
                  goal: goalRef,
                },
                true,
              );
              await showNewProof(controller, notebookId, document);
            });
          }}
        >
          <CheckList
            legend={words.premises}
            entries={formulas}
            keyOf={(entry) => entry.itemId}
            labelOf={(entry) => entry.authoredText}
            chosen={premises}
            onChosen={setPremises}
          />
          <label className="field">
            <span>{words.goal}</span>
            <select value={goal} onChange={(event) => setGoal(event.target.value)}>
              <option value="" />
              {formulas.map((entry) => (
                <option key={entry.itemId} value={entry.itemId}>
                  {textOr(entry.authoredText)}
                </option>
              ))}
            </select>
          </label>
          <Button type="submit" size="sm" busy={busy}>
            {words.create}
          </Button>
        </form>
      ) : null}
      {lens === 'working' && rules.length > 0 ? (
        <section className="logic-rules" aria-label={words.rulesOffered}>
          <h2 className="eyebrow">{words.rulesOffered}</h2>
          <ul>
            {rules.map((rule) => (
              <li key={rule.id}>{ruleName(rules, rule.id)}</li>
            ))}
          </ul>
        </section>
      ) : null}
    </article>
  );
}
