// The counting editor: a specification started from one of six starting
// points and edited pool by pool and choice by choice, its parameters
// each with a typed value or a symbol of a shared group, reviewed by the
// service and accepted once the review of exactly these fields is
// confirmed. The fields are kept as the counting view's review draft.
import { useRef, useState } from 'react';
import { MathText } from '../../math/MathText';
import { countingWords as words } from '../../texts/counting-words';
import { Button } from '../../ui/button';
import { useNotebook } from '../../notebook/notebook-context';
import { useStoredReviewDraft } from '../../notebook/document/domain-item';
import { canonicalKey, isRecord, textOrNull } from '../../notebook/service-values';
import type { MathDocumentView } from '../../notebook/document/types';
import { FailureLine, ReviewActions, ReviewConfirmation, TextField, useWork } from '../connected/parts';
import { GroupField, useGroupChoice, type GroupChoice } from '../connected/group-choice';
import { newUuid } from '../../bridge/ids';
import {
  FIELD_MAX,
  LABEL_MAX,
  STARTING_POINTS,
  countingReviewRequest,
  literal,
  readParameterValue,
  startingSpecification,
  storedCountingDraft,
  withSpecification,
  type Choice,
  type CountingDraft,
  type CountingSpecification,
  type InputBinding,
  type Part,
  type Pool,
  type SizeRef,
} from './model';
import './counting.css';

export interface CountingEditorProps {
  // Null while the notebook holds no document yet.
  document: MathDocumentView | null;
  // What the editor starts from when no draft for the same purpose waits.
  start: CountingDraft;
  onDone: () => void;
}

// A stored draft is taken up by the editor of the same purpose only.
const purposeOf = (draft: CountingDraft) =>
  draft.replaceItem ? `item:${draft.replaceItem.itemId}` : draft.sourceValue ? `copy:${draft.sourceValue.item.versionId}` : 'new';

interface Review {
  key: string;
  baseDocumentId: string | null;
  baseDraftId: string | null;
  notation: string;
  values: { name: string; value: string | null; note: string | null }[];
}

function readReview(answer: unknown, key: string, specification: CountingSpecification): Review | null {
  if (!isRecord(answer)) return null;
  const values = isRecord(answer.values) ? answer.values : {};
  return {
    key,
    baseDocumentId: textOrNull(answer.baseDocumentId),
    baseDraftId: textOrNull(answer.baseDraftId),
    notation: typeof answer.notation === 'string' ? answer.notation : '',
    values: specification.parameters.map((parameter) => {
      const value = readParameterValue(values[parameter.id]);
      return { name: parameter.name, value: value.value, note: value.diagnostic };
    }),
  };
}

// The field of a size: a fixed number, or one of the parameters.
function SizeField({ label, value, specification, onChange }: { label: string; value: SizeRef; specification: CountingSpecification; onChange: (size: SizeRef) => void }) {
  return (
    <span className="counting-size">
      <label className="field">
        <span>{label}</span>
        <select
          value={value.kind === 'parameter' ? value.parameterId : ''}
          onChange={(event) => onChange(event.target.value === '' ? literal(value.kind === 'literal' ? value.value : '1') : { kind: 'parameter', parameterId: event.target.value })}
        >
          <option value="">{words.fixedNumber}</option>
          {specification.parameters.map((parameter) => (
            <option key={parameter.id} value={parameter.id}>
              {parameter.name}
            </option>
          ))}
        </select>
      </label>
      {value.kind === 'literal' ? <TextField label={words.valueOf(label)} maxLength={78} value={value.value} onChange={(text) => onChange(literal(text))} /> : null}
    </span>
  );
}

function DrawFields({
  choice,
  where,
  specification,
  onChange,
}: {
  choice: Extract<Choice, { kind: 'draw' }>;
  where: (field: string) => string;
  specification: CountingSpecification;
  onChange: (choice: Choice) => void;
}) {
  const roles = choice.slotLabels ?? [];
  return (
    <div className="counting-fields">
      <label className="field">
        <span>{where(words.pool)}</span>
        <select value={choice.poolId} onChange={(event) => onChange({ ...choice, poolId: event.target.value })}>
          {specification.pools.map((pool) => (
            <option key={pool.id} value={pool.id}>
              {pool.name}
            </option>
          ))}
        </select>
      </label>
      <SizeField label={where(words.length)} value={choice.length} specification={specification} onChange={(length) => onChange({ ...choice, length })} />
      <label className="field">
        <span>{where(words.order)}</span>
        <select
          value={choice.order}
          onChange={(event) => {
            const order = event.target.value === 'unordered' ? 'unordered' : 'ordered';
            // Role labels belong to ordered draws alone.
            const { slotLabels: _dropped, ...rest } = choice;
            onChange(order === 'ordered' ? { ...choice, order } : { ...rest, order });
          }}
        >
          <option value="ordered">{words.orders.ordered}</option>
          <option value="unordered">{words.orders.unordered}</option>
        </select>
      </label>
      <label className="field">
        <span>{where(words.repetition)}</span>
        <select value={choice.repetition} onChange={(event) => onChange({ ...choice, repetition: event.target.value === 'allowed' ? 'allowed' : 'forbidden' })}>
          <option value="forbidden">{words.repetitions.forbidden}</option>
          <option value="allowed">{words.repetitions.allowed}</option>
        </select>
      </label>
      {choice.order === 'ordered' ? (
        <div className="counting-roles">
          {roles.map((role, index) => (
            <TextField
              key={index}
              label={where(words.role(index + 1))}
              maxLength={LABEL_MAX}
              value={role}
              onChange={(text) => onChange({ ...choice, slotLabels: roles.map((entry, at) => (at === index ? text : entry)) })}
            />
          ))}
          <Button size="sm" variant="ghost" onClick={() => onChange({ ...choice, slotLabels: [...roles, ''] })}>
            {where(words.addRole)}
          </Button>
          {roles.length > 0 ? (
            <Button
              size="sm"
              variant="ghost"
              onClick={() => {
                const { slotLabels: _dropped, ...rest } = choice;
                onChange(rest);
              }}
            >
              {where(words.removeRoles)}
            </Button>
          ) : null}
        </div>
      ) : null}
    </div>
  );
}

// One choice of the tree and the choices below it; `where` names its
// fields after the parts that lead to it.
function ChoiceEditor({
  choice,
  path,
  specification,
  onChange,
}: {
  choice: Choice;
  path: string[];
  specification: CountingSpecification;
  onChange: (choice: Choice) => void;
}) {
  const where = (field: string) => [...path, field].join(' · ');
  if (choice.kind === 'draw') return <DrawFields choice={choice} where={where} specification={specification} onChange={onChange} />;
  if (choice.kind === 'multisetArrangement') {
    const setType = (index: number, change: Partial<(typeof choice.types)[number]>) =>
      onChange({ ...choice, types: choice.types.map((type, at) => (at === index ? { ...type, ...change } : type)) });
    return (
      <ol className="counting-rows">
        {choice.types.map((type, index) => (
          <li key={type.id}>
            <TextField label={where(words.typeLabel(index + 1))} maxLength={LABEL_MAX} value={type.label} onChange={(label) => setType(index, { label })} />
            <SizeField label={where(words.multiplicity(index + 1))} value={type.multiplicity} specification={specification} onChange={(multiplicity) => setType(index, { multiplicity })} />
            {choice.types.length > 1 ? (
              <Button size="sm" variant="ghost" onClick={() => onChange({ ...choice, types: choice.types.filter((_, at) => at !== index) })}>
                {where(words.removeType(index + 1))}
              </Button>
            ) : null}
          </li>
        ))}
        <li>
          <Button size="sm" variant="outline" onClick={() => onChange({ ...choice, types: [...choice.types, { id: newUuid(), label: '', multiplicity: literal('1') }] })}>
            {where(words.addType)}
          </Button>
        </li>
      </ol>
    );
  }
  if (choice.kind === 'product' || choice.kind === 'taggedUnion') {
    const parts = choice.kind === 'product' ? choice.parts : choice.alternatives;
    const setParts = (next: Part[]) => onChange(choice.kind === 'product' ? { ...choice, parts: next } : { ...choice, alternatives: next });
    const firstPool = specification.pools[0]?.id ?? '';
    return (
      <ol className="counting-rows">
        {parts.map((part, index) => (
          <li key={part.id} className="counting-part">
            <TextField
              label={where(choice.kind === 'product' ? words.stageLabel(index + 1) : words.alternativeLabel(index + 1))}
              maxLength={LABEL_MAX}
              value={part.label}
              onChange={(label) => setParts(parts.map((entry, at) => (at === index ? { ...entry, label } : entry)))}
            />
            <ChoiceEditor
              choice={part.choice}
              path={[...path, part.label || String(index + 1)]}
              specification={specification}
              onChange={(next) => setParts(parts.map((entry, at) => (at === index ? { ...entry, choice: next } : entry)))}
            />
            {parts.length > 1 ? (
              <Button size="sm" variant="ghost" onClick={() => setParts(parts.filter((_, at) => at !== index))}>
                {where(words.removePart(index + 1))}
              </Button>
            ) : null}
          </li>
        ))}
        <li>
          <Button
            size="sm"
            variant="outline"
            onClick={() =>
              setParts([
                ...parts,
                { id: newUuid(), label: '', choice: { kind: 'draw', id: newUuid(), poolId: firstPool, length: literal('1'), order: 'ordered', repetition: 'forbidden' } },
              ])
            }
          >
            {where(choice.kind === 'product' ? words.addStage : words.addAlternative)}
          </Button>
        </li>
      </ol>
    );
  }
  return <ConstrainedFields choice={choice} path={path} specification={specification} onChange={onChange} />;
}

// A condition is edited as the JSON the engine reads; text that does not
// read as JSON stays in the field and is not taken.
function ConstrainedFields({
  choice,
  path,
  specification,
  onChange,
}: {
  choice: Extract<Choice, { kind: 'constrained' }>;
  path: string[];
  specification: CountingSpecification;
  onChange: (choice: Choice) => void;
}) {
  const [condition, setCondition] = useState(() => JSON.stringify(choice.predicate));
  const [unread, setUnread] = useState(false);
  return (
    <div className="counting-constrained">
      <ChoiceEditor choice={choice.base} path={path} specification={specification} onChange={(base) => onChange({ ...choice, base })} />
      <TextField
        label={[...path, words.condition].join(' · ')}
        wide
        maxLength={FIELD_MAX * 8}
        value={condition}
        onChange={(text) => {
          setCondition(text);
          try {
            onChange({ ...choice, predicate: JSON.parse(text) });
            setUnread(false);
          } catch {
            setUnread(true);
          }
        }}
      />
      {unread ? <p className="muted">{words.conditionAsJson}</p> : null}
    </div>
  );
}

function PoolsEditor({ specification, onChange }: { specification: CountingSpecification; onChange: (pools: Pool[]) => void }) {
  const pools = specification.pools;
  const setPool = (index: number, pool: Pool) => onChange(pools.map((entry, at) => (at === index ? pool : entry)));
  return (
    <fieldset className="counting-pools">
      <legend>{words.pools}</legend>
      {pools.map((pool, index) => (
        <div key={pool.id} className="counting-pool">
          <TextField label={words.poolName(index + 1)} maxLength={LABEL_MAX} value={pool.name} onChange={(name) => setPool(index, { ...pool, name })} />
          {pool.kind === 'named' ? (
            <ol className="counting-rows">
              {pool.members.map((member, at) => (
                <li key={member.id}>
                  <TextField
                    label={words.memberLabel(pool.name, at + 1)}
                    maxLength={LABEL_MAX}
                    value={member.label}
                    onChange={(label) => setPool(index, { ...pool, members: pool.members.map((entry, k) => (k === at ? { ...entry, label } : entry)) })}
                  />
                  <Button size="sm" variant="ghost" onClick={() => setPool(index, { ...pool, members: pool.members.filter((_, k) => k !== at) })}>
                    {words.removeMember(pool.name, at + 1)}
                  </Button>
                </li>
              ))}
              <li>
                <Button size="sm" variant="outline" onClick={() => setPool(index, { ...pool, members: [...pool.members, { id: newUuid(), label: '' }] })}>
                  {words.addMember(pool.name)}
                </Button>
              </li>
            </ol>
          ) : (
            <SizeField label={words.poolSize(pool.name)} value={pool.size} specification={specification} onChange={(size) => setPool(index, { ...pool, size })} />
          )}
          <Button size="sm" variant="ghost" onClick={() => onChange(pools.filter((_, at) => at !== index))}>
            {words.removePool(pool.name)}
          </Button>
        </div>
      ))}
      <Button size="sm" variant="outline" onClick={() => onChange([...pools, { kind: 'named', id: newUuid(), name: words.newPool(pools.length + 1), members: [] }])}>
        {words.addNamedPool}
      </Button>
      <Button size="sm" variant="outline" onClick={() => onChange([...pools, { kind: 'indexed', id: newUuid(), name: words.newPool(pools.length + 1), size: literal('10') }])}>
        {words.addIndexedPool}
      </Button>
    </fieldset>
  );
}

// The parameters with their bindings: a typed value, or a symbol of the
// chosen shared group.
function ParametersEditor({
  draft,
  group,
  onSpecification,
  onBindings,
}: {
  draft: CountingDraft;
  group: GroupChoice;
  onSpecification: (specification: CountingSpecification) => void;
  onBindings: (bindings: InputBinding[]) => void;
}) {
  const { specification, bindings } = draft;
  const setBinding = (parameterId: string, binding: InputBinding['binding']) =>
    onBindings(bindings.map((entry) => (entry.parameterId === parameterId ? { ...entry, binding } : entry)));
  const unusedName = () => {
    const names = new Set(specification.parameters.map((parameter) => parameter.name));
    let n = specification.parameters.length + 1;
    while (names.has(`p${n}`)) n += 1;
    return `p${n}`;
  };
  return (
    <fieldset className="counting-parameters">
      <legend>{words.parameters}</legend>
      <ol className="counting-rows">
        {specification.parameters.map((parameter, index) => {
          const binding = bindings.find((entry) => entry.parameterId === parameter.id)?.binding ?? { kind: 'local' as const, value: null };
          return (
            <li key={parameter.id}>
              <TextField
                label={words.parameterName(index + 1)}
                maxLength={32}
                value={parameter.name}
                onChange={(name) => onSpecification({ ...specification, parameters: specification.parameters.map((entry) => (entry.id === parameter.id ? { ...entry, name } : entry)) })}
              />
              {group.symbols.length > 0 ? (
                <label className="field">
                  <span>{words.parameterLink(index + 1)}</span>
                  <select
                    value={binding.kind === 'scalar' ? binding.symbolId : ''}
                    onChange={(event) => setBinding(parameter.id, event.target.value === '' ? { kind: 'local', value: null } : { kind: 'scalar', symbolId: event.target.value })}
                  >
                    <option value="">{words.localValue}</option>
                    {group.symbols.map((symbol) => (
                      <option key={symbol.id} value={symbol.id}>
                        {symbol.name}
                      </option>
                    ))}
                  </select>
                </label>
              ) : null}
              {binding.kind === 'local' ? (
                <TextField label={words.parameterValue(index + 1)} maxLength={78} value={binding.value ?? ''} onChange={(value) => setBinding(parameter.id, { kind: 'local', value })} />
              ) : null}
              <Button size="sm" variant="ghost" onClick={() => onSpecification({ ...specification, parameters: specification.parameters.filter((entry) => entry.id !== parameter.id) })}>
                {words.removeParameter(index + 1)}
              </Button>
            </li>
          );
        })}
        <li>
          <Button size="sm" variant="outline" onClick={() => onSpecification({ ...specification, parameters: [...specification.parameters, { id: newUuid(), name: unusedName() }] })}>
            {words.addParameter}
          </Button>
        </li>
      </ol>
    </fieldset>
  );
}

function EditorBody({ document, start, onDone, stored }: CountingEditorProps & { stored: CountingDraft | null }) {
  const { controller, notebookId } = useNotebook();
  const [draft, setShownDraft] = useState<CountingDraft>(() => (stored && purposeOf(stored) === purposeOf(start) ? stored : start));
  const [review, setReview] = useState<Review | null>(null);
  const [confirmed, setConfirmed] = useState(false);
  // Raised by every edit: a review answer for an older draft is dropped.
  const edits = useRef(0);
  const { busy, failure, work } = useWork();
  const group = useGroupChoice(document, draft.scopeId);
  const request = countingReviewRequest(draft, group.scopeRef);
  const key = canonicalKey(request);
  const baseDocumentId = document?.document.id ?? null;
  const current = review !== null && review.key === key && review.baseDocumentId === baseDocumentId;

  const setDraft = (next: CountingDraft) => {
    edits.current += 1;
    setShownDraft(next);
    setReview(null);
    setConfirmed(false);
    controller.editCountingView(notebookId, null, { reviewDraft: next });
  };
  const setSpecification = (specification: CountingSpecification) => setDraft(withSpecification(draft, specification));
  const { specification } = draft;

  const reviewCounting = () =>
    work(async () => {
      const edit = edits.current;
      await controller.flushDrafts(notebookId);
      const baseDraftId = controller.viewOf(notebookId)?.draft?.id ?? null;
      const answer = await controller.call('review_counting', { notebookId, baseDocumentId, baseDraftId, ...request });
      if (edit === edits.current) setReview(readReview(answer, key, specification));
    });

  const accept = () =>
    work(async () => {
      if (!current || !review) return;
      await controller.flushDrafts(notebookId);
      await controller.mutateFor(
        notebookId,
        'accept_counting',
        { ...request, baseDocumentId: review.baseDocumentId, baseDraftId: review.baseDraftId, mappingConfirmed: true, distinctLabelsConfirmed: true },
        true,
      );
      controller.editCountingView(notebookId, null, { reviewDraft: null });
      onDone();
    });

  const startFromDraft = () => {
    const view = controller.viewOf(notebookId);
    const text = controller.draft(notebookId, 'expression')?.text ?? '';
    setDraft({ ...draft, text, sourceDraftId: view?.draft?.id ?? null });
  };

  return (
    <section className="counting-editor" aria-label={words.newCounting}>
      <div role="group" aria-label={words.startingPointsLabel} className="counting-starting-points">
        {STARTING_POINTS.map((point) => (
          <Button key={point} size="sm" variant="outline" onClick={() => setSpecification(startingSpecification(point))}>
            {words.startingPoints[point]}
          </Button>
        ))}
      </div>
      <TextField label={words.name} maxLength={LABEL_MAX} value={specification.name} onChange={(name) => setSpecification({ ...specification, name })} />
      {draft.sourceValue ? <p className="muted">{words.copiedValue}</p> : null}
      <ParametersEditor draft={draft} group={group} onSpecification={setSpecification} onBindings={(bindings) => setDraft({ ...draft, bindings })} />
      <PoolsEditor specification={specification} onChange={(pools) => setSpecification({ ...specification, pools })} />
      <fieldset className="counting-choice">
        <legend>{words.choice}</legend>
        <ChoiceEditor
          choice={specification.root}
          path={[]}
          specification={specification}
          onChange={(root) => setSpecification({ ...specification, root })}
        />
      </fieldset>
      <TextField label={words.text} wide maxLength={FIELD_MAX} value={draft.text} onChange={(text) => setDraft({ ...draft, text })} />
      <Button size="sm" variant="ghost" onClick={startFromDraft}>
        {words.startFromDraft}
      </Button>
      <GroupField label={words.sharedGroup} none={words.noGroup} choice={group} value={draft.scopeId} onChange={(scopeId) => setDraft({ ...draft, scopeId })} />
      <FailureLine text={failure} />
      {review ? (
        <section className="counting-review" aria-label={words.reviewed}>
          <p className="nb-eyebrow">{words.reviewed}</p>
          {review.notation ? <MathText text={review.notation} /> : null}
          <ul>
            {review.values.map((value, index) => (
              <li key={index}>
                {value.name} = {value.value ?? <span className="muted">{value.note}</span>}
              </li>
            ))}
          </ul>
          <ReviewConfirmation current={current} confirmed={confirmed} onConfirmed={setConfirmed} confirm={words.confirm} changed={words.changedSinceReview} />
        </section>
      ) : null}
      <ReviewActions
        className="counting-actions"
        busy={busy}
        current={current}
        canAccept={current && confirmed}
        labels={words}
        onReview={() => void reviewCounting()}
        onAccept={() => void accept()}
        onCancel={onDone}
      />
    </section>
  );
}

// The editor opens on the stored review draft of the same purpose, read
// once with `read_counting_view`.
export function CountingEditor(props: CountingEditorProps) {
  const { controller, notebookId } = useNotebook();
  const read = useStoredReviewDraft(controller, notebookId, 'read_counting_view', storedCountingDraft);
  if (!read) return <p className="muted">…</p>;
  return <EditorBody {...props} stored={read.value} />;
}
