// The voice reader's panel in the reader's foot (folded to one line, or open
// with the player), and the box that stands where the voice stopped before
// a worked example.
import { articleOfBlock } from '../../library/places';
import words from '../../../texts/corrector-words';
import { currentNotation } from '../../../notation';
import type { ChapterEntry, ChapterRecord } from '../../library/model';
import {
  closeVoice,
  continueAfterStop,
  foldVoice,
  nextClip,
  previousClip,
  remainingMinutes,
  setSpeed,
  setStopsBeforeExample,
  SPEEDS,
  toggleVoice,
  useStopsBeforeExample,
  useVoiceState,
  type VoiceState,
} from './voice-reader';
import './voice.css';

const LESSON_FILE = 'licao:';
const FIGURE_FILE = 'como:';

export function VoicePanel({ chapter, entry }: { chapter: Pick<ChapterRecord, 'titulo'>; entry?: ChapterEntry }) {
  const state = useVoiceState();
  if (state.livro === null || state.ficheiro === null) return null;
  const attributes = {
    'data-voice-panel': state.dobrado ? 'folded' : 'open',
    'data-voice-block': state.bloco ?? '',
    'data-voice-part': String(state.parte),
    'data-voice-playing': String(state.tocando),
    'data-voice-missing': String(state.semVoz),
  };
  return state.dobrado ? (
    <FoldedPanel state={state} attributes={attributes} />
  ) : (
    <OpenPanel state={state} title={entry?.titulo ?? chapter.titulo} attributes={attributes} />
  );
}

function PlayButton({ state }: { state: VoiceState }) {
  const w = words.bookVoiceWords;
  return (
    <button
      type="button"
      className="cx-voice-play"
      aria-label={state.tocando ? w.pause : w.play}
      aria-pressed={state.tocando}
      onClick={toggleVoice}
    >
      <span aria-hidden="true">{state.tocando ? '❚❚' : '▶'}</span>
    </button>
  );
}

function FoldedPanel({ state, attributes }: { state: VoiceState; attributes: Record<string, string> }) {
  const w = words.bookVoiceWords;
  const article = (state.bloco === null ? null : articleOfBlock(state.bloco));
  const minutes = remainingMinutes(state.falta, state.velocidade);
  let line: string;
  if (state.semVoz) line = w.noVoiceLine;
  else if (state.ficheiro?.startsWith(FIGURE_FILE)) line = w.figureHowToRead;
  else line = (article === null ? w.listening : w.article(article)) + w.minutesShort(minutes);
  return (
    <section className="cx-voice-panel cx-voice-folded" {...attributes}>
      <PlayButton state={state} />
      <span className="cx-voice-line">{line}</span>
      <button type="button" className="cx-voice-text-button" onClick={() => foldVoice(false)}>
        {w.openReader}
      </button>
      <button type="button" className="cx-voice-text-button" onClick={closeVoice}>
        {w.closeReader}
      </button>
    </section>
  );
}

function OpenPanel({ state, title, attributes }: { state: VoiceState; title: string; attributes: Record<string, string> }) {
  const w = words.bookVoiceWords;
  const article = (state.bloco === null ? null : articleOfBlock(state.bloco));
  const minutes = remainingMinutes(state.falta, state.velocidade);
  const toEnd = state.ficheiro?.startsWith(LESSON_FILE) ? w.toLessonEnd(minutes) : w.toChapterEnd(minutes);
  const notation = currentNotation();
  return (
    <section className="cx-voice-panel cx-voice-open" {...attributes}>
      <p className="cx-voice-eyebrow">{w.listening}</p>
      <p className="cx-voice-title">
        {title}
        {article === null ? null : w.titleArticle(article)}
      </p>
      <p className="cx-voice-line">
        {state.voz === 'rex' ? w.voiceRex : w.voiceEve}
        {' · '}
        {toEnd}
      </p>
      {state.semVoz ? (
        <p className="cx-voice-alert" role="alert">
          {w.noVoiceAlert}
        </p>
      ) : null}
      <div className="cx-voice-player">
        <button type="button" className="cx-voice-step" onClick={previousClip}>
          {w.previousSentence}
        </button>
        <PlayButton state={state} />
        <button type="button" className="cx-voice-step" onClick={nextClip}>
          {w.nextSentence}
        </button>
        <div className="cx-voice-speeds" role="group" aria-label={w.speed}>
          <span>{w.speed}</span>
          {SPEEDS.map((speed) => (
            <button
              key={speed}
              type="button"
              className="cx-voice-speed"
              aria-pressed={state.velocidade === speed}
              onClick={() => setSpeed(speed)}
            >
              {String(speed).replace('.', notation.decimal)}
            </button>
          ))}
        </div>
        {state.frases > 0 ? <span className="cx-voice-count">{w.sentenceOf(state.parte + 1, state.frases)}</span> : null}
      </div>
      <div className="cx-voice-actions">
        <button type="button" className="cx-voice-text-button" onClick={() => foldVoice(true)}>
          {w.foldReader}
        </button>
        <button type="button" className="cx-voice-text-button" onClick={closeVoice}>
          {w.closeReader}
        </button>
      </div>
      <StopSwitch />
    </section>
  );
}

// The switch "Stop before each example", kept on this device.
export function StopSwitch() {
  const on = useStopsBeforeExample();
  return (
    <button type="button" role="switch" aria-checked={on} className="cx-voice-switch" onClick={() => setStopsBeforeExample(!on)}>
      <span>{words.bookVoiceWords.stopBeforeExample}</span>
      <span className="cx-voice-switch-track" aria-hidden="true" />
    </button>
  );
}

export type SheetWay = 'photograph' | 'hand' | 'keyboard';

// Where the voice stopped before a worked example: the student tries it
// first on the sheet, or listens on. Without a sheet to open, only the
// listening is offered.
export function VoiceStoppedBox({
  blockId,
  onOpenSheet,
}: {
  chapter?: Pick<ChapterRecord, 'ficheiro'>;
  blockId: string;
  onOpenSheet?: (way: SheetWay) => void;
}) {
  const w = words.bookVoiceWords;
  const ways: [SheetWay, string][] = [
    ['photograph', w.photograph],
    ['hand', w.byHand],
    ['keyboard', w.keyboard],
  ];
  return (
    <section className="cx-voice-stopped" data-voice-stopped={blockId}>
      <p className="cx-voice-stopped-title">{w.stoppedHere}</p>
      <p>{w.tryFirst}</p>
      {onOpenSheet ? (
        <div className="cx-voice-actions">
          {ways.map(([way, label]) => (
            <button key={way} type="button" className="cx-voice-text-button" onClick={() => onOpenSheet(way)}>
              {label}
            </button>
          ))}
        </div>
      ) : null}
      <button type="button" className="cx-voice-keep" onClick={continueAfterStop}>
        {w.keepListening}
      </button>
      <StopSwitch />
    </section>
  );
}
