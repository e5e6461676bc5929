// The ribbons of a block's margin that open its scenes: "See it move: " and
// the scene's title, its leading article in lower case. A scene the
// catalogue lacks has no ribbon.
import words from '../../texts/corrector-words';
import { edition } from '../library/catalogue';
import { useShell } from '../shell';
import { scene_by_id, scene_title, type SceneEntry } from './catalogue';

const LEADING_ARTICLE = /^(A|As|O|Os)(?= )/;

export const ribbon_title = (title: string) => title.replace(LEADING_ARTICLE, (article) => article.toLowerCase());

export function scene_ribbons(ids: readonly string[] | undefined): SceneEntry[] {
  const language = edition();
  return (ids ?? []).map((id) => scene_by_id(id, language)).filter((entry): entry is SceneEntry => entry !== null);
}

export function SceneRibbons({ ids }: { ids: readonly string[] | undefined }) {
  const shell = useShell();
  const shown = scene_ribbons(ids);
  if (shown.length === 0) return null;
  const language = edition();
  return (
    <>
      {shown.map((entry) => (
        <button key={entry.id} type="button" className="rd-ribbon rd-scene-ribbon" data-scene-ribbon={entry.id} onClick={() => shell.go_to({ screen: 'scene', scene: entry.id })}>
          {words.sceneWords.seeItMove}
          {ribbon_title(scene_title(entry, language))}
        </button>
      ))}
    </>
  );
}
