// The steps of a guide about a function item or a construction: each step's
// checked cards, and the guide's cases with the inputs they propose. A case
// is applied only through the dialog "Review proposed inputs": it shows the
// objects, inputs and shared symbols of the case as the guide bound them,
// and "Use this case" sends the student's confirmation once that review is
// on the screen.
import { useEffect } from 'react';
import { MathText } from '../../math/MathText';
import { geometryGuideWords as words, geometryWords } from '../../texts/geometry-words';
import { useNotebook } from '../notebook-context';
import type { NotebookView } from '../controller/view';
import { domainText } from '../../workspace-parts/expressions';
import { readMathDocument } from '../document/types';
import { isRecord, listOf, textOr } from '../service-values';
import { anchorIsCurrent, type GuideCase, type GuideRecord, type GuideStep, type ResolvedGuide } from './guide';
import { ReviewedCases } from './ReviewedCases';
import { GuideCardHead } from './GuideCardHead';

export interface GeometryStepProps {
  view: NotebookView;
  record: GuideRecord;
  guide: ResolvedGuide;
  step: GuideStep;
  guideId: string;
}

// What a bound case proposes, read from its snapshot (the captured inputs
// of the changed function or construction, with the case's `values`).
export interface ProposedCase {
  objects: { id: string; label: string; kind: string }[];
  inputs: { key: string; name: string; value: string }[];
  domain: string | null;
  construction: string | null;
  symbols: { id: string; name: string; value: string | null }[];
}

// An input value as the case holds it: exact text, a number, a rational,
// or null to unset it.
function valueText(value: unknown): string {
  if (value === null || value === undefined) return geometryWords.unset;
  if (typeof value === 'string' || typeof value === 'number') return String(value);
  if (isRecord(value)) {
    const rational = isRecord(value.value) ? value.value : value;
    if (typeof rational.numerator === 'string' && typeof rational.denominator === 'string') {
      return rational.denominator === '1' ? rational.numerator : `${rational.numerator}/${rational.denominator}`;
    }
  }
  return JSON.stringify(value);
}

export function readProposedCase(entry: GuideCase): ProposedCase {
  const snapshot = isRecord(entry.snapshot) ? entry.snapshot : {};
  const values = isRecord(snapshot.values) ? snapshot.values : {};
  const items = [...listOf<unknown>(snapshot.members), ...(isRecord(snapshot.item) ? [snapshot.item] : [])].filter(isRecord);
  const objects = items.map((item) => {
    const meaning: Record<string, unknown> = isRecord(item.meaning) ? item.meaning : {};
    const payload: Record<string, unknown> = isRecord(meaning.payload) ? meaning.payload : {};
    const constructor: Record<string, unknown> = isRecord(payload.constructor) ? payload.constructor : {};
    const kind = textOr(constructor.kind, textOr(payload.kind));
    return { id: textOr(item.itemId), label: textOr(payload.label, textOr(item.authoredText)), kind: geometryWords.kinds[kind] ?? '' };
  });
  const seen = new Set<string>();
  const distinct = objects.filter((object) => !seen.has(object.id) && seen.add(object.id));
  const context = isRecord(snapshot.context) ? snapshot.context : {};
  const given = new Map(
    listOf<unknown>(context.givenValues)
      .filter(isRecord)
      .map((entry) => [textOr(entry.symbolId), valueText(entry.value)]),
  );
  const symbols = listOf<unknown>(context.symbols)
    .filter(isRecord)
    .map((symbol) => ({ id: textOr(symbol.id), name: textOr(symbol.name, textOr(symbol.id)), value: given.get(textOr(symbol.id)) ?? null }));
  const construction = isRecord(snapshot.construction) ? snapshot.construction : {};
  const parameters = listOf<unknown>(construction.parameters).filter(isRecord);
  const labelOf = (id: string) => distinct.find((object) => object.id === id)?.label ?? id;
  // A key names a free coordinate ("@object:<id>:x"), a parameter or a
  // shared symbol, by id or by name.
  const nameOf = (key: string) => {
    if (key.startsWith('@object:')) {
      const rest = key.slice('@object:'.length);
      const at = rest.lastIndexOf(':');
      return at < 0 ? key : `${labelOf(rest.slice(0, at))}.${rest.slice(at + 1)}`;
    }
    const parameter = parameters.find((entry) => entry.id === key || entry.name === key);
    if (parameter) return textOr(parameter.name, key);
    return symbols.find((symbol) => symbol.id === key)?.name ?? key;
  };
  const inputs = isRecord(values.inputs)
    ? Object.entries(values.inputs).map(([key, value]) => ({ key, name: nameOf(key), value: valueText(value) }))
    : [];
  const proposed = isRecord(values.construction) ? values.construction : null;
  return {
    objects: distinct,
    inputs,
    domain: 'domain' in values ? (typeof values.domain === 'string' ? values.domain : domainText(values.domain)) : null,
    construction: proposed
      ? [textOr(proposed.title), ...listOf<unknown>(proposed.objects).filter(isRecord).map((object) => textOr(object.label))].filter((text) => text !== '').join(' · ')
      : null,
    symbols,
  };
}

function ProposedInputs({ proposed }: { proposed: ProposedCase }) {
  const nothing = proposed.inputs.length === 0 && proposed.domain === null && proposed.construction === null;
  return (
    <dl className="guide-case-context geometry-proposed">
      <div>
        <dt>{words.proposedInputs}</dt>
        <dd>
          {nothing ? words.keepsCaptured : null}
          {proposed.inputs.length > 0 ? (
            <ul className="geometry-proposed-inputs">
              {proposed.inputs.map((input) => (
                <li key={input.key}>
                  {input.name} = {input.value}
                </li>
              ))}
            </ul>
          ) : null}
          {proposed.domain !== null ? (
            <p>
              {words.proposedDomain}: {proposed.domain}
            </p>
          ) : null}
          {proposed.construction !== null ? (
            <p>
              {words.proposedConstruction}: {proposed.construction}
            </p>
          ) : null}
        </dd>
      </div>
    </dl>
  );
}

// The whole review of a case: what it proposes, the objects it was
// checked with and the shared symbols it binds. `onShown` runs once it is
// on the screen.
function CaseReview({ entry, onShown }: { entry: GuideCase; onShown: () => void }) {
  const proposed = readProposedCase(entry);
  useEffect(() => {
    onShown();
  }, [onShown]);
  return (
    <div className="geometry-case-review" data-case-id={entry.id}>
      <p className="guide-card-label">{entry.label}</p>
      <ProposedInputs proposed={proposed} />
      <dl className="guide-case-context">
        <div>
          <dt>{words.reviewedObjects}</dt>
          <dd>
            <ul className="geometry-reviewed-objects">
              {proposed.objects.map((object) => (
                <li key={object.id}>
                  {object.label}
                  {object.kind ? <span className="muted"> · {object.kind}</span> : null}
                </li>
              ))}
            </ul>
          </dd>
        </div>
        <div>
          <dt>{words.sharedSymbols}</dt>
          <dd>
            {proposed.symbols.length === 0 ? words.noSharedSymbols : null}
            <ul className="geometry-shared-symbols">
              {proposed.symbols.map((symbol) => (
                <li key={symbol.id}>{symbol.value === null ? symbol.name : `${symbol.name} = ${symbol.value}`}</li>
              ))}
            </ul>
          </dd>
        </div>
      </dl>
    </div>
  );
}

// A case applies at the document version the guide captured: the notebook
// refuses it once the document has moved on.
export function capturedDocumentIsCurrent(view: NotebookView, record: GuideRecord): boolean {
  const snapshot = isRecord(record.anchor.snapshot) ? record.anchor.snapshot : {};
  const documentId = readMathDocument(view.mathDocument)?.document.id;
  return typeof snapshot.documentId === 'string' ? snapshot.documentId === documentId : anchorIsCurrent(view, record);
}

function GeometryCards({ step }: { step: GuideStep }) {
  if (step.cards.length === 0) return null;
  return (
    <ol className="guide-cards">
      {step.cards.map((card, index) => (
        <li key={index} className="guide-card" data-status={card.status}>
          <GuideCardHead card={card} />
          {card.latex ? <MathText text={card.latex} display /> : null}
        </li>
      ))}
    </ol>
  );
}

export function GeometryGuideStep({ view, record, guide, step, guideId }: GeometryStepProps) {
  const { controller } = useNotebook();
  return (
    <>
      <GeometryCards step={step} />
      <ReviewedCases
        cases={guide.cases}
        className="guide-geometry-cases"
        current={capturedDocumentIsCurrent(view, record)}
        saving={controller.saving}
        texts={{ review: words.reviewProposedInputs, description: words.reviewProposedInputsDescription, apply: words.useThisCase, earlier: words.earlierInputs }}
        proposal={(entry) => <ProposedInputs proposed={readProposedCase(entry)} />}
        review={(entry, onShown) => <CaseReview key={entry.id} entry={entry} onShown={onShown} />}
        onApply={(entry) => controller.applyGuidedCase(guideId, entry.id, record.anchor.mathRevisionId, { mappingConfirmed: true })}
      />
    </>
  );
}
