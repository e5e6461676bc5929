// A scene as a card: its still frame, a play mark and its length. Pressing
// it opens the scene.
import { useEffect, useRef } from 'react';
import words from '../../texts/corrector-words';
import { edition } from '../library/catalogue';
import { scenes_offered, scene_by_id, scene_title, type SceneEntry } from './catalogue';
import { use_scene } from './SceneScreen';
import { LENGTH_LAYOUT, lay_out, length_text, scene_seconds, state_at } from './timeline';
import { voice_set } from './voice';
import './scenes.css';

const CARD_WIDTH = 220;

export function SceneCard({ id, onScene }: { id: string; onScene: (id: string) => void }) {
  const language = edition();
  const entry = scene_by_id(id, language);
  const module = use_scene(entry?.key ?? null);
  const canvas = useRef<HTMLCanvasElement>(null);
  const w = words.sceneWords;
  const loaded = module !== null && module !== 'failed' ? module : null;
  const clips = loaded ? voice_set(loaded.voices, language) : {};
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
    def.draw(state_at(def.initial, lay_out(def.moments(LENGTH_LAYOUT), clips), entry.still), { ctx, scale, layout: LENGTH_LAYOUT, texts, spots: [], hidden: [], cut: null, view: null });
  });
  if (!entry) return null;
  const title = scene_title(entry, language);
  const length = loaded ? length_text(scene_seconds(loaded.def, clips), { s: w.seconds, min: w.minutes }) : null;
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
  const shown: SceneEntry[] = scenes_offered(edition()).filter((entry) => entry.domain === domain);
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
