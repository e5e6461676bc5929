// The heading of a marked page (what was found, in one sentence), the counts
// under its strip and the states of its exercise list.
import type { TextSegments } from '../../math/marked';
import type { SlipTable } from '../../texts/slips';
import type { MarkingWords } from '../../texts/corrector/marking';
import { FAULT_CODES, stripSegments, type StripSegment } from '../home/summaries';
import { exerciseName, exercisesWithLines, lineNumbers } from './numbering';
import { disprovingLine, drawnShape, lineNote, neededVariables, openReason, valueSegment, type NoteContext } from './notes';
import { gravest, markKind, type Marking, type MarkKind } from './record';

export interface Heading {
  eyebrow: string;
  title: string;
  explanation: TextSegments;
  // A quiet line under the explanation, when lines were left unchecked.
  quiet: string | null;
  // A clean page shows a drawn tick beside the title.
  tick: boolean;
}

const t = (text: string) => ({ text });

// "The mistake…" → "the mistake…", keeping the English pronoun.
function lowerFirst(text: string): string {
  if (/^I\b/.test(text)) return text;
  return text.charAt(0).toLowerCase() + text.slice(1);
}

function context(marking: Marking, exercise: number, words: MarkingWords, slips: SlipTable, numbers: number[][]): NoteContext {
  return { marking, exercise, numbers: numbers[exercise] ?? [], words, slips };
}

function eyebrow(marking: Marking, words: MarkingWords, numbers: number[][]): string {
  const shown = exercisesWithLines(marking);
  if (shown.length > 1) return `${words.yourPage} ${words.exercisesCount(shown.length)}`;
  const lines = new Set<number>();
  const drawings = new Set<number>();
  for (const e of shown) {
    marking.exercises[e].lines.forEach((line, i) => (line.kind === 'drawn' ? drawings : lines).add(numbers[e][i]));
  }
  for (const n of drawings) lines.delete(n);
  if (drawings.size > 0) return `${words.yourPage} ${words.linesCount(lines.size)} · ${words.drawingsCount(drawings.size)}`;
  return `${words.yourPage} ${words.linesCount(lines.size)}`;
}

export function pageHeading(marking: Marking, words: MarkingWords, slips: SlipTable): Heading {
  const numbers = lineNumbers(marking);
  const shown = exercisesWithLines(marking);
  const brow = eyebrow(marking, words, numbers);
  if (shown.length > 0 && shown.every((e) => marking.exercises[e].statement !== null)) {
    return { eyebrow: brow, title: words.onlyStatements, explanation: [t(words.onlyStatementsExplained)], quiet: null, tick: false };
  }
  const verdict = marking.verdict;
  const exercise = marking.exercises[verdict.exercise];
  const lines = exercise?.lines ?? [];
  const code = shown.length === 0 ? 'empty' : verdict.code;
  const ctx = context(marking, verdict.exercise, words, slips, numbers);
  const num = (index: number) => ctx.numbers[index] ?? index + 1;
  const wrongAt = verdict.line ?? lines.findIndex((l) => l.mark.verdict === 'wrong');

  const loneGiven = shown.length === 1 && lines.length === 1 && code === 'none_checked' && markKind(lines[0]) === 'given';
  const lost = verdict.lost;
  let title: string;
  switch (loneGiven ? 'lone_given' : code) {
    case 'lone_given':
      title = words.onlyFirstLine;
      break;
    case 'fault_returned':
      title = words.mistakeStayed(num(wrongAt));
      break;
    case 'faults': {
      const wrong = [...new Set(lines.flatMap((l, i) => (l.mark.verdict === 'wrong' ? [num(i)] : [])))];
      title = wrong.length <= 1 ? words.mistakesOnLine(wrong[0] ?? num(wrongAt)) : words.mistakesOnLines(wrong);
      break;
    }
    case 'fault_carried':
    case 'fault_last': {
      const line = lines[wrongAt];
      if (line?.kind === 'drawn') {
        const shape = drawnShape(line);
        if (shape === 'point') title = words.mistakeAtPoint(line.name ?? line.text);
        else if (shape === 'line') title = words.mistakeInLine(line.name ?? line.text);
        else title = words.mistakeInCurve;
      } else {
        title = words.mistakeOnLine(num(wrongAt));
      }
      break;
    }
    case 'root_lost':
      title = lost ? words.rootLost(lost.symbol, lost.lost) : words.titles.none_checked;
      break;
    default:
      title = words.titles[code] ?? words.titles.none_checked;
  }

  if (shown.length > 1 && !loneGiven) {
    const { name, start } = exerciseName(marking, verdict.exercise, words);
    if (code === 'none_checked' || (words.titles[code] === undefined && !FAULT_CODES.includes(code))) {
      title = start ? words.cantCheckStartYet : words.cantCheckExerciseYet(name);
    } else {
      title = `${start ? words.atStartOfPage : words.inExercise(name)}, ${lowerFirst(title)}`;
    }
  }

  const firstUnchecked = verdict.firstUnchecked;
  const reason = firstUnchecked && lines[firstUnchecked.line] ? openReason(ctx, firstUnchecked.line) : null;
  let explanation: TextSegments;
  switch (code) {
    case 'empty':
      explanation = [t(words.emptyExplained)];
      break;
    case 'clean':
      explanation = [t(words.cleanExplained(verdict.checked))];
      break;
    case 'answer_holds':
    case 'result_holds':
      explanation = [t(words.holdsExplained(verdict.checked, verdict.checked + verdict.unchecked)), ...(reason ? [t(' '), ...reason] : [])];
      break;
    case 'clean_in_part': {
      const firstChecked = lines.findIndex((l) => l.mark.verdict === 'ok' || l.mark.verdict === 'wrong');
      explanation = [t(words.inPartExplained(verdict.checked, num(Math.max(0, firstChecked)), num(firstUnchecked?.line ?? 0)))];
      break;
    }
    case 'answer_unsought': {
      let answer = lines.length - 1;
      while (answer >= 0 && !lines[answer].mark.unsought) answer -= 1;
      explanation = answer >= 0 ? openReason(ctx, answer) : [];
      break;
    }
    case 'answer_unchecked': {
      // The answer's own note, then why the line it rests on was not checked.
      let answer = lines.length - 1;
      while (answer >= 0 && lines[answer].mark.restsOn === null) answer -= 1;
      const rests = answer >= 0 ? lines[answer].mark.restsOn : null;
      explanation =
        answer >= 0 && rests !== null && lines[rests]
          ? [...openReason(ctx, answer), t(' '), ...openReason(ctx, rests)]
          : (reason ?? []);
      break;
    }
    case 'fault_carried':
      explanation = [t(words.carriedExplained)];
      break;
    case 'fault_last': {
      const disproof = disprovingLine(lines, wrongAt);
      if (disproof !== null) explanation = [t(words.proofDisagrees(num(disproof), num(wrongAt)))];
      else if (wrongAt === 0) explanation = [t(words.firstLineWrong)];
      else {
        const above = verdict.unchecked > 0 ? words.linesAboveCheckedRight : words.linesAboveRight;
        explanation = [t(`${above} ${words.mistakeInLastStep}`)];
      }
      break;
    }
    case 'fault_returned': {
      const back = verdict.returnsAt ?? wrongAt + 1;
      explanation = lines[back]?.mark.system
        ? [t(words.returnedSystemExplained(num(back)))]
        : [t(words.returnedExplained(num(back), num(Math.max(0, wrongAt - 1))))];
      break;
    }
    case 'faults':
      explanation = [t(words.startWith(num(wrongAt))), t(' '), ...(lineNote(ctx, wrongAt) ?? [])];
      break;
    case 'root_lost':
      explanation = lost
        ? words.rootLostExplained(num(lost.line ?? verdict.line ?? 0), valueSegment(`${lost.symbol} = ${lost.kept}`), valueSegment(lost.right))
        : [];
      break;
    default:
      explanation = loneGiven ? [t(words.onlyFirstLineExplained)] : (reason ?? []);
  }

  const quiet = FAULT_CODES.includes(code) && verdict.unchecked > 0 ? words.leftUnchecked(verdict.unchecked) : null;
  return { eyebrow: brow, title, explanation, quiet, tick: code === 'clean' };
}

export interface PageStrip {
  segments: StripSegment[];
  counts: string | null;
}

// The strip of the verdict's exercise, with its counts when they say more
// than the marks alone (more than one kind of line, or a check that disagrees).
export function pageStrip(marking: Marking, words: MarkingWords): PageStrip {
  const lines = marking.exercises[marking.verdict.exercise]?.lines ?? [];
  const kinds = lines.map(markKind);
  const count = (kind: MarkKind) => kinds.filter((k) => k === kind).length;
  const disagree = lines.filter((l) => l.mark.proof && !l.mark.proof.confirms && l.mark.verdict !== 'wrong').length;
  const c = words.stripCounts;
  const groups = [
    [count('wrong'), c.wrong],
    [count('carried'), c.carried],
    [count('right'), c.right],
    [count('open'), c.open],
  ] as const;
  const parts = groups.filter(([n]) => n > 0).map(([n, say], i) => say(n, i === 0));
  if (disagree > 0) parts.push(c.disagree(disagree));
  return { segments: stripSegments(kinds), counts: parts.length >= 2 || disagree > 0 ? parts.join(' · ') : null };
}

export interface ExerciseEntry {
  exercise: number;
  name: string;
  mark: MarkKind | null;
  state: string;
}

// One entry per exercise with lines, for pages with more than one.
export function exerciseList(marking: Marking, words: MarkingWords): ExerciseEntry[] {
  const shown = exercisesWithLines(marking);
  if (shown.length < 2) return [];
  const numbers = lineNumbers(marking);
  return shown.map((e) => {
    const exercise = marking.exercises[e];
    const num = (i: number) => numbers[e][i] ?? i + 1;
    const wrong = [...new Set(exercise.lines.flatMap((l, i) => (l.mark.verdict === 'wrong' ? [num(i)] : [])))];
    const { code, lost } = exercise.verdict;
    let state: string;
    switch (exercise.statement ? 'statement' : code) {
      case 'statement':
        state = words.statement;
        break;
      case 'fault_carried':
      case 'fault_last':
      case 'fault_returned':
        state = words.oneMistakeOnLine(wrong[0] ?? 1);
        break;
      case 'faults':
        state = words.mistakesOnLinesShort(wrong);
        break;
      case 'root_lost':
        state = lost ? words.rootLostShort(lost.symbol, lost.lost) : words.notCheckedYet;
        break;
      case 'clean':
        state = words.noMistakes;
        break;
      case 'answer_holds':
      case 'result_holds':
      case 'clean_in_part':
        state = words.noMistakesInChecked;
        break;
      default: {
        const open = exercise.lines.find((l) => l.mark.verdict === 'unjudged');
        const variables = open ? neededVariables(open) : [];
        state = variables.length >= 2 ? words.stillToCheck(variables.length) : words.notCheckedYet;
      }
    }
    return {
      exercise: e,
      name: exerciseName(marking, e, words).name,
      mark: exercise.statement ? null : gravest(exercise.lines.map(markKind)),
      state,
    };
  });
}
