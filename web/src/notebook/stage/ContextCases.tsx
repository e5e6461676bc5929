// What the guide steps about a connected group and about one plain item
// share: the props of such a step, a piece of the viewer's work with its
// error line, a card's evidence, and the context a case sets (its given or
// shared values, domain and assumptions).
import { useState } from 'react';
import { MathText } from '../../math/MathText';
import { errorText } from '../../texts/errors';
import { guideWords as words } from '../../texts/notebook-words';
import type { NotebookView } from '../controller/view';
import { isRecord } from '../service-values';
import { readCaseContext, type GuideCase, type GuideRecord, type GuideStep, type MathCard, type ResolvedGuide } from './guide';

export interface ContextCaseStepProps {
  view: NotebookView;
  record: GuideRecord;
  guide: ResolvedGuide;
  step: GuideStep;
  guideId: string;
}

// A piece of work of the viewer whose refusal is shown in its error line.
export function useViewerWork() {
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const run = async (work: () => Promise<unknown>): Promise<boolean> => {
    setBusy(true);
    setFailure(null);
    try {
      await work();
      return true;
    } catch (refusal) {
      setFailure(errorText(refusal));
      return false;
    } finally {
      setBusy(false);
    }
  };
  return { busy, failure, run };
}

export function ViewerError({ failure }: { failure: string | null }) {
  return failure ? (
    <p className="guide-error" role="alert">
      {failure}
    </p>
  ) : null;
}

export const evidenceOf = (card: MathCard): Record<string, unknown> => (isRecord(card.evidence) ? card.evidence : {});

// The given values of a case (a group's shared values), the ones the case
// sets marked, then the domain and assumptions it sets. `changesOnly` keeps
// what the case changes.
export function CaseContextList({ entry, label, changesOnly = false }: { entry: GuideCase; label: string; changesOnly?: boolean }) {
  const context = readCaseContext(entry);
  const values = changesOnly ? context.values.filter((value) => value.changed) : context.values;
  return (
    <dl className="guide-case-context">
      <div>
        <dt>{label}</dt>
        <dd>
          {values.length === 0 ? (
            words.noGivenValues
          ) : (
            <ul className="guide-shared-values">
              {values.map((value) => (
                <li key={value.symbolId} data-changed={value.changed}>
                  <MathText text={`${value.name} = ${value.latex}`} />
                </li>
              ))}
            </ul>
          )}
        </dd>
      </div>
      {context.domain !== null ? (
        <div>
          <dt>{words.caseDomain}</dt>
          <dd>{context.domain}</dd>
        </div>
      ) : null}
      {context.assumptions !== null ? (
        <div>
          <dt>{words.caseAssumptions}</dt>
          <dd>
            <ul>
              {context.assumptions.map((text, index) => (
                <li key={index}>{text}</li>
              ))}
            </ul>
          </dd>
        </div>
      ) : null}
    </dl>
  );
}
