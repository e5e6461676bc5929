// The steps of a guide about a sequence: each checked card with the result
// it rests on, drawn as the sequence workspace draws it.
import { SequenceResult } from '../../workspaces/sequences/results';
import type { GuideStep, ResolvedGuide } from './guide';
import { ResultGuideStep } from './ResultGuides';

export function SequencesGuideStep({ guide, step }: { guide: ResolvedGuide; step: GuideStep }) {
  return <ResultGuideStep guide={guide} step={step} render={(result) => <SequenceResult result={result} />} />;
}
