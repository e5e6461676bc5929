// The steps of a guide about a counting item: each checked card with its
// status and the count, outcomes, tree or groups it rests on, named by the
// labels of the captured specification, and the step's cases by their
// labels. Counting guides propose nothing to apply: a change of counting is
// made through the captured item and its review.
import { CountingResult } from '../../workspaces/counting/results';
import { labelsOf, readSpecification } from '../../workspaces/counting/model';
import { isRecord } from '../service-values';
import type { GuideRecord, GuideStep, ResolvedGuide } from './guide';
import { ResultGuideStep } from './NumberGuides';

// The specification the guide was captured with: the payload of the
// snapshot's item meaning.
export function capturedSpecification(record: GuideRecord) {
  const snapshot = isRecord(record.anchor.snapshot) ? record.anchor.snapshot : {};
  const item = isRecord(snapshot.item) ? snapshot.item : {};
  const meaning = isRecord(item.meaning) ? item.meaning : {};
  return readSpecification(meaning.payload);
}

export function CountingGuideStep({ record, guide, step }: { record: GuideRecord; guide: ResolvedGuide; step: GuideStep }) {
  const labels = labelsOf(capturedSpecification(record));
  return <ResultGuideStep guide={guide} step={step} render={(result) => <CountingResult result={result} labels={labels} />} />;
}
