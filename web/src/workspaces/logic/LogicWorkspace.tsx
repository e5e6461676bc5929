// The workspace of an argument: its premises and goal, the proof written
// line by line in nested scopes and checked by the service, the truth table
// and the finite models. The proof is read at the version the document
// lists; every edit makes a new version, which is read and checked again.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useLatestRead } from '../../notebook/latest-read';
import { useLatestRun, type TrackedCommand } from '../../notebook/latest-run';
import { newUuid } from '../../bridge/ids';
import { logicPartsWords, logicWords as words } from '../../texts/logic-words';
import { Button, cn } from '../../ui/button';
import type { NotebookController } from '../../notebook/controller/controller';
import { useNotebook } from '../../notebook/notebook-context';
import { useAskAbout } from '../../notebook/companion/ask';
import { logicProofContext, logicStepContext } from '../../notebook/companion/question';
import { proofIdOf } from '../../notebook/document/select';
import { readMathDocument, type MathDocumentView } from '../../notebook/document/types';
import { isRecord, textOr } from '../../notebook/service-values';
import { FailureLine, useWork } from '../../workspace-parts/parts';
import {
  LENSES,
  answerForVersion,
  blockPath,
  checkOf,
  citables,
  currentBlockId,
  draftOfLine,
  emptyDraft,
  formulaOf,
  linesStatingGoal,
  lineAction,
  lineNumbers,
  moveAction,
  readDraft,
  readProof,
  refusalOf,
  ruleName,
  searchSentence,
  subproofChoices,
  truthGrid,
  truthSentence,
  verdicts,
  type LineDraft,
  type LogicLens,
  type ProofBlock,
  type ProofRead,
  type ProofRef,
  type RuleDefinition,
  type Verdict,
} from './model';
import { EvaluationView, ModelView } from './ModelView';
import { ModelEditor } from './ModelEditor';
import { AttachedModels, modelNames, SavedModels, useSavedModels, type ModelPage } from './SavedModels';
import { CheckOfVersion, ProofVersions } from './ProofVersions';
import { SignatureView } from './MeaningView';
import { useProfileRules } from './profile';
import './logic.css';

export interface LogicWorkspaceProps {
  document: MathDocumentView;
  proofId: string;
}

// The version of the proof that the document lists, or null.
export function currentProofRef(document: MathDocumentView | null, proofId: string): ProofRef | null {
  const entry = document?.logic.proofs.find((proof) => proofIdOf(proof) === proofId);
  const versionId = entry?.versionId ?? (isRecord(entry?.ref) ? entry.ref.versionId : undefined);
  return typeof versionId === 'string' ? { proofId, versionId } : null;
}

// The stored view of this proof, with the pending patch laid over it.
function proofView(controller: NotebookController, notebookId: string, proofId: string): Record<string, unknown> {
  const document = controller.viewOf(notebookId)?.mathDocument as Record<string, unknown> | null | undefined;
  const logic = isRecord(document?.logic) ? document.logic : null;
  const state = isRecord(logic?.viewState) ? logic.viewState : {};
  const proofs = isRecord(state.proofs) ? state.proofs : {};
  const stored = isRecord(proofs[proofId]) ? proofs[proofId] : {};
  return { ...stored, ...(controller.pendingView(notebookId, 'logic', proofId) ?? {}) };
}

// The newest read of the proof, with the version it was read at: it stays
// while the next version, or the same one again, is read.
function useProof(controller: NotebookController, notebookId: string, ref: ProofRef | null, generation: number) {
  const proofId = ref?.proofId ?? null;
  const versionId = ref?.versionId ?? null;
  const read = useLatestRead(proofId && versionId ? `${notebookId}:${proofId}:${versionId}:${generation}` : null, async () =>
    readProof(await controller.call('read_logic_proof', { notebookId, proofRef: { proofId, versionId } })),
  );
  const last = useRef<{ versionId: string; value: ProofRead | null; failure: string | null } | null>(null);
  if (read && versionId) last.current = { versionId, value: read.value, failure: read.failure };
  return last.current;
}

// Runs the service's computations on the proof, one at a time (see
// useLatestRun); each is also a command of its own, with a new command id.
export function useRuns(controller: NotebookController, notebookId: string) {
  const { run, cancel } = useLatestRun(controller, notebookId);
  const runCommand = useCallback(
    (command: TrackedCommand, args: Record<string, unknown>) => run(command, { commandId: newUuid(), ...args }),
    [run],
  );
  return { run: runCommand, cancel };
}

function verdictText(verdict: Verdict | undefined): string {
  if (!verdict) return words.lineUnchecked;
  if (verdict.outcome === 'established') return words.lineChecked;
  return verdict.message ?? words.lineUnchecked;
}

interface LineActions {
  busy: boolean;
  onRevise: (stepId: string) => void;
  onEdit: (action: Record<string, unknown>, check: boolean) => void;
  onAsk: (stepId: string) => void;
  onEnter: (blockId: string) => void;
}

function BlockView({
  read,
  block,
  parent,
  numbers,
  checks,
  current,
  actions,
}: {
  read: ProofRead;
  block: ProofBlock;
  parent: ProofBlock | null;
  numbers: Map<string, number>;
  checks: Map<string, Verdict>;
  current: string;
  actions: LineActions;
}) {
  const { busy, onRevise, onEdit, onAsk, onEnter } = actions;
  const statingGoal = parent ? new Set<string>() : linesStatingGoal(read, (stepId) => checks.get(stepId)?.outcome === 'established');
  const moves = (entryId: string) => (
    <>
      {(
        [
          [-1, words.moveUp],
          [1, words.moveDown],
        ] as const
      ).map(([by, label]) => {
        const action = moveAction(block, entryId, by);
        return (
          <Button key={by} size="sm" variant="ghost" busy={busy} disabled={!action} onClick={() => action && onEdit(action, true)}>
            {label}
          </Button>
        );
      })}
    </>
  );
  return (
    <section className={cn('logic-block', block.id === current && 'logic-current')} data-block-id={block.id} data-kind={block.kind}>
      {parent ? (
        <header className="logic-block-header">
          <span className="nb-eyebrow">{words.scopeKinds[block.kind] ?? block.kind}</span>{' '}
          {block.assumption ? <code>{formulaOf(read, block.assumption)}</code> : null}{' '}
          {isRecord(block.parameter) ? <code>{textOr(block.parameter.displayName, textOr(block.parameter.id))}</code> : null}
          <Button size="sm" variant="ghost" busy={busy} disabled={block.id === current} onClick={() => onEnter(block.id)}>
            {words.enterScope}
          </Button>
          {moves(block.id)}
          <Button size="sm" variant="ghost" busy={busy} onClick={() => onEdit({ kind: 'removeBlock', blockId: parent.id, entryId: block.id }, true)}>
            {words.removeScope}
          </Button>
        </header>
      ) : null}
      <ol className="logic-lines">
        {block.entries.map((entry) => {
          if (typeof entry !== 'string') {
            return (
              <li key={entry.id}>
                <BlockView read={read} block={entry} parent={block} numbers={numbers} checks={checks} current={current} actions={actions} />
              </li>
            );
          }
          const step = read.steps.get(entry);
          const verdict = checks.get(entry);
          const wrong = verdict !== undefined && verdict.outcome !== 'established';
          return (
            <li key={entry} className={cn('logic-line', wrong && 'logic-wrong')} data-step-id={entry}>
              <span className="logic-number">{numbers.get(entry)}</span> <code className="logic-formula">{formulaOf(read, step?.conclusion ?? null)}</code>{' '}
              <span className="muted">{step ? ruleName(read.rules, step.ruleId) : null}</span>
              {read.goalStepId === entry ? <span className="logic-goal-mark"> {words.isGoal}</span> : null}
              <p className={cn('logic-verdict', wrong ? 'foundation-error' : 'muted')}>{verdictText(verdict)}</p>
              <Button size="sm" variant="ghost" busy={busy} onClick={() => onRevise(entry)}>
                {words.revise}
              </Button>
              <Button size="sm" variant="ghost" busy={busy} onClick={() => onEdit({ kind: 'removeLine', blockId: block.id, entryId: entry }, true)}>
                {words.remove}
              </Button>
              {moves(entry)}
              {statingGoal.has(entry) ? <p className="logic-states-goal">{words.statesGoal}</p> : null}
              {!parent && read.goalStepId !== entry ? (
                <Button size="sm" variant={statingGoal.has(entry) ? 'outline' : 'ghost'} busy={busy} onClick={() => onEdit({ kind: 'chooseGoal', stepId: entry }, true)}>
                  {words.chooseGoal}
                </Button>
              ) : null}
              <Button size="sm" variant="ghost" onClick={() => onAsk(entry)}>
                {words.askAbout}
              </Button>
            </li>
          );
        })}
      </ol>
      {block.entries.length === 0 && !parent ? <p className="muted">{words.noLines}</p> : null}
    </section>
  );
}

function LineForm({
  read,
  blockId,
  draft,
  busy,
  onDraft,
  onSubmit,
}: {
  read: ProofRead;
  blockId: string;
  draft: LineDraft;
  busy: boolean;
  onDraft: (draft: LineDraft) => void;
  onSubmit: () => void;
}) {
  const rule = read.rules.find((entry) => entry.id === draft.rule);
  const cited = citables(read, blockId);
  const scopes = subproofChoices(read, blockId);
  const numbers = lineNumbers(read.root);
  const set = (patch: Partial<LineDraft>) => onDraft({ ...draft, ...patch });
  // Each citation place of the rule picks one citable formula.
  const slots = Array.from({ length: rule?.citations ?? 0 }, (_, index) => index);
  const subproofSlots = Array.from({ length: rule?.subproofs ?? 0 }, (_, index) => index);
  const choose = (list: string[], index: number, value: string) => {
    const next = [...list];
    next[index] = value;
    return next.slice(0, Math.max(next.length, index + 1)).map((entry) => entry ?? '');
  };
  return (
    <form
      className="logic-line-form"
      aria-label={draft.revising ? words.reviseLine : words.addLine}
      onSubmit={(event) => {
        event.preventDefault();
        onSubmit();
      }}
    >
      <label className="field">
        <span>{words.conclusion}</span>
        <input type="text" maxLength={2000} value={draft.conclusion} onChange={(event) => set({ conclusion: event.target.value })} />
      </label>
      <label className="field">
        <span>{words.rule}</span>
        <select value={draft.rule} onChange={(event) => set({ rule: event.target.value })}>
          {rule ? null : <option value={draft.rule}>{draft.rule}</option>}
          {read.rules.map((entry) => (
            <option key={entry.id} value={entry.id}>
              {entry.label || entry.id}
            </option>
          ))}
        </select>
      </label>
      {slots.map((index) => (
        <label key={index} className="field">
          <span>
            {words.citations} {index + 1}
          </span>
          <select value={draft.citations[index] ?? ''} onChange={(event) => set({ citations: choose(draft.citations, index, event.target.value) })}>
            <option value="" />
            {cited.map((entry) => (
              <option key={entry.key} value={entry.key}>
                {entry.label}
              </option>
            ))}
          </select>
        </label>
      ))}
      {subproofSlots.map((index) => (
        <label key={index} className="field">
          <span>
            {words.subproofs} {index + 1}
          </span>
          <select value={draft.subproofs[index] ?? ''} onChange={(event) => set({ subproofs: choose(draft.subproofs, index, event.target.value) })}>
            <option value="" />
            {scopes.map((entry) => (
              <option key={entry.blockId} value={entry.blockId}>
                {words.scopeKinds[entry.kind] ?? entry.kind}
                {entry.conclusionStepId ? ` → ${numbers.get(entry.conclusionStepId)}` : ''}
              </option>
            ))}
          </select>
        </label>
      ))}
      {rule?.required.includes('term') ? (
        <label className="field">
          <span>{words.term}</span>
          <input type="text" value={draft.term} onChange={(event) => set({ term: event.target.value })} />
        </label>
      ) : null}
      {rule?.required.includes('parameterId') ? (
        <label className="field">
          <span>{words.parameterId}</span>
          <input type="text" value={draft.parameterId} onChange={(event) => set({ parameterId: event.target.value })} />
        </label>
      ) : null}
      {rule?.required.includes('occurrences') ? (
        <>
          <label className="field">
            <span>{words.occurrences}</span>
            <input type="text" title={words.occurrencesHint} value={draft.occurrences} onChange={(event) => set({ occurrences: event.target.value })} />
          </label>
          <label className="field">
            <span>{words.direction}</span>
            <select value={draft.direction} onChange={(event) => set({ direction: event.target.value })}>
              {Object.entries(words.directions).map(([value, label]) => (
                <option key={value} value={value}>
                  {label}
                </option>
              ))}
            </select>
          </label>
        </>
      ) : null}
      <Button type="submit" size="sm" busy={busy}>
        {draft.revising ? words.reviseLine : words.addLine}
      </Button>
      {draft.revising ? (
        <Button size="sm" variant="ghost" onClick={() => onDraft(emptyDraft(draft.rule))}>
          {words.stopRevising}
        </Button>
      ) : null}
    </form>
  );
}

// Opens a scope: a temporary assumption (its formula), an arbitrary object
// (its name) or an existential witness (its name and the formula it meets).
function ScopeForm({ busy, onOpen }: { busy: boolean; onOpen: (fields: { blockKind: string; parameter?: string; assumption?: string }) => void }) {
  const [kind, setKind] = useState('assumption');
  const [parameter, setParameter] = useState('');
  const [assumption, setAssumption] = useState('');
  const named = kind !== 'assumption';
  const assumes = kind !== 'arbitrary';
  return (
    <form
      className="logic-scope-form"
      aria-label={words.openScope}
      onSubmit={(event) => {
        event.preventDefault();
        onOpen({ blockKind: kind, ...(named ? { parameter: parameter.trim() } : {}), ...(assumes ? { assumption: assumption.trim() } : {}) });
        setParameter('');
        setAssumption('');
      }}
    >
      <label className="field">
        <span>{words.scopeKind}</span>
        <select value={kind} onChange={(event) => setKind(event.target.value)}>
          {['assumption', 'arbitrary', 'existential'].map((entry) => (
            <option key={entry} value={entry}>
              {words.scopeKinds[entry]}
            </option>
          ))}
        </select>
      </label>
      {named ? (
        <label className="field">
          <span>{words.parameter}</span>
          <input type="text" value={parameter} onChange={(event) => setParameter(event.target.value)} />
        </label>
      ) : null}
      {assumes ? (
        <label className="field">
          <span>{words.assumption}</span>
          <input type="text" value={assumption} onChange={(event) => setAssumption(event.target.value)} />
        </label>
      ) : null}
      <Button type="submit" size="sm" variant="outline" busy={busy}>
        {words.openScope}
      </Button>
    </form>
  );
}

export function TruthTable({ result }: { result: unknown }) {
  const grid = truthGrid(result);
  if (!grid || grid.labels.length === 0) return null;
  return (
    <table className="logic-truth-table">
      <thead>
        <tr>
          {grid.labels.map((label, index) => (
            <th key={index} data-role={grid.roles[index] ?? undefined}>
              <code>{label}</code>
            </th>
          ))}
        </tr>
      </thead>
      <tbody>
        {grid.rows.map((row, index) => (
          <tr key={index}>
            {row.map((value, column) => (
              <td key={column} data-role={grid.roles[column] ?? undefined}>
                {value ? 'T' : 'F'}
              </td>
            ))}
          </tr>
        ))}
      </tbody>
    </table>
  );
}

// The answer of one run, kept with the proof version it was asked for.
interface RunAnswer {
  versionId: string;
  operation: string;
  answer: Record<string, unknown>;
}

function ModelsLens({
  read,
  answer,
  busy,
  onFind,
  onEvaluate,
  onSave,
  onAttach,
  onEvaluateSaved,
  onShow,
  shownModel,
  saved,
  onMore,
}: {
  read: ProofRead;
  answer: RunAnswer | null;
  busy: boolean;
  onFind: () => void;
  onEvaluate: (interpretation: unknown) => void;
  onSave: (interpretation: unknown) => void;
  onAttach: (modelRef: Record<string, unknown>) => void;
  onEvaluateSaved: (modelRef: Record<string, unknown>) => void;
  onShow: (versionId: string) => void;
  shownModel: { versionId: string; model: unknown } | null;
  saved: ModelPage;
  onMore: () => void;
}) {
  // The model the editor starts from: none, or one shown here.
  const [seed, setSeed] = useState<unknown>(null);
  const result = answer && isRecord(answer.answer.result) ? answer.answer.result : null;
  const found = answer?.operation === 'find_countermodel' && result && isRecord(result.model) ? result.model : null;
  // The service keeps every model a search finds; saving it again would
  // list the same interpretation twice.
  const foundKept = found !== null && isRecord(result?.modelRef);
  const attached = new Set(read.models.filter(isRecord).map((model) => textOr(model.versionId)));
  return (
    <section className="logic-models" aria-label={words.lenses.models}>
      <Button size="sm" variant="outline" busy={busy} onClick={onFind}>
        {words.findCountermodel}
      </Button>
      {answer?.operation === 'find_countermodel' ? <p className="logic-sentence">{searchSentence(result)}</p> : null}
      {found ? (
        <>
          <ModelView interpretation={found} symbols={read.symbols} />
          <Button size="sm" variant="ghost" onClick={() => setSeed(found)}>
            {logicPartsWords.editModel}
          </Button>
          {foundKept ? (
            <p className="muted">{words.modelKept}</p>
          ) : (
            <Button size="sm" variant="outline" busy={busy} onClick={() => onSave(found)}>
              {words.saveModel}
            </Button>
          )}
        </>
      ) : null}
      <ModelEditor symbols={read.symbols} seed={seed} busy={busy} onEvaluate={onEvaluate} onSave={onSave} />
      {answer?.operation === 'evaluate_model' && result ? <EvaluationView evaluation={result} /> : null}
      <AttachedModels refs={read.models} names={modelNames(saved)} busy={busy} shown={shownModel} symbols={read.symbols} onShow={onShow} onEvaluate={onEvaluateSaved} />
      <SavedModels
        page={saved}
        busy={busy}
        attached={attached}
        shown={shownModel}
        symbols={read.symbols}
        onMore={onMore}
        onShow={onShow}
        onEvaluate={onEvaluateSaved}
        onAttach={onAttach}
      />
    </section>
  );
}

// The rules come from the profile once it is fetched; until then, from the
// copy the proof read carries.
function withProfileRules(proof: ProofRead | null, rules: readonly RuleDefinition[]): ProofRead | null {
  return proof && rules.length > 0 ? { ...proof, rules: [...rules] } : proof;
}

export function LogicWorkspace({ document, proofId }: LogicWorkspaceProps) {
  const { controller, notebookId } = useNotebook();
  const askAbout = useAskAbout(controller);
  const ref = currentProofRef(document, proofId);
  const [generation, setGeneration] = useState(0);
  const read = useProof(controller, notebookId, ref, generation);
  const profileRules = useProfileRules(controller);
  const proof = withProfileRules(read && read.versionId === ref?.versionId ? read.value : null, profileRules);
  const { busy, failure, setFailure, work } = useWork();
  const checks = useRuns(controller, notebookId);
  const operations = useRuns(controller, notebookId);
  const [checked, setChecked] = useState<{ versionId: string; check: Record<string, unknown> } | null>(null);
  const [answer, setAnswer] = useState<RunAnswer | null>(null);
  const [shownModel, setShownModel] = useState<{ versionId: string; model: unknown } | null>(null);
  const view = proofView(controller, notebookId, proofId);
  const [draft, setDraftState] = useState<LineDraft>(() => readDraft(view.draft));
  const baseDocumentId = document.document.id;

  const lens: LogicLens = (LENSES as readonly string[]).includes(textOr(view.lens)) ? (view.lens as LogicLens) : 'working';
  const storedProofs = proof && isRecord(proof.viewState.proofs) ? proof.viewState.proofs : {};
  const storedBlock = isRecord(storedProofs[proofId]) ? textOr(storedProofs[proofId].blockId) : '';
  const blockId = proof ? currentBlockId(proof.root, textOr(view.blockId) || null, storedBlock || null) : '';
  const editView = (patch: Record<string, unknown>) => controller.editView(notebookId, 'logic', proofId, patch);
  const setDraft = (next: LineDraft) => {
    setDraftState(next);
    editView({ draft: next });
  };

  // The proof with the newest check of its own version laid over the stored one.
  const shown = proof && checked && checked.versionId === proof.ref.versionId ? { ...proof, check: checked.check } : proof;
  const lineChecks = shown ? verdicts(shown) : new Map<string, Verdict>();
  const check = shown ? checkOf(shown.check, shown.ref) : null;

  const runCheck = async (proofRef: ProofRef) => {
    const reply = await checks.run('check_logic_proof', { proofRef, operation: { id: 'check_proof', version: 1 } });
    // An answer for another proof version is dropped.
    if (!reply || !answerForVersion(reply, proofRef)) return;
    setChecked({ versionId: proofRef.versionId, check: reply });
    const reason = refusalOf(reply);
    if (reason) setFailure(reason);
  };

  // Answers whether the edit was admitted; a refused one leaves its reason
  // in the failure line.
  const edit = async (action: Record<string, unknown>, thenCheck: boolean): Promise<boolean> => {
    let admitted = false;
    await work(async () => {
      if (!ref) return;
      checks.cancel();
      await controller.mutateFor(notebookId, 'edit_logic_proof', { baseDocumentId, proofRef: ref, action }, true);
      admitted = true;
      const next = currentProofRef(readMathDocument(controller.viewOf(notebookId)?.mathDocument), proofId);
      if (!next || next.versionId === ref.versionId) setGeneration((value) => value + 1);
      if (thenCheck && next) await runCheck(next);
    });
    return admitted;
  };

  const submitLine = () => {
    if (!proof) return;
    const built = lineAction(proof, draft, blockId);
    if (!built.ok) {
      setFailure(built.message);
      return;
    }
    void edit(built.value, true).then((admitted) => admitted && setDraft(emptyDraft(draft.rule)));
  };

  const runOperation = (operation: string, extra: Record<string, unknown> = {}) =>
    work(async () => {
      if (!proof) return;
      const reply = await operations.run('run_math_operation', { proofRef: proof.ref, operation: { id: operation, version: 1 }, ...extra });
      if (!reply || !answerForVersion(reply, proof.ref)) return;
      // A refused run has no result to show, only its reason.
      const reason = refusalOf(reply);
      if (reason) {
        setFailure(reason);
        return;
      }
      setAnswer({ versionId: proof.ref.versionId, operation, answer: reply });
      if (isRecord(reply.result) && isRecord(reply.result.modelRef)) await listModels();
    });

  const contextVersionId = (() => {
    const entry = document.logic.proofs.find((candidate) => proofIdOf(candidate) === proofId);
    return typeof entry?.contextVersionId === 'string' ? entry.contextVersionId : null;
  })();

  const { page: saved, reload: listModels, more: moreModels } = useSavedModels(controller, notebookId, setFailure);
  useEffect(() => {
    if (lens === 'models') void listModels();
  }, [lens, listModels]);

  const shownAnswer = answer && answer.versionId === proof?.ref.versionId ? answer : null;
  const numbers = proof ? lineNumbers(proof.root) : new Map<string, number>();
  const path = proof ? (blockPath(proof.root, blockId) ?? [proof.root]) : [];
  const scope = path.at(-1);

  return (
    <article className="logic-workspace" aria-busy={!proof} data-proof-id={proofId}>
      <header className="item-header">
        <h1 className="stage-expression">{proof?.title ?? ''}</h1>
        <Button size="sm" variant="ghost" disabled={!ref} onClick={() => ref && askAbout(logicProofContext(ref))}>
          {words.askAbout}
        </Button>
        <Button
          size="sm"
          variant="ghost"
          busy={busy} disabled={!ref}
          onClick={() => void work(() => (ref ? controller.mutateFor(notebookId, 'remove_logic_proof', { baseDocumentId, proofRef: ref }, true) : Promise.resolve()))}
        >
          {words.removeArgument}
        </Button>
      </header>
      <FailureLine text={failure ?? (read && read.versionId === ref?.versionId ? read.failure : null)} />
      {!proof && !read?.failure ? <p className="muted">{words.opening}</p> : null}
      {shown ? (
        <>
          {!shown.dependenciesCurrent ? <p className="muted">{words.olderVersion}</p> : null}
          <div className="logic-lenses" role="tablist">
            {LENSES.map((entry) => (
              <Button key={entry} role="tab" size="sm" variant={entry === lens ? 'secondary' : 'ghost'} aria-selected={entry === lens} onClick={() => editView({ lens: entry })}>
                {words.lenses[entry]}
              </Button>
            ))}
          </div>
          {lens === 'meaning' ? (
            <section className="logic-meaning" aria-label={words.lenses.meaning}>
              <SignatureView symbols={shown.symbols} />
              <ol>
                {shown.premises.map((premise, index) => (
                  <li key={premise.versionId}>{words.premiseLabel(index + 1, formulaOf(shown, premise))}</li>
                ))}
              </ol>
              {shown.goal ? (
                <p>
                  {words.goal}: <code>{formulaOf(shown, shown.goal)}</code>
                </p>
              ) : null}
            </section>
          ) : null}
          {lens === 'working' ? (
            <section className="logic-working" aria-label={words.lenses.working}>
              {shown.goal ? (
                <p>
                  {words.goal}: <code>{formulaOf(shown, shown.goal)}</code>
                </p>
              ) : null}
              {check?.outcome === 'complete' ? <p className="logic-complete">{words.complete}</p> : null}
              {check?.outcome === 'incomplete' && shown.goal && shown.goalStepId === null ? <p className="logic-goal-unchosen">{words.goalNotChosen}</p> : null}
              <CheckOfVersion read={shown} />
              <BlockView
                read={shown}
                block={shown.root}
                parent={null}
                numbers={numbers}
                checks={lineChecks}
                current={blockId}
                actions={{
                  busy,
                  onRevise: (stepId) => setDraft(draftOfLine(shown, stepId)),
                  onEdit: (action, thenCheck) => void edit(action, thenCheck),
                  onAsk: (stepId) => askAbout(logicStepContext(shown.ref, stepId)),
                  onEnter: (id) => editView({ blockId: id }),
                }}
              />
              <p className="muted logic-scope-line">
                {words.currentScope(words.scopeKinds[scope?.kind ?? 'root'] ?? '')}
                {scope && scope.id !== shown.root.id ? (
                  <Button size="sm" variant="ghost" onClick={() => editView({ blockId: shown.root.id })}>
                    {words.leaveScope}
                  </Button>
                ) : null}
              </p>
              <LineForm read={shown} blockId={blockId} draft={draft} busy={busy} onDraft={setDraft} onSubmit={submitLine} />
              <ScopeForm
                busy={busy}
                onOpen={(fields) => void edit({ kind: 'openBlock', blockId, ...fields }, false)}
              />
              <Button size="sm" variant="outline" busy={busy} onClick={() => void work(() => runCheck(shown.ref))}>
                {words.check}
              </Button>
              <ProofVersions key={shown.ref.versionId} read={shown} />
            </section>
          ) : null}
          {lens === 'truth' ? (
            <section className="logic-truth" aria-label={words.lenses.truth}>
              <Button size="sm" variant="outline" busy={busy} onClick={() => void runOperation('truth_table')}>
                {words.truthTable}
              </Button>
              {shownAnswer?.operation === 'truth_table' ? (
                <>
                  <p className="logic-sentence">{truthSentence(shownAnswer.answer.result)}</p>
                  <TruthTable result={shownAnswer.answer.result} />
                </>
              ) : null}
            </section>
          ) : null}
          {lens === 'models' ? (
            <ModelsLens
              read={shown}
              answer={shownAnswer}
              busy={busy}
              saved={saved}
              onMore={() => void moreModels()}
              onFind={() => void runOperation('find_countermodel')}
              onEvaluate={(interpretation) => void runOperation('evaluate_model', { interpretation })}
              onSave={(interpretation) =>
                void work(async () => {
                  const reply = await operations.run('save_logic_model', { proofRef: shown.ref, contextVersionId, interpretation });
                  if (reply) await listModels();
                })
              }
              onAttach={(modelRef) => void edit({ kind: 'attachModel', modelRef }, false)}
              onEvaluateSaved={(modelRef) => void runOperation('evaluate_model', { modelRef })}
              shownModel={shownModel}
              onShow={(versionId) =>
                void work(async () => {
                  const model = await controller.call('read_logic_model', { notebookId, versionId });
                  setShownModel({ versionId, model: isRecord(model) && 'interpretation' in model ? model.interpretation : model });
                })
              }
            />
          ) : null}
        </>
      ) : null}
    </article>
  );
}
