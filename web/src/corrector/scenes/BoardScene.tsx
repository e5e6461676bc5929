// A scene on a board of the live desk: played and paused from outside, with
// the board's own ways to open it in full or make it large.
import { useShell } from '../shell';
import { edition } from '../library/catalogue';
import { sceneById } from './catalogue';
import { useScene } from './SceneScreen';
import { ScenePlayer } from './ScenePlayer';
import './scenes.css';

export interface BoardSceneProps {
  id: string;
  play: boolean;
  label: string;
  openWord: string;
  onOpen: () => void;
  large: boolean;
  largeWord: string;
  onLarge: () => void;
}

export function BoardScene({ id, play, label, openWord, onOpen, large, largeWord, onLarge }: BoardSceneProps) {
  const shell = useShell();
  const language = edition();
  const entry = sceneById(id, language);
  const module = useScene(entry?.key ?? null);
  if (!entry) return null;
  return (
    <figure className={`sc-board${large ? ' sc-board-large' : ''}`} data-board-scene={entry.id} aria-label={label}>
      <figcaption className="sc-board-label">{label}</figcaption>
      {module !== null && module !== 'failed' ? (
        <ScenePlayer def={module.def} voices={module.voices} language={language} invoke={shell.invoke} reducedMotion={shell.reducedMotion} play={play} embedded />
      ) : null}
      <div className="sc-board-actions">
        <button type="button" className="sc-button" onClick={onOpen}>
          {openWord}
        </button>
        <button type="button" className="sc-button" aria-pressed={large} onClick={onLarge}>
          {largeWord}
        </button>
      </div>
    </figure>
  );
}
