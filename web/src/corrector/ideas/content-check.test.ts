import { describe, expect, it } from 'vitest';
import { scenesOffered } from '../scenes/catalogue';
import { topicsOfEdition } from '../learn/editions';
import { marginTargets } from '../library/content-check';
import { checkIdeaContent, type IdeaFiles } from './content-check';

const MEDIA = new URL('../../../../media/', import.meta.url);
interface Files {
  readdir(folder: URL): Promise<string[]>;
  readFile(file: URL): Promise<Uint8Array>;
}
const NODE_FILES = 'node:fs/promises';

const raw = (files: Record<string, unknown>, prefix: string) =>
  Object.fromEntries(Object.entries(files as Record<string, string>).map(([path, text]) => [path.replace(prefix, ''), text]));

// The shipped content, read as the build reads it.
async function sample(): Promise<IdeaFiles> {
  const fs = (await import(/* @vite-ignore */ NODE_FILES)) as Files;
  const clips: Record<string, Uint8Array> = {};
  for (const folder of ['eve/entries', 'rex/entries']) {
    for (const name of await fs.readdir(new URL(`${folder}/`, MEDIA))) clips[`${folder}/${name}`] = new Uint8Array(await fs.readFile(new URL(`${folder}/${name}`, MEDIA)));
  }
  const map = raw(import.meta.glob('../../content/map/**/*.json', { query: '?raw', import: 'default', eager: true }), '../../content/map/');
  const lessons = raw(import.meta.glob('../../content/lessons/**/*.json', { query: '?raw', import: 'default', eager: true }), '../../content/lessons/');
  return {
    lessonTargets: marginTargets(map, lessons, { pt: topicsOfEdition('pt'), en: topicsOfEdition('en') }),
    map: raw(import.meta.glob('../../content/map/**/*.json', { query: '?raw', import: 'default', eager: true }), '../../content/map/'),
    library: raw(import.meta.glob('../../content/library/**/*.json', { query: '?raw', import: 'default', eager: true }), '../../content/library/'),
    lessons: raw(import.meta.glob('../../content/lessons/**/*.json', { query: '?raw', import: 'default', eager: true }), '../../content/lessons/'),
    pictures: raw(import.meta.glob('../../content/lessons/imagens/*.svg', { query: '?raw', import: 'default', eager: true }), '../../content/lessons/imagens/'),
    clips,
    scenes: { pt: scenesOffered('pt').map((scene) => scene.id), en: scenesOffered('en').map((scene) => scene.id) },
  };
}

const edit = (files: Record<string, string>, path: string, change: (value: any) => void) => {
  const value = JSON.parse(files[path]);
  change(value);
  files[path] = JSON.stringify(value);
};

describe('the ideas and entries content check', () => {
  it('passes the shipped content, its entry clips measured and hashed', async () => {
    expect(await checkIdeaContent(await sample())).toEqual([]);
  });

  it('names each fault by its file', async () => {
    const files = await sample();
    edit(files.map, 'pt/ideias/as-nocoes-comuns.json', (idea) => {
      idea.ligacoes[0].outra.id = 'nao-existe';
      idea.vive.push({ livro: 'b28', bloco: 'viii.99.1' }, { cena: 'sem-cena' });
    });
    edit(files.map, 'pt/mosaicos/0_-1.json', (tile) => (tile.pontos[0].x = 700));
    edit(files.lessons, 'pt/verbetes.json', (entries) => {
      entries[0].ver_tambem.push('ideia:nenhuma');
      entries[3].imagens[0].svg = '<svg><script>x()</script><image href="https://x.test/a.png"/></svg>';
      entries[3].imagens[1].url = 'falta.svg';
    });
    edit(files.lessons, 'pt/verbetes.voz.json', (voices) => (voices['balanca-de-pratos'].eve[0].ms += 1));
    expect(await checkIdeaContent(files)).toEqual([
      'pt/ideias/as-nocoes-comuns.json: vive: book b28 has no block "viii.99.1"',
      'pt/ideias/as-nocoes-comuns.json: vive: no scene "sem-cena"',
      'pt/ideias/as-nocoes-comuns.json: link to "nao-existe": no such idea',
      'pt/mosaicos/0_-1.json: "dividir-por-x" lies in tile 1_-1',
      'pt/verbetes.json: "marta-quintela": see also "ideia:nenhuma" leads nowhere',
      'pt/verbetes.json: "balanca-de-pratos": the picture has a script',
      'pt/verbetes.json: "balanca-de-pratos": the picture has an outside reference',
      'pt/verbetes.json: "balanca-de-pratos": the picture "falta.svg" is not shipped',
      expect.stringMatching(/^pt\/verbetes\.voz\.json: "balanca-de-pratos" \(eve\): ms is \d+, the file plays \d+$/),
    ]);
  });

  it('holds the lessons of ideas and entries to the topics and path lessons', async () => {
    const files = await sample();
    edit(files.map, 'pt/ideias/as-nocoes-comuns.json', (idea) => {
      idea.vive.push({ licao: 'equacoes/fazer-o-mesmo' }, { licao: 'equacoes-mudar-de-membro/dividir' }, { licao: 'equacoes-mudar-de-membro' });
    });
    edit(files.lessons, 'pt/verbetes.json', (entries) => {
      entries[1].onde = [{ curso: 'algebra', caminho: 'na-pratica', licao: '01-equacoes-simples', titulo: 'Equações simples' }];
    });
    expect(await checkIdeaContent(files)).toEqual([
      'pt/ideias/as-nocoes-comuns.json: vive: no topic "equacoes"',
      'pt/ideias/as-nocoes-comuns.json: vive: topic "equacoes-mudar-de-membro" has no rule "dividir"',
      'pt/ideias/as-nocoes-comuns.json: vive: a lesson is "topic/lesson"',
      'pt/verbetes.json: "euclides": the lesson "algebra/na-pratica/01-equacoes-simples" is no path lesson',
    ]);
  });
});
