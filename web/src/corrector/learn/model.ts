// The learning content: courses, the paths a course offers, and the topics
// of a path, each a short run of rules entered by a problem or by an
// explanation and then practised with exercises the marking checks.
import type { SampleTriangle } from '../content/practice-sample';
import { LIBRARY_COURSES } from '../library/book-look';
import type { CourseId } from '../library/model';

// The library's courses, and linear algebra, which has its place in the
// order but no books yet.
export type LearnDomain = CourseId | 'algebra-linear';

// The library's courses in shelf order, with linear algebra after
// trigonometry.
export const LEARN_DOMAINS: readonly LearnDomain[] = LIBRARY_COURSES.flatMap((course): LearnDomain[] =>
  course === 'trigonometria' ? [course, 'algebra-linear'] : [course],
);

export const isLearnDomain = (value: unknown): value is LearnDomain =>
  typeof value === 'string' && (LEARN_DOMAINS as readonly string[]).includes(value);

// Where a topic's rules open: on the explanation or on a problem.
export type OpensOn = 'passo' | 'descobrir';

export interface LearnPath {
  id: string;
  course: LearnDomain;
  title: string;
  sentence: string;
  opensOn: OpensOn;
  book: string;
}

// A paragraph is a run of text and formula parts.
export type ParagraphPart = { text: string } | { math: string };
export type Paragraph = ParagraphPart[];

export interface LabelledLine {
  label: string;
  line: string;
  gives: string;
}

export interface TopicDiscover {
  problem: Paragraph[];
  lines: LabelledLine[];
  ask: Paragraph;
  hint: Paragraph;
  idea: Paragraph[];
  solution: Paragraph;
}

// A line of the worked example and what was done to reach it: words, or
// the short code of a move.
export interface ExampleLine {
  line: string;
  did: Paragraph | string;
}

export interface TopicSteps {
  title: string;
  // A slip code whose rule text is used, or the rule's own parts.
  rule: string | Paragraph;
  idea: (Paragraph | { line: string })[];
  example: ExampleLine[];
  // The values substituted back into the statement.
  check?: string[];
  triangle?: SampleTriangle;
  scene?: string;
}

export interface TopicLesson {
  id: string;
  slip: string;
  also?: { slip: string }[];
  exercises: string[];
  // Older exercise ids that count as these.
  formerly?: string[];
  discover: TopicDiscover;
  steps: TopicSteps;
}

export interface Topic {
  id: string;
  domain: LearnDomain;
  title: string;
  // The title as a phrase after a preposition.
  within: string;
  rests: string | null;
  needs: string | null;
  path?: string;
  lessons: TopicLesson[];
}

// The texts of a topic in another language: everything said, by rule; the
// structure (slips, exercises, drawings, checks, scenes) stays the topic's.
export interface RuleTexts {
  discover: TopicDiscover;
  steps: { title: string; idea: TopicSteps['idea']; did: ExampleLine['did'][] };
}

export interface TopicTexts {
  title: string;
  within: string;
  rules: Record<string, RuleTexts>;
}
