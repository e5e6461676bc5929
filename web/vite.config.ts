/// <reference types="vitest/config" />
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';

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

// The build output is embedded into the executable, which serves it from the
// application's own origin; relative asset paths keep the page working under
// any scheme or port the host chooses.
export default defineConfig({
  base: './',
  plugins: [react()],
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
    // The run shares the machine with the C++ tests and the walks: a test
    // that waits for the page (at most ten seconds a wait, see
    // src/notebook/testing/page.tsx) must not be cut off first.
    testTimeout: 30_000,
  },
});
