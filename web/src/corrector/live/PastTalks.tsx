// The talks held before: listed by the service, read again, or removed.
import { useState } from 'react';
import words from '../../texts/corrector-words';
import { Button } from '../../ui/button';
import { answerOf } from '../account/refusals';
import type { Invoke } from '../shell';
import { readPastTurns, type PastSession, type Turn } from './turns';
import { TurnView } from './TurnView';

export interface PastTalksProps {
  invoke: Invoke;
  sessions: readonly PastSession[];
  onForgotten(id: string): void;
}

export function PastTalks({ invoke, sessions, onForgotten }: PastTalksProps) {
  const w = words.liveWords;
  const [reading, setReading] = useState<{ id: string; name: string; turns: Turn[] } | null>(null);
  const [note, setNote] = useState<string | null>(null);

  const read = async (session: PastSession, name: string) => {
    setNote(null);
    const answer = await answerOf(invoke('account_live_read', { session: session.id }));
    if (answer?.ok !== true) {
      setNote(w.refusals.general);
      return;
    }
    setReading({ id: session.id, name, turns: readPastTurns(answer.turns) });
  };

  const forget = async (session: PastSession) => {
    setNote(null);
    const answer = await answerOf(invoke('account_live_forget', { session: session.id }));
    if (answer?.ok !== true) {
      setNote(w.refusals.general);
      return;
    }
    if (reading?.id === session.id) setReading(null);
    onForgotten(session.id);
  };

  return (
    <section className="lv-past" aria-label={w.pastTalks}>
      <h2 className="lv-past-title">{w.pastTalks}</h2>
      {sessions.length === 0 ? <p className="lv-past-none">{w.noPastTalks}</p> : null}
      <ul className="lv-past-list">
        {sessions.map((session, at) => {
          const name = w.talkNumbered(sessions.length - at);
          return (
            <li key={session.id} className="lv-past-talk" aria-label={name}>
              <span className="lv-past-name">
                {name} · {w.talkLength(session.seconds)}
              </span>
              <Button variant="ghost" size="sm" onClick={() => void read(session, name)}>
                {w.read}
              </Button>
              <Button variant="ghost" size="sm" onClick={() => void forget(session)}>
                {w.removeTalk}
              </Button>
            </li>
          );
        })}
      </ul>
      {note !== null ? (
        <p className="lv-note" role="alert">
          {note}
        </p>
      ) : null}
      {reading !== null ? (
        <article className="lv-reading" aria-label={reading.name}>
          <h3 className="lv-reading-title">{reading.name}</h3>
          <ol className="lv-turns">
            {reading.turns.map((turn, at) => (
              <TurnView key={at} turn={turn} />
            ))}
          </ol>
          <Button variant="outline" size="sm" onClick={() => setReading(null)}>
            {w.closeReading}
          </Button>
        </article>
      ) : null}
    </section>
  );
}
