// The workspace of an investigation item (counting, integers, sequences,
// probability): the item read once per version, its view as stored with
// what waits to be sent over it, its operations run on channels of their
// own, and the frame every such workspace shows — the item's heading, the
// lens tabs over the domain's lenses, the shared group it draws on, a claim
// checked by the service, results kept in Working. Each domain fills the
// frame with what is its own: its lenses, its fields, its results.
import { useCallback, useState, type ReactNode } from 'react';
import { itemContext, selectionContext, type QuestionContext } from '../notebook/companion/question';
import { channelActions, domainItemView, useDomainItem } from '../notebook/document/domain-item';
import type { DomainViewState, ItemRef, ItemSummary, MathDocumentView } from '../notebook/document/types';
import { KeptSteps } from '../notebook/document/WorkingSteps';
import { useChannelResults, type ChannelResult } from '../notebook/latest-run';
import type { LatestRead } from '../notebook/latest-read';
import { useNotebook } from '../notebook/notebook-context';
import { isRecord, textOr } from '../notebook/service-values';
import { Button } from '../ui/button';
import { ChannelAnswer, GroupLink, ItemHeading, LensTabBar, useWork } from './parts';

// A request built from the student's fields, or the fault that stops it.
type Built = { ok: true; value: Record<string, unknown> } | { ok: false; error: string };

// What every investigation item is read with.
export interface InvestigationValue {
  contextId: string | null;
  notation: string;
  diagnostic: string | null;
  sources: readonly unknown[];
  dependenciesCurrent: boolean;
  ready: boolean;
  scalarScope: { scopeId: string; versionId: string } | null;
}

// The investigation domains by their view area (also their class names'
// prefix): where the document keeps their items' views, and the kind of a
// question about a selected part.
const AREAS = {
  counting: { views: (document: MathDocumentView) => document.counting, selectionKind: 'countingSelection' },
  integer: { views: (document: MathDocumentView) => document.integers, selectionKind: 'integerSelection' },
  sequence: { views: (document: MathDocumentView) => document.sequences, selectionKind: 'sequenceSelection' },
  probability: { views: (document: MathDocumentView) => document.probability, selectionKind: 'probabilitySelection' },
} satisfies Record<string, { views: (document: MathDocumentView) => DomainViewState; selectionKind: string }>;

export type InvestigationArea = keyof typeof AREAS;

// How a domain's items are read, viewed and calculated on.
export interface InvestigationDomain<T extends InvestigationValue, V extends { selection: Record<string, unknown> | null }> {
  area: InvestigationArea;
  profile: string;
  readItem: (answer: unknown) => T | null;
  readView: (stored: Record<string, unknown>, value: T | null) => V;
  // Operations run on the item's recorded context, where it has one.
  onContext: boolean;
}

// The item of one investigation workspace, its view and what acts on it.
export function useInvestigation<T extends InvestigationValue, V extends { selection: Record<string, unknown> | null }>(
  domain: InvestigationDomain<T, V>,
  document: MathDocumentView,
  item: ItemSummary,
) {
  const { controller, notebookId } = useNotebook();
  const baseDocumentId = document.document.id;
  const versionId = item.versionId;
  const ref: ItemRef = { itemId: item.itemId, versionId };
  const read = useDomainItem(controller, notebookId, item, baseDocumentId, domain.readItem);
  const value = read?.value ?? null;
  const { views, selectionKind } = AREAS[domain.area];
  const stored = domainItemView(views(document), item.itemId, controller.pendingView(notebookId, domain.area, item.itemId));
  const view = domain.readView(stored, value);
  const setView = (patch: Record<string, unknown>) => controller.editView(notebookId, domain.area, item.itemId, { itemView: patch });
  const results = useChannelResults(controller, notebookId, domain.profile, versionId);
  const { busy, failure, setFailure, work } = useWork();
  const [kept, setKept] = useState(false);
  const contextId = value?.contextId ?? null;

  // Runs one operation on a channel of its own, on the item (or `on`,
  // another item beside it) and, where the domain asks, its recorded context.
  const { calculate: run, current } = results;
  const runContext = domain.onContext ? contextId : null;
  const calculate = useCallback(
    (channel: string, args: Record<string, unknown>, on?: ItemRef) =>
      run(channel, { ...args, item: on ?? { itemId: item.itemId, versionId }, ...(runContext ? { contextId: runContext } : {}) }),
    [run, item.itemId, versionId, runContext],
  );
  // Runs a request built from the student's fields once it is sound (as
  // `args` of it); else the fault shows as the workspace's failure.
  const calculateBuilt = (
    channel: string,
    built: Built,
    args: (value: Record<string, unknown>) => Record<string, unknown> = (value) => value,
  ): built is Extract<Built, { ok: true }> => {
    if (!built.ok) {
      setFailure(built.error);
      return false;
    }
    setFailure(null);
    void calculate(channel, args(built.value));
    return true;
  };
  const { keep, selectIn } = channelActions(results, baseDocumentId, work, () => setKept(true), (selection) => setView({ selection }));
  // The cursor a channel's last window handed out for the next one.
  const nextCursor = (channel: string) => {
    const entry = current(channel);
    return isRecord(entry?.result) && isRecord(entry.result.nextCursor) ? entry.result.nextCursor : null;
  };
  const askContext: QuestionContext =
    view.selection && contextId ? selectionContext(selectionKind, ref, contextId, view.selection) : itemContext(ref, contextId ?? item.contextVersionId);

  return {
    controller,
    notebookId,
    baseDocumentId,
    item,
    ref,
    read,
    value,
    view,
    setView,
    results,
    current,
    calculate,
    calculateBuilt,
    keep,
    selectIn,
    nextCursor,
    busy,
    failure,
    setFailure,
    work,
    kept,
    setKept,
    ready: value?.ready === true,
    contextId,
    askContext,
    area: domain.area,
  };
}

export type Investigation = Pick<
  ReturnType<typeof useInvestigation>,
  'controller' | 'notebookId' | 'baseDocumentId' | 'item' | 'current' | 'keep' | 'busy' | 'failure' | 'setFailure' | 'work' | 'kept' | 'askContext' | 'area'
> & { read: LatestRead<InvestigationValue | null> | null; value: InvestigationValue | null };

// The words the frame shows, in the domain's own wording.
export interface InvestigationWords {
  branch: string;
  remove: string;
  showSourcePage: string;
  opening: string;
  requiresReader: string;
  olderVersion: string;
  views: string;
  lenses: Record<string, string>;
  openGroup: string;
  noConnections: string;
  claim: string;
  checkClaim?: string;
  kept: string;
  working: string;
  noWorking: string;
  keepInWorking: string;
}

type ItemBranch = Parameters<typeof ItemHeading>[0]['branch'];

// One channel's answer drawn by the domain, with its failure line and
// "Keep in Working".
export function InvestigationAnswer({
  investigation,
  channel,
  words,
  children,
}: {
  investigation: Investigation;
  channel: string;
  words: { keepInWorking: string };
  children: (entry: ChannelResult) => ReactNode;
}) {
  const { area, current, keep, busy } = investigation;
  return (
    <ChannelAnswer className={`${area}-result-block`} channel={channel} entry={current(channel)} keep={keep(channel)} busy={busy} keepLabel={words.keepInWorking}>
      {children}
    </ChannelAnswer>
  );
}

// The first and the next window of a listing, under its answer.
export function PageButtons({
  className,
  first,
  next,
  words,
  onFirst,
  onNext,
}: {
  className: string;
  // The window shown is not the first.
  first: boolean;
  // The service handed out a cursor for the next window.
  next: boolean;
  words: { firstPage: string; nextPage: string };
  onFirst: () => void;
  onNext: () => void;
}) {
  return (
    <div className={className}>
      {first ? (
        <Button size="sm" variant="ghost" onClick={onFirst}>
          {words.firstPage}
        </Button>
      ) : null}
      {next ? (
        <Button size="sm" variant="outline" onClick={onNext}>
          {words.nextPage}
        </Button>
      ) : null}
    </div>
  );
}

// A claim's verdict as the service judged it, carrying the value claimed;
// `note` follows it, such as why it could not be judged.
export function ClaimVerdict({ area, result, verdicts, note = null }: { area: InvestigationArea; result: Record<string, unknown>; verdicts: Record<string, string>; note?: string | null }) {
  const outcome = textOr(result.outcome, 'unavailable');
  const claim = isRecord(result.claim) ? result.claim : {};
  return (
    <p className={`${area}-claim-outcome`} data-outcome={outcome} data-value={textOr(claim.value)}>
      {verdicts[outcome] ?? outcome}
      {note ? <span className="muted"> · {note}</span> : null}
    </p>
  );
}

// What a kept step concluded: the result inside the kept answer, or the
// answer itself; `kinded` takes the inner value only when it names its kind.
export function keptResult(step: { conclusion: { value?: unknown } }, kinded = false): Record<string, unknown> | null {
  const value = isRecord(step.conclusion.value) ? step.conclusion.value : null;
  const inner = isRecord(value?.value) && (!kinded || typeof value.value.kind === 'string') ? value.value : null;
  return inner ?? value;
}

export interface InvestigationWorkspaceProps<L extends string> {
  investigation: Investigation;
  // The item's specification reads in this version.
  readable: boolean;
  branch: ItemBranch;
  words: InvestigationWords;
  // The domain's own actions in the heading.
  actions?: ReactNode;
  // Above the lens tabs.
  head?: ReactNode;
  lenses: readonly L[];
  lens: L;
  onLens: (lens: L) => void;
  // The lens shown, as the domain draws it; the connections lens is the frame's.
  children: ReactNode;
  // The claim's fields and its check, while a claim is offered.
  claim?: { fields: ReactNode; onCheck: () => void; answer: ReactNode } | null;
  // Under the kept note.
  foot?: ReactNode;
  // The kept steps, while they are shown, and the value each shows.
  working: { shown: boolean; latexOf: (step: { conclusion: { value?: unknown } }) => string | null };
  // The domain's editor and study dialogs.
  dialogs?: ReactNode;
}

export function InvestigationWorkspace<L extends string>({
  investigation,
  readable,
  branch,
  words,
  actions,
  head,
  lenses,
  lens,
  onLens,
  children,
  claim,
  foot,
  working,
  dialogs,
}: InvestigationWorkspaceProps<L>) {
  const { controller, notebookId, baseDocumentId, item, read, value, area, busy, work, kept, setFailure, askContext } = investigation;
  return (
    <article className={`${area}-workspace`} aria-busy={!read}>
      <ItemHeading item={item} read={read} readable={readable} failure={investigation.failure} baseDocumentId={baseDocumentId} branch={branch} ask={askContext} busy={busy} work={work} words={words}>
        {actions}
      </ItemHeading>
      {value && readable ? (
        <>
          {head}
          <LensTabBar label={words.views} lenses={lenses} lens={lens} names={words.lenses} onLens={onLens} />
          <div role="tabpanel" className={`lens-panel ${area}-lens`} data-lens={lens}>
            {children}
            {lens === 'connections' ? (
              <GroupLink
                scopeId={value.scalarScope?.scopeId ?? null}
                label={words.openGroup}
                none={words.noConnections}
                onOpen={(scopeId) => void work(() => controller.mutateFor(notebookId, 'set_algebra_view', { selection: { scopeId } }, true))}
              />
            ) : null}
          </div>
          {claim ? (
            <section className={`${area}-claim`} aria-label={words.claim}>
              <p className="nb-eyebrow">{words.claim}</p>
              {claim.fields}
              <Button size="sm" variant="outline" onClick={claim.onCheck}>
                {words.checkClaim}
              </Button>
              {claim.answer}
            </section>
          ) : null}
          {kept ? <p className="muted">{words.kept}</p> : null}
          {foot}
          {working.shown ? (
            <KeptSteps
              documentId={baseDocumentId}
              members={new Set([item.itemId])}
              latexOf={working.latexOf}
              className={`${area}-working`}
              heading={words.working}
              empty={words.noWorking}
              busy={busy}
              onRemove={(stepId) => void work(() => controller.mutateFor(notebookId, 'remove_working_step', { stepId, baseDocumentId }, true))}
              onFailure={setFailure}
            />
          ) : null}
        </>
      ) : null}
      {dialogs}
    </article>
  );
}
