// The "Logic" tab of the interpretation area: the drafted formulas read
// under a declared signature, one corrected text and one role each, and
// accepted as formula items (an argument when they form one).
import { useMemo, useState } from 'react';
import { logicPartsWords, logicWords as words } from '../../texts/logic-words';
import { Button } from '../../ui/button';
import { useNotebook } from '../../notebook/notebook-context';
import { prepareReview } from '../../notebook/document/commands';
import { showNewProof } from '../../notebook/document/items';
import { readMathDocument, readReviewBatch } from '../../notebook/document/types';
import { batchIsStale } from '../../notebook/document/review';
import { mathReviewWords } from '../../texts/notebook-words';
import { MathText } from '../../math/MathText';
import { canonicalKey, isRecord, listOf, textOr, textOrNull } from '../../notebook/service-values';
import { FailureLine, useWork } from '../../workspace-parts/parts';
import { SignatureFields, newSymbol } from './ArgumentEditor';
import { defaultRoles, signatureOf, type SymbolDraft } from './model';
import { readDeclarations } from './signature-draft';
import './logic.css';

const FAMILY = 'logic-v1';
const ROLES = ['premise', 'goal', 'formula', 'keepText', 'retainDraft'];

interface ReviewedRow {
  text: string;
  notation: string | null;
  diagnostic: string | null;
  hasMeaning: boolean;
}

// The rows of a logic review answer.
export function readLogicRows(answer: unknown): ReviewedRow[] {
  const rows = isRecord(answer) ? listOf<unknown>(answer.items) : [];
  return rows.filter(isRecord).map((row) => ({
    text: textOr(row.text),
    notation: textOrNull(row.notation),
    diagnostic: isRecord(row.diagnostic) ? textOrNull(row.diagnostic.message) : null,
    hasMeaning: isRecord(row.meaning),
  }));
}

export function LogicReview() {
  const { controller, notebookId } = useNotebook();
  const view = controller.viewOf(notebookId);
  const document = useMemo(() => readMathDocument(view?.mathDocument), [view?.mathDocument]);
  const [symbols, setSymbols] = useState<SymbolDraft[]>(() => [newSymbol()]);
  const [argument, setArgument] = useState(true);
  const [texts, setTexts] = useState<string[]>([]);
  const [roles, setRoles] = useState<string[] | null>(null);
  // The batch shown, with the draft and document it was made from and the
  // draft text then, when it was made from the draft on the page.
  const [reviewed, setReviewed] = useState<{
    batchId: string;
    key: string;
    rows: ReviewedRow[];
    draftVersionId: string | null;
    baseDocumentId: string | null;
    rememberedText: string | null;
  } | null>(null);
  const { busy, failure, setFailure, work } = useWork();
  const signature = signatureOf(symbols);
  const keyOf = (shownTexts: string[]) => canonicalKey({ signature, texts: shownTexts });

  const draftText = () => controller.draft(notebookId, 'expression')?.text ?? '';
  // A batch made before the draft or the document changed reads old material.
  const stale =
    reviewed !== null &&
    batchIsStale(
      { batchId: reviewed.batchId, draftVersionId: reviewed.draftVersionId, baseDocumentId: reviewed.baseDocumentId, items: [] },
      { draftId: view?.draft?.id ?? null, documentId: document?.document.id ?? null, draftText: draftText(), rememberedText: reviewed.rememberedText },
    );

  // A new batch is prepared from the current draft when none is pending,
  // when the shown one is stale, or when the student asks for it.
  const review = (fresh = false) =>
    work(async () => {
      let batchId = controller.viewOf(notebookId)?.mathReviewBatchId ?? null;
      const pendingOwn = batchId !== null && batchId !== (document?.document.reviewBatchId ?? null);
      if (!pendingOwn || fresh || (stale && reviewed?.batchId === batchId)) {
        await prepareReview(controller, notebookId);
        batchId = controller.viewOf(notebookId)?.mathReviewBatchId ?? null;
      }
      if (!batchId) return;
      const sameBatch = reviewed?.batchId === batchId;
      const choices = sameBatch ? texts.map((text) => ({ text })) : [];
      const answer = await controller.call('review_math_items', { notebookId, batchId, family: FAMILY, signature, choices });
      const rows = readLogicRows(answer);
      const batch = readReviewBatch(answer);
      const fromDraft = batch?.draftVersionId != null && batch.draftVersionId === (controller.viewOf(notebookId)?.draft?.id ?? null);
      const shownTexts = sameBatch ? texts : rows.map((row) => row.text);
      setTexts(shownTexts);
      setRoles(null);
      setReviewed({
        batchId,
        key: keyOf(shownTexts),
        rows,
        draftVersionId: batch?.draftVersionId ?? null,
        baseDocumentId: batch?.baseDocumentId ?? null,
        rememberedText: fromDraft ? draftText() : null,
      });
    });

  // The symbols the expression draft uses and the signature lacks join it.
  const declareFromDraft = () => {
    const next = readDeclarations(controller.draft(notebookId, 'expression')?.text ?? '', symbols);
    const added = next.some((symbol) => !symbols.includes(symbol));
    setFailure(added ? null : logicPartsWords.nothingToDeclare);
    if (added) setSymbols(next);
  };

  const rows = reviewed?.rows ?? [];
  const shownRoles = roles ?? defaultRoles(rows.map((row) => row.hasMeaning), argument);

  const accept = () => {
    if (!reviewed) return;
    if (reviewed.key !== keyOf(texts)) {
      setFailure(words.reviewAgain);
      return;
    }
    void work(async () => {
      await controller.mutateFor(
        notebookId,
        'accept_math_items',
        {
          // A notebook's first items make its document: there is none to name yet.
          baseDocumentId: document?.document.id ?? null,
          batchId: reviewed.batchId,
          family: FAMILY,
          signature,
          argument,
          choices: rows.map((_, index) => ({ mode: shownRoles[index], text: texts[index] })),
        },
        true,
      );
      // The accepted batch is used up: the tab waits for the next review.
      setReviewed(null);
      setTexts([]);
      await showNewProof(controller, notebookId, document ?? null);
    });
  };

  return (
    <section className="logic-editor" aria-label={words.logic}>
      <SignatureFields symbols={symbols} onSymbols={setSymbols} />
      <Button size="sm" variant="ghost" onClick={declareFromDraft}>
        {logicPartsWords.declareFromDraft}
      </Button>
      <label className="check-field">
        <input
          type="checkbox"
          checked={argument}
          onChange={(event) => {
            setArgument(event.target.checked);
            setRoles(null);
          }}
        />
        {words.formsArgument}
      </label>
      <Button size="sm" variant="outline" busy={busy} onClick={() => void review()}>
        {busy ? words.reviewing : words.review}
      </Button>
      {reviewed ? (
        <Button size="sm" variant="ghost" busy={busy} onClick={() => void review(true)}>
          {logicPartsWords.reviewDraftAgain}
        </Button>
      ) : null}
      {stale ? <p className="muted">{mathReviewWords.reviewStale}</p> : null}
      {reviewed ? (
        <fieldset className="logic-review-rows">
          <legend>{words.reviewedFormulas}</legend>
          {rows.map((row, index) => (
            <div key={index} className="logic-signature">
              <label className="field">
                <span>{words.correctedText(index + 1)}</span>
                <input type="text" value={texts[index] ?? ''} onChange={(event) => setTexts(texts.map((text, at) => (at === index ? event.target.value : text)))} />
              </label>
              {row.notation ? <MathText text={row.notation} /> : null}
              {row.diagnostic ? <span className="foundation-error">{row.diagnostic}</span> : null}
              <label className="field">
                <span>{words.itemRole(index + 1)}</span>
                <select value={shownRoles[index]} onChange={(event) => setRoles(shownRoles.map((role, at) => (at === index ? event.target.value : role)))}>
                  {ROLES.map((role) => (
                    <option key={role} value={role}>
                      {words.itemRoles[role]}
                    </option>
                  ))}
                </select>
              </label>
            </div>
          ))}
          <Button size="sm" busy={busy} disabled={stale || rows.length === 0} onClick={accept}>
            {words.accept}
          </Button>
        </fieldset>
      ) : null}
      <FailureLine text={failure} />
    </section>
  );
}
