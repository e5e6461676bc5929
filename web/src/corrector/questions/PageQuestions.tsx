// Questions about a marked page or one of its lines, asked in the question
// panel over the page. The work sent is the lines of the line's exercise (or
// of every exercise) with their marks and notes; each answer is kept with
// the page, the last twenty, and shown again as the questions asked here.
import { useMemo, useState } from 'react';
import { Dialog } from '../../frame/Dialog';
import { readPageQuestions, writePageQuestions } from '../../storage/disk';
import words from '../../texts/corrector-words';
import { currentLocale, wordTableOf } from '../../texts/locales';
import { slipWordsFor } from '../../texts/slips';
import type { TextSegments } from '../../math/marked';
import type { Marking } from '../marking/record';
import { pageRows } from '../marking/rows';
import { useShell } from '../shell';
import { WORK_MARKS, pageContext, pagePlace, questionContext, type WorkLine } from './context';
import { QuestionPanel, type Answered } from './QuestionPanel';

// One question kept with a page.
export interface PageQuestion {
  linha: number | null;
  pergunta: string;
  resposta: string;
  quando: number;
  pedido: number | null;
}

function isPageQuestion(value: unknown): value is PageQuestion {
  if (typeof value !== 'object' || value === null) return false;
  const q = value as Record<string, unknown>;
  return (
    (q.linha === null || typeof q.linha === 'number') &&
    typeof q.pergunta === 'string' &&
    typeof q.resposta === 'string' &&
    typeof q.quando === 'number' &&
    (q.pedido === null || typeof q.pedido === 'number')
  );
}

export const pageQuestions = (notebookId: string): PageQuestion[] => readPageQuestions(notebookId).filter(isPageQuestion);

export function keepPageQuestion(notebookId: string, question: PageQuestion): void {
  writePageQuestions(notebookId, [...pageQuestions(notebookId), question]);
}

const plainOf = (segments: TextSegments | null) =>
  (segments ?? []).map((segment) => ('math' in segment ? `$${segment.math}$` : segment.text)).join('');

// The lines of the work with their marks and what was said of them; for a
// line, only the lines of its exercise.
export function pageWork(marking: Marking, line: { exercise: number } | null): WorkLine[] {
  const rows = pageRows(marking, words.markingWords, slipWordsFor(wordTableOf(currentLocale())), true);
  return rows
    .filter((exercise) => line === null || exercise.exercise === line.exercise)
    .flatMap((exercise) => exercise.rows.map((row) => ({ linha: row.number, marca: WORK_MARKS[row.kind], diz: plainOf(row.note) })));
}

export interface PageQuestionsProps {
  notebookId: string;
  marking: Marking;
  // The line asked about (its exercise, index and shown number), or the whole page.
  line: { exercise: number; number: number } | null;
  open: boolean;
  onOpenChange(open: boolean): void;
}

export function PageQuestions({ notebookId, marking, line, open, onOpenChange }: PageQuestionsProps) {
  const w = words.questionPanelWords;
  const linha = line?.number ?? null;
  return (
    <Dialog open={open} onOpenChange={onOpenChange} wide title={linha === null ? w.aboutPage : w.aboutLine(linha)}>
      <PageQuestionPanel notebookId={notebookId} marking={marking} line={line} onClose={() => onOpenChange(false)} />
    </Dialog>
  );
}

// Mounted each time the panel opens: the questions kept before then are the
// ones shown as asked here; the panel shows its own answers after them.
function PageQuestionPanel({ notebookId, marking, line, onClose }: Pick<PageQuestionsProps, 'notebookId' | 'marking' | 'line'> & { onClose(): void }) {
  const { invoke } = useShell();
  const [before] = useState(() => pageQuestions(notebookId));
  const [kept, setKept] = useState(before);
  const work = useMemo(() => pageWork(marking, line), [marking, line]);
  const linha = line?.number ?? null;
  const answered = ({ pergunta, resposta, pedido }: Answered) => {
    keepPageQuestion(notebookId, { linha, pergunta, resposta, quando: Date.now(), pedido });
    setKept(pageQuestions(notebookId));
  };
  return (
    <QuestionPanel
      invoke={invoke}
      lugar={pagePlace(notebookId)}
      asked={before}
      context={(question) => questionContext(pageContext(linha, work, kept), question)}
      onAnswered={answered}
      back={{ label: `‹ ${words.linesWords.backToPage}`, onClick: onClose }}
    />
  );
}
