// The small fields the counting structure is edited with: a number given
// as written or by one of the parameters, and a member of an arrangement.
import { canonicalKey, isRecord } from '../notebook/service-values';
import { countingWords as words } from '../texts/counting-words';
import { SelectField, TextField } from './parts';
import { literal, type Parameter, type SizeRef } from './choices';
import type { MemberOptions } from './predicates';
import './choices.css';

// A number that is written or one of the parameters: a size or length of
// the counting structure, an occurrence bound, a value an event compares
// with (the same two shapes).
export function NumberRefField({ label, value, parameters, onChange }: { label: string; value: SizeRef; parameters: readonly Parameter[]; onChange: (value: SizeRef) => void }) {
  return (
    <span className="counting-size">
      <SelectField
        label={label}
        value={value.kind === 'parameter' ? value.parameterId : ''}
        options={[{ value: '', label: words.fixedNumber }, ...parameters.map((parameter) => ({ value: parameter.id, label: parameter.name }))]}
        none={words.chooseParameter}
        onChange={(id) => onChange(id === '' ? literal(value.kind === 'literal' ? value.value : '1') : { kind: 'parameter', parameterId: id })}
      />
      {value.kind === 'literal' ? <TextField label={words.valueOf(label)} maxLength={78} value={value.value} onChange={(text) => onChange(literal(text))} /> : null}
    </span>
  );
}

// A member chosen among those the arrangement offers, or typed by its index
// in a large numbered pool. A member the arrangement does not offer (its
// pool changed) shows as not chosen until one is.
export function MemberField({ label, member, options, onChange }: { label: string; member: unknown; options: MemberOptions; onChange: (member: unknown) => void }) {
  if (options.kind === 'numbered') {
    const index = isRecord(member) && typeof member.index === 'string' ? member.index : '';
    return <TextField label={label} maxLength={78} value={index} onChange={(text) => onChange({ index: text.trim(), poolId: options.poolId })} />;
  }
  return (
    <SelectField
      label={label}
      value={canonicalKey(member)}
      options={options.choices.map((choice) => ({ value: choice.key, label: choice.label }))}
      none={words.chooseMember}
      onChange={(key) => {
        const chosen = options.choices.find((choice) => choice.key === key);
        if (chosen) onChange(chosen.member);
      }}
    />
  );
}
