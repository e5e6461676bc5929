// One scene playing: the stage drawn from the state at the current time, the
// caption lit while the voice speaks, the bar of moments and the controls.
// A moment that waits holds until the student has done its interaction; a
// stopped moment can be asked about.
import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import words from '../../texts/corrector-words';
import { MathText } from '../../math/MathText';
import { readTrialVolume } from '../../storage/disk';
import type { Invoke } from '../../bridge/command-map';
import type { SayPart, SceneDef, SceneLanguage, SceneLayout, Rect, SceneMoment, SceneShot, SceneState, SceneTexts, SceneVoices } from './model';
import { clipUrl, unlockAudio, voiceSet } from './voice';
import { useChosenVoice } from './use-chosen-voice';
import { useHostLayout } from './use-host-layout';
import { clockText, layOut, layoutOf, momentAt, momentStarts, momentState, totalLength, VOICE_LEAD, type TimedMoment } from './timeline';

export const SPEEDS = [0.75, 1, 1.5] as const;

// What an answer plays: its moments from the state where the scene stopped.
export interface PlayingAnswer {
  moments: SceneMoment[];
  start: SceneState;
  note: string;
  kind: string;
  // Captions of lines composed by the service, and their sounds.
  captions?: Record<string, SayPart[]>;
  sounds?: (string | null)[];
  // How each moment is staged.
  shots?: Record<string, SceneShot>;
}

export interface PlayerHandle {
  // Things the student pointed at on the stage.
  pointed: string[];
  time: number;
  state: SceneState;
  moment: TimedMoment | null;
  layout: SceneLayout;
}

export interface ScenePlayerProps {
  def: SceneDef;
  voices: SceneVoices;
  language: SceneLanguage;
  invoke: Invoke;
  reducedMotion: boolean;
  // Played and paused from outside (a board of the live desk).
  play?: boolean;
  embedded?: boolean;
  answer?: PlayingAnswer | null;
  onAnswerEnd?: () => void;
  onPause?: (handle: PlayerHandle) => void;
  // What the screen adds under the controls (the asking button and sheet).
  children?: (handle: PlayerHandle & { pause: () => void }) => ReactNode;
}

// Scene units to pixels on a canvas of the stage's proportions: the whole
// stage from its corner, or a view zoomed to fill it, centred.
export function stageFit(view: Rect | null, stage: Rect, width: number, height: number): { scale: number; dx: number; dy: number } {
  const whole = width / stage[2];
  if (view === null || view[2] <= 0 || view[3] <= 0) return { scale: whole, dx: 0, dy: 0 };
  const scale = Math.min(width / view[2], height / view[3]);
  return { scale, dx: width / 2 - (view[0] + view[2] / 2) * scale, dy: height / 2 - (view[1] + view[3] / 2) * scale };
}

const caption_plain = (say: SayPart[]) => say.map((part) => (typeof part === 'string' ? part : 't' in part ? part.t : part.m)).join('');

function lineOf(texts: SceneTexts, moment: SceneMoment, answer: PlayingAnswer | null | undefined): SayPart[] {
  return answer?.captions?.[moment.id] ?? texts.lines[moment.line]?.say ?? [moment.line];
}

function Caption({ say, lit }: { say: SayPart[]; lit: number }) {
  const total = say.reduce((sum, part) => sum + (typeof part === 'string' ? part.length : 't' in part ? part.t.length : 1), 0);
  let seen = 0;
  return (
    <p className="sc-caption" aria-live="polite">
      {say.map((part, at) => {
        const length = typeof part === 'string' ? part.length : 't' in part ? part.t.length : 1;
        const isLit = seen < lit * total;
        seen += length;
        const className = isLit ? 'sc-lit' : undefined;
        if (typeof part === 'string') return <span key={at} className={className}>{part}</span>;
        if ('t' in part) return <span key={at} className={`sc-word sc-${part.c} ${className ?? ''}`}>{part.t}</span>;
        return <MathText key={at} text={part.m} className="sc-math" />;
      })}
    </p>
  );
}

export function ScenePlayer(props: ScenePlayerProps) {
  const { def, voices, language, invoke, reducedMotion, embedded = false, answer = null } = props;
  const texts = def.texts[language] ?? def.texts.en ?? def.texts.pt!;
  const w = words.sceneWords;
  const host = useRef<HTMLDivElement>(null);
  const canvas = useRef<HTMLCanvasElement>(null);
  const audio = useRef<HTMLAudioElement | null>(null);
  // The layout follows the host's width.
  const { width, mode } = useHostLayout(host);
  const layout = useMemo(() => (mode === 'phone' ? layoutOf(360, 420) : layoutOf(640, 400)), [mode]);
  const [voiceOn, setVoiceOn] = useState(true);
  const [speed, setSpeed] = useState<number>(1);
  // A voice chosen in another window re-voices this player.
  const voice = useChosenVoice();
  const clips = useMemo(() => voiceSet(voices, language, voice), [voices, language, voice]);
  const timeline = useMemo(() => layOut(def.moments(layout), clips), [def, layout, clips]);
  const starts = useMemo(() => momentStarts(def.initial, timeline), [def, timeline]);
  const answerTimeline = useMemo(() => (answer ? layOut(answer.moments, clips) : null), [answer, clips]);
  const answerStarts = useMemo(() => (answer && answerTimeline ? momentStarts(answer.start, answerTimeline) : null), [answer, answerTimeline]);
  const [time, setTime] = useState(0);
  const [answerTime, setAnswerTime] = useState(0);
  const [playing, setPlaying] = useState(props.play ?? !reducedMotion);
  // What the student did in a waiting moment, laid over the timeline's state.
  const [acted, setActed] = useState<{ index: number; state: SceneState } | null>(null);
  const total = totalLength(timeline);
  const active = answerTimeline ?? timeline;
  const activeTime = answerTimeline ? answerTime : time;
  const { index, fraction } = momentAt(active, activeTime);
  const current = active[index] ?? null;
  const base = current ? momentState((answerStarts ?? starts)[index], current, fraction) : def.initial;
  const state = !answer && acted && acted.index === index ? { ...base, ...acted.state } : base;
  const waitingFor = !answer && current?.moment.ask ? current.moment.ask : null;
  const waitDone = waitingFor ? (def.interactions?.[waitingFor]?.done(state) ?? true) : true;
  const holding = waitingFor !== null && !waitDone && current !== null && fraction >= 1 - 1e-9;
  const ended = !answer && time >= total;

  useEffect(() => {
    if (props.play !== undefined) setPlaying(props.play);
  }, [props.play]);

  // Hidden, the scene pauses.
  useEffect(() => {
    const hidden = () => document.hidden && setPlaying(false);
    document.addEventListener('visibilitychange', hidden);
    return () => document.removeEventListener('visibilitychange', hidden);
  }, []);

  // The clock.
  const holdAt = useRef<number | null>(null);
  holdAt.current = waitingFor && !waitDone && current ? current.start + current.dur : null;
  useEffect(() => {
    if (!playing) return;
    let last = performance.now();
    let frame = requestAnimationFrame(function tick(now) {
      const step = ((now - last) / 1000) * speed;
      last = now;
      if (answerTimeline) {
        setAnswerTime((t) => Math.min(totalLength(answerTimeline), t + step));
      } else {
        setTime((t) => {
          const hold = holdAt.current;
          const next = hold !== null && t <= hold ? Math.min(hold, t + step) : t + step;
          return Math.min(total, next);
        });
      }
      frame = requestAnimationFrame(tick);
    });
    return () => cancelAnimationFrame(frame);
  }, [playing, speed, total, answerTimeline]);

  const onAnswerEnd = props.onAnswerEnd;
  useEffect(() => {
    if (answerTimeline && answerTime >= totalLength(answerTimeline)) {
      setAnswerTime(0);
      onAnswerEnd?.();
    }
  }, [answerTime, answerTimeline, onAnswerEnd]);
  useEffect(() => {
    setAnswerTime(0);
    if (answer) setPlaying(true);
  }, [answer]);
  useEffect(() => {
    if (ended) setPlaying(false);
  }, [ended]);

  // The voice: each moment's clip (or the answer's sound), from where the
  // moment is, while playing.
  const voiced = useRef<string | null>(null);
  const [voiceState, setVoiceState] = useState<'none' | 'clip' | 'silent'>('none');
  const momentKey = current ? `${answer ? 'answer' : 'scene'}:${current.index}` : null;
  useEffect(() => {
    const element = audio.current;
    if (!element) return;
    if (!playing || !voiceOn || !current || momentKey === null) {
      element.pause();
      voiced.current = null;
      return;
    }
    if (voiced.current === momentKey) return;
    voiced.current = momentKey;
    const offset = activeTime - current.start - VOICE_LEAD;
    const sound = answer?.sounds?.[current.index] ?? null;
    const source = current.clip ? clipUrl(invoke, current.clip) : Promise.resolve(sound);
    void source.then((url) => {
      if (voiced.current !== momentKey) return;
      if (url === null) {
        setVoiceState('silent');
        return;
      }
      setVoiceState('clip');
      element.src = url;
      element.volume = readTrialVolume();
      element.playbackRate = speed;
      const startAt = () => {
        element.currentTime = Math.max(0, offset);
        void element.play()?.catch(() => {});
      };
      if (offset > 0) element.addEventListener('loadedmetadata', startAt, { once: true });
      else window.setTimeout(() => voiced.current === momentKey && startAt(), Math.max(0, -offset * 1000) / speed);
    });
    // Only a change of moment, play or voice starts a clip.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [momentKey, playing, voiceOn]);

  useEffect(() => {
    if (audio.current) audio.current.playbackRate = speed;
  }, [speed]);

  // The drawing.
  useEffect(() => {
    const element = canvas.current;
    const ctx = element?.getContext?.('2d');
    if (!element || !ctx) return;
    const stage = def.frames(layout).stage ?? [0, 0, 100, 62];
    const ratio = typeof window !== 'undefined' ? window.devicePixelRatio || 1 : 1;
    const cssWidth = Math.max(200, Math.min(width, 960));
    const cssHeight = stage[3] * (cssWidth / stage[2]);
    element.width = Math.round(cssWidth * ratio);
    element.height = Math.round(cssHeight * ratio);
    element.style.width = `${cssWidth}px`;
    element.style.height = `${cssHeight}px`;
    const view: Rect | null = shot?.view ? (def.world?.views[shot.view]?.(state, layout) ?? null) : null;
    const fit = stageFit(view, stage, cssWidth, cssHeight);
    ctx.setTransform(ratio, 0, 0, ratio, fit.dx * ratio, fit.dy * ratio);
    def.draw(state, { ctx, scale: fit.scale, layout, texts, spots, hidden: shot?.hidden ?? [], cut: shot?.cut ?? null, view });
  });

  const go_to_moment = useCallback(
    (to: number) => {
      const target = timeline[Math.max(0, Math.min(timeline.length - 1, to))];
      if (!target) return;
      setTime(target.start);
      setActed(null);
      voiced.current = null;
    },
    [timeline],
  );
  const pause = useCallback(() => setPlaying(false), []);
  const toggle = useCallback(() => {
    if (audio.current) unlockAudio(audio.current);
    if (ended) {
      setTime(0);
      setActed(null);
      setPlaying(true);
      return;
    }
    setPlaying((was) => !was);
  }, [ended]);

  // Keyboard: not in form fields, not with modifiers, not under a dialog.
  useEffect(() => {
    if (embedded) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
      const target = event.target as HTMLElement | null;
      if (target && (target.closest('input, textarea, select, [contenteditable="true"]') || target.closest('[role="dialog"]'))) return;
      if (document.querySelector('[role="dialog"][aria-modal="true"]')) return;
      if (event.key === ' ') {
        event.preventDefault();
        toggle();
      } else if (event.key === 'ArrowLeft') go_to_moment(index - 1);
      else if (event.key === 'ArrowRight') go_to_moment(index + 1);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [embedded, toggle, go_to_moment, index]);

  const onPause = props.onPause;
  useEffect(() => {
    if (!playing && !answer) onPause?.({ pointed, time, state, moment: current, layout });
    // Reported when the scene stops, not on every frame after.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [playing]);

  const [pointed, setPointed] = useState<string[]>([]);
  useEffect(() => setPointed([]), [index]);
  const shot = answer && current ? answer.shots?.[current.moment.id] : undefined;
  const spots = answer ? (shot?.spots ?? []) : pointed;

  // The feedback line last said after an act, voiced by its clip.
  const [feedback, setFeedback] = useState<string | null>(null);
  useEffect(() => setFeedback(null), [index]);
  const act = (change: (state: SceneState) => SceneState) => {
    const next = change(state);
    setActed({ index, state: next });
    const key = waitingFor ? def.interactions?.[waitingFor]?.feedback?.(next) : null;
    const line = key ? texts.spoken[key] : undefined;
    if (!line || line === feedback) return;
    setFeedback(line);
    const clip = clips[`${def.key}-${line}`];
    const element = audio.current;
    if (!clip || !element || !voiceOn) return;
    voiced.current = `feedback:${line}`;
    void clipUrl(invoke, clip).then((url) => {
      if (url === null || voiced.current !== `feedback:${line}`) return;
      element.src = url;
      element.volume = readTrialVolume();
      void element.play()?.catch(() => {});
    });
  };

  const say = current ? lineOf(texts, current.moment, answer) : [];
  const clip = current?.clip;
  const spokenAt = current ? (activeTime - current.start - VOICE_LEAD) : 0;
  const lit = clip && clip.words.length > 0 ? clip.words.filter(([, start]) => start <= spokenAt).length / clip.words.length : fraction;

  return (
    <div
      ref={host}
      className={`sc-player sc-${mode}`}
      data-scene={def.key}
      data-scene-layout={mode}
      data-scene-moment={index + 1}
      data-scene-playing={playing ? 'true' : 'false'}
      data-scene-waiting={holding ? 'true' : undefined}
      data-scene-ended={ended ? 'true' : undefined}
      data-scene-answer={answer ? answer.kind : undefined}
      data-scene-voice={voiceState}
    >
      <audio ref={audio} preload="auto" />
      <canvas
        ref={canvas}
        className="sc-stage"
        role="img"
        aria-label={texts.short}
        onPointerDown={(event) => {
          // A ball dragged off a pan: pressing a pan of the waiting moment.
          if (answer) return;
          const rect = event.currentTarget.getBoundingClientRect();
          const stage = def.frames(layout).stage ?? [0, 0, 100, 62];
          const x = ((event.clientX - rect.left) / rect.width) * stage[2];
          const y = ((event.clientY - rect.top) / rect.height) * stage[3];
          if (!waitingFor || waitDone) {
            // Pointing at a thing of the picture: it is ringed, and can be asked about.
            const hit = Object.entries(def.world?.things ?? {}).find(([, where]) => {
              const r = where(state, layout);
              return r !== null && x >= r[0] + stage[0] && x <= r[0] + r[2] + stage[0] && y >= r[1] + stage[1] && y <= r[1] + r[3] + stage[1];
            });
            if (hit) setPointed((was) => (was.includes(hit[0]) ? was.filter((id) => id !== hit[0]) : [...was, hit[0]]));
            return;
          }
          const controls = def.interactions?.[waitingFor ?? '']?.controls ?? [];
          const control = controls[x < stage[2] / 2 ? 0 : controls.length - 1];
          if (control?.enabled(state)) act(control.apply);
        }}
      />
      {answer ? (
        <p className="sc-note" data-scene-note={answer.kind}>
          {answer.note}
        </p>
      ) : null}
      <Caption say={say} lit={lit} />
      {waitingFor && !waitDone && !answer ? (
        <div className="sc-interaction" data-scene-interaction={waitingFor}>
          <p className="sc-hint">{texts.words.takeHint}</p>
          {(def.interactions?.[waitingFor]?.controls ?? []).map((control) => (
            <button
              key={control.id}
              type="button"
              className="sc-button"
              data-scene-action={control.id}
              disabled={!control.enabled(state)}
              onClick={() => act(control.apply)}
            >
              {texts.words[control.id] ?? control.id}
            </button>
          ))}
        </div>
      ) : null}
      {feedback && texts.lines[feedback] && !answer ? (
        <p className="sc-feedback" data-scene-feedback={feedback}>
          {caption_plain(texts.lines[feedback].say)}
        </p>
      ) : null}
      {waitingFor && waitDone && !answer ? (
        <button type="button" className="sc-button sc-go" data-scene-action="continue" onClick={() => go_to_moment(index + 1)}>
          {texts.words.go}
        </button>
      ) : null}
      <div className="sc-bar" role="group" aria-label={w.moments}>
        {timeline.map((timed) => (
          <button
            key={timed.moment.id}
            type="button"
            className="sc-moment"
            aria-current={!answer && timed.index === index ? 'step' : undefined}
            aria-label={`${texts.words.moment} ${timed.index + 1} ${texts.words.of} ${timeline.length}`}
            onClick={() => go_to_moment(timed.index)}
            style={{ flexGrow: timed.dur }}
          />
        ))}
      </div>
      <div className="sc-controls">
        <span className="sc-times">
          {clockText(time)} / {clockText(total)}
        </span>
        <span className="sc-count">{`${texts.words.moment} ${index + 1} ${texts.words.of} ${active.length}`}</span>
        <button type="button" className="sc-button" data-scene-action="previous" aria-label={w.previous} onClick={() => go_to_moment(index - 1)}>
          ‹
        </button>
        <button type="button" className="sc-button sc-play" data-scene-action={ended ? 'again' : playing ? 'pause' : 'play'} onClick={toggle}>
          {ended ? texts.words.again : playing ? w.pause : w.play}
        </button>
        <button type="button" className="sc-button" data-scene-action="next" aria-label={w.next} onClick={() => go_to_moment(index + 1)}>
          ›
        </button>
        {!embedded
          ? SPEEDS.map((value) => (
              <button key={value} type="button" className="sc-button sc-speed" aria-pressed={speed === value} onClick={() => setSpeed(value)}>
                {w.speed(value)}
              </button>
            ))
          : null}
        <button type="button" className="sc-button" aria-pressed={voiceOn} data-scene-action="voice" onClick={() => setVoiceOn(!voiceOn)}>
          {voiceOn ? w.voiceOn : w.voiceOff}
        </button>
        {!embedded ? (
          <button
            type="button"
            className="sc-button"
            data-scene-action="whole"
            onClick={() => (document.fullscreenElement ? void document.exitFullscreen?.() : void host.current?.requestFullscreen?.())}
          >
            {w.whole}
          </button>
        ) : null}
      </div>
      {props.children?.({ pointed, time, state, moment: current, layout, pause })}
    </div>
  );
}
