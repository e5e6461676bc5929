// Asking the service about a figure: the figure's head (its caption, as it
// stands now, the prepared questions) over the question box. The figure goes
// with the question as its four texts.
import { useState } from 'react';
import { Dialog } from '../../frame/Dialog';
import words from '../../texts/corrector-words';
import type { FigureQuestion } from '../figures/FigureBlock';
import { FigureQuestionHead } from '../figures/interactive/FigureQuestion';
import type { Block, BookRecord, ChapterRecord } from '../library/model';
import { QuestionBox } from '../questions/QuestionBox';
import { lessonAsk, type AskOutcome } from '../questions/lesson-ask';
import { questionRefusal } from '../questions/refusals';
import { addAnswer } from '../reader/book-actions';
import type { BookState } from '../reader/book-state';
import { useShell } from '../shell';
import { blockConversation, bookPlace, bookQuestionContext } from './book-questions';

export interface FigureAskProps {
  book: BookRecord;
  chapter: ChapterRecord;
  block: Block;
  figure: FigureQuestion;
  state: BookState;
  onClose(): void;
}

export function FigureAsk({ book, chapter, block, figure, state, onClose }: FigureAskProps) {
  const { invoke } = useShell();
  const [waiting, setWaiting] = useState(false);
  const [refusal, setRefusal] = useState<string | null>(null);
  const ask = (question: string): Promise<AskOutcome> =>
    lessonAsk(invoke, bookQuestionContext({ book, chapter, block, state, figura: figure }, question), bookPlace(book.id, chapter, block.id));
  const keep = (pergunta: string, resposta: string, pedido: number | null) =>
    addAnswer(book.id, { capitulo: chapter.ficheiro, bloco: block.id, tipo: 'figura', pergunta, dados: { resposta, pedido } });
  // A prepared question is sent at once; its answer joins the student's.
  const askPrepared = async (question: string) => {
    if (waiting) return;
    setWaiting(true);
    setRefusal(null);
    const outcome = await ask(question);
    setWaiting(false);
    if (outcome.ok) keep(question, outcome.resposta, outcome.pedido);
    else setRefusal(questionRefusal(outcome.refused));
  };
  const asked = blockConversation(state, chapter, block.id);
  return (
    <Dialog open onOpenChange={(open) => !open && onClose()} title={words.figureWords.asItStands} className="rd-figure-ask">
      <FigureQuestionHead figure={figure} onBack={onClose} onQuestion={(question) => void askPrepared(question)} />
      {waiting ? <p role="status">{words.questionPanelWords.answering}</p> : null}
      {refusal !== null ? <p role="alert">{refusal}</p> : null}
      <QuestionBox ask={ask} asked={asked} onAnswered={({ pergunta, resposta, pedido }) => keep(pergunta, resposta, pedido)} />
    </Dialog>
  );
}
