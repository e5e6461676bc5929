import { describe, expect, it } from 'vitest';
import { SCENES } from './catalogue';
import { checkSceneContent } from './content-check';

const MEDIA = new URL('../../../../media/', import.meta.url);
// The clips are read from the media folder as the build reads them.
interface Files {
  readdir(folder: URL): Promise<string[]>;
  readFile(file: URL): Promise<Uint8Array>;
}
const NODE_FILES = 'node:fs/promises';

async function sample() {
  const files = import.meta.glob('../../content/scenes/**/*.json', { query: '?raw', import: 'default', eager: true }) as Record<string, string>;
  const texts = Object.fromEntries(Object.entries(files).map(([path, text]) => [path.replace('../../content/scenes/', ''), text]));
  const fs = (await import(/* @vite-ignore */ NODE_FILES)) as Files;
  const clips: Record<string, Uint8Array> = {};
  for (const folder of ['eve/cenas', 'rex/cenas', 'eve/scenes']) {
    for (const name of await fs.readdir(new URL(`${folder}/`, MEDIA))) clips[`${folder}/${name}`] = new Uint8Array(await fs.readFile(new URL(`${folder}/${name}`, MEDIA)));
  }
  return { texts, clips };
}

describe('the scenes content check', () => {
  it('passes the sample, its clips measured and hashed', async () => {
    expect(await checkSceneContent(await sample(), SCENES)).toEqual([]);
  });

  it('names what does not hold', async () => {
    const files = await sample();
    const voz = JSON.parse(files.texts['balanca/voz.json']);
    voz.pt.eve['balanca-inicio'].dur += 1;
    voz.pt.eve['balanca-nada'] = { ...voz.pt.eve['balanca-fim'], ficheiro: 'eve/cenas/../x.mp3' };
    files.texts['balanca/voz.json'] = JSON.stringify(voz);
    const pt = JSON.parse(files.texts['balanca/pt.json']);
    pt.lines.fim.say.push({ t: 'x', c: 'green' });
    files.texts['balanca/pt.json'] = JSON.stringify(pt);
    delete files.texts['walk/en.json'];
    const faults = await checkSceneContent(files, SCENES);
    expect(faults).toEqual(
      expect.arrayContaining([
        expect.stringContaining('walk/en.json: the scene "walking-the-number-line" has no en texts'),
        expect.stringContaining('line "fim" has a caption part'),
        expect.stringMatching(/"balanca-inicio": dur is .* the file plays/),
        expect.stringContaining('"balanca-nada": no line "nada"'),
        expect.stringContaining('"balanca-nada": the clip\'s file must be eve/cenas/balanca-nada.mp3'),
      ]),
    );
  });
});
