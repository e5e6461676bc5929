// Another domain's editor opened on what a workspace prepared for it: a
// counting item or a data column studied as a probability model, simulated
// trials studied as data. The workspace names the study; the document
// stage, which holds every domain's editor, opens that editor on it, so
// that no workspace imports another's.
import { createContext, useContext, type ComponentType } from 'react';
import type { MathDocumentView } from '../notebook/document/types';

export type Study =
  // The answer of `prepare_probability_copy`: a counting item as a space.
  | { kind: 'probabilityCopy'; answer: unknown }
  // The answer of `prepare_empirical_probability`: a column's frequencies.
  | { kind: 'empiricalProbability'; answer: unknown }
  // A saved run of simulated trials, as the rows of a data set.
  | { kind: 'trialsAsData'; runId: string };

export interface StudyProps {
  // Null while nothing is studied; a study whose answer reads as no
  // editor's start opens nothing.
  study: Study | null;
  title: string;
  document: MathDocumentView | null;
  onDone: () => void;
}

export const StudyContext = createContext<ComponentType<StudyProps> | null>(null);

// The study's editor in its dialog, where the stage provides the editors.
export function StudyDialog(props: StudyProps) {
  const Shown = useContext(StudyContext);
  return Shown ? <Shown {...props} /> : null;
}
