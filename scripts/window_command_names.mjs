// The names of the commands the window can send: the keys of the front
// end's typed command map (web/src/bridge/command-map.ts), which is the one
// place a command is named for the window. The build writes them as a
// sorted JSON list and holds that list against the commands the program
// serves, so a name is never spelt in a second list by hand.
//
//   node scripts/window_command_names.mjs <command-map.ts> <names.json>

import { readFile, writeFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const webFolder = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'web');

// The map's module has only type imports besides its rows, so its
// TypeScript stripped of types runs alone.
export async function window_command_names(mapPath) {
  const { transform } = createRequire(path.join(webFolder, 'package.json'))('esbuild');
  const source = await readFile(mapPath, 'utf8');
  const { code } = await transform(source, { loader: 'ts', format: 'esm' });
  const map = await import(`data:text/javascript;base64,${Buffer.from(code).toString('base64')}`);
  if (map.COMMANDS === null || typeof map.COMMANDS !== 'object') {
    throw new Error(`${mapPath} exports no COMMANDS map`);
  }
  return Object.keys(map.COMMANDS).sort();
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [mapPath, outPath] = process.argv.slice(2);
  if (!mapPath || !outPath) {
    console.error('usage: window_command_names.mjs <command-map.ts> <names.json>');
    process.exit(2);
  }
  const names = await window_command_names(mapPath);
  await writeFile(outPath, `${JSON.stringify(names, null, 2)}\n`);
}
