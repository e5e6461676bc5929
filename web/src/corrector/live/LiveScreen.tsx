// The live session: the student's desk of tabs on one side, the
// conversation with Kelvra on the other. A session begins with the first
// thing said; typed turns and heard speech go to the service, her answers
// come back written (typeset here) and, with the microphone on, spoken part
// by part. The desk is kept with the account.
import { useCallback, useEffect, useRef, useState } from 'react';
import words from '../../texts/corrector-words';
import { LIVE_SHARE, readLiveDraft, writeLiveDraft } from '../../storage/disk';
import { Button, cn } from '../../ui/button';
import { answerOf } from '../account/refusals';
import { base64Of as recordingBase64, canRecord, startRecording, type Recording, type RecorderEvents } from '../questions/recorder';
import { usePageSummaries, useShell } from '../shell';
import { useViewportWidth } from '../shell/viewport';
import { NO_OFFERABLE, turnContext, type Offerable } from './context';
import { storedPageLinks } from '../learn/progress';
import { allTopics } from '../learn/topics';
import { useLessonLibrary } from '../lessons/library';
import { edition, useBooks } from '../library/catalogue';
import { useBookPlaces } from '../reader/book-state';
import {
  EMPTY_DESK,
  activateTab,
  closeTab,
  deskToKeep,
  moveTab,
  openTab,
  placeTab,
  readDesk,
  scrollTab,
  type Desk,
  type DeskLayout,
  type TabPlace,
} from './desk';
import { readTabMessage, tellTab, type TabMessage } from './desk-messages';
import { DeskView } from './DeskView';
import { deskWithHanded, subscribeHandedPlace, takeHandedPlace } from '../reader/live-handoff';
import { ListenStream } from './listening';
import { CardView, cardShownHere } from './CardView';
import { PastTalks } from './PastTalks';
import { SpeaksFirst } from './speaks-first';
import { EMPTY_TAB_STATE, readBlock, readPointed, readRows, type TabState } from './tab-states';
import { TurnView } from './TurnView';
import { SAID_MAX_CHARACTERS, liveRefusal, record, placeOfCard, readSessions, turnsOfAnswer, type Card, type PastSession, type Turn } from './turns';
import { type VoicePlayer } from './voice-queue';
import { useLiveVoice } from './use-live-voice';
import { useLoadedTabs } from './use-loaded-tabs';
import { useWindowShare } from './use-window-share';
import './live.css';

// The desk is kept this long after its last change.
export const DESK_KEEP_AFTER_MS = 800;
// Up to this width one side shows at a time.
export const ONE_SIDE_MAX_WIDTH = 760;
// The microphone's question is pointed out when it has waited this long.
export const PERMISSION_HINT_AFTER_MS = 2500;
// How long the desk waits for a tab to finish before closing it (the tab
// itself waits 1.2 s), and to settle before a turn is sent.
export const FINISH_GIVE_UP_MS = 1500;
export const SETTLE_GIVE_UP_MS = 4500;
// How often the desk asks whether Kelvra should take the word.
export const SPEAKS_FIRST_TICK_MS = 1000;

type Microphone = 'off' | 'asking' | 'waiting' | 'on' | 'refused' | 'lost' | 'unavailable';

export interface LiveScreenProps {
  // The platform's recorder and audio; a test hands in its own.
  recorder?: (events: RecorderEvents) => Promise<Recording>;
  recordable?: boolean;
  player?: VoicePlayer;
}

// One utterance on its way: its stream, and the recording the recorder
// hands over once it has stopped (sent instead when the stream fails).
interface Utterance {
  stream: ListenStream;
  recording: Promise<{ audio: Blob; kind: string }>;
  take(audio: Blob, kind: string): void;
}

function newUtterance(stream: ListenStream): Utterance {
  let take: Utterance['take'] = () => {};
  const recording = new Promise<{ audio: Blob; kind: string }>((resolve) => {
    take = (audio, kind) => resolve({ audio, kind });
  });
  return { stream, recording, take };
}

export function LiveScreen({ recorder = startRecording, recordable = canRecord(), player: givenPlayer }: LiveScreenProps) {
  const shell = useShell();
  const { invoke } = shell;
  const w = words.liveWords;
  const pages = usePageSummaries();
  // What Kelvra may be offered and told of, read when a turn is sent.
  const lessons = useLessonLibrary();
  const books = useBooks();
  const bookPlaces = useBookPlaces();
  const offerableRef = useRef<Omit<Offerable, 'links'>>(NO_OFFERABLE);
  offerableRef.current = {
    pages: pages ?? [],
    lessons,
    books,
    bookPlaces,
    topics: allTopics(),
    language: edition(),
  };
  const viewport = useViewportWidth();
  const oneSide = viewport <= ONE_SIDE_MAX_WIDTH;

  // ---- The desk -----------------------------------------------------------
  const [desk, setDesk] = useState<Desk | null>(null);
  const deskRef = useRef<Desk>(EMPTY_DESK);
  deskRef.current = desk ?? EMPTY_DESK;
  const frames = useRef(new Map<string, HTMLIFrameElement>());
  const firstDesk = useRef<Desk | null>(null);
  // What each tab reported, and the tabs that have drawn.
  const tabStates = useRef(new Map<string, TabState>());
  const speaksFirst = useRef(new SpeaksFirst());
  // Desk requests waiting for a tab's answer ("finished", "settled").
  const waiters = useRef(new Map<string, Array<{ type: string; done(): void }>>());
  const stateOf = (tab: string) => tabStates.current.get(tab) ?? EMPTY_TAB_STATE;
  const setStateOf = (tab: string, change: Partial<TabState>) => tabStates.current.set(tab, { ...stateOf(tab), ...change });
  const frameOf = (tab: string) => frames.current.get(tab)?.contentWindow;

  // Asks a tab something and waits for its answer, at most `most` ms.
  const askTab = useCallback((tab: string, ask: 'finish' | 'settle', answer: string, most: number) => {
    return new Promise<void>((resolve) => {
      const list = waiters.current.get(tab) ?? [];
      const waiter = {
        type: answer,
        done: () => {
          clearTimeout(timer);
          const left = (waiters.current.get(tab) ?? []).filter((other) => other !== waiter);
          if (left.length > 0) waiters.current.set(tab, left);
          else waiters.current.delete(tab);
          resolve();
        },
      };
      const timer = setTimeout(waiter.done, most);
      waiters.current.set(tab, [...list, waiter]);
      tellTab(frames.current.get(tab)?.contentWindow, tab, ask);
    });
  }, []);

  useEffect(() => {
    let alive = true;
    void answerOf(invoke('account_live_desk')).then((answer) => {
      if (!alive) return;
      const fields = record(answer);
      const read = fields.ok === true ? readDesk(fields.desk) : EMPTY_DESK;
      firstDesk.current = read;
      setDesk(read);
    });
    return () => {
      alive = false;
    };
  }, [invoke]);

  // Every change after the first reading is kept once the desk settles; a
  // change still waiting when the screen goes is kept then.
  const waitingKeep = useRef<Desk | null>(null);
  const keepDesk = useCallback(() => {
    const waiting = waitingKeep.current;
    waitingKeep.current = null;
    if (waiting !== null) void invoke('account_live_desk_keep', { desk: deskToKeep(waiting) }).catch(() => undefined);
  }, [invoke]);
  useEffect(() => {
    if (desk === null || desk === firstDesk.current) return undefined;
    waitingKeep.current = desk;
    const timer = setTimeout(keepDesk, DESK_KEEP_AFTER_MS);
    return () => clearTimeout(timer);
  }, [desk, keepDesk]);
  useEffect(() => keepDesk, [keepDesk]);

  const change = useCallback((next: (desk: Desk) => Desk) => setDesk((current) => (current === null ? current : next(current))), []);

  // A book passage the reader handed over opens in a reader tab, reusing one
  // already on that chapter (which is then pointed at the block).
  const deskRead = desk !== null;
  useEffect(() => {
    if (!deskRead) return undefined;
    const take = () => {
      const handed = takeHandedPlace();
      if (handed === null) return;
      const { desk: next, reused } = deskWithHanded(deskRef.current, handed);
      setDesk(next);
      if (reused !== null && handed.bloco !== undefined) tellTab(frames.current.get(reused)?.contentWindow, reused, 'block', { block: handed.bloco });
    };
    take();
    return subscribeHandedPlace(take);
  }, [deskRead]);
  const { loaded, drawn, setDrawn, drawnRef } = useLoadedTabs(desk);

  // The tabs' messages: only from this page's origin, a tab on the desk and
  // that tab's own frame.
  useEffect(() => {
    const onMessage = (event: MessageEvent) => {
      const message = readTabMessage(event, window.location.origin, (tab) =>
        deskRef.current.tabs.some((open) => open.id === tab) ? (frames.current.get(tab)?.contentWindow ?? null) : undefined,
      );
      if (message !== null) heard.current(message);
    };
    window.addEventListener('message', onMessage);
    return () => window.removeEventListener('message', onMessage);
  }, []);
  const heard = useRef<(message: TabMessage) => void>(() => {});

  const onFrame = useCallback((id: string, frame: HTMLIFrameElement | null) => {
    if (frame) frames.current.set(id, frame);
    else frames.current.delete(id);
  }, []);

  // ---- How the window is shared -------------------------------------------
  const { phoneSide, choosePhoneSide, share, holder, onDividerDown, onDividerMove, onDividerKey, onDividerUp } = useWindowShare();
  const side = oneSide ? phoneSide : (desk?.layout ?? 'both');
  const chooseSide = (layout: DeskLayout) => {
    if (oneSide) choosePhoneSide(layout);
    else change((current) => (current.layout === layout ? current : { ...current, layout }));
  };

  // ---- The session ---------------------------------------------------------
  const [turns, setTurns] = useState<Turn[]>([]);
  const [busy, setBusy] = useState(false);
  const [endingTalk, setEnding] = useState(false);
  const busyRef = useRef(false);
  const [shownCard, setShownCard] = useState<Card | null>(null);
  const shownCardRef = useRef<Card | null>(null);
  shownCardRef.current = shownCard;
  const [note, setNote] = useState<string | null>(null);
  const [draft, setDraft] = useState(readLiveDraft);
  // Where the student writes to Kelvra, and the buttons whose work ends in
  // it: once a sent line is answered, or the talk ended, the focus that was
  // on the button goes to the field, where the next line is written.
  const sayField = useRef<HTMLTextAreaElement>(null);
  const sendButton = useRef<HTMLButtonElement>(null);
  const endButton = useRef<HTMLButtonElement>(null);
  const [sessions, setSessions] = useState<PastSession[]>([]);
  const session = useRef<string | null>(null);
  const beginning = useRef<Promise<string | null> | null>(null);
  const alive = useRef(true);

  const listSessions = useCallback(() => {
    void answerOf(invoke('account_live_list', {})).then((answer) => {
      const fields = record(answer);
      if (alive.current && fields.ok === true) setSessions(readSessions(fields.sessions));
    });
  }, [invoke]);
  useEffect(listSessions, [listSessions]);

  // The session, begun with the first thing said.
  const ensureSession = useCallback((): Promise<string | null> => {
    if (session.current !== null) return Promise.resolve(session.current);
    beginning.current ??= answerOf(invoke('account_live_begin')).then((answer) => {
      beginning.current = null;
      const fields = record(answer);
      if (fields.ok === true && typeof fields.id === 'string' && fields.id !== '') {
        session.current = fields.id;
        return fields.id;
      }
      if (alive.current) setNote(liveRefusal(fields.refused));
      return null;
    });
    return beginning.current;
  }, [invoke]);

  // ---- Her voice -------------------------------------------------------------
  const { speaking, voice, speakingTurn } = useLiveVoice(givenPlayer, invoke, alive);

  // ---- The microphone --------------------------------------------------------
  const [microphone, setMicrophone] = useState<Microphone>(recordable ? 'off' : 'unavailable');
  const microphoneOn = useRef(false);
  const recording = useRef<Recording | null>(null);
  const utterance = useRef<Utterance | null>(null);
  // Ended utterances waiting for their recording, oldest first.
  const awaitingRecording = useRef<Utterance[]>([]);

  // A turn: the student's words, or with `event` set and nothing said, Kelvra
  // taking the word on her own. The tab in front is settled first, so that
  // what she sees includes the line just written.
  const sendTurnNow = useCallback(
    async (said: string, typed: boolean, event?: string) => {
      if (event === undefined) voice.stop();
      setNote(null);
      busyRef.current = true;
      const id = await ensureSession();
      if (id === null) {
        busyRef.current = false;
        return;
      }
      setBusy(true);
      const active = deskRef.current.active;
      if (active !== null && drawnRef.current.has(active)) await askTab(active, 'settle', 'settled', SETTLE_GIVE_UP_MS);
      const pointedAt = active !== null ? stateOf(active).pointed : null;
      const turn = turnContext(said, deskRef.current, { ...offerableRef.current, links: storedPageLinks() }, new Date(), {
        event,
        tabs: tabStates.current,
        card: shownCardRef.current?.ref,
      });
      const answer = record(await answerOf(invoke('account_live_turn', { session: id, turn })));
      busyRef.current = false;
      if (!alive.current) return;
      setBusy(false);
      if (answer.ok !== true) {
        if (event === undefined) setNote(liveRefusal(answer.refused));
        return;
      }
      if (typed) {
        if (document.activeElement === sendButton.current) sayField.current?.focus();
        setDraft('');
        writeLiveDraft('');
      }
      // What was pointed at has been seen.
      if (active !== null && pointedAt !== null) {
        setStateOf(active, { pointed: null });
        tellTab(frameOf(active), active, 'unpoint');
      }
      if (event === undefined) speaksFirst.current.exchanged();
      const added = turnsOfAnswer(answer);
      setTurns((list) => [...list, ...added]);
      const kelvra = added.find((turn) => turn.who === 'kelvra');
      if (kelvra) speaksFirst.current.spoke(Date.now());
      if (kelvra?.about) {
        const { tab, line } = kelvra.about;
        setStateOf(tab, { lit: line ?? null });
        tellTab(frameOf(tab), tab, 'lit', { line: line ?? null });
      }
      if (kelvra && kelvra.parts > 0 && microphoneOn.current) {
        speakingTurn.current = { session: id, turn: kelvra.id };
        void voice.speak(kelvra.parts);
      }
    },
    [ensureSession, invoke, voice, askTab],
  );
  // Every turn on its way (and words still being heard) is known until it
  // is answered, so that ending the talk can wait for it instead of ending
  // the session under it.
  const inFlight = useRef(new Set<Promise<unknown>>());
  const ending = useRef<Promise<void> | null>(null);
  const track = useCallback(<T,>(work: Promise<T>): Promise<T> => {
    inFlight.current.add(work);
    const done = () => void inFlight.current.delete(work);
    work.then(done, done);
    return work;
  }, []);
  const sendTurn = useCallback(
    (said: string, typed: boolean, event?: string) => track(sendTurnNow(said, typed, event)),
    [sendTurnNow, track],
  );

  // The recording of an utterance whose stream failed, written down by the service.
  const sendRecording = useCallback(
    async (spoken: Utterance) => {
      const { audio, kind } = await spoken.recording;
      const id = await ensureSession();
      if (id === null || !alive.current) return;
      const answer = record(
        await answerOf(recordingBase64(audio).then((base64) => invoke('account_live_heard', { session: id, audio: base64, kind }))),
      );
      if (!alive.current) return;
      if (answer.ok === true) {
        const said = typeof answer.said === 'string' ? answer.said.trim() : '';
        if (said !== '') void sendTurn(said, false);
        else setNote(w.unheard);
      } else if (answer.refused === 'closed') {
        stopMicrophone();
        setNote(w.voiceClosed);
      } else if (answer.refused === 'unheard') setNote(w.unheard);
      else setNote(liveRefusal(answer.refused));
    },
    [ensureSession, invoke, sendTurn, w],
  );

  const speechEnded = useCallback(
    async (kept: boolean) => {
      const spoken = utterance.current;
      utterance.current = null;
      if (spoken === null) return;
      if (!kept) {
        spoken.stream.close();
        return;
      }
      awaitingRecording.current.push(spoken);
      // Words heard to their end are a turn on its way; the recording sent
      // in their place is not waited for, as it may never come once the
      // microphone is off.
      const heard = track(
        spoken.stream.finish().then((said) => {
          spoken.stream.close();
          if (said === null || said.trim() === '') return false;
          void sendTurn(said.trim(), false);
          return true;
        }),
      );
      if (!(await heard)) await sendRecording(spoken);
    },
    [sendRecording, sendTurn, track],
  );

  // Reads and sets only refs and state setters, so every closure may call it.
  function stopMicrophone() {
    microphoneOn.current = false;
    recording.current?.cancel();
    recording.current = null;
    utterance.current?.stream.close();
    utterance.current = null;
    awaitingRecording.current = [];
    if (alive.current) setMicrophone('off');
  }

  const startMicrophone = async () => {
    setNote(null);
    setMicrophone('asking');
    microphoneOn.current = true;
    const hint = setTimeout(() => setMicrophone((state) => (state === 'asking' ? 'waiting' : state)), PERMISSION_HINT_AFTER_MS);
    try {
      const started = await recorder({
        continuous: true,
        ownVoicePlaying: () => voice.speaking,
        onSpeechBegan: () => {
          voice.stop();
          utterance.current?.stream.close();
          utterance.current = newUtterance(new ListenStream({ invoke, session: ensureSession() }));
        },
        onPacket: (packet) => utterance.current?.stream.send(packet),
        onSpeechEnded: (kept) => void speechEnded(kept),
        onUtterance: (audio, kind) => awaitingRecording.current.shift()?.take(audio, kind),
        onLost: () => {
          stopMicrophone();
          if (alive.current) setMicrophone('lost');
        },
      });
      clearTimeout(hint);
      if (!microphoneOn.current || !alive.current) {
        started.cancel();
        return;
      }
      recording.current = started;
      setMicrophone('on');
    } catch (failure) {
      clearTimeout(hint);
      microphoneOn.current = false;
      const name = (failure as { name?: unknown } | null)?.name;
      if (alive.current) setMicrophone(name === 'NotAllowedError' || name === 'SecurityError' ? 'refused' : 'unavailable');
    }
  };

  // What the tabs tell the desk.
  heard.current = ({ tab, type, data }: TabMessage) => {
    switch (type) {
      case 'place':
        change((current) => placeTab(current, tab, data.place));
        break;
      case 'scrolled': {
        change((current) => scrollTab(current, tab, data.scroll));
        const block = readBlock(data.block);
        if (block !== null) setStateOf(tab, { block });
        break;
      }
      case 'drawn':
        setDrawn((set) => (set.has(tab) ? set : new Set([...set, tab])));
        break;
      case 'asks': {
        // The tab asks for what the desk knows of it.
        if (data.asks !== 'lit') break;
        const state = stateOf(tab);
        const scroll = deskRef.current.tabs.find((open) => open.id === tab)?.scroll;
        if (state.block !== null) tellTab(frameOf(tab), tab, 'block', { block: state.block });
        if (scroll) tellTab(frameOf(tab), tab, 'scroll', { scroll });
        if (state.lit !== null) tellTab(frameOf(tab), tab, 'lit', { line: state.lit });
        break;
      }
      case 'rows': {
        const rows = readRows(data.rows);
        setStateOf(tab, { rows });
        speaksFirst.current.rows(tab, rows);
        break;
      }
      case 'pointed':
        setStateOf(tab, { pointed: readPointed(data) });
        break;
      case 'unlit':
        setStateOf(tab, { lit: null });
        break;
      case 'changed':
        shell.pageIndex.invalidate();
        break;
      case 'working':
        speaksFirst.current.working(Date.now());
        break;
      case 'finished':
      case 'settled':
        for (const waiter of waiters.current.get(tab) ?? []) if (waiter.type === type) waiter.done();
        break;
    }
  };

  // With "Kelvra speaks first" on, she takes the word when something new
  // shows and neither side is busy.
  const stepsIn = desk?.stepsIn ?? false;
  const studentBusy = useRef(false);
  studentBusy.current = draft.trim() !== '';
  useEffect(() => {
    if (!stepsIn) return undefined;
    const timer = setInterval(() => {
      const busyNow = busyRef.current || voice.speaking || utterance.current !== null || studentBusy.current || ending.current !== null;
      const event = speaksFirst.current.next(Date.now(), busyNow);
      if (event !== null) void sendTurn('', false, event);
    }, SPEAKS_FIRST_TICK_MS);
    return () => clearInterval(timer);
  }, [stepsIn, sendTurn, voice]);
  // Her last words end when her voice stops.
  const wasSpeaking = useRef(false);
  useEffect(() => {
    if (wasSpeaking.current && !speaking) speaksFirst.current.spoke(Date.now());
    wasSpeaking.current = speaking;
  }, [speaking]);

  // A tab finishes its pending work before it goes.
  const closeWhenFinished = (id: string) => {
    const finished = drawnRef.current.has(id) ? askTab(id, 'finish', 'finished', FINISH_GIVE_UP_MS) : Promise.resolve();
    void finished.then(() => {
      tabStates.current.delete(id);
      change((current) => closeTab(current, id));
    });
  };

  // Ending the talk, or leaving the screen for good, stops her voice and the
  // microphone and ends the session at the service. A turn still on its way
  // is sent and answered first, so it is part of the talk it was said in, and
  // a session still beginning is ended once it has begun.
  const endSession = useCallback(() => {
    voice.stop();
    stopMicrophone();
    const end = () => {
      const id = session.current;
      session.current = null;
      if (id === null) return Promise.resolve();
      return invoke('account_live_end', { session: id }).then(
        () => undefined,
        () => undefined,
      );
    };
    if (ending.current !== null) return ending.current;
    if (inFlight.current.size === 0 && beginning.current === null) return end();
    const waitThenEnd = async () => {
      while (inFlight.current.size > 0 || beginning.current !== null) {
        await Promise.allSettled([...inFlight.current, beginning.current]);
      }
      await end();
    };
    const ended = waitThenEnd().finally(() => {
      ending.current = null;
      if (alive.current) setEnding(false);
    });
    ending.current = ended;
    setEnding(true);
    return ended;
  }, [invoke, voice]);

  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
      void endSession();
    };
  }, [endSession]);

  const endTalk = () => {
    void endSession().then(() => {
      if (!alive.current) return;
      if (document.activeElement === endButton.current) sayField.current?.focus();
      setTurns([]);
      setNote(null);
      listSessions();
    });
  };

  const submit = () => {
    const said = draft.trim().slice(0, SAID_MAX_CHARACTERS);
    if (said === '' || busy || endingTalk) return;
    void sendTurn(said, true);
  };

  const openCard = (card: Card) => {
    const place = placeOfCard(card.ref);
    if (place) change((current) => openTab(current, place));
  };

  const microphoneText = (() => {
    switch (microphone) {
      case 'waiting':
        return w.waitingPermission;
      case 'refused':
        return w.microphoneRefused;
      case 'lost':
        return w.microphoneLost;
      case 'unavailable':
        return w.noMicrophone;
      case 'on':
        return speaking ? w.speaking : w.listening;
      default:
        return null;
    }
  })();
  const listening = microphone === 'on' || microphone === 'asking' || microphone === 'waiting';

  const sides: Array<{ layout: DeskLayout; label: string }> = [
    { layout: 'mine', label: w.yourSideOnly },
    { layout: 'both', label: w.bothSides },
    { layout: 'hers', label: w.herSideOnly },
  ];

  const showDesk = side !== 'hers';
  const showTalk = side !== 'mine';

  return (
    <div className="lv-screen">
      {/* The column stands aside for the session: the way back and the
          sharing of the window are here. */}
      <div className="lv-bar">
        {shell.deskTab ? null : (
          <button type="button" className="cx-back" aria-label={words.shellWords.back} onClick={shell.go_back}>
            <span aria-hidden="true">←</span>
          </button>
        )}
        <h1 className="lv-title">{w.entry}</h1>
        <div className="lv-sides" role="group" aria-label={w.layout}>
          {sides.map((choice) => (
            <Button key={choice.layout} variant="ghost" size="sm" aria-pressed={side === choice.layout} onClick={() => chooseSide(choice.layout)}>
              {choice.label}
            </Button>
          ))}
        </div>
      </div>
      <div
        ref={holder}
        className={cn('lv', oneSide ? 'lv-one-side' : 'lv-split', `lv-side-${side}`)}
        style={{ ['--lv-share' as string]: String(share) }}
      >
      {showDesk ? (
        <section className="lv-desk" aria-label={w.deskSide}>
          {desk === null ? null : (
            <DeskView
              desk={desk}
              loaded={loaded}
              onOpen={(place: TabPlace) => change((current) => openTab(current, place))}
              onActivate={(id) => change((current) => activateTab(current, id))}
              onClose={closeWhenFinished}
              onMove={(id, to) => change((current) => moveTab(current, id, to))}
              onFrame={onFrame}
              drawn={drawn}
            />
          )}
        </section>
      ) : null}
      {showDesk && showTalk && !oneSide ? (
        <div
          className="lv-divider"
          role="separator"
          aria-orientation="vertical"
          aria-label={w.divider}
          title={w.divider}
          aria-valuemin={LIVE_SHARE.min * 100}
          aria-valuemax={LIVE_SHARE.max * 100}
          aria-valuenow={Math.round(share * 100)}
          tabIndex={0}
          onKeyDown={onDividerKey}
          onPointerDown={onDividerDown}
          onPointerMove={onDividerMove}
          onPointerUp={onDividerUp}
        />
      ) : null}
      {showTalk ? (
        <section className="lv-talk" aria-label={w.conversation}>
          <header className="lv-talk-head">
            <div className="lv-talk-actions">
              <Button
                variant={listening ? 'default' : 'outline'}
                size="sm"
                aria-pressed={listening}
                disabled={microphone === 'unavailable'}
                onClick={() => (listening ? stopMicrophone() : void startMicrophone())}
              >
                {w.speak}
              </Button>
              {session.current !== null || turns.length > 0 ? (
                <Button ref={endButton} variant="ghost" size="sm" busy={endingTalk} onClick={endTalk}>
                  {w.endTalk}
                </Button>
              ) : null}
            </div>
          </header>
          {microphoneText !== null ? (
            <p className="lv-hearing" role="status">
              {microphoneText}
            </p>
          ) : null}
          {shownCard !== null && cardShownHere(shownCard.ref) ? (
            <CardView card={shownCard} onOpenInTab={() => openCard(shownCard)} onClose={() => setShownCard(null)} />
          ) : null}
          <ol className="lv-turns" aria-label={w.conversation} aria-live="polite">
            {turns.map((turn, at) => (
              <TurnView key={`${at}-${turn.id}`} turn={turn} onOpenCard={openCard} onShowCard={(card) => setShownCard(card)} />
            ))}
          </ol>
          {busy ? (
            <p className="lv-thinking" role="status">
              {w.thinking}
            </p>
          ) : null}
          {note !== null ? (
            <p className="lv-note" role="alert">
              {note}
            </p>
          ) : null}
          <form
            className="lv-say"
            onSubmit={(event) => {
              event.preventDefault();
              submit();
            }}
          >
            <textarea
              ref={sayField}
              className="lv-say-field"
              aria-label={w.writeToKelvra}
              placeholder={w.writeToKelvra}
              maxLength={SAID_MAX_CHARACTERS}
              value={draft}
              rows={2}
              onChange={(event) => {
                const text = event.target.value.slice(0, SAID_MAX_CHARACTERS);
                setDraft(text);
                writeLiveDraft(text);
              }}
              onKeyDown={(event) => {
                if (event.key === 'Enter' && !event.shiftKey) {
                  event.preventDefault();
                  submit();
                }
              }}
            />
            <Button ref={sendButton} type="submit" busy={busy || endingTalk} disabled={draft.trim() === ''}>
              {w.send}
            </Button>
          </form>
          <div className="lv-choices">
            <label className="lv-choice">
              <input
                type="checkbox"
                checked={desk?.stepsIn ?? true}
                onChange={(event) => change((current) => ({ ...current, stepsIn: event.target.checked }))}
              />
              {w.stepsIn}
            </label>
            <label className="lv-choice">
              <input
                type="checkbox"
                checked={desk?.remembers ?? true}
                onChange={(event) => change((current) => ({ ...current, remembers: event.target.checked }))}
              />
              {w.remembers}
            </label>
          </div>
          <PastTalks invoke={invoke} sessions={sessions} onForgotten={(id) => setSessions((list) => list.filter((entry) => entry.id !== id))} />
        </section>
      ) : null}
      </div>
    </div>
  );
}
