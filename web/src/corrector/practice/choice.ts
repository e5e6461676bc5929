// Which exercise a practice screen proposes, and the record a page written or
// photographed for it carries, so that the marking can check the working
// against the exercise rather than against the first line alone.
import { convertTypedNotation, notationById } from '../../notation';
import { practiceSample, sampleExercisesOf, type PracticeExercise } from '../content/practice-sample';
import type { PageSummary } from '../home/summaries';
import type { PracticeExercise as PracticeLink } from '../place';

export interface PracticeRecord extends PracticeLink {
  // The statement the working starts from, as a typed line in the source
  // notation (a system on one line, its equations joined by ∧); the page is
  // sent with it in its own notation.
  given?: string;
  point?: string;
  equation?: string;
  facts?: string[];
  system?: string[];
}

const FACTS_KEPT = 4;

// A system's equations on one line, joined as both notations read them.
export const SYSTEM_JOIN = ' ∧ ';

// The line an exercise's working starts from; an exercise answered by a
// drawing, or from a triangle, has none.
export function statementLine(exercise: PracticeExercise): string | null {
  switch (exercise.form) {
    case 'equation':
    case 'inequality':
    case 'words':
      return exercise.line;
    case 'system':
      return exercise.system && exercise.system.length > 0 ? exercise.system.join(SYSTEM_JOIN) : exercise.line;
    default:
      return null;
  }
}

// The exercises offered for a slip, in catalogue order. Those that ask for a
// drawing are answered by hand on the axes.
export function exercisesFor(slip: string): PracticeExercise[] {
  return sampleExercisesOf(slip);
}

export type DrawingAsked = 'point' | 'line';

// What an exercise asks to draw on the axes, or null when it asks for working.
export function drawingAsked(exercise: PracticeExercise | null | undefined): DrawingAsked | null {
  return exercise?.form === 'point' || exercise?.form === 'line' ? exercise.form : null;
}

// The exercise after the one of the most recent practice page of the slip,
// going round; the first when the slip was never practised (or its last
// exercise is no longer in the catalogue).
export function chooseExercise(slip: string, pages: readonly PageSummary[]): PracticeExercise | null {
  const exercises = exercisesFor(slip);
  if (exercises.length === 0) return null;
  let latest: PageSummary | null = null;
  for (const page of pages) {
    if (page.practice?.slip !== slip) continue;
    // Stamps are ISO times, ordered as the page list orders them.
    if (latest === null || page.updatedAt > latest.updatedAt) latest = page;
  }
  const at = latest ? exercises.findIndex((exercise) => exercise.id === latest.practice!.exercise) : -1;
  return exercises[at < 0 ? 0 : (at + 1) % exercises.length];
}

// The exercises of the slip that already have a practice page.
export function exercisesDone(slip: string, pages: readonly PageSummary[]): Set<string> {
  return new Set(pages.flatMap((page) => (page.practice?.slip === slip ? [page.practice.exercise] : [])));
}

// The relations a student can read off the drawn triangle: the exercise's
// line first, then the trigonometric ones, then Pythagoras when every side
// is a number.
function triangleFacts(exercise: PracticeExercise): string[] {
  const facts = [exercise.line, ...(exercise.facts ?? [])];
  const sides = exercise.triangle?.sides;
  if (sides && [sides.opposite, sides.adjacent, sides.hypotenuse].every((side) => /^\d+$/.test(side))) {
    facts.push(`${sides.opposite}² + ${sides.adjacent}² = ${sides.hypotenuse}²`);
  }
  return [...new Set(facts)].slice(0, FACTS_KEPT);
}

export function practiceRecord(exercise: PracticeExercise): PracticeRecord {
  const record: PracticeRecord = { slip: exercise.slip, exercise: exercise.id };
  switch (exercise.form) {
    case 'point':
      record.point = exercise.line;
      break;
    case 'triangle':
      record.equation = exercise.line;
      record.facts = triangleFacts(exercise);
      break;
    case 'words':
    case 'line':
      record.equation = exercise.line;
      break;
    default:
      break;
  }
  if (exercise.system) record.system = [...exercise.system];
  const given = statementLine(exercise);
  if (given !== null) record.given = given;
  return record;
}

// The full record of a practice link kept in a place; a link to an exercise
// the catalogue no longer holds is sent as it is.
export function exerciseOfLink(link: PracticeLink | undefined): PracticeExercise | null {
  if (!link) return null;
  return practiceSample.find((e) => e.id === link.exercise && e.slip === link.slip) ?? null;
}

// A practice link as a photographed page sends it: with the statement its
// working starts from, in the notation the page is written in.
export function linkWithStatement(link: PracticeLink, notation: string): PracticeLink & { given?: string } {
  const exercise = exerciseOfLink(link);
  const given = exercise ? statementLine(exercise) : null;
  return given === null ? link : { ...link, given: convertTypedNotation(given, notationById(notation)) };
}

export function recordOfLink(link: PracticeLink): PracticeRecord {
  const exercise = exerciseOfLink(link);
  return exercise ? practiceRecord(exercise) : { slip: link.slip, exercise: link.exercise };
}
