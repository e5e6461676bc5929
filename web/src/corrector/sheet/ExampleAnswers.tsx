// The answers asked of a worked example: why a line holds, whether another
// way works, what if a number were another, and a sentence's or figure's
// question answered by the service.
import { useEffect, useState } from 'react';
import { MarkedTextView, MathText } from '../../math/MathText';
import { isRecord } from '../../notebook/service-values';
import words from '../../texts/corrector-words';
import type { WorkedExample } from '../library/model';
import { ServiceText } from '../questions/ServiceText';
import { updateBookState, type BookAnswer } from '../reader/book-state';
import { useShell } from '../shell';
import { Balance } from './Balance';
import { bookWorkOrNull } from './book-work';
import { boundedNumber, canLessen, canRaise, ENGINE_ROW, readMove, readWorked, type Move, type WorkedLine } from './sheet-model';
import { brokenText, moveText } from './sheet-words';

export interface ExampleAnswerProps {
  bookId: string;
  answer: BookAnswer;
  example?: WorkedExample;
}

// The answer's view by its type; a failed book work shows nothing.
export function ExampleAnswer({ bookId, answer, example }: ExampleAnswerProps) {
  const lines = example?.linhas.map((line) => line.motor) ?? [];
  const linha = typeof answer.dados.linha === 'number' ? answer.dados.linha : 0;
  switch (answer.tipo) {
    case 'porque':
      return lines.length > 0 ? <WhyLine lines={lines} at={linha} /> : null;
    case 'posso':
      return lines.length > 0 ? <AnotherWay bookId={bookId} answer={answer} lines={lines} at={linha} /> : null;
    case 'e-se':
      return lines.length > 0 ? <WhatIf bookId={bookId} answer={answer} lines={lines} /> : null;
    default:
      return typeof answer.dados.resposta === 'string' ? (
        <div className="sh-answer" data-answer-text="">
          <p className="sh-small">{answer.pergunta}</p>
          <ServiceText text={answer.dados.resposta} />
        </div>
      ) : null;
  }
}

function useBookWork(op: Parameters<typeof bookWorkOrNull>[1], args: Record<string, unknown> | null) {
  const { invoke } = useShell();
  const key = args === null ? null : JSON.stringify(args);
  const [answer, setAnswer] = useState<Record<string, unknown> | null | 'pending'>('pending');
  useEffect(() => {
    if (key === null) return undefined;
    let live = true;
    setAnswer('pending');
    void bookWorkOrNull(invoke, op, JSON.parse(key) as Record<string, unknown>).then((got) => live && setAnswer(got));
    return () => {
      live = false;
    };
  }, [invoke, op, key]);
  return answer;
}

const Working = () => <p className="sh-small">{words.sheetWords.working}</p>;

function Lines({ lines }: { lines: readonly WorkedLine[] }) {
  return (
    <ol className="sh-lines">
      {lines.map((line, at) => (
        <li key={at} className="sh-line" data-moved={line.moved ? 'yes' : 'no'}>
          <MathText text={line.latex} />
        </li>
      ))}
    </ol>
  );
}

function WhyLine({ lines, at }: { lines: string[]; at: number }) {
  const w = words.sheetWords;
  const answer = useBookWork('annotate', { lines });
  if (answer === 'pending') return <Working />;
  if (answer === null) return null;
  const moves = Array.isArray(answer.moves) ? answer.moves : [];
  const move: Move | null = readMove(moves[at]);
  return (
    <div className="sh-answer" data-answer-why={at}>
      <p className="sh-why-title">{move ? w.moveQuestion[move.does] : null}</p>
      <p>
        <MarkedTextView text={moveText(move)} />
      </p>
      {at > 0 ? <Balance lines={lines} at={at} move={move} broken={null} shownRow={ENGINE_ROW} /> : null}
    </div>
  );
}

interface Offer {
  id: string;
  label: string;
}

const offerOf = (value: unknown): Offer | null => {
  if (!isRecord(value) || typeof value.id !== 'string') return null;
  const label = [value.label, value.text, value.latex, value.does].find((one): one is string => typeof one === 'string') ?? value.id;
  return { id: value.id, label };
};

function AnotherWay({ bookId, answer, lines, at }: { bookId: string; answer: BookAnswer; lines: string[]; at: number }) {
  const w = words.sheetWords;
  const chosen = typeof answer.dados.oferta === 'string' ? answer.dados.oferta : null;
  const offers = useBookWork('offers', { line: lines[at] });
  const attempt = useBookWork('attempt', chosen === null ? null : { lines, at, move: chosen });
  if (offers === 'pending') return <Working />;
  if (offers === null) return null;
  const list = (Array.isArray(offers.offers) ? offers.offers : []).map(offerOf).filter((one): one is Offer => one !== null);
  const choose = (id: string) =>
    updateBookState(bookId, (state) => ({
      ...state,
      respostas: state.respostas.map((one) => (one.id === answer.id ? { ...one, dados: { ...one.dados, oferta: id } } : one)),
    }));
  const tried = attempt !== 'pending' && attempt !== null && isRecord(attempt.attempt) ? attempt.attempt : null;
  const tryLines = tried ? readWorked(tried) : null;
  const broken = tried && isRecord(tried.broken) ? tried.broken : null;
  return (
    <div className="sh-answer" data-answer-another="">
      <div className="rd-chips">
        {list.map((offer) => (
          <button key={offer.id} type="button" className="rd-chip" aria-pressed={offer.id === chosen} onClick={() => choose(offer.id)}>
            <MarkedTextView text={offer.label} />
          </button>
        ))}
      </div>
      {chosen !== null && attempt === 'pending' ? <Working /> : null}
      {tried && tried.right === true ? (
        <>
          <p>
            <strong>{w.youCan}</strong> {w.sameSolution}
          </p>
          {tryLines ? <Lines lines={tryLines} /> : null}
        </>
      ) : null}
      {tried && tried.right !== true ? (
        <>
          <p>
            <strong>{w.no}</strong> {w.stopsBeingSame}
          </p>
          {tryLines ? <Lines lines={tryLines.slice(-1)} /> : null}
          {broken ? (
            <p>
              <MarkedTextView
                text={brokenText({ left: readMove(broken.left), right: readMove(broken.right), axiom: typeof broken.axiom === 'number' ? broken.axiom : null }) ?? ''}
              />
            </p>
          ) : null}
          {tryLines && tryLines.length >= 2 ? (
            <Balance lines={[lines[0], ...tryLines.slice(-2).map((line) => line.text)]} at={2} above={1} move={null} broken={null} shownRow={ENGINE_ROW} />
          ) : null}
        </>
      ) : null}
    </div>
  );
}

interface NumberAt {
  at: number;
  value: number;
  side: 'left' | 'right';
  of_x: boolean;
}

// The engine writes each number as its text ("20", "1.5"); only whole
// numbers are offered to change.
const wholeOf = (value: unknown): number | null => {
  if (typeof value === 'number') return Number.isInteger(value) ? value : null;
  return typeof value === 'string' && /^\d{1,9}$/.test(value) ? Number(value) : null;
};

const numberOf = (value: unknown): NumberAt | null => {
  if (!isRecord(value) || typeof value.at !== 'number') return null;
  const whole = wholeOf(value.value);
  return whole === null ? null : { at: value.at, value: whole, side: value.side === 'right' ? 'right' : 'left', of_x: value.of_x === true };
};

function WhatIf({ bookId, answer, lines }: { bookId: string; answer: BookAnswer; lines: string[] }) {
  const w = words.sheetWords;
  const numbers = useBookWork('numbers', { line: lines[0] });
  const list = numbers !== 'pending' && numbers !== null && Array.isArray(numbers.numbers) ? numbers.numbers.map(numberOf).filter((one): one is NumberAt => one !== null) : [];
  const storedAt = typeof answer.dados.posicao === 'number' ? answer.dados.posicao : null;
  const storedValue = typeof answer.dados.valor === 'number' ? answer.dados.valor : null;
  const picked = list.find((one) => one.at === storedAt) ?? list[list.length - 1];
  const value = picked && storedValue !== null && storedAt === picked.at ? storedValue : picked?.value;
  const changed = picked !== undefined && value !== undefined && value !== picked.value;
  const varied = useBookWork('vary', changed ? { lines, at: picked.at, value } : null);
  if (numbers === 'pending') return <Working />;
  if (numbers === null || picked === undefined || value === undefined) return null;
  const store = (at: number, valor: number) =>
    updateBookState(bookId, (state) => ({
      ...state,
      respostas: state.respostas.map((one) => (one.id === answer.id ? { ...one, dados: { ...one.dados, posicao: at, valor: boundedNumber(valor) } } : one)),
    }));
  const side = w.sides[picked.side];
  const worked = changed && varied !== 'pending' && varied !== null ? readWorked(varied.worked) : null;
  const refused = changed && varied !== 'pending' && varied !== null && varied.refused === 'no-single-solution';
  return (
    <div className="sh-answer" data-answer-what-if="">
      {changed ? <p className="sh-why-title">{w.whatIfTitle(String(picked.value), String(value))}</p> : null}
      <p>
        <MarkedTextView text={picked.of_x ? w.numberOfX(side) : w.numberOn(side)} /> <strong data-what-if-value={value}>{value}</strong>
      </p>
      <div className="rd-chips">
        <button type="button" className="rd-chip" disabled={!canLessen(value)} onClick={() => store(picked.at, value - 1)}>
          {w.oneLess}
        </button>
        <button type="button" className="rd-chip" disabled={!canRaise(value)} onClick={() => store(picked.at, value + 1)}>
          {w.oneMore}
        </button>
      </div>
      {list.length > 1 ? (
        <div className="rd-chips">
          <span className="sh-small">{w.changeAnother}</span>
          {list
            .filter((one) => one.at !== picked.at)
            .map((one) => (
              <button key={one.at} type="button" className="rd-chip" onClick={() => store(one.at, one.value)}>
                {one.value}
              </button>
            ))}
        </div>
      ) : null}
      {changed && varied === 'pending' ? <Working /> : null}
      {worked ? (
        <>
          <p>{w.becomes}</p>
          <Lines lines={worked} />
          <p className="sh-small">{w.sameSteps}</p>
        </>
      ) : null}
      {refused ? (
        <p>
          <MarkedTextView text={w.noSingle(String(value))} />
        </p>
      ) : null}
      {changed ? (
        <button type="button" className="rd-chip" onClick={() => store(picked.at, picked.value)}>
          {w.backToAuthors(String(picked.value))}
        </button>
      ) : null}
    </div>
  );
}
