// A scene as a card: its still frame, a play mark and its length. Pressing
// it opens the scene.
import { useEffect, useRef } from 'react';
import words from '../../texts/corrector-words';
import { edition } from '../library/catalogue';
import { scenesOffered, sceneById, sceneTitle, type SceneEntry } from './catalogue';
import { useScene } from './SceneScreen';
import { LENGTH_LAYOUT, layOut, lengthText, sceneSeconds, stateAt } from './timeline';
import { voiceSet } from './voice';
import './scenes.css';

const CARD_WIDTH = 220;

export function SceneCard({ id, onScene }: { id: string; onScene: (id: string) => void }) {
  const language = edition();
  const entry = sceneById(id, language);
  const module = useScene(entry?.key ?? null);
  const canvas = useRef<HTMLCanvasElement>(null);
  const w = words.sceneWords;
  const loaded = module !== null && module !== 'failed' ? module : null;
  const clips = loaded ? voiceSet(loaded.voices, language) : {};
  useEffect(() => {
    const element = canvas.current;
    const ctx = element?.getContext?.('2d');
    if (!loaded || !element || !ctx || !entry) return;
    const { def } = loaded;
    const stage = def.frames(LENGTH_LAYOUT).stage ?? [0, 0, 100, 62];
    const scale = CARD_WIDTH / stage[2];
    element.width = CARD_WIDTH;
    element.height = Math.round(stage[3] * scale);
    const texts = def.texts[language] ?? def.texts.en!;
    def.draw(stateAt(def.initial, layOut(def.moments(LENGTH_LAYOUT), clips), entry.still), { ctx, scale, layout: LENGTH_LAYOUT, texts, spots: [], hidden: [], cut: null, view: null });
  });
  if (!entry) return null;
  const title = sceneTitle(entry, language);
  const length = loaded ? lengthText(sceneSeconds(loaded.def, clips), { s: w.seconds, min: w.minutes }) : null;
  // The name says what the card does, then what it shows.
  const name = length !== null ? `${w.playScene(title)} ${length}` : w.playScene(title);
  return (
    <button type="button" className="sc-card" data-scene-card={entry.id} aria-label={name} onClick={() => onScene(entry.id)}>
      <canvas ref={canvas} className="sc-card-still" aria-hidden="true" />
      <span className="sc-card-play" aria-hidden="true">
        ▶
      </span>
      <span className="sc-card-title">{title}</span>
      {length !== null ? (
        <>
          {' '}
          <span className="sc-card-length">{length}</span>
        </>
      ) : null}
    </button>
  );
}

// The cards of a course's scenes.
export function SceneIdeas({ domain, onScene }: { domain: string; onScene: (id: string) => void }) {
  const shown: SceneEntry[] = scenesOffered(edition()).filter((entry) => entry.domain === domain);
  if (shown.length === 0) return null;
  return (
    <ul className="sc-cards">
      {shown.map((entry) => (
        <li key={entry.id}>
          <SceneCard id={entry.id} onScene={onScene} />
        </li>
      ))}
    </ul>
  );
}
