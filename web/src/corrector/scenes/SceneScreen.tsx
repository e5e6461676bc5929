// The scene screen: its bar, the player, and asking about a stopped moment
// (the scene's prepared questions, and the student's own words when signed
// in and the scene has a world in this language).
import { useEffect, useRef, useState } from 'react';
import words from '../../texts/corrector-words';
import type { Invoke } from '../../bridge/command-map';
import { readVoice } from '../../storage/disk';
import { busyControl } from '../../ui/button';
import { edition } from '../library/catalogue';
import { composeAnswer, captionText, type Composed } from './asking';
import { libraryThings, loadScene, sceneById, sceneTitle, type SceneModule } from './catalogue';
import type { SceneLanguage, SceneState, SceneTexts } from './model';
import { numberWords } from './numbers';
import { fillMeasures, type CheckContext } from './reply';
import { PACE_START } from './speech';
import { ScenePlayer, type PlayerHandle, type PlayingAnswer } from './ScenePlayer';
import { sayCache, soundUrl } from './voice';
import './scenes.css';

export interface SceneScreenProps {
  scene: string;
  debug: boolean;
  signedIn: boolean;
  invoke: Invoke;
  reducedMotion: boolean;
  onBack: () => void;
  onHome: () => void;
  onScene: (id: string) => void;
}

// Seconds a composed sentence is given on the stage.
const seconds_for = (say: string) => Math.max(2.5, say.length / PACE_START + 1);

export function useScene(key: string | null): SceneModule | null | 'failed' {
  const [module, setModule] = useState<SceneModule | null | 'failed'>(null);
  useEffect(() => {
    setModule(null);
    const pending = key === null ? null : loadScene(key);
    if (!pending) return;
    let live = true;
    pending.then(
      (loaded) => live && setModule(loaded),
      () => live && setModule('failed'),
    );
    return () => {
      live = false;
    };
  }, [key]);
  return module;
}

function errorSentence(code: string): string {
  const w = words.sceneWords;
  if (code === 'unavailable') return w.unavailable;
  if (code === 'not_granted') return w.notGranted;
  if (code === 'rate_limited') return w.rateLimited;
  return w.otherError;
}

const thing_words = (id: string, texts: SceneTexts) => {
  const thing = texts.world?.things[id];
  return thing ? `${thing.article} ${thing.word}` : id;
};

// What a thing is: the picture as it stands, the thing ringed and named.
function thing_answer(id: string, texts: SceneTexts, handle: PlayerHandle): PlayingAnswer {
  const named = thing_words(id, texts);
  const caption = `${named.charAt(0).toLocaleUpperCase()}${named.slice(1)}.`;
  const moment = { id: `que-${id}`, line: caption, voice: null, dur: 3, asks: [], changes: [] };
  return {
    moments: [moment],
    start: handle.state,
    note: words.sceneWords.noteLibrary,
    kind: 'library',
    captions: { [moment.id]: [caption] },
    shots: { [moment.id]: { spots: [id], hidden: [], cut: null, view: null } },
  };
}

interface AskSheetProps {
  module: SceneModule;
  language: SceneLanguage;
  handle: PlayerHandle;
  signedIn: boolean;
  invoke: Invoke;
  onPlay: (answer: PlayingAnswer) => void;
  onClose: () => void;
}

// Speech recognition, where the web view has it (not in WebKitGTK).
interface Recognition {
  lang: string;
  onresult: ((event: { results: ArrayLike<ArrayLike<{ transcript: string }>> }) => void) | null;
  start(): void;
  stop(): void;
}
type RecognitionMaker = new () => Recognition;
export function speechRecognition(): RecognitionMaker | null {
  const found = globalThis as { SpeechRecognition?: RecognitionMaker; webkitSpeechRecognition?: RecognitionMaker };
  return found.SpeechRecognition ?? found.webkitSpeechRecognition ?? null;
}

function AskSheet({ module, language, handle, signedIn, invoke, listen, onPlay, onClose }: AskSheetProps & { listen: boolean }) {
  const w = words.sceneWords;
  const { def } = module;
  const texts = def.texts[language]!;
  const world = def.world;
  const [question, setQuestion] = useState('');
  const [status, setStatus] = useState<'idle' | 'thinking' | 'retrying'>('idle');
  const [said, setSaid] = useState<string | null>(null);
  const [wordsReply, setWordsReply] = useState<{ words: string; tries: string[] } | null>(null);
  const field = useRef<HTMLInputElement>(null);
  const moment = handle.moment?.moment ?? null;
  const prepared = (wordsReply?.tries ?? moment?.asks ?? []).filter((id) => world?.answers[id] && texts.answers[id]);
  const canCompose = signedIn && world !== undefined && texts.world !== undefined;

  useEffect(() => {
    const Maker = listen ? speechRecognition() : null;
    if (!Maker) return;
    const recognition = new Maker();
    recognition.lang = language === 'pt' ? 'pt-PT' : 'en-GB';
    recognition.onresult = (event) => setQuestion(event.results[0]?.[0]?.transcript ?? '');
    recognition.start();
    return () => recognition.stop();
  }, [listen, language]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => event.key === 'Escape' && onClose();
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [onClose]);

  const playPrepared = (id: string) => {
    if (!world) return;
    if (id.startsWith('que-')) {
      onPlay(thing_answer(id.slice(4), texts, handle));
      return;
    }
    onPlay({ moments: world.answers[id].moments(handle.layout), start: handle.state, note: w.noteLibrary, kind: 'library' });
  };

  const speak = async (lines: string[], token: string | undefined) => {
    const spoken = await sayCache(invoke).say(lines, readVoice(), token ?? '');
    return spoken ? spoken.sounds.map((sound) => soundUrl(sound, spoken.kind)) : lines.map(() => null);
  };

  const playComposed = async (result: Extract<Composed, { kind: 'composed' }>) => {
    if (!world) return;
    const { checked } = result;
    const captions: PlayingAnswer['captions'] = {};
    const spokenLines: string[] = [];
    let state: SceneState = checked.start;
    checked.moments.forEach((moment) => {
      const end = { ...state, ...Object.fromEntries(moment.changes.map((change) => [change.name, change.to])) };
      captions[moment.id] = [fillMeasures(moment.line, end, world, (value) => String(Math.round(value * 100) / 100).replace('.', language === 'pt' ? ',' : '.'))];
      spokenLines.push(fillMeasures(moment.line, end, world, (value) => numberWords(value, language)));
      state = end;
    });
    const reply = result.checked;
    const sounds = await speak(spokenLines, result.token);
    onPlay({
      moments: reply.moments,
      start: reply.start,
      note: reply.claimed ? w.noteComposed : w.notePointing,
      kind: reply.claimed ? 'composed' : 'pointing',
      captions,
      sounds,
      shots: checked.shots,
    });
  };

  const ask = async () => {
    if (!world || question.trim() === '' || status !== 'idle') return;
    setSaid(null);
    setWordsReply(null);
    setStatus('thinking');
    const others = await libraryThings(language, def.key);
    const context: CheckContext = { def, world, texts, language, layout: handle.layout, state: handle.state, seconds: seconds_for, others };
    const result = await composeAnswer(
      (args) => invoke('account_scene_ask', args),
      def.key,
      {
        world,
        texts,
        layout: handle.layout,
        state: handle.state,
        sentence: (handle.moment?.index ?? 0) + 1,
        caption: moment ? captionText(texts.lines[moment.line]?.say ?? []) : '',
        waits: moment?.ask !== undefined,
        question,
      },
      context,
      () => setStatus('retrying'),
    );
    setStatus('idle');
    if (result.kind === 'library') playPrepared(result.answer);
    else if (result.kind === 'words') {
      setWordsReply({ words: result.words, tries: result.tries });
      const sounds = await speak([result.words], result.token);
      const url = sounds[0];
      if (url) void new Audio(url).play()?.catch(() => {});
    } else if (result.kind === 'composed') void playComposed(result);
    else if (result.kind === 'refused') setSaid(w.refused);
    else setSaid(errorSentence(result.code));
  };

  return (
    <section className="sc-sheet" role="dialog" aria-modal="false" aria-label={w.sheetLabel} data-scene-sheet="">
      <h2 className="sc-sheet-title">{w.sheetTitle}</h2>
      {wordsReply ? (
        <div className="sc-words" data-scene-answer="words">
          <p className="sc-note" data-scene-note="words">
            {w.noteWords}
          </p>
          {/* The service's words, shown as plain text. */}
          <p className="sc-words-text">{wordsReply.words}</p>
        </div>
      ) : null}
      {said ? (
        <p className="sc-said" role="status" data-scene-refusal="">
          {said}
        </p>
      ) : null}
      <ul className="sc-prepared">
        {handle.pointed.map((id) => (
          <li key={`que-${id}`}>
            <button type="button" className="sc-button" data-scene-prepared={`que-${id}`} onClick={() => playPrepared(`que-${id}`)}>
              {w.whatIs(thing_words(id, texts))}
            </button>
          </li>
        ))}
        {prepared.map((id) => (
          <li key={id}>
            <button type="button" className="sc-button" data-scene-prepared={id} onClick={() => playPrepared(id)}>
              {texts.answers[id]}
            </button>
          </li>
        ))}
      </ul>
      {canCompose ? (
        <form
          className="sc-ask"
          onSubmit={(event) => {
            event.preventDefault();
            void ask();
          }}
        >
          <label className="sc-ask-label">
            {w.questionLabel}
            <input ref={field} data-scene-question="" value={question} maxLength={300} onChange={(event) => setQuestion(event.target.value)} />
          </label>
          <button type="submit" className="sc-button" data-scene-action="ask" {...busyControl(status !== 'idle')} disabled={question.trim() === ''}>
            {w.ask}
          </button>
          {status !== 'idle' ? (
            <p className="sc-status" role="status" data-scene-status={status}>
              {status === 'thinking' ? w.thinking : w.retrying}
            </p>
          ) : null}
        </form>
      ) : null}
      <button type="button" className="sc-button" data-scene-action="close-sheet" onClick={onClose}>
        {w.close}
      </button>
    </section>
  );
}

export function SceneScreen({ scene, signedIn, invoke, reducedMotion, onBack, onHome }: SceneScreenProps) {
  const w = words.sceneWords;
  const language = edition();
  const entry = sceneById(scene, language);
  const module = useScene(entry?.key ?? null);
  const [sheet, setSheet] = useState<'typed' | 'voice' | null>(null);
  const byVoice = signedIn && speechRecognition() !== null;
  const [answer, setAnswer] = useState<PlayingAnswer | null>(null);

  useEffect(() => {
    if (entry === null) onHome();
  }, [entry, onHome]);

  const bar = (
    <header className="sc-bar-top">
      <button type="button" className="sc-button" onClick={onBack}>
        {w.back}
      </button>
      {entry ? <h1 className="sc-title">{sceneTitle(entry, language)}</h1> : null}
    </header>
  );
  if (entry === null || module === null || module === 'failed' || !module.def.texts[language]) {
    return <div className="cx-screen sc-screen" aria-busy={module === null ? 'true' : undefined}>{bar}</div>;
  }
  const texts = module.def.texts[language]!;
  return (
    <div className="cx-screen sc-screen" data-scene-screen={entry.id}>
      {bar}
      <p className="sc-eyebrow">{texts.eyebrow}</p>
      <ScenePlayer
        def={module.def}
        voices={module.voices}
        language={language}
        invoke={invoke}
        reducedMotion={reducedMotion}
        answer={answer}
        onAnswerEnd={() => setAnswer(null)}
      >
        {(handle) => (
          <>
            <button
              type="button"
              className="sc-button sc-ask-open"
              data-scene-action="ask-open"
              onClick={() => {
                handle.pause();
                setSheet('typed');
              }}
            >
              {w.askMoment}
            </button>
            {byVoice ? (
              <button
                type="button"
                className="sc-button"
                data-scene-action="ask-voice"
                onClick={() => {
                  handle.pause();
                  setSheet('voice');
                }}
              >
                {w.askByVoice}
              </button>
            ) : null}
            {sheet ? (
              <AskSheet
                module={module}
                language={language}
                handle={handle}
                signedIn={signedIn}
                invoke={invoke}
                listen={sheet === 'voice'}
                onPlay={(played) => {
                  setSheet(null);
                  setAnswer(played);
                }}
                onClose={() => setSheet(null)}
              />
            ) : null}
          </>
        )}
      </ScenePlayer>
    </div>
  );
}
