// The scenes the program ships, as cards and links reach them. A scene the
// catalogue lacks is never offered, and a link to one is not shown.
import type { SceneDef, SceneLanguage, SceneVoices } from './model';

export interface SceneEntry {
  key: string;
  id: string;
  title: string;
  en: string;
  domain: string;
  // Seconds into the scene of the frame its card shows.
  still: number;
  only?: 'en';
}

// The sample: one scene in both languages, and one only in English.
export const SCENES: readonly SceneEntry[] = [
  { key: 'balanca', id: 'a-balanca', title: 'A balança', en: 'The balance', domain: 'algebra', still: 22 },
  { key: 'walk', id: 'walking-the-number-line', title: '', en: 'Walking the number line', domain: 'algebra', still: 2, only: 'en' },
];

// In Portuguese the scenes that are not English-only; in English every
// scene with an English title.
export function scenesOffered(language: SceneLanguage, catalogue: readonly SceneEntry[] = SCENES): SceneEntry[] {
  return catalogue.filter((entry) => (language === 'pt' ? entry.only === undefined : entry.en !== ''));
}

export function sceneById(id: string, language: SceneLanguage, catalogue: readonly SceneEntry[] = SCENES): SceneEntry | null {
  return scenesOffered(language, catalogue).find((entry) => entry.id === id) ?? null;
}

export const sceneTitle = (entry: SceneEntry, language: SceneLanguage) => (language === 'en' ? entry.en : entry.title);

export interface SceneModule {
  def: SceneDef;
  voices: SceneVoices;
}

// The engine's registry: each scene's definition and voice sets, loaded
// with the scene chunk's content when first asked and kept.
const REGISTRY: Record<string, () => Promise<SceneModule>> = {
  balanca: () => import('../../content/scenes/balanca'),
  walk: () => import('../../content/scenes/walk'),
};

const loaded = new Map<string, Promise<SceneModule>>();

export function loadScene(key: string): Promise<SceneModule> | null {
  const loader = REGISTRY[key];
  if (!loader) return null;
  let pending = loaded.get(key);
  if (!pending) {
    pending = loader();
    loaded.set(key, pending);
    pending.catch(() => loaded.delete(key));
  }
  return pending;
}

export const registeredKeys = () => Object.keys(REGISTRY);

// The words of the things of every other scene, in a language: a composed
// answer about one scene may not name them. A scene that fails to load
// names nothing.
export async function libraryThings(language: SceneLanguage, except: string): Promise<string[]> {
  const others = registeredKeys().filter((key) => key !== except);
  const modules = await Promise.all(others.map((key) => loadScene(key)?.catch(() => null) ?? null));
  return modules.flatMap((module) => Object.values(module?.def.texts[language]?.world?.things ?? {}).map((thing) => thing.word));
}
