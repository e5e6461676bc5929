// The workspace of a connected group: its members and systems, the shared
// context, the operations of the connected catalogue on the selected member
// or system, the group's working, and its branch.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { errorText } from '../../texts/errors';
import { connectedWords as words } from '../../texts/connected-words';
import { companionWords, mathDocumentWords, workingWords } from '../../texts/notebook-words';
import { Button, busyControl, cn } from '../../ui/button';
import type { EditPayload } from '../../bridge';
import { newUuid } from '../../bridge/ids';
import type { NotebookController } from '../../notebook/controller/controller';
import { useLatestRead } from '../../notebook/latest-read';
import { useNotebook } from '../../notebook/notebook-context';
import { isRecord } from '../../notebook/service-values';
import { useAskAbout } from '../../notebook/companion/ask';
import { algebraItemContext, algebraSystemContext } from '../../notebook/companion/question';
import { editItem } from '../../notebook/document/commands';
import { DomainField } from '../../notebook/document/fields';
import { sendSelection } from '../../notebook/document/items';
import { barCommands, scopeIdOf, systemLabel } from '../../notebook/document/select';
import { KeptSteps } from '../../notebook/document/WorkingSteps';
import { type ItemRef, type ItemVersion, type MathDocumentView } from '../../notebook/document/types';
import {
  contextGivenValues,
  givableSymbols,
  givenFields,
  givenRational,
  initialTarget,
  offeredOperations,
  operationArguments,
  readCatalogue,
  storedOperationDraft,
  targetChoices,
  type CatalogueOperation,
  type OperationDraft,
  type ScopeRef,
  type SystemRef,
} from './model';
import { readGroup, type ConnectedGroup, type GroupContext } from '../../workspace-parts/group';
import { OperationPanel } from './operations';
import { FailureLine, useWork } from '../../workspace-parts/parts';
import { connectedResultLatex, symbolName } from './results';
import { SystemEditor } from './SystemEditor';
import './connected.css';

export interface ConnectedChoice {
  scopeId: string;
  itemId: string | null;
  systemId: string | null;
}

// Operations that solve record their step as a solution.
const SOLVING = new Set(['solve', 'solve_system', 'solve_inequality', 'solve_symbolic_linear']);

const textOf = (value: unknown): string | null => (typeof value === 'string' ? value : null);

// The group's current version and the system's, as the document lists them.
export function connectedRefs(document: MathDocumentView, choice: ConnectedChoice): { scope: ScopeRef | null; system: SystemRef | null; systems: SystemRef[] } {
  const entry = document.connected.groups.find((group) => scopeIdOf(group) === choice.scopeId);
  const versionId = textOf(entry?.ref.versionId) ?? textOf(entry?.ref.id);
  const scope = entry && versionId ? { scopeId: choice.scopeId, versionId } : null;
  const systems = document.connected.systems
    .filter((system) => textOf(system.scope?.scopeId) === choice.scopeId && typeof system.id === 'string')
    .map((system) => ({ systemId: system.systemId, versionId: system.id as string }));
  const system = systems.find((entry) => entry.systemId === choice.systemId) ?? null;
  return { scope, system, systems };
}

// Null while the group's version is read, and without a group to read.
function useGroup(controller: NotebookController, notebookId: string, scope: ScopeRef | null): { group: ConnectedGroup | null; failure: string | null } | null {
  const versionId = scope?.versionId ?? null;
  const scopeId = scope?.scopeId ?? null;
  // The read runs only under a key, and there is a key only with both ids.
  const read = useLatestRead(versionId && scopeId ? `${notebookId}:${scopeId}:${versionId}` : null, async () =>
    readGroup(await controller.call('read_algebra_scope', { notebookId, scope: { scopeId: scopeId!, versionId: versionId! } })),
  );
  return read ? { group: read.value, failure: read.failure } : null;
}

// A refused read of the catalogue offers no operations. One shared empty
// list, so that what depends on the catalogue does not run again at every
// drawing.
const NO_OPERATIONS: CatalogueOperation[] = [];

// The catalogue is the same for every group: read once per workspace.
function useCatalogue(controller: NotebookController): CatalogueOperation[] | null {
  const read = useLatestRead('algebra_definitions', async () => readCatalogue(await controller.call('algebra_definitions', {})));
  return read ? (read.value ?? NO_OPERATIONS) : null;
}

// Values typed and not yet applied are kept in the operation draft under
// the context they were typed against, so they survive a reload and never
// stand over values another change gave the group.
function ContextPanel({
  group,
  busy,
  typed,
  onTyped,
  onChange,
  onFailure,
}: {
  group: ConnectedGroup;
  busy: boolean;
  typed: unknown;
  onTyped: (fields: Record<string, string>) => void;
  onChange: (change: Record<string, unknown>) => void;
  onFailure: (text: string) => void;
}) {
  const context: GroupContext = group.context;
  const symbols = givableSymbols(group);
  const [fields, setShownFields] = useState<Record<string, string>>(() => {
    const stored = givenFields(context, symbols);
    const kept = isRecord(typed) ? typed : {};
    for (const key of Object.keys(stored)) if (typeof kept[key] === 'string') stored[key] = kept[key] as string;
    return stored;
  });
  const setFields = (next: Record<string, string>) => {
    setShownFields(next);
    onTyped(next);
  };
  const fixed = context.givenValues.filter((entry) => !givenRational(entry.value));
  const memberText = (ref: ItemRef) => group.members.find((member) => member.itemId === ref.itemId)?.authoredText ?? ref.itemId;
  const relations = group.members.filter(
    (member) => member.meaning?.payload?.kind === 'relation' && !context.assumptions.some((entry) => entry.itemId === member.itemId),
  );
  return (
    <section className="item-context connected-context" aria-label={words.sharedValues}>
      <DomainField value={context.domain} busy={busy} onChange={(domain) => onChange({ domain })} />
      <form
        className="item-values"
        onSubmit={(event) => {
          event.preventDefault();
          const read = contextGivenValues(context, fields);
          if (!read.ok) onFailure(read.error);
          else onChange({ givenValues: read.givenValues });
        }}
      >
        <p className="nb-eyebrow">{words.sharedValues}</p>
        {symbols
          .filter((symbol) => symbol.id in fields)
          .map((symbol) => (
            <label key={symbol.id} className="field">
              <span>{mathDocumentWords.givenSymbol(symbol.name)}</span>
              <input
                type="text"
                maxLength={256}
                placeholder={mathDocumentWords.unset}
                value={fields[symbol.id] ?? ''}
                onChange={(event) => setFields({ ...fields, [symbol.id]: event.target.value })}
              />
            </label>
          ))}
        {fixed.map((entry) => (
          <p key={entry.symbolId} className="muted">
            {words.givenReadOnly(symbolName(entry.symbolId))}
          </p>
        ))}
        <Button type="submit" size="sm" variant="outline" busy={busy}>
          {mathDocumentWords.applyValues}
        </Button>
      </form>
      <div className="item-assumptions">
        <p className="nb-eyebrow">{words.domainAndAssumptions}</p>
        <ul>
          {context.assumptions.map((ref) => (
            <li key={ref.itemId}>
              {memberText(ref)}{' '}
              <Button
                size="sm"
                variant="ghost"
                busy={busy}
                onClick={() => onChange({ assumptions: context.assumptions.filter((entry) => entry.itemId !== ref.itemId) })}
              >
                {mathDocumentWords.removeAssumptions}
              </Button>
            </li>
          ))}
        </ul>
        {relations.length > 0 ? (
          <select
            aria-label={workingWords.useAsAssumption}
            value=""
            {...busyControl(busy)}
            onChange={(event) => {
              const member = relations.find((entry) => entry.itemId === event.target.value);
              if (member) onChange({ assumptions: [...context.assumptions, { itemId: member.itemId, versionId: member.id }] });
            }}
          >
            <option value="">{workingWords.useAsAssumption}</option>
            {relations.map((member) => (
              <option key={member.itemId} value={member.itemId}>
                {member.authoredText}
              </option>
            ))}
          </select>
        ) : null}
      </div>
    </section>
  );
}

// A member or a system: chosen by its label, with its actions once chosen.
function ChoiceRow({
  label,
  selected,
  onChoose,
  actions,
}: {
  label: string;
  selected: boolean;
  onChoose: () => void;
  actions: { label: string; act: () => void; busy?: boolean }[];
}) {
  return (
    <li className={cn('connected-member', selected && 'connected-selected')}>
      <button type="button" className="connected-choice" aria-pressed={selected} onClick={onChoose}>
        {label}
      </button>
      {selected ? (
        <span className="item-actions">
          {actions.map((action) => (
            <Button key={action.label} size="sm" variant="ghost" busy={action.busy === true} onClick={action.act}>
              {action.label}
            </Button>
          ))}
        </span>
      ) : null}
    </li>
  );
}

export function ConnectedWorkspace({
  document,
  choice,
}: {
  document: MathDocumentView;
  choice: ConnectedChoice;
}) {
  const { controller, notebookId } = useNotebook();
  const askAbout = useAskAbout(controller);
  const { scope, system, systems } = connectedRefs(document, choice);
  const read = useGroup(controller, notebookId, scope);
  const catalogue = useCatalogue(controller);
  const group = read?.group ?? null;
  const { busy, failure, setFailure, work } = useWork();
  const [calculating, setCalculating] = useState(false);
  const [answer, setAnswer] = useState<{ key: string; value: unknown; request: Record<string, unknown> } | null>(null);
  const [editingSystem, setEditingSystem] = useState(false);
  const running = useRef<{ requestId: string; count: number }>({ requestId: '', count: 0 });

  const member: ItemVersion | null = system ? null : (group?.members.find((entry) => entry.itemId === choice.itemId) ?? group?.members[0] ?? null);
  const memberRef: ItemRef | null = member ? { itemId: member.itemId, versionId: member.id } : null;
  const target = useMemo(() => {
    if (!group) return null;
    const stored = storedOperationDraft(controller.viewOf(notebookId)?.mathDocument).targetSymbolId;
    return initialTarget(group.context.symbols, member, stored ?? group.context.targetSymbolId);
  }, [group, member, controller, notebookId]);
  const pending = controller.pendingView(notebookId, 'algebra', null)?.operationDraft;
  const draft: OperationDraft = {
    ...storedOperationDraft(controller.viewOf(notebookId)?.mathDocument),
    ...(isRecord(pending) ? (pending as OperationDraft) : {}),
  };
  const offered = catalogue ? offeredOperations(catalogue, system !== null) : [];
  const opening = system ? 'solve_system' : 'resolve';
  const shownDraft: OperationDraft = {
    ...draft,
    operation: offered.some((operation) => operation.id === draft.operation) ? draft.operation : opening,
    targetSymbolId: draft.targetSymbolId && targetChoices(group?.context.symbols ?? [], member).some((symbol) => symbol.id === draft.targetSymbolId) ? draft.targetSymbolId : (target ?? undefined),
  };
  // What the shown answer belongs to: a new version or selection drops it.
  const selectionKey = `${group?.ref.versionId ?? ''}:${memberRef?.versionId ?? ''}:${system?.versionId ?? ''}`;

  const calculate = useCallback(
    async (operation: CatalogueOperation, args: Record<string, unknown>) => {
      if (!group) return;
      const previous = running.current.requestId;
      if (previous) void controller.call('cancel_request', { notebookId, requestId: previous }).catch(() => {});
      const requestId = newUuid();
      const count = running.current.count + 1;
      running.current = { requestId, count };
      const request: Record<string, unknown> = {
        scope: group.ref,
        operation: { id: operation.id, version: operation.version },
        arguments: args,
      };
      if (system) request.system = system;
      else if (memberRef) request.item = memberRef;
      setCalculating(true);
      setFailure(null);
      try {
        const value = await controller.call('run_math_operation', { notebookId, requestId, ...request });
        if (running.current.count === count) setAnswer({ key: selectionKey, value, request });
      } catch (refusal) {
        if (running.current.count === count) setFailure(errorText(refusal));
      } finally {
        if (running.current.count === count) {
          running.current = { requestId: '', count };
          setCalculating(false);
        }
      }
    },
    // The member and system are named by the selection key.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [controller, notebookId, group, selectionKey],
  );

  // On opening, and whenever the group or selection changes: resolve the
  // member, or solve the system.
  useEffect(() => {
    if (!group || !catalogue) return;
    const operation = catalogue.find((entry) => entry.id === opening);
    if (operation) void calculate(operation, {});
  }, [group, catalogue, opening, calculate]);

  // The running request ends with the workspace.
  useEffect(
    () => () => {
      const { requestId } = running.current;
      if (requestId) void controller.call('cancel_request', { notebookId, requestId }).catch(() => {});
    },
    [controller, notebookId],
  );

  const baseDocumentId = document.document.id;
  const changeContext = (change: Record<string, unknown>) =>
    void work(() => controller.mutateFor(notebookId, 'set_algebra_context', { baseDocumentId, scope: group?.ref, ...change }, true));

  const onCalculate = () => {
    const operation = offered.find((entry) => entry.id === shownDraft.operation);
    if (!operation) return;
    const args = operationArguments(operation, shownDraft);
    if (!args.ok) {
      setFailure(args.error);
      return;
    }
    void calculate(operation, args.arguments);
  };

  const shownAnswer = answer && answer.key === selectionKey ? answer : null;
  const keep =
    shownAnswer && isRecord(shownAnswer.value) && isRecord(shownAnswer.value.result)
      ? () => {
          const operation = shownAnswer.request.operation as { id: string };
          const payload: EditPayload<'append_working_step'> = { baseDocumentId, ...shownAnswer.request };
          if (SOLVING.has(operation.id)) payload.relation = 'solves';
          void work(() => controller.mutateFor(notebookId, 'append_working_step', payload, true));
        }
      : null;

  const choose = (target: { itemId: string } | { systemId: string }) =>
    void sendSelection(
      controller,
      notebookId,
      barCommands('systemId' in target ? { kind: 'system', scopeId: choice.scopeId, systemId: target.systemId } : { kind: 'groupItem', scopeId: choice.scopeId, itemId: target.itemId }),
    ).catch((refusal) => setFailure(errorText(refusal)));

  const shownFailure = failure ?? read?.failure ?? null;
  const symbols = group?.context.symbols ?? [];
  const labelOf = (ref: SystemRef, index: number) => {
    const entry = document.connected.systems.find((candidate) => candidate.systemId === ref.systemId);
    return entry ? systemLabel(entry, index) : '';
  };

  return (
    <article className="connected-workspace" aria-busy={!group}>
      <header className="item-header">
        <h1 className="stage-expression">{group?.title ?? ''}</h1>
      </header>
      <FailureLine text={shownFailure} />
      {!read ? <p className="muted">{words.openingGroup}</p> : null}
      {group ? (
        <>
          {!group.dependenciesCurrent ? <p className="muted">{words.olderVersion}</p> : null}
          <section className="connected-members" aria-label={words.members}>
            <p className="nb-eyebrow">{words.members}</p>
            <ul>
              {group.members.map((entry) => {
                const ref = { itemId: entry.itemId, versionId: entry.id };
                return (
                  <ChoiceRow
                    key={entry.itemId}
                    label={entry.authoredText}
                    selected={entry.itemId === member?.itemId}
                    onChoose={() => choose({ itemId: entry.itemId })}
                    actions={[
                      { label: mathDocumentWords.edit, busy, act: () => void work(() => editItem(controller, notebookId, ref, entry.authoredText)) },
                      {
                        label: mathDocumentWords.removeItem,
                        busy,
                        act: () => void work(() => controller.mutateFor(notebookId, 'remove_math_item', { item: ref, baseDocumentId, scope: group.ref }, true)),
                      },
                      { label: companionWords.askAboutItem, act: () => askAbout(algebraItemContext(group.ref, ref)) },
                    ]}
                  />
                );
              })}
            </ul>
          </section>
          <section className="connected-systems" aria-label={words.systems}>
            <p className="nb-eyebrow">{words.systems}</p>
            <ul>
              {systems.map((ref, index) => (
                <ChoiceRow
                  key={ref.systemId}
                  label={labelOf(ref, index)}
                  selected={ref.systemId === system?.systemId}
                  onChoose={() => choose({ systemId: ref.systemId })}
                  actions={[
                    {
                      label: words.removeSystem,
                      busy,
                      act: () => void work(() => controller.mutateFor(notebookId, 'remove_algebra_system', { baseDocumentId, system: ref }, true)),
                    },
                    { label: words.askAboutSystem, act: () => askAbout(algebraSystemContext(ref)) },
                  ]}
                />
              ))}
            </ul>
            <Button size="sm" variant="outline" aria-expanded={editingSystem} onClick={() => setEditingSystem(!editingSystem)}>
              {words.newSystem}
            </Button>
            {editingSystem ? (
              <SystemEditor key={group.ref.versionId} group={group} system={null} onDone={() => setEditingSystem(false)} />
            ) : null}
          </section>
          {catalogue ? (
            <OperationPanel
              operations={offered}
              draft={shownDraft}
              targets={targetChoices(symbols, member)}
              busy={calculating}
              answer={shownAnswer?.value ?? null}
              onDraft={(change) => controller.editView(notebookId, 'algebra', null, { operationDraft: change })}
              onCalculate={onCalculate}
              onKeep={keep}
            />
          ) : null}
          <ContextPanel
            key={group.context.id}
            group={group}
            busy={busy}
            typed={isRecord(draft.givens) ? draft.givens[group.context.id] : undefined}
            onTyped={(fields) => controller.editView(notebookId, 'algebra', null, { operationDraft: { givens: { [group.context.id]: fields } } })}
            onChange={changeContext}
            onFailure={setFailure}
          />
          <KeptSteps
            documentId={document.document.id}
            members={new Set(group.members.map((member) => member.itemId))}
            latexOf={(step) => connectedResultLatex(step.conclusion.value)}
            className="connected-working"
            heading={words.groupWorking}
            empty={words.noGroupWorking}
            busy={busy}
            onRemove={(stepId) => void work(() => controller.mutateFor(notebookId, 'remove_working_step', { stepId, baseDocumentId }, true))}
            onFailure={setFailure}
          />
          <section className="connected-branch">
            <p className="muted">{words.branchHint}</p>
            <Button
              size="sm"
              variant="outline"
              busy={busy}
              onClick={() => {
                const title = words.branchTitle(group.title);
                const payload: EditPayload<'branch_algebra_scope'> = { baseDocumentId, scope: group.ref };
                if ([...title].length <= 120) payload.title = title;
                void work(() => controller.mutateFor(notebookId, 'branch_algebra_scope', payload, true));
              }}
            >
              {words.branch}
            </Button>
          </section>
        </>
      ) : null}
    </article>
  );
}
