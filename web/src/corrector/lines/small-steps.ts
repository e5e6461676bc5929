// The small steps a mark carries between a line and the line it was
// compared with, read defensively from the mark as sent, and the sentences
// the step view builds from them.
import type { LinesWords, RuleCard } from '../../texts/corrector/lines';
import type { RulePlace } from '../learn/paths';
import type { Topic } from '../learn/model';
import { ruleTeaching } from '../learn/topics';
import type { Mark } from '../marking/record';

export interface StepPart {
  from: string;
  to: string;
  kept: boolean | null;
  wrote: string | null;
}

export interface StepLink {
  does: string;
  values: Record<string, string>;
  parts: StepPart[];
  // Candidates of a search: two texts and whether they worked.
  tried: Array<[string, string, boolean]>;
  line: string | null;
}

export interface SmallSteps {
  way: string;
  rule: string;
  links: StepLink[];
  // The small step the student's line did not follow, for a wrong line.
  failed: number | null;
}

type Json = Record<string, unknown>;
const isObject = (v: unknown): v is Json => typeof v === 'object' && v !== null && !Array.isArray(v);
const text = (v: unknown): string => (typeof v === 'string' ? v : '');
const list = (v: unknown): unknown[] => (Array.isArray(v) ? v : []);

function readLink(v: Json): StepLink {
  const values: Record<string, string> = {};
  if (isObject(v.values)) for (const [k, value] of Object.entries(v.values)) if (typeof value === 'string') values[k] = value;
  return {
    does: text(v.does),
    values,
    parts: list(v.parts)
      .filter(isObject)
      .map((p) => ({
        from: text(p.from),
        to: text(p.to),
        kept: typeof p.kept === 'boolean' ? p.kept : null,
        wrote: typeof p.wrote === 'string' ? p.wrote : null,
      })),
    tried: list(v.tried).flatMap((a): Array<[string, string, boolean]> =>
      Array.isArray(a) && a.length === 3 ? [[String(a[0]), String(a[1]), a[2] === true]] : [],
    ),
    line: typeof v.line === 'string' ? v.line : null,
  };
}

// The mark's small steps; null when it has none.
export function smallStepsOf(mark: Mark): SmallSteps | null {
  const raw = mark.extra.steps;
  if (!isObject(raw)) return null;
  const links = list(raw.links).filter(isObject).map(readLink);
  if (links.length === 0) return null;
  const failed = typeof raw.failed === 'number' && Number.isInteger(raw.failed) && raw.failed >= 0 && raw.failed < links.length
    ? raw.failed
    : null;
  return { way: text(raw.way), rule: text(raw.rule), links, failed };
}

// The rule card of the steps, when the words have one for their rule.
export function ruleCardOf(steps: SmallSteps, words: LinesWords): RuleCard | null {
  return Object.hasOwn(words.cards, steps.rule) ? words.cards[steps.rule] : null;
}

// The slips that break each rule of the small steps, the one most to the
// point first: the rule's topic is the one that teaches them. Rules no slip
// breaks (working out a part, each side on its own) have no topic.
const RULE_SLIPS: Readonly<Record<string, readonly string[]>> = {
  'common-factor': ['common-factor-left'],
  'difference-of-squares': ['difference-as-square'],
  'square-of-sum': ['square-of-sum', 'square-by-its-ends'],
  'square-of-difference': ['square-of-difference'],
  'two-numbers': ['factor-signs'],
  distribute: ['term-not-multiplied'],
  'minus-bracket': ['minus-first-term'],
  'like-terms': ['unlike-terms'],
  priority: ['add-first'],
  moved: ['moved-keeps-sign'],
  'both-members': ['one-member', 'sign-not-turned'],
};

export const slipsBreaking = (rule: string): readonly string[] => (Object.hasOwn(RULE_SLIPS, rule) ? RULE_SLIPS[rule] : []);

// "From line M to line N is a single step." or the count of small steps.
export function stepCountSentence(words: LinesWords, from: number, to: number, count: number): string {
  return count <= 1 ? words.singleStep(from, to) : words.smallSteps(from, to, count);
}

// What the failing small step asks the student to do, by how many
// calculations it holds.
export function missingStepSentence(words: LinesWords, link: StepLink): string {
  if (link.parts.length === 0) return words.doStep;
  return link.parts.length > 1 ? words.doCalculations : words.doCalculation;
}

// The letter of a small step: a, b, c…
export const stepLetter = (i: number): string => String.fromCharCode(97 + (i % 26));

// The topic and rule to study a rule of the small steps further: the first
// slip breaking it that a topic teaches.
export function ruleTopic(rule: string, topics?: readonly Topic[]): RulePlace | null {
  for (const slip of slipsBreaking(rule)) {
    const found = ruleTeaching(slip, topics);
    if (found !== null) return found;
  }
  return null;
}
