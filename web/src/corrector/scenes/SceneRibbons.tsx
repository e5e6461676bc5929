// The ribbons of a block's margin that open its scenes: "See it move: " and
// the scene's title, its leading article in lower case. A scene the
// catalogue lacks has no ribbon.
import words from '../../texts/corrector-words';
import { edition } from '../library/catalogue';
import { useShell } from '../shell';
import { sceneById, sceneTitle, type SceneEntry } from './catalogue';

const LEADING_ARTICLE = /^(A|As|O|Os)(?= )/;

export const ribbonTitle = (title: string) => title.replace(LEADING_ARTICLE, (article) => article.toLowerCase());

export function sceneRibbons(ids: readonly string[] | undefined): SceneEntry[] {
  const language = edition();
  return (ids ?? []).map((id) => sceneById(id, language)).filter((entry): entry is SceneEntry => entry !== null);
}

export function SceneRibbons({ ids }: { ids: readonly string[] | undefined }) {
  const shell = useShell();
  const shown = sceneRibbons(ids);
  if (shown.length === 0) return null;
  const language = edition();
  return (
    <>
      {shown.map((entry) => (
        <button key={entry.id} type="button" className="rd-ribbon rd-scene-ribbon" data-scene-ribbon={entry.id} onClick={() => shell.go_to({ screen: 'scene', scene: entry.id })}>
          {words.sceneWords.seeItMove}
          {ribbonTitle(sceneTitle(entry, language))}
        </button>
      ))}
    </>
  );
}
