// Writing to the team. Signed in, the message goes through the account's
// service with what the team needs to answer (the account's number, this
// build, where it was written from) and none of the pages; without an
// account the screen gives the address to write to instead.
import { useEffect, useState } from 'react';
import type { ServiceAnswer } from '../../bridge';
import words from '../../texts/corrector-words';
import { RefusalNote } from '../account/RefusalNote';
import { Button } from '../../ui/button';
import { answerOf } from '../account/refusals';
import { readAccountView } from '../me/account-view';
import type { TalkPlace } from '../place';
import { useShell } from '../shell';
import { BackBar } from '../shell/BackBar';
import { CONTACT_PAGE, KELVRA_VERSION, MESSAGE_MAX_CHARACTERS, SUPPORT_ADDRESS } from './contact';
import './talk.css';

// What the team is told of the device a message comes from.
export const deviceLine = () => `Kelvra ${KELVRA_VERSION} · ${words.deviceWords.device}`;

// The account's number as it is read out: two groups of three.
export const groupedNumber = (number: string) => `${number.slice(0, 3)} ${number.slice(3)}`;

function refusalText(fields: ServiceAnswer): string | null {
  if (fields.ok === true) return null;
  const t = words.talkWords.refusals;
  switch (fields.refused) {
    case 'help_limit':
    case 'help_empty':
    case 'help_long':
    case 'offline':
      return t[fields.refused];
    default:
      return t.general(SUPPORT_ADDRESS);
  }
}

function SignedOut() {
  const { invoke } = useShell();
  const w = words.talkWords;
  const [copied, setCopied] = useState(false);
  const copy = () => {
    navigator.clipboard?.writeText(SUPPORT_ADDRESS).then(
      () => setCopied(true),
      () => {},
    );
  };
  return (
    <section className="cx-talk-out">
      <p className="cx-lead">{w.signedOut}</p>
      <p className="cx-talk-address">
        <strong>{SUPPORT_ADDRESS}</strong>{' '}
        <Button variant="outline" size="sm" onClick={copy}>
          {copied ? w.copied : w.copy}
        </Button>
      </p>
      <Button variant="ghost" onClick={() => void invoke('open_external_link', { url: CONTACT_PAGE }).catch(() => {})}>
        {w.contacts}
      </Button>
    </section>
  );
}

export function TalkScreen() {
  const { place, invoke, account } = useShell();
  const w = words.talkWords;
  const from = (place as TalkPlace).from ?? '';
  const [text, setText] = useState('');
  const [sending, setSending] = useState(false);
  const [refusal, setRefusal] = useState<string | null>(null);
  const [sent, setSent] = useState(false);
  const [number, setNumber] = useState<string | null>(null);

  useEffect(() => {
    if (!account.signedIn) return undefined;
    let alive = true;
    void answerOf(invoke('account_view')).then((answer) => alive && setNumber(readAccountView(answer)?.number ?? null));
    return () => {
      alive = false;
    };
  }, [account.signedIn, invoke]);

  const send = async () => {
    setSending(true);
    setRefusal(null);
    const answer = await answerOf(invoke('account_help_message', { text, from, device: deviceLine() }));
    setSending(false);
    const refused = refusalText(answer ?? { ok: false, refused: 'offline' });
    // A message that did not go stays in its field.
    if (refused !== null) setRefusal(refused);
    else setSent(true);
  };

  return (
    <div className="cx-talk">
      {/* Reached from the help, which is none of the column's places. */}
      <BackBar wide />
      <header className="cx-head">
        <h1 className="cx-title">{w.title}</h1>
      </header>
      {!account.signedIn ? (
        <SignedOut />
      ) : sent ? (
        <section className="cx-talk-sent" role="status">
          <p>{w.sent}</p>
          <Button variant="outline" onClick={() => (setText(''), setSent(false))}>
            {w.writeAnother}
          </Button>
        </section>
      ) : (
        <>
          <p className="cx-lead">
            {w.lead} {account.contact ?? ''}
          </p>
          <label className="cx-talk-field">
            <span className="visually-hidden">{w.message}</span>
            <textarea
              className="cx-text-field"
              aria-label={w.message}
              value={text}
              maxLength={MESSAGE_MAX_CHARACTERS}
              rows={8}
              onChange={(event) => setText(event.target.value)}
            />
          </label>
          <RefusalNote text={refusal} />
          <div>
            <Button busy={sending} onClick={() => void send()}>
              {sending ? w.sending : w.send}
            </Button>
          </div>
          <section className="cx-talk-with">
            <h2 className="cx-talk-heading">{w.sentWith}</h2>
            <dl>
              {number !== null ? (
                <>
                  <dt>{w.number}</dt>
                  <dd>{groupedNumber(number)}</dd>
                </>
              ) : null}
              <dt>{w.yourKelvra}</dt>
              <dd>{deviceLine()}</dd>
              <dt>{w.from}</dt>
              <dd>{from !== '' ? `«${from}»` : w.fromHelp}</dd>
            </dl>
            <p>{w.noPages}</p>
          </section>
        </>
      )}
    </div>
  );
}
