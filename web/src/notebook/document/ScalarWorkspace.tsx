// The workspace of one plain (scalar algebra) item: its header actions, its
// views, and its context with the given values.
import { useEffect, useMemo, useRef, useState } from 'react';
import { Dialog } from '../../frame/Dialog';
import { MathText } from '../../math/MathText';
import { spokenLatex } from '../../notation';
import { errorText } from '../../texts/errors';
import { functionsWords } from '../../texts/functions-words';
import { FunctionEditor } from '../../workspaces/functions/FunctionEditor';
import { newDraft, readStudyText } from '../../workspaces/functions/model';
import { IntegerEditor } from '../../workspaces/integers/IntegerEditor';
import { studyDraft as studyNumbersDraft } from '../../workspaces/integers/model';
import { integersWords } from '../../texts/integers-words';
import { countingWords } from '../../texts/counting-words';
import { countingTarget } from '../../workspaces/counting/value-target';
import { probabilityWords } from '../../texts/probability-words';
import { probabilityTarget } from '../../workspaces/probability/value-target';
import { UseValueIn } from '../../workspace-parts/use-value';
import { companionWords, mathDocumentWords as words, mathReviewWords, spokenMathWords } from '../../texts/notebook-words';
import { Button, cn } from '../../ui/button';
import { useNotebook } from '../notebook-context';
import type { MathResult } from '../controller/view';
import { GraphView } from '../stage/GraphView';
import { RootsLens } from '../stage/lenses';
import { curveValue, type Curve } from '../stage/graph';
import { useAskAbout } from '../companion/ask';
import { itemContext } from '../companion/question';
import { editItem, setMathContext } from './commands';
import { exactRootLatex } from './solutions';
import { keepCheckedSolutions } from './working';
import { ContextPanel, type CarriedInto } from './ContextPanel';
import { WorkingLens } from './WorkingLens';
import { useItemDetail } from './item-detail';
import { meaningKind, type ItemDetail, type ItemRef, type ItemSummary, type MathDocumentView } from './types';

export type ItemLens = 'graph' | 'difference' | 'forms' | 'solutions' | 'working';
const LENSES: ItemLens[] = ['graph', 'difference', 'forms', 'solutions', 'working'];
// The service keeps scroll positions up to this many pixels.
export const SCROLL_TOP_MAX = 10_000_000;

// The editor's fields for an item studied as a function.
export function studyDraft(itemId: string, text: string) {
  const { name, argument, body } = readStudyText(text);
  return newDraft(`study:${itemId}`, { name, argument, pieces: [{ interval: '', expression: body }] });
}

// The refusal of the exact forms for a square root.
const ROOT_UNAVAILABLE = 'root_unavailable';

// Expressions and function definitions of the scalar family can be studied
// as a declared function.
export function studiesAsFunction(meaning: ItemDetail['item']['meaning']): boolean {
  const kind = meaningKind(meaning);
  return meaning?.family?.id === 'scalar-v1' && (kind === 'expression' || kind === 'functionDefinition');
}

export function availableLenses(relation: boolean): ItemLens[] {
  return LENSES.filter((lens) => lens !== 'difference' || relation);
}

// The first view: the stored one when this item offers it, else the graph.
export function firstLens(stored: string | undefined, relation: boolean): ItemLens {
  return availableLenses(relation).find((lens) => lens === stored) ?? 'graph';
}

function ItemLensTabs({ lenses, lens, onLens }: { lenses: ItemLens[]; lens: ItemLens; onLens: (lens: ItemLens) => void }) {
  return (
    <div role="tablist" aria-label={words.views} className="lens-tabs">
      {lenses.map((name) => (
        <button
          key={name}
          type="button"
          role="tab"
          id={`item-lens-${name}`}
          aria-selected={name === lens}
          aria-controls="item-lens-panel"
          tabIndex={name === lens ? 0 : -1}
          className={cn('lens-tab', name === lens && 'lens-tab-selected')}
          onClick={() => onLens(name)}
        >
          {words.lenses[name]}
        </button>
      ))}
    </div>
  );
}

const domainSymbol = (domain: string) => (domain === 'complex' ? '\\mathbb{C}' : '\\mathbb{R}');

function realSolutions(result: MathResult): string[] {
  return result.roots.filter((root) => root.imaginary === 0 || root.imaginary === null).map((root) => root.exact);
}

// "<a>: both original sides = <b>" is typeset around its words.
export function splitVerification(line: string): [string, string] | null {
  const marker = ': both original sides = ';
  const at = line.indexOf(marker);
  return at < 0 ? null : [line.slice(0, at), line.slice(at + marker.length)];
}

function GraphLens({ detail, relation, difference }: { detail: ItemDetail; relation: boolean; difference: boolean }) {
  const solution = detail.capability.result;
  const result = solution?.result ?? null;
  const curves = useMemo<Curve[]>(() => {
    if (!result) return [];
    if (relation && !difference && solution?.left && solution.right) {
      const left = solution.left;
      const target = solution.targetName ?? 'x';
      // The real solutions are where the sides meet: marked on the left side.
      const meetings = result.roots
        .filter((root) => root.imaginary === 0 && root.real !== null && Number.isFinite(root.real))
        .map((root) => ({ kind: 'root' as const, x: root.real as number, y: curveValue(left, root.real as number), exact: `${target} = ${root.exact}` }));
      return [
        { result: left, evaluation: null, marks: meetings },
        { result: solution.right, evaluation: null, marks: [] },
      ];
    }
    return [{ result, evaluation: null }];
  }, [result, relation, difference, solution]);
  const [mode, setMode] = useState<'features' | 'evaluation' | 'origin'>('features');
  if (!result || curves.length === 0) return null;
  const domain = detail.context?.domain ?? 'real';
  return (
    <div className="item-graph">
      {relation && !difference ? (
        <ul className="graph-legend">
          <li className="graph-legend-left">{words.leftSide}</li>
          <li className="graph-legend-right">{words.rightSide}</li>
        </ul>
      ) : !relation ? (
        <p className="nb-eyebrow">
          {words.functionValues} {words.realInputsAxis} {solution?.targetName ?? ''}
        </p>
      ) : null}
      <GraphView curves={curves} mode={mode} onMode={setMode} label={solution?.notation} />
      {relation && !difference ? (
        <>
          {realSolutions(result).length > 0 ? <MathText text={realSolutions(result).join(',\\;')} /> : null}
          <p className="graph-caption-line">
            {words.intersections} <MathText text={domainSymbol(domain)} />
          </p>
        </>
      ) : null}
    </div>
  );
}

function FormsLens({ result, relation }: { result: MathResult; relation: boolean }) {
  const forms = Object.entries(result.forms ?? {}).filter((entry): entry is [string, string] => typeof entry[1] === 'string' && entry[1] !== '');
  return (
    <section className="item-forms" aria-labelledby="item-forms-heading">
      <h3 id="item-forms-heading" className="nb-eyebrow">
        {relation ? words.differenceOfSides : words.equivalentForms}
      </h3>
      <dl>
        {forms.map(([name, form]) => (
          <div key={name}>
            <dt>{words.formNames[name] ?? name}</dt>
            <dd>
              <MathText text={form} />
            </dd>
          </div>
        ))}
      </dl>
    </section>
  );
}

function SolutionsLens({
  detail,
  relation,
  busy,
  onKeep,
}: {
  detail: ItemDetail;
  relation: boolean;
  busy: boolean;
  onKeep: (leftOut: unknown[]) => void;
}) {
  const solution = detail.capability.result;
  const values = solution?.exactSolutions?.values ?? [];
  // Every solution counts until the student leaves one out.
  const [omitted, setOmitted] = useState<Set<number>>(new Set());
  const result = solution?.result ?? null;
  return (
    <section className="item-solutions" aria-labelledby="item-solutions-heading">
      <h3 id="item-solutions-heading" className="nb-eyebrow">
        {relation ? words.solutions : words.zeros}
      </h3>
      {(solution?.verification ?? []).length > 0 ? (
        <ul className="verification">
          {(solution?.verification ?? []).map((line, index) => {
            const parts = splitVerification(line);
            return (
              <li key={index}>
                {parts ? (
                  <>
                    <MathText text={parts[0]} /> {words.bothOriginalSides} <MathText text={`= ${parts[1]}`} />
                  </>
                ) : (
                  <MathText text={line} />
                )}
              </li>
            );
          })}
        </ul>
      ) : null}
      {values.length > 0 ? (
        <fieldset className="solution-choice">
          <legend>{words.includeInAnswer}</legend>
          {values.map((value, index) => (
            <label key={index} className="check-field">
              <input
                type="checkbox"
                checked={!omitted.has(index)}
                onChange={(event) => {
                  const next = new Set(omitted);
                  if (event.target.checked) next.delete(index);
                  else next.add(index);
                  setOmitted(next);
                }}
              />
              <MathText text={exactRootLatex(value.exact)} />
            </label>
          ))}
        </fieldset>
      ) : null}
      {result ? (
        <div className="solutions-roots">
          <p className="nb-eyebrow">{words.solutionsIn(solution?.targetName ?? '')}</p>
          <RootsLens result={result} />
        </div>
      ) : null}
      {relation ? (
        <Button size="sm" variant="outline" busy={busy} onClick={() => onKeep(values.filter((_, index) => omitted.has(index)).map((value) => value.exact))}>
          {words.keepSolutionInWorking}
        </Button>
      ) : null}
    </section>
  );
}

// An evaluation's value, copied into the Numbers editor or an
// investigation's input, is named by the operation that computes it and
// where its exact value lies in the answer.
const EVALUATION_OPERATION = { id: 'evaluate', version: 1 };
const EVALUATION_PATH = '/result/exact';

function sourceKindLabel(kind: string | undefined): string {
  return words.sourceKinds[kind === 'page' || kind === 'ink' ? kind : 'typed'];
}

function sourceIdOf(source: ItemDetail['item']['sources'][number]): string {
  return source.readingVersionId ?? source.sourceRevisionId ?? source.draftVersionId ?? '';
}

function UnderTheNotation({ detail, open, onOpenChange }: { detail: ItemDetail; open: boolean; onOpenChange: (open: boolean) => void }) {
  const notation = detail.capability.result?.notation;
  const kind = meaningKind(detail.item.meaning);
  return (
    <Dialog open={open} onOpenChange={onOpenChange} title={words.underTheNotation} description={words.underTheNotationDescription}>
      <dl className="under-notation">
        <div>
          <dd>{notation ? <MathText text={notation} /> : detail.item.authoredText}</dd>
        </div>
        <div>
          <dd>{kind ?? words.textAwaitingInterpretation}</dd>
        </div>
        {detail.context ? (
          <div>
            <dt>{mathReviewWords.domain}</dt>
            <dd>{detail.context.domain === 'complex' ? mathReviewWords.complexNumbers : mathReviewWords.realNumbers}</dd>
          </div>
        ) : null}
        {detail.context && detail.context.symbols.length > 0 ? (
          <div>
            <dt>{words.symbolsInItem}</dt>
            <dd>
              <ul>
                {detail.context.symbols.map((symbol) => (
                  <li key={symbol.id}>
                    {symbol.name} · {symbol.role === 'boundArgument' ? words.functionArgument : symbol.role}
                  </li>
                ))}
              </ul>
            </dd>
          </div>
        ) : null}
        {detail.capability.diagnostic?.message ? (
          <div>
            <dd>{detail.capability.diagnostic.message}</dd>
          </div>
        ) : null}
        {detail.item.sources.length > 0 ? (
          <div>
            <dt>{words.savedSources}</dt>
            <dd>
              <ul>
                {detail.item.sources.map((source, index) => (
                  <li key={index}>
                    {sourceKindLabel(source.kind)} {words.sourceVersion(sourceIdOf(source).slice(0, 8))}
                  </li>
                ))}
              </ul>
            </dd>
          </div>
        ) : null}
      </dl>
      <p className="muted">{words.scalarNote}</p>
    </Dialog>
  );
}

export function ScalarWorkspace({
  document,
  items,
  item,
}: {
  document: MathDocumentView;
  items: readonly ItemSummary[];
  item: ItemSummary;
}) {
  const { controller, notebookId } = useNotebook();
  const read = useItemDetail(controller, notebookId, item.versionId, document.document.id);
  const detail = read?.value ?? null;
  const relation = meaningKind(detail?.item.meaning) === 'relation';
  const storedLens = document.selectedItemId === item.itemId ? document.itemView?.lens : undefined;
  const [chosenLens, setChosenLens] = useState<ItemLens | null>(null);
  const lens = chosenLens && availableLenses(relation).includes(chosenLens) ? chosenLens : firstLens(storedLens, relation);
  const [failure, setFailure] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [notationOpen, setNotationOpen] = useState(false);
  const [studying, setStudying] = useState(false);
  // The integer value of the evaluation being carried on into Numbers.
  const [studiedValue, setStudiedValue] = useState<string | null>(null);
  // An exact value of the evaluation being carried on into an investigation's input.
  const [carried, setCarried] = useState<{ into: CarriedInto; value: string } | null>(null);
  const askAbout = useAskAbout(controller);
  const panel = useRef<HTMLDivElement | null>(null);
  const ref: ItemRef = { itemId: item.itemId, versionId: item.versionId };
  const order = document.document.items;
  const at = order.findIndex((entry) => entry.itemId === item.itemId);

  // The saved scroll position comes back once the item's detail is shown.
  const restored = useRef(false);
  useEffect(() => {
    if (!detail || restored.current || !panel.current) return;
    restored.current = true;
    const top = document.selectedItemId === item.itemId ? document.itemView?.scrollTop : undefined;
    if (typeof top === 'number') panel.current.scrollTop = top;
  }, [detail, document, item.itemId]);

  const run = async (work: () => Promise<unknown>) => {
    setBusy(true);
    setFailure(null);
    try {
      await work();
    } catch (refusal) {
      setFailure(errorText(refusal));
    } finally {
      setBusy(false);
    }
  };

  const chooseLens = (next: ItemLens) => {
    setChosenLens(next);
    void controller.mutateFor(notebookId, 'set_math_view', { itemId: item.itemId, lens: next }, true).catch((refusal) => setFailure(errorText(refusal)));
  };

  const move = (by: -1 | 1) =>
    run(() => {
      const ids = order.map((entry) => entry.itemId);
      [ids[at], ids[at + by]] = [ids[at + by], ids[at]];
      return controller.mutateFor(notebookId, 'reorder_math_items', { baseDocumentId: document.document.id, itemIds: ids }, true);
    });

  // The solver's own answer is kept, less the values the student left out,
  // so the stored step is checked against exactly what the solver found.
  const keepSolution = (leftOut: unknown[]) =>
    run(async () => {
      const solved = await controller.call('run_math_operation', {
        notebookId,
        item: ref,
        operation: { id: 'solve', version: 1 },
      });
      const conclusion = keepCheckedSolutions(solved?.result, leftOut);
      if (!conclusion) throw solved?.diagnostic ?? null;
      await controller.mutateFor(
        notebookId,
        'append_working_step',
        { item: ref, baseDocumentId: document.document.id, conclusion, relation: 'solves', rule: null },
        true,
      );
      chooseLens('working');
    });

  const changeContext = (changes: Record<string, unknown>) =>
    run(() => setMathContext(controller, notebookId, ref, detail?.context?.id ?? item.contextVersionId, changes));

  // The chooser of the item and input an evaluation's value is carried on into.
  const carriedProps = (value: string) => ({
    document,
    items,
    source: { item: ref, operationArguments: { operation: EVALUATION_OPERATION }, resultValuePath: EVALUATION_PATH },
    value,
    onDone: () => setCarried(null),
  });

  const shownFailure = failure ?? read?.failure ?? null;
  const solution = detail?.capability.result ?? null;
  const result = solution?.result ?? null;

  return (
    <article className="scalar-workspace" aria-busy={!read}>
      <header className="item-header">
        <h1 className="stage-expression" aria-label={spokenLatex(solution?.notation ? solution.notation : item.authoredText, spokenMathWords)}>{solution?.notation ? <MathText text={solution.notation} /> : item.authoredText}</h1>
        <div className="item-actions">
          {detail && studiesAsFunction(detail.item.meaning) ? (
            <Button size="sm" variant="ghost" busy={busy} onClick={() => setStudying(true)}>
              {functionsWords.studyAsFunction}
            </Button>
          ) : null}
          {at > 0 ? (
            <Button size="sm" variant="ghost" busy={busy} onClick={() => void move(-1)}>
              {words.moveEarlier}
            </Button>
          ) : null}
          {at >= 0 && at < order.length - 1 ? (
            <Button size="sm" variant="ghost" busy={busy} onClick={() => void move(1)}>
              {words.moveLater}
            </Button>
          ) : null}
          <Button size="sm" variant="ghost" busy={busy} onClick={() => void run(() => editItem(controller, notebookId, ref, detail?.item.authoredText ?? item.authoredText))}>
            {words.edit}
          </Button>
          <Button
            size="sm"
            variant="ghost"
            busy={busy}
            onClick={() => void run(() => controller.mutateFor(notebookId, 'remove_math_item', { item: ref, baseDocumentId: document.document.id }, true))}
          >
            {words.removeItem}
          </Button>
        </div>
      </header>
      {shownFailure ? (
        <p role="alert" className="foundation-error">
          {shownFailure}
        </p>
      ) : null}
      {!read ? <p className="muted">{words.openingMathematics}</p> : null}
      {detail ? (
        <>
          <ItemLensTabs lenses={availableLenses(relation)} lens={lens} onLens={chooseLens} />
          <div
            id="item-lens-panel"
            role="tabpanel"
            aria-labelledby={`item-lens-${lens}`}
            className="lens-panel item-lens-panel"
            ref={panel}
            onScroll={(event) => {
              const top = Math.min(SCROLL_TOP_MAX, Math.max(0, Math.round(event.currentTarget.scrollTop)));
              controller.editView(notebookId, 'working', item.itemId, { scrollTop: top });
            }}
          >
            {!detail.item.meaning ? (
              <>
                <p>{detail.item.authoredText}</p>
                <p className="muted">{words.interpretationNeeded}</p>
              </>
            ) : lens === 'working' ? (
              <WorkingLens
                document={document}
                items={items}
                item={item}
                detail={detail}
                busy={busy}
                run={run}
                onFailure={setFailure}
                onContext={changeContext}
              />
            ) : !result ? (
              <>
                <p className="muted">{detail.capability.diagnostic?.message ?? words.chooseOperation}</p>
                {/* A square root is beyond this view's exact forms; its
                    function draws it from samples. */}
                {(lens === 'graph' || lens === 'difference') && detail.capability.diagnostic?.code === ROOT_UNAVAILABLE && studiesAsFunction(detail.item.meaning) ? (
                  <p className="scalar-graph-elsewhere">
                    {words.rootNotDrawn}{' '}
                    <Button size="sm" variant="outline" busy={busy} onClick={() => setStudying(true)}>
                      {functionsWords.studyAsFunction}
                    </Button>
                  </p>
                ) : null}
              </>
            ) : (
              <>
                {lens === 'graph' || lens === 'difference' ? <GraphLens detail={detail} relation={relation} difference={lens === 'difference'} /> : null}
                {lens === 'forms' ? <FormsLens result={result} relation={relation} /> : null}
                {lens === 'solutions' ? <SolutionsLens detail={detail} relation={relation} busy={busy} onKeep={(leftOut) => void keepSolution(leftOut)} /> : null}
              </>
            )}
          </div>
          {detail.context ? (
            <ContextPanel
              key={detail.context.id}
              detail={detail}
              context={detail.context}
              onChange={changeContext}
              busy={busy}
              onFailure={setFailure}
              onStudyNumbers={setStudiedValue}
              onUseIn={(into, value) => setCarried({ into, value })}
            />
          ) : null}
          <Button size="sm" variant="ghost" onClick={() => askAbout(itemContext(ref, detail.context?.id ?? null))}>
            {detail.context ? companionWords.askAboutItem : companionWords.askAboutText}
          </Button>
          <p className="muted">{words.preservedSources(detail.item.sources.length)}</p>
          <Button size="sm" variant="ghost" onClick={() => setNotationOpen(true)}>
            {words.exploreMeaning}
          </Button>
          <UnderTheNotation detail={detail} open={notationOpen} onOpenChange={setNotationOpen} />
          <Dialog open={studiedValue !== null} onOpenChange={(open) => (open ? null : setStudiedValue(null))} title={integersWords.studyAsNumbers} wide>
            {studiedValue !== null ? (
              <IntegerEditor
                document={document}
                start={studyNumbersDraft({ item: ref, operationArguments: { operation: EVALUATION_OPERATION }, resultValuePath: EVALUATION_PATH }, studiedValue)}
                onDone={() => setStudiedValue(null)}
              />
            ) : null}
          </Dialog>
          <Dialog
            open={carried !== null}
            onOpenChange={(open) => (open ? null : setCarried(null))}
            title={carried?.into === 'probability' ? probabilityWords.useValue.heading : countingWords.useValue.heading}
            wide
          >
            {carried?.into === 'probability' ? <UseValueIn target={probabilityTarget} {...carriedProps(carried.value)} /> : null}
            {carried?.into === 'counting' ? <UseValueIn target={countingTarget} {...carriedProps(carried.value)} /> : null}
          </Dialog>
          <Dialog open={studying} onOpenChange={setStudying} title={functionsWords.studyAsFunction} wide>
            <FunctionEditor
              document={document}
              start={studyDraft(item.itemId, detail.item.authoredText)}
              sourceItem={ref}
              onDone={() => setStudying(false)}
            />
          </Dialog>
        </>
      ) : null}
    </article>
  );
}
