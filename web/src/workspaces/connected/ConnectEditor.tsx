// The connect editor: chosen items (or the lines under review) become one
// group with shared letters. Each line gets a role, the review shows the
// letters every line uses, and only a review of exactly the choices shown,
// against the current document, can be accepted.
import { useMemo, useRef, useState } from 'react';
import { MathText } from '../../math/MathText';
import { connectedWords as words } from '../../texts/connected-words';
import { Button } from '../../ui/button';
import { useLatestRead } from '../../notebook/latest-read';
import { useNotebook } from '../../notebook/notebook-context';
import { canonicalKey, isRecord } from '../../notebook/service-values';
import { itemLabel, scopeIdOf } from '../../notebook/document/select';
import { useDocumentItems } from '../../notebook/document/items';
import { readMathDocument, readReviewBatch, type ItemRef, type ItemSummary, type MathDocumentView } from '../../notebook/document/types';
import { CheckList, FailureLine, useWork } from '../../workspace-parts/parts';
import {
  GROUP_TITLE_MAX,
  LINE_MODES,
  connectRequest,
  initialLineMode,
  isLetter,
  readConnectReview,
  type LineChoice,
  type LineMode,
  type ScopeRef,
} from './model';

export interface BatchLines {
  batchId: string;
  texts: string[];
}

type Review = NonNullable<ReturnType<typeof readConnectReview>> & { key: string };

// Function symbols that no line of the review defines.
export function missingFunctions(answer: unknown): boolean {
  if (!isRecord(answer) || !Array.isArray(answer.items)) return false;
  const defined = new Set<string>();
  const used = new Set<string>();
  for (const line of answer.items.filter(isRecord)) {
    const payload = isRecord(line.meaning) && isRecord(line.meaning.payload) ? line.meaning.payload : null;
    if (payload?.kind === 'functionDefinition' && typeof payload.function === 'string') defined.add(payload.function);
    for (const symbol of Array.isArray(line.symbols) ? line.symbols.filter(isRecord) : []) {
      if (symbol.role === 'function' && typeof symbol.id === 'string') used.add(symbol.id);
    }
  }
  return [...used].some((id) => !defined.has(id));
}

export function ConnectEditor({
  document,
  items,
  batch,
  onDone,
}: {
  document: MathDocumentView | null;
  items: readonly ItemSummary[];
  batch: BatchLines | null;
  onDone?: () => void;
}) {
  const { controller, notebookId } = useNotebook();
  const grouped = useMemo(() => new Set(document?.connected.groups.flatMap((group) => group.members.map((member) => member.itemId)) ?? []), [document]);
  const candidates = useMemo(() => items.filter((item) => !grouped.has(item.itemId) && item.kind !== 'geometryObject'), [items, grouped]);
  const [chosen, setChosen] = useState<string[]>([]);
  const [choices, setChoices] = useState<Record<string, LineChoice>>({});
  const [scopeId, setScopeId] = useState('');
  const [title, setTitle] = useState('');
  const [review, setReview] = useState<Review | null>(null);
  const [rawReview, setRawReview] = useState<unknown>(null);
  const { busy, failure, work } = useWork();

  // Lines in document order (or the batch's order), each with its key.
  const lines = useMemo(() => {
    if (batch) return batch.texts.map((text, index) => ({ key: `line:${index}`, text, ref: null as ItemRef | null }));
    return candidates
      .filter((item) => chosen.includes(item.itemId))
      .map((item) => ({ key: item.itemId, text: item.authoredText, label: itemLabel(item), ref: { itemId: item.itemId, versionId: item.versionId } }));
  }, [batch, candidates, chosen]);
  const lineChoices = lines.map((line) => choices[line.key] ?? { mode: initialLineMode(line.text), symbols: {} });
  const groups = document?.connected.groups ?? [];
  const extended = groups.find((group) => scopeIdOf(group) === scopeId);
  const scope = extended ? (extended.ref as unknown as ScopeRef) : null;
  const request = connectRequest({
    items: batch ? null : lines.map((line) => line.ref as ItemRef),
    batchId: batch?.batchId ?? null,
    choices: lineChoices,
    scope,
    title,
  });
  const requestKey = canonicalKey(request);
  const documentId = document?.document.id ?? null;
  const documentChanged = review !== null && review.baseDocumentId !== documentId;
  const current = review !== null && review.key === requestKey && !documentChanged;
  const lettersValid = lineChoices.every((choice) => Object.values(choice.symbols).every((letter) => letter === '' || isLetter(letter)));
  const titleValid = [...title].length <= GROUP_TITLE_MAX;

  const setChoice = (key: string, choice: LineChoice) => setChoices({ ...choices, [key]: choice });

  const reviewConnection = () =>
    work(async () => {
      const answer = await controller.call('review_algebra_scope', { notebookId, ...request });
      const read = readConnectReview(answer);
      if (!read) return;
      setRawReview(answer);
      setReview({ ...read, key: requestKey });
    });

  const accept = () =>
    work(async () => {
      if (!review) return;
      const { notebookId: _notebook, ...proposal } = review.proposal;
      await controller.mutateFor(notebookId, 'accept_algebra_scope', { ...proposal, baseDocumentId: review.baseDocumentId, mappingConfirmed: true }, true);
      setReview(null);
      setChosen([]);
      setChoices({});
      onDone?.();
    });

  return (
    <section className="connect-editor" aria-label={words.connectItems}>
      <p>{words.connectTitle}</p>
      <p className="muted">{words.connectHint}</p>
      {!batch ? (
        <CheckList
          className="connect-items"
          legend={words.itemsToConnect}
          entries={candidates}
          keyOf={(item) => item.itemId}
          labelOf={itemLabel}
          chosen={chosen}
          onChosen={setChosen}
        />
      ) : (
        <p className="nb-eyebrow">{words.linesUnderReview}</p>
      )}
      {groups.length > 0 ? (
        <label className="field">
          <span>{words.group}</span>
          <select value={scopeId} onChange={(event) => setScopeId(event.target.value)}>
            <option value="">{words.newGroup}</option>
            {groups.map((group) => (
              <option key={scopeIdOf(group) ?? group.title} value={scopeIdOf(group) ?? ''}>
                {group.title}
              </option>
            ))}
          </select>
        </label>
      ) : null}
      <label className="field">
        <span>{words.groupTitle}</span>
        <input type="text" maxLength={GROUP_TITLE_MAX} value={title} onChange={(event) => setTitle(event.target.value)} />
      </label>
      <ol className="connect-lines">
        {lines.map((line, index) => {
          const choice = lineChoices[index];
          const reviewed = review?.lines.find((entry) => entry.index === index);
          return (
            <li key={line.key} aria-label={words.line(index + 1)}>
              <div className="review-notation">{reviewed?.notation ? <MathText text={reviewed.notation} /> : line.text}</div>
              <label className="field">
                <span>{words.role}</span>
                <select value={choice.mode} onChange={(event) => setChoice(line.key, { ...choice, mode: event.target.value as LineMode })}>
                  {LINE_MODES.map((mode) => (
                    <option key={mode} value={mode}>
                      {words.lineModes[mode]}
                    </option>
                  ))}
                </select>
              </label>
              {choice.mode === 'given' && scope ? (
                <label className="check-field">
                  <input
                    type="checkbox"
                    checked={choice.replaceGiven === true}
                    onChange={(event) => setChoice(line.key, { ...choice, replaceGiven: event.target.checked })}
                  />
                  {words.replaceGiven}
                </label>
              ) : null}
              {(reviewed?.symbols ?? [])
                .filter((symbol) => symbol.role !== 'boundArgument')
                .map((symbol) => (
                  <label key={symbol.id} className="field connect-letter">
                    <span>{words.sharedLetter(symbol.name)}</span>
                    <input
                      type="text"
                      maxLength={1}
                      value={choice.symbols[symbol.name] ?? symbol.name}
                      onChange={(event) => setChoice(line.key, { ...choice, symbols: { ...choice.symbols, [symbol.name]: event.target.value } })}
                    />
                  </label>
                ))}
            </li>
          );
        })}
      </ol>
      <FailureLine text={failure} />
      {documentChanged ? <p className="muted">{words.documentChanged}</p> : null}
      {current && missingFunctions(rawReview) ? <p className="muted">{words.functionsMissing}</p> : null}
      <div className="connect-actions">
        <Button size="sm" variant="outline" busy={busy} disabled={lines.length === 0 || !lettersValid || !titleValid} onClick={() => void reviewConnection()}>
          {busy && !current ? words.reviewingConnection : words.reviewConnection}
        </Button>
        <Button size="sm" busy={busy} disabled={!current} onClick={() => void accept()}>
          {busy && current ? words.connecting : words.confirmMapping}
        </Button>
      </div>
    </section>
  );
}

// The interpretation area's tab "Connected": the lines under review when a
// review is pending, else the document's items.
export function ConnectedSource() {
  const { controller, notebookId } = useNotebook();
  const view = controller.viewOf(notebookId);
  const document = useMemo(() => readMathDocument(view?.mathDocument), [view?.mathDocument]);
  const { items } = useDocumentItems(controller, notebookId, document);
  const pendingId = view?.mathReviewBatchId ?? null;
  const pending = pendingId !== null && pendingId !== (document?.document.reviewBatchId ?? null) ? pendingId : null;
  const documentId = document?.document.id ?? null;
  // The read runs only under a key, and there is a key only with a batch.
  const read = useLatestRead(pending ? `${notebookId}:${pending}:${documentId}` : null, async () =>
    readReviewBatch(await controller.call('review_math_items', { notebookId, batchId: pending! })),
  );
  // A batch made for another document was kept or left behind: the
  // document's items are the lines then.
  const answered = useMemo(() => {
    const batch = read?.value;
    return batch && batch.items.length > 0 && batch.baseDocumentId === documentId ? { batchId: batch.batchId, texts: batch.items.map((item) => item.text) } : null;
  }, [read, documentId]);
  // The lines last read stay until a read gives lines of its own: while a
  // changed document has the batch read again, and after a refused read.
  const lastLines = useRef<BatchLines | null>(null);
  if (answered) lastLines.current = answered;
  const shown = lastLines.current && lastLines.current.batchId === pending ? lastLines.current : null;
  return <ConnectEditor key={shown?.batchId ?? 'items'} document={document} items={items} batch={shown} />;
}
