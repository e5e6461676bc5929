// The Compare dialog's form for a notebook with a mathematical document: the
// selected item and another statement of the same context, drawn on common
// axes.
import { useEffect, useMemo, useRef, useState } from 'react';
import { MathText } from '../../math/MathText';
import { errorText } from '../../texts/errors';
import { mathDocumentWords as words } from '../../texts/notebook-words';
import { GraphView } from '../stage/GraphView';
import type { Curve, GraphMode } from '../stage/graph';
import { readItemPages } from './items';
import { ITEM_LABEL_CHARACTERS } from './select';
import { leading, type ItemSolution, type ItemSummary, type MathDocumentView } from './types';
import { compareCandidates } from './working';
import { isRecord } from '../service-values';
import { useNotebook } from '../notebook-context';

type Comparison =
  | { kind: 'idle' }
  | { kind: 'running' }
  | { kind: 'failed'; text: string }
  | { kind: 'drawn'; first: ItemSolution; second: ItemSolution };


export function CompareWorking({ document }: { document: MathDocumentView }) {
  const { controller, notebookId } = useNotebook();
  // Working statements are items of the document that its item list leaves
  // out, so every item is read here.
  const [items, setItems] = useState<ItemSummary[] | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const documentId = document.document.id;
  useEffect(() => {
    let live = true;
    readItemPages(controller, notebookId, documentId, 0).then(
      (read) => {
        if (live) setItems(read);
      },
      (refusal) => {
        if (live) setFailure(errorText(refusal));
      },
    );
    return () => {
      live = false;
    };
  }, [controller, notebookId, documentId]);
  const selected = items?.find((item) => item.itemId === document.selectedItemId) ?? items?.[0] ?? null;
  const candidates = useMemo(() => (items && selected ? compareCandidates(items, selected) : []), [items, selected]);
  const [chosen, setChosen] = useState('');
  const [comparison, setComparison] = useState<Comparison>({ kind: 'idle' });
  const [mode, setMode] = useState<GraphMode>('features');
  // Only the newest choice's answer is shown.
  const runs = useRef(0);

  const choose = async (itemId: string) => {
    setChosen(itemId);
    const other = candidates.find((item) => item.itemId === itemId);
    const run = ++runs.current;
    if (!selected || !other) {
      setComparison({ kind: 'idle' });
      return;
    }
    setComparison({ kind: 'running' });
    try {
      const answer = await controller.call('run_math_operation', {
        notebookId,
        item: { itemId: selected.itemId, versionId: selected.versionId },
        operation: { id: 'compare', version: 1 },
        arguments: { otherItem: { itemId: other.itemId, versionId: other.versionId } },
      });
      if (run !== runs.current) return;
      const result = answer?.result;
      if (!isRecord(result) || !isRecord(result.first) || !isRecord(result.second)) {
        setComparison({ kind: 'failed', text: errorText(answer?.diagnostic ?? null) });
        return;
      }
      setComparison({ kind: 'drawn', first: result.first as ItemSolution, second: result.second as ItemSolution });
    } catch (refusal) {
      if (run === runs.current) setComparison({ kind: 'failed', text: errorText(refusal) });
    }
  };

  const curves = useMemo<Curve[]>(() => {
    if (comparison.kind !== 'drawn') return [];
    return [comparison.first.result, comparison.second.result].flatMap((result) => (result ? [{ result, evaluation: null }] : []));
  }, [comparison]);

  if (failure) {
    return (
      <p role="alert" className="foundation-error">
        {failure}
      </p>
    );
  }
  if (!items) return <p className="muted">{words.openingMathematics}</p>;
  if (candidates.length === 0) return <p>{words.keepStatementToCompare}</p>;
  return (
    <div className="compare-working" aria-busy={comparison.kind === 'running'}>
      <label className="field">
        <span>{words.compareWith}</span>
        <select value={chosen} onChange={(event) => void choose(event.target.value)}>
          <option value="">{words.chooseStatement}</option>
          {candidates.map((item) => (
            <option key={item.itemId} value={item.itemId}>
              {leading(item.authoredText, ITEM_LABEL_CHARACTERS)}
            </option>
          ))}
        </select>
      </label>
      {comparison.kind === 'failed' ? (
        <p role="alert" className="foundation-error">
          {comparison.text}
        </p>
      ) : null}
      {comparison.kind === 'drawn' ? (
        <div className="item-graph">
          <ul className="graph-legend">
            <li className="graph-legend-left">{words.startingItem}</li>
            <li className="graph-legend-right">{words.workingStatement}</li>
          </ul>
          {curves.length > 0 ? <GraphView curves={curves} mode={mode} onMode={setMode} /> : null}
          {comparison.second.notation ? <MathText text={comparison.second.notation} /> : null}
          <p className="graph-caption-line">{words.sameRecordedContext}</p>
        </div>
      ) : null}
    </div>
  );
}
