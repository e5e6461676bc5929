// What the workspaces and their editors share: one action at a time with
// its failure line, a list of choices ticked on and off, a labelled text
// field and a labelled choice, the lens tabs and the review foot of an
// editor, an item's heading and one channel's answer.
import { useState, type ReactNode } from 'react';
import { MathText } from '../math/MathText';
import { spokenLatex } from '../notation';
import { useAskAbout } from '../notebook/companion/ask';
import type { QuestionContext } from '../notebook/companion/question';
import type { ItemSummary } from '../notebook/document/types';
import type { LatestRead } from '../notebook/latest-read';
import type { ChannelResult } from '../notebook/latest-run';
import { useNotebook } from '../notebook/notebook-context';
import { readPagesState, sourcePageId } from '../notebook/pages/use-source-pages';
import { countingWords } from '../texts/counting-words';
import { errorText } from '../texts/errors';
import { companionWords, spokenMathWords } from '../texts/notebook-words';
import { Button, cn } from '../ui/button';

export function useWork() {
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const work = async (action: () => Promise<unknown>) => {
    setBusy(true);
    setFailure(null);
    try {
      await action();
    } catch (refusal) {
      setFailure(errorText(refusal));
    } finally {
      setBusy(false);
    }
  };
  return { busy, failure, setFailure, work };
}

export function FailureLine({ text }: { text: string | null }) {
  return text ? (
    <p role="alert" className="foundation-error">
      {text}
    </p>
  ) : null;
}

export function CheckList<T>({
  legend,
  entries,
  keyOf,
  labelOf,
  chosen,
  onChosen,
  className,
}: {
  legend: string;
  entries: readonly T[];
  keyOf: (entry: T) => string;
  labelOf: (entry: T) => string;
  chosen: readonly string[];
  onChosen: (chosen: string[]) => void;
  className?: string;
}) {
  return (
    <fieldset className={className}>
      <legend>{legend}</legend>
      {entries.map((entry) => {
        const key = keyOf(entry);
        return (
          <label key={key} className="check-field">
            <input
              type="checkbox"
              checked={chosen.includes(key)}
              onChange={(event) => onChosen(event.target.checked ? [...chosen, key] : chosen.filter((entry) => entry !== key))}
            />
            {labelOf(entry)}
          </label>
        );
      })}
    </fieldset>
  );
}

// One text field with its label; `wide` makes it a few lines high.
export function TextField({
  label,
  value,
  onChange,
  wide = false,
  disabled = false,
  maxLength = 1024,
}: {
  label: string;
  value: string;
  onChange: (value: string) => void;
  wide?: boolean;
  disabled?: boolean;
  maxLength?: number;
}) {
  return (
    <label className="field">
      <span>{label}</span>
      {wide ? (
        <textarea rows={3} maxLength={maxLength} disabled={disabled} value={value} onChange={(event) => onChange(event.target.value)} />
      ) : (
        <input type="text" maxLength={maxLength} disabled={disabled} value={value} onChange={(event) => onChange(event.target.value)} />
      )}
    </label>
  );
}

export interface FieldOption<V extends string = string> {
  value: V;
  label: string;
}

// One choice among options with its label. A value that names none of the
// options (a part since removed, an entry not chosen yet) shows as `none`
// until the student chooses one; only a choice of an option is passed on.
export function SelectField<V extends string>({
  label,
  value,
  options,
  none = '',
  onChange,
}: {
  label: string;
  value: string;
  options: readonly FieldOption<V>[];
  none?: string;
  onChange: (value: V) => void;
}) {
  const known = options.some((option) => option.value === value);
  return (
    <label className="field">
      <span>{label}</span>
      <select
        value={known ? value : ''}
        onChange={(event) => {
          const option = options.find((entry) => entry.value === event.target.value);
          if (option) onChange(option.value);
        }}
      >
        {known ? null : <option value="">{none}</option>}
        {options.map((option) => (
          <option key={option.value} value={option.value}>
            {option.label}
          </option>
        ))}
      </select>
    </label>
  );
}

// One of a list of named entries (a group's symbols, a model's events),
// or no entry where `none` names that choice; without it a value that names
// no entry shows as the first.
export function EntryField({
  label,
  entries,
  value,
  none,
  onChange,
}: {
  label: string;
  entries: readonly { id: string; name: string }[];
  value: string | null;
  none?: string;
  onChange: (id: string | null) => void;
}) {
  return (
    <label className="field">
      <span>{label}</span>
      <select value={value ?? ''} onChange={(event) => onChange(event.target.value === '' ? null : event.target.value)}>
        {none !== undefined ? <option value="">{none}</option> : null}
        {entries.map((entry) => (
          <option key={entry.id} value={entry.id}>
            {entry.name}
          </option>
        ))}
      </select>
    </label>
  );
}

// The lens tabs of a workspace; choosing one is the workspace's to store.
export function LensTabBar<L extends string>({
  label,
  lenses,
  lens,
  names,
  onLens,
}: {
  label: string;
  lenses: readonly L[];
  lens: L;
  names: Record<string, string>;
  onLens: (lens: L) => void;
}) {
  return (
    <div role="tablist" aria-label={label} className="lens-tabs">
      {lenses.map((entry) => (
        <button
          key={entry}
          type="button"
          role="tab"
          aria-selected={entry === lens}
          tabIndex={entry === lens ? 0 : -1}
          className={cn('lens-tab', entry === lens && 'lens-tab-selected')}
          onClick={() => onLens(entry)}
        >
          {names[entry]}
        </button>
      ))}
    </div>
  );
}

// The foot of a specification editor: review, accept (once the review is
// of the fields shown and, where asked, confirmed) and cancel.
export function ReviewActions({
  className,
  busy,
  current,
  canAccept,
  labels,
  onReview,
  onAccept,
  onCancel,
}: {
  className: string;
  busy: boolean;
  // The review shown is of exactly the fields shown.
  current: boolean;
  canAccept: boolean;
  labels: { review: string; reviewing: string; accept: string; accepting: string; cancel: string };
  onReview: () => void;
  onAccept: () => void;
  onCancel: () => void;
}) {
  return (
    <div className={className}>
      <Button size="sm" variant="outline" busy={busy} onClick={onReview}>
        {busy && !current ? labels.reviewing : labels.review}
      </Button>
      <Button size="sm" busy={busy} disabled={!canAccept} onClick={onAccept}>
        {busy && current ? labels.accepting : labels.accept}
      </Button>
      <Button size="sm" variant="ghost" busy={busy} onClick={onCancel}>
        {labels.cancel}
      </Button>
    </div>
  );
}

// The actions above a domain item's workspace: its own (`children`), then
// branching, removing and asking about it.
export function ItemActions({
  busy,
  enabled,
  labels,
  onBranch,
  onRemove,
  onAsk,
  children,
}: {
  busy: boolean;
  // The item has been read.
  enabled: boolean;
  labels: { branch: string; remove: string; ask?: string };
  onBranch: () => void;
  onRemove: () => void;
  // Without it the item offers no question.
  onAsk?: () => void;
  children?: ReactNode;
}) {
  return (
    <div className="item-actions">
      {children}
      <Button size="sm" variant="ghost" busy={busy} disabled={!enabled} onClick={onBranch}>
        {labels.branch}
      </Button>
      <Button size="sm" variant="ghost" busy={busy} onClick={onRemove}>
        {labels.remove}
      </Button>
      {onAsk ? (
        <Button size="sm" variant="ghost" disabled={!enabled} onClick={onAsk}>
          {labels.ask}
        </Button>
      ) : null}
    </div>
  );
}

// The commands that branch an item named by its reference alone.
type ItemBranch = 'branch_integer' | 'branch_sequence' | 'branch_counting' | 'branch_probability';

// The head of a domain item's workspace: the item's notation once this
// version reads it (the authored text until then), its own actions
// (`children`) with its source page, branching, removing and asking about
// it; under it the failure of the last action or of the read, and a note
// while the item opens, when this version cannot read it, when it draws on
// older versions of what it depends on, or when the service cannot work
// with it yet.
export function ItemHeading({
  item,
  read,
  readable,
  failure,
  baseDocumentId,
  branch,
  ask,
  busy,
  work,
  words,
  children,
}: {
  item: ItemSummary;
  // Null while the item is read.
  read: LatestRead<{ notation: string; diagnostic: string | null; sources: readonly unknown[]; dependenciesCurrent: boolean; ready: boolean } | null> | null;
  readable: boolean;
  // The workspace's last action's.
  failure: string | null;
  baseDocumentId: string;
  branch: ItemBranch;
  ask: QuestionContext;
  busy: boolean;
  work: (action: () => Promise<unknown>) => Promise<void>;
  words: { branch: string; remove: string; showSourcePage: string; opening: string; requiresReader: string; olderVersion: string };
  children?: ReactNode;
}) {
  const { controller, notebookId } = useNotebook();
  const askAbout = useAskAbout(controller);
  const value = read?.value ?? null;
  const ref = { itemId: item.itemId, versionId: item.versionId };
  const notation = value?.notation && readable ? value.notation : null;
  return (
    <>
      <header className="item-header">
        <h1 className="stage-expression" aria-label={spokenLatex(notation ?? item.authoredText, spokenMathWords)}>{notation ? <MathText text={notation} /> : item.authoredText}</h1>
        <ItemActions
          busy={busy}
          enabled={value !== null}
          labels={{ branch: words.branch, remove: words.remove, ask: companionWords.askAboutItem }}
          onBranch={() => void work(() => controller.mutateFor(notebookId, branch, { baseDocumentId, item: ref }, true))}
          onRemove={() => void work(() => controller.mutateFor(notebookId, 'remove_math_item', { item: ref, baseDocumentId }, true))}
          onAsk={() => askAbout(ask)}
        >
          {children}
          <SourcePageAction sources={value?.sources ?? []} label={words.showSourcePage} busy={busy} work={work} />
        </ItemActions>
      </header>
      <FailureLine text={failure ?? read?.failure ?? null} />
      {!read ? <p className="muted">{words.opening}</p> : null}
      {read && !readable ? <p className="muted">{value?.diagnostic ?? words.requiresReader}</p> : null}
      {value && readable && !value.dependenciesCurrent ? <p className="muted">{words.olderVersion}</p> : null}
      {value && readable && !value.ready && value.diagnostic ? <p className="muted">{value.diagnostic}</p> : null}
    </>
  );
}

// One channel's answer: its failure line, its result as the workspace draws
// it (`children`) and "Keep in Working" while the result can be kept;
// nothing while the channel has not answered.
export function ChannelAnswer({
  className,
  channel,
  entry,
  keep,
  busy,
  keepLabel,
  children,
}: {
  className: string;
  channel: string;
  entry: ChannelResult | null;
  keep: (() => Promise<void>) | null;
  busy: boolean;
  keepLabel: string;
  children: (entry: ChannelResult) => ReactNode;
}) {
  if (!entry) return null;
  return (
    <div className={className} data-channel={channel}>
      <FailureLine text={entry.failure} />
      {entry.result ? children(entry) : null}
      {keep ? (
        <Button size="sm" variant="outline" busy={busy} onClick={() => void keep()}>
          {keepLabel}
        </Button>
      ) : null}
    </div>
  );
}

// Shows beside the notebook the page an item's definition was read from, the
// way choosing that page in the page tray does; nothing when no source of
// the item is a passage of a page the notebook still holds.
export function SourcePageAction({ sources, label, busy, work }: { sources: readonly unknown[]; label: string; busy: boolean; work: (action: () => Promise<unknown>) => Promise<void> }) {
  const { controller, notebookId } = useNotebook();
  const pageId = sourcePageId(sources, readPagesState(controller.viewOf(notebookId)?.pages));
  if (pageId === null) return null;
  const patch = { sourceMode: 'pages', selectedPageId: pageId };
  return (
    <Button size="sm" variant="ghost" busy={busy} onClick={() => void work(() => controller.mutateFor(notebookId, 'save_page_review_state', { patch }, true))}>
      {label}
    </Button>
  );
}

// The shared group an item draws on, opened in the connected workspace.
export function GroupLink({ scopeId, label, none, onOpen }: { scopeId: string | null; label: string; none: string; onOpen: (scopeId: string) => void }) {
  return scopeId ? (
    <Button size="sm" variant="outline" onClick={() => onOpen(scopeId)}>
      {label}
    </Button>
  ) : (
    <p className="muted">{none}</p>
  );
}

// Under a review: the confirmation an accept needs while the review is of
// the fields shown, else the note that they changed since.
export function ReviewConfirmation({
  current,
  confirmed,
  onConfirmed,
  confirm,
  changed,
}: {
  current: boolean;
  confirmed: boolean;
  onConfirmed: (confirmed: boolean) => void;
  confirm: string;
  changed: string;
}) {
  return current ? (
    <label className="check-field">
      <input type="checkbox" checked={confirmed} onChange={(event) => onConfirmed(event.target.checked)} />
      {confirm}
    </label>
  ) : (
    <p className="muted">{changed}</p>
  );
}

// Selecting a part of a result names it by its JSON pointer.
export type SelectPart = ((resultPath: string) => void) | null;

// Names a part of a result for a question.
export function PartButton({ onSelect, path }: { onSelect?: SelectPart; path: string }) {
  if (!onSelect) return null;
  return (
    <Button size="sm" variant="ghost" onClick={() => onSelect(path)}>
      {countingWords.selectPart}
    </Button>
  );
}
