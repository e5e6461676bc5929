// The question box of lessons and books: prepared questions with their
// answers, the student's earlier questions, and a question in the student's
// own words, typed or (where the platform recognises speech) spoken. The
// caller's ask function sends it; the newest answer shows under the box,
// typeset as outside text. A refused question stays written.
import { useRef, useState } from 'react';
import words from '../../texts/corrector-words';
import { busyControl } from '../../ui/button';
import { QUESTION_MAX_CHARACTERS, sentQuestion } from './context';
import type { AskOutcome } from './lesson-ask';
import { PreparedQuestions, type PreparedQuestion } from './PreparedQuestions';
import { questionRefusal } from './refusals';
import { ServiceText } from './ServiceText';
import './questions.css';


export interface BoxAsked {
  pergunta: string;
  resposta: string;
}

// What the box needs of the platform's speech recognition.
export interface Recogniser {
  lang: string;
  interimResults: boolean;
  onresult: ((event: { results: ArrayLike<ArrayLike<{ transcript: string }>> }) => void) | null;
  onend: (() => void) | null;
  start(): void;
  stop(): void;
}
export type RecogniserMaker = () => Recogniser;

// Only a platform that names SpeechRecognition offers the microphone.
export function platformRecogniser(): RecogniserMaker | null {
  const made = (globalThis as { SpeechRecognition?: new () => Recogniser }).SpeechRecognition;
  return typeof made === 'function' ? () => new made() : null;
}

export interface QuestionBoxProps {
  ask(question: string): Promise<AskOutcome>;
  prepared?: readonly PreparedQuestion[];
  ready?: readonly string[];
  asked?: readonly BoxAsked[];
  onAnswered?(asked: BoxAsked & { pedido: number | null }): void;
  recogniser?: RecogniserMaker | null;
  lang?: string;
}

export function QuestionBox({ ask, prepared = [], ready = [], asked = [], onAnswered, recogniser = platformRecogniser(), lang }: QuestionBoxProps) {
  const w = words.questionPanelWords;
  const [text, setText] = useState('');
  const [waiting, setWaiting] = useState(false);
  const field = useRef<HTMLTextAreaElement>(null);
  const askButton = useRef<HTMLButtonElement>(null);
  const [refusal, setRefusal] = useState<string | null>(null);
  const [newest, setNewest] = useState<BoxAsked | null>(null);
  const [openAsked, setOpenAsked] = useState<number | null>(null);
  const [hearing, setHearing] = useState(false);
  const listening = useRef<Recogniser | null>(null);

  const send = async (question: string, fromField: boolean) => {
    const pergunta = sentQuestion(question);
    if (pergunta === '' || waiting) return;
    setWaiting(true);
    setRefusal(null);
    const outcome = await ask(pergunta);
    setWaiting(false);
    if (!outcome.ok) {
      setRefusal(questionRefusal(outcome.refused));
      return;
    }
    const answered = { pergunta, resposta: outcome.resposta };
    setNewest(answered);
    onAnswered?.({ ...answered, pedido: outcome.pedido });
    if (fromField) {
      // Emptied, the field is where the next question is written.
      if (document.activeElement === askButton.current) field.current?.focus();
      setText('');
    }
  };

  const speak = () => {
    if (!recogniser) return;
    if (listening.current) {
      listening.current.stop();
      return;
    }
    const heard = recogniser();
    heard.lang = lang ?? document.documentElement.lang ?? '';
    heard.interimResults = false;
    heard.onresult = (event) => {
      const said = Array.from(event.results, (result) => result[0]?.transcript ?? '').join(' ');
      setText((now) => [...`${now}${now === '' ? '' : ' '}${said}`.trim()].slice(0, QUESTION_MAX_CHARACTERS).join(''));
    };
    heard.onend = () => {
      listening.current = null;
      setHearing(false);
    };
    listening.current = heard;
    setHearing(true);
    heard.start();
  };

  const label = ready.length > 0 ? w.orInYourOwnWords : prepared.length > 0 ? w.orWriteYourQuestion : w.writeYourQuestion;
  return (
    <section className="cx-qp cx-question-box" data-question-box="">
      <h3 className="cx-qp-title">{w.askWhatever}</h3>
      <PreparedQuestions prepared={prepared} />
      {asked.length > 0 ? (
        <section>
          <h4 className="cx-qp-heading">{w.yourQuestions}</h4>
          <ul className="cx-qp-list">
            {asked.map((item, at) => (
              <li key={at} className="cx-qp-asked">
                <button type="button" className="cx-qp-question" aria-expanded={openAsked === at} onClick={() => setOpenAsked(openAsked === at ? null : at)}>
                  <span>{w.youAsked}</span> {item.pergunta}
                </button>
                {openAsked === at ? (
                  <div className="cx-qp-answer">
                    <ServiceText text={item.resposta} />
                  </div>
                ) : null}
              </li>
            ))}
          </ul>
        </section>
      ) : null}
      {ready.length > 0 ? (
        <div className="cx-qp-ready">
          {ready.map((question) => (
            <button key={question} type="button" className="rd-chip" {...busyControl(waiting)} onClick={() => void send(question, false)}>
              {question}
            </button>
          ))}
        </div>
      ) : null}
      <label className="cx-qp-field">
        <span>{label}</span>
        <textarea
          ref={field}
          className="cx-text-field"
          value={text}
          maxLength={QUESTION_MAX_CHARACTERS}
          rows={3}
          onChange={(event) => setText(event.target.value)}
          data-question-field=""
        />
      </label>
      <div className="cx-qp-actions">
        <button ref={askButton} type="button" className="rd-chip" {...busyControl(waiting)} disabled={text.trim() === ''} onClick={() => void send(text, true)} data-question-ask="">
          {w.ask}
        </button>
        {recogniser ? (
          <button type="button" className="rd-chip" aria-pressed={hearing} onClick={speak} data-question-speak="">
            {w.speak}
          </button>
        ) : null}
        {waiting ? (
          <span role="status" className="cx-qp-status">
            {w.answering}
          </span>
        ) : null}
      </div>
      {refusal !== null ? (
        <p className="cx-qp-refusal" role="alert">
          {refusal}
        </p>
      ) : null}
      {newest !== null ? (
        <div className="cx-qp-answer cx-qp-newest" data-question-answer="">
          <ServiceText text={newest.resposta} />
        </div>
      ) : null}
    </section>
  );
}
