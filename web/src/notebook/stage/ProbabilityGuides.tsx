// The steps of a guide about a probability item: each checked card with its
// status and the law page, event, relation, distribution or claim it rests
// on, named by the labels of the captured specification, and the step's
// cases by their labels. Probability guides propose nothing to apply: a
// change of the model is made through the captured item and its review.
import { ProbabilityResult } from '../../workspaces/probability/results';
import { outcomeLabels } from '../../workspaces/probability/model';
import { readSpecification } from '../../workspace-parts/probability-model';
import { capturedMeaningPayload, type GuideRecord, type GuideStep, type ResolvedGuide } from './guide';
import { ResultGuideStep } from './ResultGuides';

export function ProbabilityGuideStep({ record, guide, step }: { record: GuideRecord; guide: ResolvedGuide; step: GuideStep }) {
  const labels = outcomeLabels(readSpecification(capturedMeaningPayload(record)));
  return <ResultGuideStep guide={guide} step={step} render={(result) => <ProbabilityResult result={result} labels={labels} />} />;
}
