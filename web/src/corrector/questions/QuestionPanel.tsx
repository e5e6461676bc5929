// The question panel: prepared questions with their written answers, ready
// questions that ask at once, the questions already asked here, and a field
// for a question in the student's own words, typed or spoken. The caller
// says where it is asked and builds the context; the panel sends it and
// shows the answer, typeset. A question that gets no answer stays written.
import { useRef, useState } from 'react';
import { AnswerTextView } from '../../math/MathText';
import words from '../../texts/corrector-words';
import { RefusalNote } from '../account/RefusalNote';
import { answerOf } from '../account/refusals';
import { Button } from '../../ui/button';
import type { Invoke } from '../../bridge';
import { QUESTION_MAX_CHARACTERS, sentQuestion, type QuestionContext } from './context';
import { questionRefusal } from './refusals';
import { PreparedQuestions, type PreparedQuestion } from './PreparedQuestions';
import { SpeakButton, type SpeakButtonProps } from './SpeakButton';

export type { PreparedQuestion };
import './questions.css';


export interface AskedQuestion {
  pergunta: string;
  resposta: string;
}

export interface Answered extends AskedQuestion {
  // The service's number for the request.
  pedido: number | null;
}

export interface QuestionPanelProps {
  invoke: Invoke;
  lugar: string;
  prepared?: readonly PreparedQuestion[];
  ready?: readonly string[];
  asked: readonly AskedQuestion[];
  context(question: string): QuestionContext;
  onAnswered(answered: Answered): void;
  back?: { label: string; onClick(): void };
  // The microphone, as the platform offers it (tests hand in their own).
  speech?: Pick<SpeakButtonProps, 'record' | 'recordable' | 'ownVoicePlaying'>;
}

export function QuestionPanel(props: QuestionPanelProps) {
  const { invoke, lugar, prepared = [], ready = [], asked } = props;
  const w = words.questionPanelWords;
  const [text, setText] = useState('');
  const [waiting, setWaiting] = useState(false);
  const field = useRef<HTMLTextAreaElement>(null);
  const askButton = useRef<HTMLButtonElement>(null);
  const [refusal, setRefusal] = useState<string | null>(null);
  const [answers, setAnswers] = useState<AskedQuestion[]>([]);

  const ask = async (question: string, fromField: boolean) => {
    const pergunta = sentQuestion(question);
    if (pergunta === '' || waiting) return;
    setWaiting(true);
    setRefusal(null);
    // A failed call is no connection.
    const answer = (await answerOf(invoke('account_lesson_ask', { contexto: props.context(pergunta), lugar }))) ?? { ok: false, refused: 'offline' };
    setWaiting(false);
    const fields = answer;
    if (fields.ok !== true || typeof fields.resposta !== 'string') {
      setRefusal(questionRefusal(fields.ok === true ? null : fields.refused));
      return;
    }
    const answered = { pergunta, resposta: fields.resposta, pedido: typeof fields.request === 'number' ? fields.request : null };
    setAnswers((shown) => [...shown, { pergunta, resposta: answered.resposta }]);
    props.onAnswered(answered);
    if (fromField) {
      // Emptied, the field is where the next question is written.
      if (document.activeElement === askButton.current) field.current?.focus();
      setText('');
    }
  };

  const label = ready.length > 0 ? w.orInYourOwnWords : prepared.length > 0 ? w.orWriteYourQuestion : w.writeYourQuestion;
  const yours = [...asked, ...answers];
  return (
    <section className="cx-qp">
      {props.back ? (
        <button type="button" className="cx-mk-link cx-qp-back" onClick={props.back.onClick}>
          {props.back.label}
        </button>
      ) : null}
      <h2 className="cx-qp-title">{w.askWhatever}</h2>
      <PreparedQuestions prepared={prepared} />
      {ready.length > 0 ? (
        <div className="cx-qp-ready">
          {ready.map((question) => (
            <Button key={question} variant="outline" size="sm" busy={waiting} onClick={() => void ask(question, false)}>
              {question}
            </Button>
          ))}
        </div>
      ) : null}
      <label className="cx-qp-field">
        <span>{label}</span>
        <textarea ref={field} className="cx-text-field" value={text} maxLength={QUESTION_MAX_CHARACTERS} rows={3} onChange={(event) => setText(event.target.value)} />
      </label>
      <div className="cx-qp-actions">
        <Button ref={askButton} busy={waiting} disabled={text.trim() === ''} onClick={() => void ask(text, true)}>
          {waiting ? w.answering : w.ask}
        </Button>
        <SpeakButton invoke={invoke} onSaid={setText} {...props.speech} />
      </div>
      <RefusalNote text={refusal} />
      {yours.length > 0 ? (
        <section>
          <h3 className="cx-qp-heading">{w.yourQuestions}</h3>
          <ul className="cx-qp-list">
            {yours
              .map((item, at) => (
                <li key={at} className="cx-qp-asked">
                  <p className="cx-qp-you-asked">
                    <span>{w.youAsked}</span> {item.pergunta}
                  </p>
                  <div className="cx-qp-answer">
                    <AnswerTextView text={item.resposta} />
                  </div>
                </li>
              ))
              .reverse()}
          </ul>
        </section>
      ) : null}
    </section>
  );
}
