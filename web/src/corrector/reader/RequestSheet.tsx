// What the student asks of a sentence or an example, and how far a request
// reaches.
import { useState } from 'react';
import { Dialog } from '../../frame/Dialog';
import words from '../../texts/corrector-words';
import { Button } from '../../ui/button';
import type { Block, BookRecord, ChapterRecord } from '../library/model';
import { QuestionBox } from '../questions/QuestionBox';
import { lessonAsk } from '../questions/lesson-ask';
import { useShell } from '../shell';
import { blockConversation, bookPlace, bookQuestionContext } from '../sheet/book-questions';
import { addAnswer, addRequest, setRequestReach } from './book-actions';
import type { BookState, Reach, ReadingMode, ReadingRequest } from './book-state';
import type { ChapterIndex } from './chapter-index';
import { plainText } from './neighbours';
import { EXAMPLE_MODES, REACHES, offeredModes } from './requests';

// The sheet quotes this much of the block.
export const QUOTED_CHARACTERS = 260;

export interface RequestSheetProps {
  bookId: string;
  chapter: ChapterRecord;
  index: ChapterIndex;
  ci: number;
  block: Block;
  state: BookState;
  onClose(): void;
  // The book, for a question about the block.
  book?: BookRecord;
  // Opens the sheet on the worked example the block opens.
  onSolve?(opening: string): void;
}

export function RequestSheet({ bookId, chapter, index, ci, block, state, onClose, book, onSolve }: RequestSheetProps) {
  const w = words.livingBookWords;
  const { invoke } = useShell();
  const example = index.exemplo.get(block.id);
  const ask = (modo: ReadingMode) => {
    addRequest(bookId, { capitulo: chapter.ficheiro, bloco: block.id, ci, bi: index.ordem.get(block.id) ?? 0, modo });
    onClose();
  };
  const answer = (tipo: 'e-se' | 'posso', pergunta: string) => {
    const open = state.respostas.some((one) => one.aberta && one.tipo === tipo && one.bloco === block.id && one.capitulo === chapter.ficheiro);
    if (!open && example) addAnswer(bookId, { capitulo: chapter.ficheiro, bloco: block.id, tipo, pergunta, dados: { exemplo: example.bloco, linha: 0 } });
    onClose();
  };
  const quoted = [...plainText(block.texto)].slice(0, QUOTED_CHARACTERS).join('');
  return (
    <Dialog open onOpenChange={(open) => !open && onClose()} title={example ? w.fromExample : w.fromSentence} className="rd-request-sheet">
      <p className="rd-quote">{w.quoted(quoted)}</p>
      <div className="rd-chips" data-request-chips="">
        {example ? (
          <>
            {EXAMPLE_MODES.map((mode) => (
              <button key={mode} type="button" className="rd-chip" onClick={() => ask(mode)}>
                {w.modes[mode]}
              </button>
            ))}
            <button type="button" className="rd-chip" onClick={() => answer('e-se', w.whatIf)}>
              {w.whatIf}
            </button>
            <button type="button" className="rd-chip" onClick={() => answer('posso', w.anotherWay)}>
              {w.anotherWay}
            </button>
            {onSolve ? (
              <button
                type="button"
                className="rd-chip"
                data-solve-beside={block.id}
                onClick={() => {
                  onSolve(block.id);
                  onClose();
                }}
              >
                {w.solveBeside}
              </button>
            ) : null}
          </>
        ) : null}
        {offeredModes(chapter.margem[block.id]).map((mode) => (
          <button key={mode} type="button" className="rd-chip" data-mode={mode} onClick={() => ask(mode)}>
            {w.modes[mode]}
          </button>
        ))}
      </div>
      {book ? (
        <QuestionBox
          ask={(question) => lessonAsk(invoke, bookQuestionContext({ book, chapter, block, state }, question), bookPlace(bookId, chapter, block.id))}
          asked={blockConversation(state, chapter, block.id)}
          onAnswered={({ pergunta, resposta, pedido }) =>
            addAnswer(bookId, { capitulo: chapter.ficheiro, bloco: block.id, tipo: 'frase', pergunta, dados: { resposta, pedido } })
          }
        />
      ) : null}
    </Dialog>
  );
}

export function ReachPicker({ bookId, request, onClose }: { bookId: string; request: ReadingRequest; onClose(): void }) {
  const w = words.livingBookWords;
  const [reach, setReach] = useState<Reach>(request.alcance);
  const done = () => {
    setRequestReach(bookId, request.id, reach);
    onClose();
  };
  return (
    <Dialog
      open
      onOpenChange={(open) => !open && onClose()}
      title={w.whereApply}
      description={w.youAsked(w.modesInLine[request.modo])}
      className="rd-reach-picker"
      footer={<Button onClick={done}>{w.done}</Button>}
    >
      <div role="radiogroup" aria-label={w.whereApply} className="rd-reaches">
        {REACHES.map((choice) => (
          <button key={choice} type="button" role="radio" aria-checked={reach === choice} className="rd-reach" data-reach={choice} onClick={() => setReach(choice)}>
            <span className="rd-reach-label">{w.reaches[choice]}</span>
            <span className="rd-reach-line">{w.reachLines[choice]}</span>
          </button>
        ))}
      </div>
      <p className="rd-reach-note">{w.changeWhenever}</p>
    </Dialog>
  );
}
