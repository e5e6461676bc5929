// The steps of a guide about a Numbers item: each checked card with the
// result it rests on, drawn as the Numbers workspace draws it.
import { IntegerResult } from '../../workspaces/integers/results';
import type { GuideStep, ResolvedGuide } from './guide';
import { ResultGuideStep } from './ResultGuides';

export function IntegersGuideStep({ guide, step }: { guide: ResolvedGuide; step: GuideStep }) {
  return <ResultGuideStep guide={guide} step={step} render={(result) => <IntegerResult result={result} />} />;
}
