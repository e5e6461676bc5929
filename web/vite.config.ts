/// <reference types="vitest/config" />
import { defineConfig, type Plugin, type UserConfig } from 'vite';
import react from '@vitejs/plugin-react';
import { readHelpContent } from './src/corrector/help/content-check';
import { checkIdeaContent } from './src/corrector/ideas/content-check';
import { checkLessonContent } from './src/corrector/lessons/content-check';
import { checkLibraryContent, marginTargets } from './src/corrector/library/content-check';
import { SCENES, scenesOffered } from './src/corrector/scenes/catalogue';
import { checkSceneContent } from './src/corrector/scenes/content-check';
import { checkTopicContent } from './src/corrector/learn/content-check';
import { topicsOfEdition } from './src/corrector/learn/editions';
import { practiceSample } from './src/corrector/content/practice-sample';
import englishTopicTexts from './src/content/topics/en';
import portugueseTopics from './src/content/topics/pt';

// Shared modules that load with an interface rather than with the entry, kept
// in chunks of their own so each interface fetches only what it uses.
const NAMED_CHUNKS: [string, string | null][] = [
  ['/src/storage/disk.ts', 'disk'],
  ['/src/storage/use-color-mode.ts', 'use-color-mode'],
  ['/src/texts/notebook-words.ts', 'use-color-mode'],
  ['/src/ui/', 'use-color-mode'],
  ['/src/frame/', 'App'],
  ['/src/texts/errors.ts', 'errors'],
  ['/src/texts/corrector-words.ts', 'strings'],
  ['/src/texts/device.ts', 'strings'],
  // The introduction film, loaded only when it is shown.
  ['/src/corrector/intro/', 'Intro'],
  // The tutor's Markdown is loaded on demand, in a chunk the bundler makes
  // of it and of what it alone needs.
  ['/src/math/MarkdownMath.tsx', null],
  ['/src/math/markdown-source.ts', null],
  ['/src/math/', 'MathText'],
];

// React is shared by the entry and every chunk; it gets a chunk of its own,
// loaded with the entry, so the named chunks above do not absorb it.
const SHARED_RUNTIME = /\/node_modules\/(react|react-dom|scheduler)\//;

function namedChunk(id: string): string | undefined {
  const path = id.replace(/\\/g, '/');
  if (SHARED_RUNTIME.test(path)) return 'index';
  return NAMED_CHUNKS.find(([suffix]) => path.includes(suffix))?.[1] ?? undefined;
}

// The little of Node's file system the content check reads with. It is
// loaded by name when the check runs, so the front end's types need no Node.
interface ContentFiles {
  readdir(folder: URL, options: { recursive: true }): Promise<string[]>;
  readFile(file: URL, encoding: 'utf8'): Promise<string>;
  readFile(file: URL): Promise<Uint8Array>;
}
const NODE_FILES = 'node:fs/promises';
const nodeFiles = async () => (await import(/* @vite-ignore */ NODE_FILES)) as ContentFiles;
const HELP_FOLDER = new URL('./src/content/help/', import.meta.url);
const LIBRARY_FOLDER = new URL('./src/content/library/', import.meta.url);
const SCENES_FOLDER = new URL('./src/content/scenes/', import.meta.url);
const MAP_FOLDER = new URL('./src/content/map/', import.meta.url);
const LESSONS_FOLDER = new URL('./src/content/lessons/', import.meta.url);
const ENTRY_PICTURES_FOLDER = new URL('./src/content/lessons/imagens/', import.meta.url);
// The recorded voice, made by `make sample-media`; a clip it lacks is allowed.
const MEDIA_FOLDER = new URL('../media/', import.meta.url);
const PROJECT_FILE = new URL('../CMakeLists.txt', import.meta.url);

// The window names the version the program is built as: the project's own.
async function projectVersion(): Promise<string> {
  const text = await (await nodeFiles()).readFile(PROJECT_FILE, 'utf8');
  const version = /project\(\s*kelvra\s+VERSION\s+([0-9.]+)/.exec(text)?.[1];
  if (!version) throw new Error(`no project version in ${PROJECT_FILE.pathname}`);
  return version;
}

// The help ships inside the window and is read as it is; a fault in its
// content (a malformed article, an article listed twice or in the wrong
// subject, a missing article, picture or drawing) stops the build here.
function helpContentCheck(): Plugin {
  return {
    name: 'kelvra-help-content',
    async buildStart() {
      const files = await nodeFiles();
      const paths = (await files.readdir(HELP_FOLDER, { recursive: true })).map((path) => path.replace(/\\/g, '/'));
      const texts: Record<string, string> = {};
      for (const path of paths.filter((name) => /\.(md|json)$/.test(name))) {
        texts[path] = await files.readFile(new URL(path, HELP_FOLDER), 'utf8');
      }
      const { faults } = readHelpContent(texts, paths.filter((name) => name.endsWith('.svg')));
      if (faults.length > 0) this.error(`the help content has faults:\n${faults.join('\n')}`);
    },
  };
}

// A content folder's JSON files as text and the media folder's clips that
// `isClip` takes, each by its path in its folder; a missing folder holds
// nothing.
async function contentFiles(folder: URL, isClip: (path: string) => boolean) {
  const files = await nodeFiles();
  const list = async (at: URL) => {
    try {
      return (await files.readdir(at, { recursive: true })).map((path) => path.replace(/\\/g, '/'));
    } catch {
      return [];
    }
  };
  const texts: Record<string, string> = {};
  for (const path of (await list(folder)).filter((name) => name.endsWith('.json'))) {
    texts[path] = await files.readFile(new URL(path, folder), 'utf8');
  }
  const clips: Record<string, Uint8Array> = {};
  for (const path of (await list(MEDIA_FOLDER)).filter(isClip)) {
    clips[path] = await files.readFile(new URL(path, MEDIA_FOLDER));
  }
  return { texts, clips };
}

// The library ships inside the window too: a chapter or voice file that does
// not hold (a block id twice, a try-it-first range out of order or naming an
// unknown block, a clip whose hash or length differs from its file, a mark
// past its clip, a figure drawing that could run or fetch anything, a margin
// idea, lesson or entry word leading nowhere) stops the build, naming the
// file and the block.
function libraryContentCheck(): Plugin {
  return {
    name: 'kelvra-library-content',
    async buildStart() {
      const { texts, clips } = await contentFiles(LIBRARY_FOLDER, (name) => name.endsWith('.mp3'));
      const map = await contentFiles(MAP_FOLDER, () => false);
      const lessons = await contentFiles(LESSONS_FOLDER, () => false);
      const targets = marginTargets(map.texts, lessons.texts, { pt: topicsOfEdition('pt'), en: topicsOfEdition('en') });
      const faults = await checkLibraryContent({ texts, clips, targets });
      if (faults.length > 0) this.error(`the library content has faults:\n${faults.join('\n')}`);
    },
  };
}

// The scenes ship inside the window as well: a language or voice file that
// does not hold (a caption part of no known kind, a clip for no line, a clip
// whose hash or length differs from its file, a word out of order, a scene
// of the catalogue without its texts) stops the build.
function sceneContentCheck(): Plugin {
  return {
    name: 'kelvra-scene-content',
    async buildStart() {
      const { texts, clips } = await contentFiles(SCENES_FOLDER, (name) => /^[^/]+\/(cenas|scenes)\/[^/]+\.mp3$/.test(name));
      const faults = await checkSceneContent({ texts, clips }, SCENES);
      if (faults.length > 0) this.error(`the scene content has faults:\n${faults.join('\n')}`);
    },
  };
}

// The map of ideas and the entries ship inside the window too: an idea whose
// links, places or tile do not hold, an entry picture that could run or
// fetch anything or names no shipped file, a see-also leading nowhere, a
// clip that differs from its file or a lesson place naming no topic or path
// lesson stops the build.
function ideaContentCheck(): Plugin {
  return {
    name: 'kelvra-idea-content',
    async buildStart() {
      const files = await nodeFiles();
      const map = await contentFiles(MAP_FOLDER, () => false);
      const library = await contentFiles(LIBRARY_FOLDER, () => false);
      const lessons = await contentFiles(LESSONS_FOLDER, (name) => /^[^/]+\/entries\/[^/]+\.mp3$/.test(name));
      const pictures: Record<string, string> = {};
      for (const name of (await files.readdir(ENTRY_PICTURES_FOLDER, { recursive: true })).filter((path) => path.endsWith('.svg'))) {
        pictures[name] = await files.readFile(new URL(name, ENTRY_PICTURES_FOLDER), 'utf8');
      }
      const scenes = { pt: scenesOffered('pt').map((scene) => scene.id), en: scenesOffered('en').map((scene) => scene.id) };
      const lessonTargets = marginTargets(map.texts, lessons.texts, { pt: topicsOfEdition('pt'), en: topicsOfEdition('en') });
      const faults = await checkIdeaContent({ map: map.texts, library: library.texts, lessons: lessons.texts, pictures, clips: lessons.clips, scenes, lessonTargets });
      if (faults.length > 0) this.error(`the map of ideas or the entries have faults:\n${faults.join('\n')}`);
    },
  };
}

// A topic whose rule names an unknown slip, an exercise the practice sample
// lacks or a scene the catalogue lacks stops the build.
function topicContentCheck(): Plugin {
  return {
    name: 'kelvra-topic-content',
    buildStart() {
      const faults = checkTopicContent({
        topics: portugueseTopics,
        english: englishTopicTexts,
        exercises: new Set(practiceSample.map((exercise) => exercise.id)),
        scenes: new Set(SCENES.map((scene) => scene.id)),
      });
      if (faults.length > 0) this.error(`the topics have faults:\n${faults.join('\n')}`);
    },
  };
}

// The path lessons ship inside the window too: a path or lesson that does
// not hold (a lesson in no chapter, a block of no known kind, an unsafe
// drawing, a slip, scene or variant family that does not exist, a clip
// whose hash or length differs from its file) stops the build.
function lessonContentCheck(): Plugin {
  return {
    name: 'kelvra-lesson-content',
    async buildStart() {
      const { texts, clips } = await contentFiles(LESSONS_FOLDER, (name) => /^[^/]+\/licoes\/[^/]+\.mp3$/.test(name));
      const faults = await checkLessonContent({ texts, clips });
      if (faults.length > 0) this.error(`the lesson content has faults:\n${faults.join('\n')}`);
    },
  };
}

// The build output is embedded into the executable, which serves it from the
// application's own origin; relative asset paths keep the page working under
// any scheme or port the host chooses.
export default defineConfig(async (): Promise<UserConfig> => ({
  base: './',
  plugins: [react(), helpContentCheck(), libraryContentCheck(), sceneContentCheck(), ideaContentCheck(), topicContentCheck(), lessonContentCheck()],
  define: { __KELVRA_VERSION__: JSON.stringify(await projectVersion()) },
  // The notation table lives outside web/ (the program embeds the same file);
  // the dev server serves only the folders listed here. Paths are relative to
  // web/.
  server: {
    fs: { allow: ['.', '../src/shared'] },
  },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    // Media and fonts stay separate files unless they are tiny.
    assetsInlineLimit: 4096,
    // The entry page holds only its entry script and style sheet: the entry
    // imports what it needs itself, and chunks loaded later still preload
    // their own dependencies.
    modulePreload: {
      resolveDependencies: (_file, deps, { hostType }) => (hostType === 'html' ? [] : deps),
    },
    rollupOptions: {
      output: {
        entryFileNames: 'assets/[name]-[hash].js',
        chunkFileNames: 'assets/[name]-[hash].js',
        assetFileNames: 'assets/[name]-[hash].[ext]',
        manualChunks: namedChunk,
      },
    },
  },
  test: {
    // A test of logic runs without a document, which costs about half as
    // much to set up; a component test (.tsx) gets one, and so does a .ts
    // test that says `@vitest-environment jsdom` at its top.
    environment: 'node',
    environmentMatchGlobs: [['src/**/*.test.tsx', 'jsdom']],
    include: ['src/**/*.test.{ts,tsx}'],
    // Worker threads start in about an eighth less time than child
    // processes; every test file still gets a fresh module graph.
    pool: 'threads',
    // The run shares the machine with the C++ tests and the walks: a test
    // waits for the page several times (each wait up to 30 seconds, see
    // src/notebook/testing/page.tsx), and the first test of a file also
    // pays for the modules its screens load, so on a loaded machine the
    // whole test gets four waits' time before it is cut off.
    testTimeout: 120_000,
  },
}));
