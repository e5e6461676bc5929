// The reading diary: how the book is shown to the student, and everything
// asked in it, newest first, each leading back to its place.
import { useState } from 'react';
import words, { type CalendarDate } from '../../texts/corrector-words';
import { BackBar } from '../shell/BackBar';
import { useShell } from '../shell';
import type { BookRecord } from '../library/model';
import { setAnswerOpen, setAuthorView, setRequestOn } from './book-actions';
import { useBookState, type ReadingRequest } from './book-state';
import { diaryDays, type DiaryEntry } from './diary';
import { StopSwitch, articleOfBlock, bookTitle, useBooks } from './neighbours';
import { isExampleMode } from './requests';
import { ReachPicker } from './RequestSheet';
import './reader.css';

const partsOf = (date: Date): CalendarDate => ({
  year: date.getFullYear(),
  month: date.getMonth(),
  day: date.getDate(),
  hours: date.getHours(),
  minutes: date.getMinutes(),
});

export default function Diary() {
  const shell = useShell();
  const livro = shell.place.screen === 'diario' ? shell.place.livro : '';
  const book = useBooks()?.find((one) => one.id === livro);
  if (!book) return <div className="cx-screen" aria-busy="true" />;
  return <DiaryView book={book} />;
}

function Switch({ on, disabled, label, onChange }: { on: boolean; disabled?: boolean; label: string; onChange(on: boolean): void }) {
  return (
    <button type="button" role="switch" aria-checked={on} aria-label={label} disabled={disabled} className="rd-switch" onClick={() => onChange(!on)}>
      <span aria-hidden="true" className="rd-switch-knob" />
    </button>
  );
}

function DiaryView({ book }: { book: BookRecord }) {
  const shell = useShell();
  const state = useBookState(book.id);
  const w = words.diaryWords;
  const lw = words.livingBookWords;
  const [picking, setPicking] = useState<string | null>(null);

  const placed = state.lugar ? book.capitulos.find((entry) => entry.ficheiro === state.lugar!.capitulo) : undefined;
  const shownChapter = placed ?? book.capitulos.find((entry) => entry.vivo || entry.id === book.vivo);
  const eyebrow = shownChapter?.numero ? `${bookTitle(book.id, book)} · ${w.chapter(shownChapter.numero)}` : bookTitle(book.id, book);

  const lasting = state.pedidos.filter((request) => request.alcance !== 'aqui');
  const days = diaryDays(state, new Date());
  const picked = picking === null ? undefined : state.pedidos.find((request) => request.id === picking);

  const reachLink = (request: ReadingRequest) => {
    const article = articleOfBlock(request.bloco);
    return `${lw.reaches[request.alcance]}${article !== null ? w.fromArticle(article) : ''} ▾`;
  };

  const open = (entry: DiaryEntry) => {
    const at = entry.kind === 'request' ? entry.request : entry.answer;
    if (entry.kind === 'request') setRequestOn(book.id, entry.request.id, true);
    else setAnswerOpen(book.id, entry.answer.id, true);
    shell.go_to({ screen: 'leitor', livro: book.id, capitulo: at.capitulo, bloco: at.bloco });
  };

  const lineOf = (entry: DiaryEntry): string => {
    const at = entry.kind === 'request' ? entry.request : entry.answer;
    const article = articleOfBlock(at.bloco);
    const parts = [article !== null ? w.article(article) : w.noArticle];
    if (entry.kind === 'request') {
      const { request } = entry;
      parts.push(isExampleMode(request.modo) ? w.examples : w.sentenceChanged, lw.reaches[request.alcance].toLocaleLowerCase());
      if (!request.ligado) parts.push(w.off);
    } else if (entry.answer.resumo !== '') parts.push(entry.answer.resumo);
    return parts.join(' · ');
  };

  return (
    <div className="cx-screen rd-diary">
      <BackBar />
      <div className="rd-eyebrow">{eyebrow}</div>
      <h1 className="rd-diary-title">{w.title}</h1>
      <p className="rd-diary-lead">{w.lead}</p>

      <section className="rd-card" aria-label={w.shownCard}>
        <h2 className="rd-card-title">{w.shownCard}</h2>
        {lasting.map((request) => (
          <div key={request.id} className="rd-diary-switch" data-request={request.id}>
            <span className="rd-diary-mode">{lw.modes[request.modo]}</span>
            <button type="button" className="rd-reach-pill" onClick={() => setPicking(request.id)}>
              {reachLink(request)}
            </button>
            <Switch on={request.ligado} disabled={state.autor} label={lw.modes[request.modo]} onChange={(on) => setRequestOn(book.id, request.id, on)} />
          </div>
        ))}
        <div className="rd-diary-switch">
          <StopSwitch />
        </div>
        <button type="button" className="rd-bar-button" data-authors-view={state.autor ? 'on' : 'off'} onClick={() => setAuthorView(book.id, !state.autor)}>
          {state.autor ? w.backToChanges : w.authorsView}
        </button>
        <p className="rd-diary-note">{w.notLost}</p>
      </section>

      {days.length === 0 ? (
        <section className="rd-card">
          <p>{w.nothingYet}</p>
          <p className="rd-diary-note">{w.nothingHint}</p>
        </section>
      ) : (
        days.map((day) => {
          const date = partsOf(new Date(day.year, day.month, day.day));
          const label = day.today ? `${w.today}, ${words.dates.dayMonth(date)}` : words.dates.dayMonth(date);
          return (
            <section key={`${day.year}-${day.month}-${day.day}`} className="rd-diary-day">
              <h2 className="rd-diary-day-title">{label}</h2>
              <ol className="rd-diary-list">
                {day.entries.map((entry) => {
                  const at = entry.kind === 'request' ? entry.request : entry.answer;
                  return (
                    <li key={at.id}>
                      <button type="button" className="rd-diary-entry" data-entry={at.id} onClick={() => open(entry)}>
                        <span className="rd-diary-time">{words.dates.hour(partsOf(new Date(at.em)))}</span>
                        <span className="rd-diary-entry-title">{entry.kind === 'request' ? lw.modes[entry.request.modo] : entry.answer.pergunta}</span>
                        <span className="rd-diary-entry-line">{lineOf(entry)}</span>
                      </button>
                    </li>
                  );
                })}
              </ol>
            </section>
          );
        })
      )}
      {picked ? <ReachPicker bookId={book.id} request={picked} onClose={() => setPicking(null)} /> : null}
    </div>
  );
}
