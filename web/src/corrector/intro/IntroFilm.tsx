// The introduction film as a modal layer over the whole window: the canvas,
// its captions, the controls while they are offered, the closing elements
// and the card. It plays as soon as it is mounted and ends by "Skip",
// "Begin", Escape or going back, each the same way: marked seen, its
// history entry removed, then onDone.
import { useCallback, useEffect, useLayoutEffect, useRef, useState, useSyncExternalStore, type KeyboardEvent, type MouseEvent } from 'react';
import * as RadixDialog from '@radix-ui/react-dialog';
import scoreUrl from '../../content/film/score.mp3';
import { INTRO_VERSION, KEYS, writeLocal } from '../../storage/disk';
import words from '../../texts/corrector-words';
import type { HeldEntry } from '../history';
import { useMedia } from '../shell/viewport';
import { PAPER, drawMoment, FRAMES, arrangementOf, type Arrangement } from './drawings';
import { IntroCard } from './IntroCard';
import {
  FILM_LENGTH,
  Player,
  SPEEDS,
  captionAt,
  closingOpacity,
  poseAt,
  type PlayerHost,
  type PlayerView,
} from './player';
import { Score, browserScoreHost, type ScoreHost } from './score';
import './intro.css';

// The canvas is drawn at the device's pixel ratio, but never finer than this.
const MOST_PIXEL_RATIO = 2;
// With reduced motion, one still pose gives way to the next over this long.
const POSE_FADE_MS = 600;

export interface IntroFilmProps {
  onDone(): void;
  // Pushes the film's own history entry; going back calls `onBack`.
  hold(onBack: () => void): HeldEntry;
  scoreHost?: ScoreHost;
  frames?: Pick<PlayerHost, 'now' | 'requestFrame' | 'cancelFrame'>;
}

const browserFrames: Pick<PlayerHost, 'now' | 'requestFrame' | 'cancelFrame'> = {
  now: () => performance.now(),
  requestFrame: (callback) => requestAnimationFrame(() => callback()),
  cancelFrame: (handle) => cancelAnimationFrame(handle),
};

interface Fit {
  arrangement: Arrangement;
  ratio: number;
  scale: number;
  ox: number;
  oy: number;
}

interface PoseFade {
  from: number;
  to: number;
  since: number;
}

const NO_VIEW = (): PlayerView | null => null;

export default function IntroFilm({ onDone, hold, scoreHost, frames = browserFrames }: IntroFilmProps) {
  const w = words.introWords;
  const reducedMotion = useMedia('(prefers-reduced-motion: reduce)');
  const stage = useRef<HTMLDivElement>(null);
  const canvas = useRef<HTMLCanvasElement>(null);
  const content = useRef<HTMLDivElement>(null);
  const card = useRef<HTMLElement>(null);
  const caption = useRef<HTMLParagraphElement>(null);
  const closing = useRef<(HTMLElement | null)[]>([]);
  const fit = useRef<Fit | null>(null);
  const still = useRef({ reduced: reducedMotion, shown: null as number | null, fade: null as PoseFade | null });
  still.current.reduced = reducedMotion;
  const [player, setPlayer] = useState<Player | null>(null);
  const ended = useRef(false);
  const entry = useRef<HeldEntry | null>(null);
  const finish = useRef<() => void>(() => {});

  const drawNow = useCallback(
    (t: number): boolean => {
      const shownCaption = captionAt(t);
      const line = caption.current;
      if (line) {
        const index = shownCaption?.index ?? -1;
        if (line.dataset.index !== String(index)) {
          line.dataset.index = String(index);
          const [first, second] = index < 0 ? ['', ''] : w.captions[index];
          (line.children[0] as HTMLElement).textContent = first;
          (line.children[1] as HTMLElement).textContent = second;
        }
        line.style.opacity = String(shownCaption?.opacity ?? 0);
      }
      closing.current.forEach((element, i) => element && (element.style.opacity = String(closingOpacity(t, i))));
      const surface = canvas.current;
      const placed = fit.current;
      const ctx = surface?.getContext('2d') ?? null;
      if (!surface || !placed || !ctx) return false;
      const paint = (moment: number, opacity: number) => {
        ctx.setTransform(placed.ratio * placed.scale, 0, 0, placed.ratio * placed.scale, placed.ratio * placed.ox, placed.ratio * placed.oy);
        drawMoment(ctx, placed.arrangement, moment, w, opacity);
      };
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.fillStyle = PAPER;
      ctx.fillRect(0, 0, surface.width, surface.height);
      const poses = still.current;
      if (!poses.reduced) {
        poses.shown = null;
        poses.fade = null;
        paint(t, 1);
        return false;
      }
      const pose = poseAt(t);
      const now = frames.now();
      if (poses.shown !== null && poses.shown !== pose && poses.fade?.to !== pose) poses.fade = { from: poses.shown, to: pose, since: now };
      poses.shown = pose;
      const fade = poses.fade;
      if (!fade) {
        paint(pose, 1);
        return false;
      }
      const share = Math.min(1, (now - fade.since) / POSE_FADE_MS);
      paint(fade.from, 1);
      paint(fade.to, share);
      if (share >= 1) poses.fade = null;
      return share < 1;
    },
    [w, frames],
  );

  // The player, the score and the history entry live as long as the film.
  useEffect(() => {
    const score = new Score(scoreHost ?? browserScoreHost(scoreUrl));
    const made = new Player({ ...frames, draw: (t) => drawNow(t) }, score);
    const end = () => {
      if (ended.current) return;
      ended.current = true;
      writeLocal(KEYS.introSeen, INTRO_VERSION);
      made.destroy();
      const held = entry.current;
      entry.current = null;
      void (held ? held.remove() : Promise.resolve()).then(() => onDone());
    };
    finish.current = end;
    entry.current = hold(() => {
      if (made.cardOpen) {
        made.close();
        entry.current?.restore();
      } else {
        end();
      }
    });
    setPlayer(made);
    void score.load();
    made.play();
    return () => {
      if (ended.current) return;
      made.destroy();
      void entry.current?.remove();
      entry.current = null;
    };
    // The film is mounted once; the props it starts with are the ones it keeps.
  }, []);

  // The canvas follows the stage's size: the design frame fits inside it,
  // centred, and the scale and offsets are published for the layers above.
  useLayoutEffect(() => {
    const box = stage.current;
    const surface = canvas.current;
    if (!box || !surface) return undefined;
    const measure = () => {
      const width = box.clientWidth;
      const height = box.clientHeight;
      const arrangement = arrangementOf(width, height);
      const frame = FRAMES[arrangement];
      const ratio = Math.min(MOST_PIXEL_RATIO, window.devicePixelRatio || 1);
      const scale = width > 0 && height > 0 ? Math.min(width / frame.width, height / frame.height) : 1;
      const ox = (width - frame.width * scale) / 2;
      const oy = (height - frame.height * scale) / 2;
      surface.width = Math.max(1, Math.round(width * ratio));
      surface.height = Math.max(1, Math.round(height * ratio));
      fit.current = { arrangement, ratio, scale, ox, oy };
      box.dataset.arrangement = arrangement;
      box.style.setProperty('--s', String(scale));
      box.style.setProperty('--ox', `${ox}px`);
      box.style.setProperty('--oy', `${oy}px`);
      if (player) drawNow(player.t);
    };
    measure();
    window.addEventListener('resize', measure);
    return () => window.removeEventListener('resize', measure);
  }, [player, drawNow]);

  const view = useSyncExternalStore(
    useCallback((notify: () => void) => player?.subscribe(notify) ?? (() => {}), [player]),
    player ? () => player.view : NO_VIEW,
  );

  // The card takes the focus when it opens and gives it back when it closes.
  const cardOpen = view?.cardOpen ?? false;
  useEffect(() => {
    if (cardOpen) card.current?.focus();
    else content.current?.focus();
  }, [cardOpen]);

  const end = () => finish.current();

  const onStageClick = (event: MouseEvent) => {
    if (!player || (event.target as Element).closest('button, .cx-intro-card, .cx-intro-controls, .cx-intro-closing')) return;
    player.toggle();
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== ' ' || !player || player.cardOpen) return;
    if ((event.target as Element).closest('button')) return;
    event.preventDefault();
    player.toggle();
  };

  const onEscape = (event: globalThis.KeyboardEvent) => {
    event.preventDefault();
    if (player?.cardOpen) player.close();
    else end();
  };

  const soundLabel = view?.sound === 'on' ? w.soundOff : w.soundOn;
  const controls = view !== null && view.controls && !view.cardOpen;

  return (
    <RadixDialog.Root open>
      <RadixDialog.Portal>
        <RadixDialog.Content
          ref={content}
          className="cx-intro"
          aria-describedby={undefined}
          onOpenAutoFocus={(event) => {
            event.preventDefault();
            content.current?.focus();
          }}
          onEscapeKeyDown={onEscape}
          onPointerDownOutside={(event) => event.preventDefault()}
          onKeyDown={onKeyDown}
        >
          <RadixDialog.Title className="visually-hidden">{w.cardHead}</RadixDialog.Title>
          <div ref={stage} className="cx-intro-stage" onClick={onStageClick}>
            <canvas ref={canvas} className="cx-intro-canvas" aria-label={w.film} role="img" />
            <p ref={caption} className="cx-intro-caption" aria-live="polite">
              <span />
              <span />
            </p>
            {view !== null && view.controls ? (
              <div className="cx-intro-top">
                <button type="button" className="cx-intro-button" data-sound={view.sound} onClick={() => player?.toggleSound()}>
                  {soundLabel}
                </button>
                {view.playing ? (
                  <button type="button" className="cx-intro-button" onClick={() => player?.hold()}>
                    {w.pause}
                  </button>
                ) : null}
                <button type="button" className="cx-intro-button" onClick={end}>
                  {w.skip}
                </button>
              </div>
            ) : null}
            {controls && !view.playing ? (
              <div className="cx-intro-controls" role="group" aria-label={w.controls}>
                <button type="button" className="cx-intro-button cx-intro-play" onClick={() => player?.play()}>
                  {w.play}
                </button>
                <button type="button" className="cx-intro-button" onClick={() => player?.previous()}>
                  {w.previousPart}
                </button>
                <button type="button" className="cx-intro-button" onClick={() => player?.next()}>
                  {w.nextPart}
                </button>
                <div className="cx-intro-speeds" role="group" aria-label={w.speed}>
                  {SPEEDS.map((speed) => (
                    <button
                      key={speed}
                      type="button"
                      className="cx-intro-button"
                      aria-pressed={view.speed === speed}
                      onClick={() => player?.setSpeed(speed)}
                    >
                      {w.speedLabel(speed)}
                    </button>
                  ))}
                </div>
                <p className="cx-intro-position">{w.position(w.parts[view.part], Math.min(view.seconds, FILM_LENGTH))}</p>
              </div>
            ) : null}
            {view !== null && view.closing > 0 ? (
              <div className="cx-intro-closing">
                <h2 ref={(element) => void (closing.current[0] = element)} className="cx-intro-name" style={{ opacity: closingOpacity(player?.t ?? 0, 0) }}>
                  {w.name}
                </h2>
                {view.closing > 1 ? (
                  <p ref={(element) => void (closing.current[1] = element)} className="cx-intro-claim" style={{ opacity: closingOpacity(player?.t ?? 0, 1) }}>
                    {w.claim}
                  </p>
                ) : null}
                {view.closing > 2 ? (
                  <button
                    ref={(element) => void (closing.current[2] = element)}
                    type="button"
                    className="cx-intro-button cx-intro-begin"
                    style={{ opacity: closingOpacity(player?.t ?? 0, 2) }}
                    onClick={end}
                  >
                    {w.begin}
                  </button>
                ) : null}
                {view.closing > 3 ? (
                  <button
                    ref={(element) => void (closing.current[3] = element)}
                    type="button"
                    className="cx-intro-button cx-intro-question"
                    style={{ opacity: closingOpacity(player?.t ?? 0, 3) }}
                    onClick={() => player?.open()}
                  >
                    {w.question}
                  </button>
                ) : null}
              </div>
            ) : null}
            {cardOpen ? <IntroCard ref={card} onClose={() => player?.close()} /> : null}
          </div>
        </RadixDialog.Content>
      </RadixDialog.Portal>
    </RadixDialog.Root>
  );
}
