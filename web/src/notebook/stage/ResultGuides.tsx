// The step of a guide whose cards each rest on one result, which the guides
// about a Numbers item, a sequence, a counting item and a probability item
// share: each checked card with its status and the result it rests on, drawn
// as the domain's workspace draws it, and the step's cases by their labels.
// These guides propose nothing to apply: their cases are the captured inputs
// and the variations the checks looked at.
import type { ReactNode } from 'react';
import { MarkdownText } from '../../math/MarkdownText';
import { MathText } from '../../math/MathText';
import { errorText } from '../../texts/errors';
import { guideWords as words } from '../../texts/notebook-words';
import { isRecord } from '../service-values';
import { stepCases, type GuideStep, type ResolvedGuide } from './guide';
import { GuideCardHead } from './GuideCardHead';

// The result a card's evidence carries: an operation answer's `result`, or
// the evidence itself when it is one.
export function cardResult(evidence: unknown): unknown {
  if (!isRecord(evidence)) return null;
  if (isRecord(evidence.result)) return evidence.result;
  return typeof evidence.kind === 'string' ? evidence : null;
}

// A step's checked cards, each with the result it rests on drawn by
// `render`, and the step's cases by their labels.
export function ResultGuideStep({ guide, step, render }: { guide: ResolvedGuide; step: GuideStep; render: (result: unknown) => ReactNode }) {
  const cases = stepCases(guide, step);
  return (
    <>
      {step.cards.length > 0 ? (
        <ol className="guide-cards">
          {step.cards.map((card, index) => {
            const result = cardResult(card.evidence);
            return (
              <li key={index} className="guide-card" data-status={card.status}>
                <GuideCardHead card={card} />
                {card.status === 'passed' ? <p className="nb-eyebrow">{words.checkedRelation}</p> : null}
                {card.latex ? <MathText text={card.latex} display /> : null}
                {card.text ? <MarkdownText text={card.text} /> : null}
                {result ? render(result) : null}
              </li>
            );
          })}
        </ol>
      ) : null}
      {cases.length > 0 ? (
        <ul className="guide-number-cases" aria-label={words.guideCases}>
          {cases.map((entry) => (
            <li key={entry.id} className="guide-case" data-case-id={entry.id}>
              {entry.label}
              {entry.diagnostic ? <span className="guide-diagnostic"> · {errorText(entry.diagnostic)}</span> : null}
            </li>
          ))}
        </ul>
      ) : null}
    </>
  );
}
