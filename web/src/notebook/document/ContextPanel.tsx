// An item's context: its domain and target, the given values of its other
// symbols, an evaluation of the target and the values it can be carried into.
import { useState } from 'react';
import { MathText } from '../../math/MathText';
import { integersWords } from '../../texts/integers-words';
import { countingWords } from '../../texts/counting-words';
import { probabilityWords } from '../../texts/probability-words';
import { mathDocumentWords as words } from '../../texts/notebook-words';
import { Button } from '../../ui/button';
import { isRational, rationalLatex, rationalText, type Rational } from '../rational';
import { readGivenValues } from './commands';
import { DomainField, TargetField } from './fields';
import { targetCandidates } from './review';
import { meaningKind, type ItemContext, type ItemDetail } from './types';

export const VALUE_INPUT_MAX = 256;
// The investigations an evaluation's value can be carried on into: counting
// takes an integer, probability any exact number.
export type CarriedInto = 'counting' | 'probability';

export function ContextPanel({
  detail,
  context,
  onChange,
  busy,
  onFailure,
  onStudyNumbers,
  onUseIn,
}: {
  detail: ItemDetail;
  context: ItemContext;
  onChange: (changes: Record<string, unknown>) => Promise<unknown>;
  busy: boolean;
  onFailure: (text: string | null) => void;
  // Carries an integer value of the evaluation on into the Numbers editor.
  onStudyNumbers: (value: string) => void;
  // Carries an exact value on into a local input of an investigation item.
  onUseIn: (into: CarriedInto, value: string) => void;
}) {
  const target = context.symbols.find((symbol) => symbol.id === context.targetSymbolId) ?? null;
  const candidates = targetCandidates(meaningKind(detail.item.meaning), context.symbols);
  const scalars = context.symbols.filter((symbol) => symbol.role === 'scalar' && symbol.id !== context.targetSymbolId);
  const initialFields = () =>
    Object.fromEntries(
      scalars.map((symbol) => {
        const given = context.givenValues.find((entry) => entry.symbolId === symbol.id);
        return [symbol.id, given ? rationalText(given.value) : ''];
      }),
    );
  const [fields, setFields] = useState<Record<string, string>>(initialFields);
  const [evaluationField, setEvaluationField] = useState(context.evaluationArgument ? rationalText(context.evaluationArgument.value) : '');
  const evaluation = detail.capability.result?.evaluation ?? null;

  const apply = () => {
    const read = readGivenValues(context, fields, evaluationField);
    if (!read.ok) {
      onFailure(read.error);
      return;
    }
    void onChange({ givenValues: read.givenValues, evaluationArgument: read.evaluationArgument });
  };

  return (
    <section className="item-context">
      <div className="item-context-choices">
        <DomainField value={context.domain} busy={busy} onChange={(domain) => void onChange({ domain })} />
        <TargetField
          symbols={candidates}
          value={context.targetSymbolId}
          busy={busy}
          onChange={(targetSymbolId) =>
            void onChange({ targetSymbolId, givenValues: context.givenValues.filter((entry) => entry.symbolId !== targetSymbolId) })
          }
        />
      </div>
      <form
        className="item-values"
        onSubmit={(event) => {
          event.preventDefault();
          apply();
        }}
      >
        {scalars.map((symbol) => (
          <label key={symbol.id} className="field">
            <span>{words.givenSymbol(symbol.name)}</span>
            <input
              type="text"
              maxLength={VALUE_INPUT_MAX}
              placeholder={words.unset}
              value={fields[symbol.id] ?? ''}
              onChange={(event) => setFields({ ...fields, [symbol.id]: event.target.value })}
            />
          </label>
        ))}
        {target ? (
          <label className="field">
            <span>{words.evaluateAt(target.name)}</span>
            <input
              type="text"
              maxLength={VALUE_INPUT_MAX}
              placeholder={words.optionalExactValue}
              value={evaluationField}
              onChange={(event) => setEvaluationField(event.target.value)}
            />
          </label>
        ) : null}
        <Button type="submit" size="sm" variant="outline" busy={busy}>
          {words.applyValues}
        </Button>
      </form>
      {target && context.evaluationArgument && evaluation ? (
        <p className="item-evaluation">
          <MathText text={`${target.name} = ${rationalLatex(context.evaluationArgument.value)} \\mapsto ${rationalLatex(evaluation as Rational)}`} />
          {isRational(evaluation) && evaluation.denominator === '1' ? (
            <>
              <Button size="sm" variant="ghost" busy={busy} onClick={() => onStudyNumbers(evaluation.numerator)}>
                {integersWords.studyAsNumbers}
              </Button>
              <Button size="sm" variant="ghost" busy={busy} onClick={() => onUseIn('counting', evaluation.numerator)}>
                {countingWords.useValue.heading}
              </Button>
            </>
          ) : null}
          {isRational(evaluation) ? (
            <Button size="sm" variant="ghost" busy={busy} onClick={() => onUseIn('probability', rationalText(evaluation))}>
              {probabilityWords.useValue.heading}
            </Button>
          ) : null}
        </p>
      ) : null}
      {detail.assumptions.length > 0 ? (
        <div className="item-assumptions">
          <p className="nb-eyebrow">{words.assumptions}</p>
          <ul>
            {detail.assumptions.map((assumption) => (
              <li key={assumption.id}>{assumption.authoredText}</li>
            ))}
          </ul>
          <Button size="sm" variant="ghost" busy={busy} onClick={() => void onChange({ assumptions: [] })}>
            {words.removeAssumptions}
          </Button>
        </div>
      ) : null}
    </section>
  );
}
