// The editors of a counting structure, field by field: its parameters, its
// pools and the tree of choices an outcome is made by. The counting editor
// edits a counting specification with them, and the probability editor a
// sample space that is a counting construction.
import { Button } from '../ui/button';
import { countingWords as words } from '../texts/counting-words';
import { newUuid } from '../bridge/ids';
import { EntryField, SelectField, TextField } from './parts';
import type { GroupChoice } from './group-choice';
import { NumberRefField } from './choice-fields';
import { PredicateEditor } from './PredicateEditor';
import { arrangementOf } from './predicates';
import { LABEL_MAX, literal, newMemberLabel, withPools, type Binding, type Choice, type CountingSpecification, type Parameter, type Part, type Pool } from './choices';
import './choices.css';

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
      <SelectField
        label={where(words.pool)}
        value={choice.poolId}
        options={specification.pools.map((pool) => ({ value: pool.id, label: pool.name }))}
        none={words.choosePool}
        onChange={(poolId) => onChange({ ...choice, poolId })}
      />
      <NumberRefField label={where(words.length)} value={choice.length} parameters={specification.parameters} onChange={(length) => onChange({ ...choice, length })} />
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
export function ChoiceEditor({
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
            <NumberRefField label={where(words.multiplicity(index + 1))} value={type.multiplicity} parameters={specification.parameters} onChange={(multiplicity) => setType(index, { multiplicity })} />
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
  return (
    <div className="counting-constrained">
      <ChoiceEditor choice={choice.base} path={path} specification={specification} onChange={(base) => onChange({ ...choice, base })} />
      <PredicateEditor
        where={where(words.condition)}
        value={choice.predicate}
        arrangement={arrangementOf(choice.base)}
        specification={specification}
        onChange={(predicate) => onChange({ ...choice, predicate })}
      />
    </div>
  );
}

// Edits the pools; a change gives the whole specification, whose draws
// follow the pools that are left.
export function PoolsEditor({ specification, onChange }: { specification: CountingSpecification; onChange: (specification: CountingSpecification) => void }) {
  const pools = specification.pools;
  const setPools = (next: Pool[]) => onChange(withPools(specification, next));
  const setPool = (index: number, pool: Pool) => setPools(pools.map((entry, at) => (at === index ? pool : entry)));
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
                <Button size="sm" variant="outline" onClick={() => setPool(index, { ...pool, members: [...pool.members, { id: newUuid(), label: newMemberLabel(pool) }] })}>
                  {words.addMember(pool.name)}
                </Button>
              </li>
            </ol>
          ) : (
            <NumberRefField label={words.poolSize(pool.name)} value={pool.size} parameters={specification.parameters} onChange={(size) => setPool(index, { ...pool, size })} />
          )}
          <Button size="sm" variant="ghost" onClick={() => setPools(pools.filter((_, at) => at !== index))}>
            {words.removePool(pool.name)}
          </Button>
        </div>
      ))}
      <Button size="sm" variant="outline" onClick={() => setPools([...pools, { kind: 'named', id: newUuid(), name: words.newPool(pools.length + 1), members: [] }])}>
        {words.addNamedPool}
      </Button>
      <Button size="sm" variant="outline" onClick={() => setPools([...pools, { kind: 'indexed', id: newUuid(), name: words.newPool(pools.length + 1), size: literal('10') }])}>
        {words.addIndexedPool}
      </Button>
    </fieldset>
  );
}

// Each parameter's value or shared symbol, where the editor binds them
// beside their names.
export interface ParameterBindings {
  group: GroupChoice;
  bindingOf: (parameterId: string) => Binding;
  onBinding: (parameterId: string, binding: Binding) => void;
}

// The parameters by name; with `bindings`, each with a typed value or a
// symbol of the chosen shared group.
export function ParametersEditor({ parameters, onChange, bindings }: { parameters: Parameter[]; onChange: (parameters: Parameter[]) => void; bindings?: ParameterBindings }) {
  const unusedName = () => {
    const names = new Set(parameters.map((parameter) => parameter.name));
    let n = parameters.length + 1;
    while (names.has(`p${n}`)) n += 1;
    return `p${n}`;
  };
  return (
    <fieldset className="counting-parameters">
      <legend>{words.parameters}</legend>
      <ol className="counting-rows">
        {parameters.map((parameter, index) => {
          const binding = bindings?.bindingOf(parameter.id);
          return (
            <li key={parameter.id}>
              <TextField
                label={words.parameterName(index + 1)}
                maxLength={32}
                value={parameter.name}
                onChange={(name) => onChange(parameters.map((entry) => (entry.id === parameter.id ? { ...entry, name } : entry)))}
              />
              {bindings && bindings.group.symbols.length > 0 ? (
                <EntryField
                  label={words.parameterLink(index + 1)}
                  none={words.localValue}
                  entries={bindings.group.symbols}
                  value={binding?.kind === 'scalar' ? binding.symbolId : null}
                  onChange={(symbolId) => bindings.onBinding(parameter.id, symbolId === null ? { kind: 'local', value: null } : { kind: 'scalar', symbolId })}
                />
              ) : null}
              {bindings && binding?.kind === 'local' ? (
                <TextField label={words.parameterValue(index + 1)} maxLength={78} value={binding.value ?? ''} onChange={(value) => bindings.onBinding(parameter.id, { kind: 'local', value })} />
              ) : null}
              <Button size="sm" variant="ghost" onClick={() => onChange(parameters.filter((entry) => entry.id !== parameter.id))}>
                {words.removeParameter(index + 1)}
              </Button>
            </li>
          );
        })}
        <li>
          <Button size="sm" variant="outline" onClick={() => onChange([...parameters, { id: newUuid(), name: unusedName() }])}>
            {words.addParameter}
          </Button>
        </li>
      </ol>
    </fieldset>
  );
}
