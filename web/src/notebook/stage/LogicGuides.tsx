// The steps of a guide about an argument.
import type { GeometryStepProps } from './GeometryGuides';

export function LogicGuideStep(_props: GeometryStepProps) {
  return null;
}
