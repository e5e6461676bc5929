// The help shipped with the window, read once: it opens without a network.
// The build has already refused content with a fault, so the reading here
// only picks the language the interface shows.
import { LOCALES, currentLocale } from '../../texts/locales';
import { readHelpContent, type HelpContent, type HelpDrawing, type HelpLanguage } from './content-check';

const FOLDER = '../../content/help/';

const texts = import.meta.glob(['../../content/help/**/*.md', '../../content/help/**/*.json'], {
  query: '?raw',
  import: 'default',
  eager: true,
}) as Record<string, string>;

const pictureUrls = import.meta.glob('../../content/help/pictures/*.svg', {
  query: '?url',
  import: 'default',
  eager: true,
}) as Record<string, string>;

const inFolder = (path: string) => path.slice(FOLDER.length);

let reading: ReturnType<typeof readHelpContent> | null = null;

function read() {
  reading ??= readHelpContent(
    Object.fromEntries(Object.entries(texts).map(([path, text]) => [inFolder(path), text])),
    Object.keys(pictureUrls).map(inFolder),
  );
  return reading;
}

export function helpLanguage(): HelpLanguage {
  return LOCALES[currentLocale()].language === 'en' ? 'en' : 'pt';
}

export function helpContent(language: HelpLanguage = helpLanguage()): HelpContent {
  return read().content[language];
}

// What the build checked; empty for content that holds.
export const helpFaults = (): readonly string[] => read().faults;

export function helpDrawing(id: string): HelpDrawing | null {
  return read().drawings[id] ?? null;
}

// A picture's address, light or dark; the dark one falls back to the light.
export function pictureUrl(id: string, dark: boolean): string | null {
  const light = pictureUrls[`${FOLDER}pictures/${id}.svg`] ?? null;
  return dark ? (pictureUrls[`${FOLDER}pictures/${id}-dark.svg`] ?? light) : light;
}
