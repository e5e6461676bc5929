// The interpretation area "Mathematics": the expression draft, the review
// of the items read from it, and their acceptance into the document.
import { useEffect, useMemo, useRef, useState } from 'react';
import { MathText } from '../../math/MathText';
import { errorText } from '../../texts/errors';
import { connectedWords } from '../../texts/connected-words';
import { mathDocumentWords, mathReviewWords as words } from '../../texts/notebook-words';
import { ConnectedSource } from '../../workspaces/connected/ConnectEditor';
import { LogicReview } from '../../workspaces/logic/LogicReview';
import { logicWords } from '../../texts/logic-words';
import { AreaEditor, newItemLabels, type AreaEditorFamily } from './new-items';
import { Button } from '../../ui/button';
import { tabListKeys } from '../../ui/tab-keys';
import { DraftRetry } from '../DraftRetry';
import { useNotebook } from '../notebook-context';
import { RecoverDraftDialog } from '../stage/dialogs';
import { prepareReview } from './commands';
import { DomainField, TargetField } from './fields';
import {
  REVIEW_TEXT_MAX,
  acceptDisabled,
  batchIsStale,
  choicesPayload,
  forItemKey,
  forItemOptions,
  initialChoices,
  offeredModes,
  targetCandidates,
  withMode,
} from './review';
import { meaningKind, readMathDocument, readReviewBatch, type ChoiceMode, type ItemChoice, type ItemRef, type ItemSummary, type ReviewBatch, type ReviewItem } from './types';

function modeLabel(mode: ChoiceMode, item: ReviewItem): string {
  if (mode !== 'acceptMeaning') return words.modes[mode];
  const kind = meaningKind(item.meaning);
  return kind === 'functionDefinition' ? words.modes.functionDefinition : kind === 'relation' ? words.modes.relation : words.modes.expression;
}

function ReviewEntry({
  batch,
  item,
  index,
  choice,
  documentItems,
  selected,
  onChoice,
  onCheck,
  checking,
}: {
  batch: ReviewBatch;
  item: ReviewItem;
  index: number;
  choice: ItemChoice;
  documentItems: readonly ItemSummary[];
  selected: ItemRef | null;
  onChoice: (choice: ItemChoice) => void;
  onCheck: () => void;
  checking: boolean;
}) {
  const modes = offeredModes(item, choice, index, documentItems.length > 0);
  const targets = targetCandidates(meaningKind(item.meaning), item.context?.symbols ?? []);
  const options = forItemOptions(batch, index, documentItems);
  const correction = choice.text ?? item.text;
  return (
    <li className="review-entry" aria-label={words.reviewItem(index + 1)}>
      <div className="review-notation">{item.notation ? <MathText text={item.notation} /> : item.text}</div>
      <label className="field">
        <span>{words.correctThisReading}</span>
        <textarea
          rows={2}
          maxLength={REVIEW_TEXT_MAX}
          spellCheck={false}
          value={correction}
          onChange={(event) => onChoice({ ...choice, text: event.target.value, mode: 'acceptMeaning' })}
        />
      </label>
      <Button size="sm" variant="outline" busy={checking} disabled={choice.text === undefined || choice.text === item.text} onClick={onCheck}>
        {checking ? words.checking : words.checkCorrectedReading}
      </Button>
      <label className="field">
        <span>{words.keepAs}</span>
        <select value={choice.mode} onChange={(event) => onChoice(withMode(choice, event.target.value as ChoiceMode, index, selected))}>
          {modes.map((mode) => (
            <option key={mode} value={mode}>
              {modeLabel(mode, item)}
            </option>
          ))}
        </select>
      </label>
      {choice.mode === 'given' || choice.mode === 'evaluation' ? (
        <label className="field">
          <span>{words.forItem}</span>
          <select
            value={forItemKey(choice)}
            onChange={(event) => {
              const option = options.find((entry) => entry.key === event.target.value);
              if (!option) return;
              const { forIndex: _index, forItem: _item, ...rest } = choice;
              onChoice(option.forIndex !== undefined ? { ...rest, forIndex: option.forIndex } : { ...rest, forItem: option.forItem });
            }}
          >
            {forItemKey(choice) === '' ? <option value="" /> : null}
            {options.map((option) => (
              <option key={option.key} value={option.key}>
                {option.label}
              </option>
            ))}
          </select>
        </label>
      ) : null}
      {choice.mode === 'acceptMeaning' && item.context ? (
        <>
          <DomainField value={choice.domain} onChange={(domain) => onChoice({ ...choice, domain })} />
          <TargetField
            symbols={targets}
            value={choice.targetSymbolId ?? item.context.targetSymbolId ?? null}
            onChange={(targetSymbolId) => onChoice({ ...choice, targetSymbolId })}
          />
          {(item.conditions ?? []).length > 0 ? (
            <ul className="review-conditions">
              {(item.conditions ?? []).map((condition, at) => (
                <li key={at}>
                  <MathText text={condition} />
                </li>
              ))}
            </ul>
          ) : null}
        </>
      ) : null}
      {item.diagnostic?.message ? <p className="review-diagnostic">{item.diagnostic.message}</p> : null}
      {item.capability?.diagnostic?.message ? <p className="review-diagnostic muted">{item.capability.diagnostic.message}</p> : null}
    </li>
  );
}

interface HeldReview {
  batch: ReviewBatch;
  choices: ItemChoice[];
  rememberedText: string | null;
}

// `onAccepted` runs once the items are in the document: the stage then shows
// the new item.
function ItemReview({ onAccepted }: { onAccepted?: () => void }) {
  const { controller, notebookId } = useNotebook();
  const view = controller.viewOf(notebookId);
  const buffer = controller.draft(notebookId, 'expression');
  const document = useMemo(() => readMathDocument(view?.mathDocument), [view?.mathDocument]);
  const [held, setHeld] = useState<HeldReview | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const [preparing, setPreparing] = useState(false);
  const [checking, setChecking] = useState(false);
  const [accepting, setAccepting] = useState(false);
  const [recoverOpen, setRecoverOpen] = useState(false);
  const requests = useRef(0);
  const text = buffer?.text ?? '';
  const documentId = document?.document.id ?? null;
  const pendingId = view?.mathReviewBatchId ?? null;
  const pending = pendingId !== null && pendingId !== (document?.document.reviewBatchId ?? null) ? pendingId : null;
  const latest = useRef({ draftId: view?.draft?.id ?? null, text });
  latest.current = { draftId: view?.draft?.id ?? null, text };

  // A pending batch is read whenever it changes; the newest request wins.
  useEffect(() => {
    if (!pending) return;
    const request = ++requests.current;
    setFailure(null);
    controller.call('review_math_items', { notebookId, batchId: pending }).then(
      (answer) => {
        if (request !== requests.current) return;
        const batch = readReviewBatch(answer);
        if (!batch) return;
        const fromDraft = batch.draftVersionId !== null && batch.draftVersionId === latest.current.draftId;
        setHeld({ batch, choices: initialChoices(batch), rememberedText: fromDraft ? latest.current.text : null });
      },
      (refusal) => {
        if (request === requests.current) setFailure(errorText(refusal));
      },
    );
  }, [controller, notebookId, pending]);

  const shown = held && pending === held.batch.batchId ? held : null;
  const stale =
    shown !== null &&
    batchIsStale(shown.batch, { draftId: view?.draft?.id ?? null, documentId, draftText: text, rememberedText: shown.rememberedText });

  const review = async () => {
    setPreparing(true);
    setFailure(null);
    try {
      await prepareReview(controller, notebookId);
    } catch (refusal) {
      setFailure(errorText(refusal));
    } finally {
      setPreparing(false);
    }
  };

  // A check keeps the student's choices and shows the new reading.
  const check = async () => {
    if (!shown) return;
    const request = ++requests.current;
    setChecking(true);
    setFailure(null);
    try {
      const answer = await controller.call('review_math_items', {
        notebookId,
        batchId: shown.batch.batchId,
        choices: choicesPayload(shown.choices),
      });
      const batch = readReviewBatch(answer);
      if (batch && request === requests.current) setHeld({ ...shown, batch });
    } catch (refusal) {
      setFailure(errorText(refusal));
    } finally {
      setChecking(false);
    }
  };

  const accept = async () => {
    if (!shown) return;
    setAccepting(true);
    setFailure(null);
    try {
      await controller.mutateFor(
        notebookId,
        'accept_math_items',
        { batchId: shown.batch.batchId, baseDocumentId: shown.batch.baseDocumentId, choices: choicesPayload(shown.choices) },
        true,
      );
      onAccepted?.();
    } catch (refusal) {
      setFailure(errorText(refusal));
    } finally {
      setAccepting(false);
    }
  };

  const setChoice = (index: number, choice: ItemChoice) => {
    if (!shown) return;
    setHeld({ ...shown, choices: shown.choices.map((entry, at) => (at === index ? choice : entry)) });
  };

  const selectedRef = useMemo(() => {
    if (!document) return null;
    const id = document.selectedItemId ?? document.document.items[0]?.itemId;
    return document.document.items.find((entry) => entry.itemId === id) ?? null;
  }, [document]);

  // Saving and accepting leave the button where the focus is; the rest
  // leave nothing to accept.
  const unacceptable = acceptDisabled(shown?.batch ?? null, shown?.choices ?? [], { saving: false, accepting: false, stale });

  return (
    <section className="transcription" aria-labelledby="transcription-heading">
      <label className="transcription-field">
        <span id="transcription-heading" className="nb-eyebrow">
          {words.transcription}
        </span>
        <textarea
          value={text}
          maxLength={REVIEW_TEXT_MAX}
          rows={4}
          placeholder={words.transcriptionPlaceholder}
          spellCheck={false}
          onChange={(event) => controller.editExpression(event.target.value)}
        />
      </label>
      <div className="transcription-actions">
        <Button variant="outline" size="sm" busy={preparing} disabled={text.trim() === ''} onClick={() => void review()}>
          {preparing ? words.reviewing : words.reviewMathematics}
        </Button>
        {buffer?.origin.kind === 'ink' ? (
          <Button variant="ghost" size="sm" onClick={() => void controller.detachDraft(notebookId).catch((refusal) => setFailure(errorText(refusal)))}>
            {words.useAsTyped}
          </Button>
        ) : null}
      </div>
      {failure ? (
        <p role="alert" className="foundation-error">
          {failure}
        </p>
      ) : null}
      {!shown ? (
        <p className="muted transcription-hint">{words.reviewEmpty}</p>
      ) : stale ? (
        <p className="muted transcription-hint">{words.reviewStale}</p>
      ) : (
        <>
          <ol className="review-list" aria-label={words.reviewItems}>
            {shown.batch.items.map((item, index) => (
              <ReviewEntry
                key={index}
                batch={shown.batch}
                item={item}
                index={index}
                choice={shown.choices[index]}
                documentItems={document?.items ?? []}
                selected={selectedRef}
                onChoice={(choice) => setChoice(index, choice)}
                onCheck={() => void check()}
                checking={checking}
              />
            ))}
          </ol>
          <Button size="sm" busy={controller.saving || accepting} disabled={unacceptable} onClick={() => void accept()}>
            {accepting ? words.accepting : words.useMathematics}
          </Button>
        </>
      )}
      <div className="transcription-foot">
        <Button variant="ghost" size="sm" onClick={() => setRecoverOpen(true)}>
          {words.recoverDraft}
        </Button>
        <DraftRetry buffer={buffer} />
      </div>
      <RecoverDraftDialog open={recoverOpen} onOpenChange={setRecoverOpen} />
    </section>
  );
}

// The family tabs of the interpretation area: the algebra review, the
// connect editor, which the area opens on while a group is selected, the
// logic review and the new-item editors of the domain workspaces.
const FAMILIES = ['algebra', 'connected', 'logic', 'function', 'sequence', 'numbers', 'counting', 'probability', 'data'] as const;
export type AreaFamily = (typeof FAMILIES)[number];

const isEditorFamily = (family: AreaFamily): family is AreaEditorFamily => family !== 'algebra' && family !== 'connected' && family !== 'logic';

// `chosen` is the tab the student (or the "Add mathematics" menu) chose;
// null leaves the area on its default.
export function MathematicsArea({
  chosen,
  onChoose,
  onAccepted,
}: {
  chosen: AreaFamily | null;
  onChoose: (family: AreaFamily) => void;
  onAccepted?: () => void;
}) {
  const { controller, notebookId } = useNotebook();
  const view = controller.viewOf(notebookId);
  const document = useMemo(() => readMathDocument(view?.mathDocument), [view?.mathDocument]);
  const family: AreaFamily = chosen ?? (document?.connected.selection?.scopeId ? 'connected' : 'algebra');
  const labelOf = (name: AreaFamily) =>
    name === 'algebra' ? mathDocumentWords.algebra : name === 'connected' ? connectedWords.connected : name === 'logic' ? logicWords.logic : newItemLabels[name];
  return (
    <div className="mathematics-area">
      <div role="tablist" aria-label={mathDocumentWords.families} className="family-tabs" onKeyDown={tabListKeys(FAMILIES, family, onChoose)}>
        {FAMILIES.map((name) => (
          <button
            key={name}
            type="button"
            role="tab"
            id={`family-tab-${name}`}
            aria-selected={family === name}
            aria-controls={`family-panel-${name}`}
            tabIndex={family === name ? 0 : -1}
            className={family === name ? 'composition-tab composition-tab-selected' : 'composition-tab'}
            onClick={() => onChoose(name)}
          >
            {labelOf(name)}
          </button>
        ))}
      </div>
      <div id={`family-panel-${family}`} role="tabpanel" aria-labelledby={`family-tab-${family}`} tabIndex={-1} className="family-panel">
        {family === 'algebra' ? <ItemReview onAccepted={onAccepted} /> : null}
        {family === 'connected' ? <ConnectedSource /> : null}
        {family === 'logic' ? <LogicReview /> : null}
        {isEditorFamily(family) ? (
          <AreaEditor
            key={family}
            family={family}
            document={document}
            onDone={(made) => {
              onChoose('algebra');
              if (made) onAccepted?.();
            }}
          />
        ) : null}
      </div>
    </div>
  );
}
