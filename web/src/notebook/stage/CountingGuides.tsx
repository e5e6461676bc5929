// The steps of a guide about a counting item: each checked card with its
// status and the count, outcomes, tree or groups it rests on, named by the
// labels of the captured specification, and the step's cases by their
// labels. Counting guides propose nothing to apply: a change of counting is
// made through the captured item and its review.
import { CountingResult } from '../../workspaces/counting/results';
import { labelsOf, readSpecification } from '../../workspace-parts/choices';
import { capturedMeaningPayload, type GuideRecord, type GuideStep, type ResolvedGuide } from './guide';
import { ResultGuideStep } from './ResultGuides';

export function CountingGuideStep({ record, guide, step }: { record: GuideRecord; guide: ResolvedGuide; step: GuideStep }) {
  const labels = labelsOf(readSpecification(capturedMeaningPayload(record)));
  return <ResultGuideStep guide={guide} step={step} render={(result) => <CountingResult result={result} labels={labels} />} />;
}
