// What the controller decides about handwriting recognition: which source
// revision an attempt is for, and whether a recognised candidate may replace
// the expression draft without being asked.
import type { DraftBuffer } from './draft-buffer';
import type { NotebookView } from './view';

export interface Candidate {
  id: string;
  sourceRevisionId: string;
  latex: string;
  status: string;
}

// The attempt of one notebook: STARTING_REQUEST until the service names it.
export interface RecognitionAttempt {
  requestId: string;
  notebookId: string;
  sourceRevisionId: string;
}

// The draft as it stood when recognition of a source revision was asked for.
export interface DraftMark {
  generation: number;
  baseDraftId: string | null;
}

export function readCandidate(value: unknown): Candidate | null {
  if (typeof value !== 'object' || value === null) return null;
  const candidate = value as Partial<Candidate>;
  if (typeof candidate.id !== 'string' || typeof candidate.sourceRevisionId !== 'string' || typeof candidate.latex !== 'string') {
    return null;
  }
  return { id: candidate.id, sourceRevisionId: candidate.sourceRevisionId, latex: candidate.latex, status: String(candidate.status ?? '') };
}

// A candidate replaces the draft by itself only when the student's text is
// not at stake: nothing unsaved, no correction of earlier ink, no text from
// elsewhere, and no edit since the recognition was asked for (without a mark,
// no edit at all).
export function mayAdoptUnasked(buffer: DraftBuffer, mark: DraftMark | undefined): boolean {
  if (buffer.dirty) return false;
  const origin = buffer.origin as { kind: string; corrected?: boolean };
  if (origin.kind === 'ink' && origin.corrected === true) return false;
  if (origin.kind !== 'ink' && buffer.text.trim() !== '') return false;
  if (!mark) return buffer.generation === 0;
  return buffer.generation === mark.generation && buffer.baseDraftId === mark.baseDraftId;
}

// Whether a new candidate of the view is one to adopt unasked: current, not
// stale, and not the one the accepted mathematics already came from.
export function isFreshCandidate(view: NotebookView, candidate: Candidate): boolean {
  return (
    candidate.sourceRevisionId === view.sourceRevision?.id &&
    candidate.status !== 'stale' &&
    view.mathRevision?.candidateId !== candidate.id
  );
}
