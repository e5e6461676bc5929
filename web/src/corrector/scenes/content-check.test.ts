import { describe, expect, it } from 'vitest';
import { readFileSync, readdirSync } from 'node:fs';
import { SCENES } from './catalogue';
import { check_scene_content } from './content-check';

const SCENES_FOLDER = new URL('../../content/scenes/', import.meta.url);
const MEDIA = new URL('../../../../media/', import.meta.url);

function sample() {
  const texts: Record<string, string> = {};
  for (const path of readdirSync(SCENES_FOLDER, { recursive: true }) as string[]) {
    if (path.endsWith('.json')) texts[path.replace(/\\/g, '/')] = readFileSync(new URL(path, SCENES_FOLDER), 'utf8');
  }
  const clips: Record<string, Uint8Array> = {};
  for (const folder of ['eve/cenas', 'rex/cenas', 'eve/scenes']) {
    for (const name of readdirSync(new URL(`${folder}/`, MEDIA))) clips[`${folder}/${name}`] = new Uint8Array(readFileSync(new URL(`${folder}/${name}`, MEDIA)));
  }
  return { texts, clips };
}

describe('the scenes content check', () => {
  it('passes the sample, its clips measured and hashed', async () => {
    expect(await check_scene_content(sample(), SCENES)).toEqual([]);
  });

  it('names what does not hold', async () => {
    const files = sample();
    const voz = JSON.parse(files.texts['balanca/voz.json']);
    voz.pt.eve['balanca-inicio'].dur += 1;
    voz.pt.eve['balanca-nada'] = { ...voz.pt.eve['balanca-fim'], ficheiro: 'eve/cenas/../x.mp3' };
    files.texts['balanca/voz.json'] = JSON.stringify(voz);
    const pt = JSON.parse(files.texts['balanca/pt.json']);
    pt.lines.fim.say.push({ t: 'x', c: 'green' });
    files.texts['balanca/pt.json'] = JSON.stringify(pt);
    delete files.texts['walk/en.json'];
    const faults = await check_scene_content(files, SCENES);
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
