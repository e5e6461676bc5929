import { describe, expect, it } from 'vitest';
import { readHelpContent } from './content-check';
import { helpContent, helpFaults } from './help-content';

const art = (title: string, extra = '', body = 'Answer.') => `---\ntitle: ${title}\n${extra}\n---\n${body}\n`;
const subjects = (comecar: string[], trazer: string[] = [], asked: string[] = []) =>
  JSON.stringify({
    subjects: [
      { id: 'comecar', title: 'C', questions: comecar },
      { id: 'trazer-o-teu-trabalho', title: 'T', questions: trazer },
    ],
    asked,
  });

// A help that holds in both languages, to break one thing at a time.
function sound(): Record<string, string> {
  const files: Record<string, string> = {
    'subjects.json': subjects(['a'], ['b'], ['b']),
    'words.json': JSON.stringify({ a: ['x'] }),
    'comecar/a.md': art('A', 'next: b', 'Answer.\n\n1. See ![alt](pic)'),
    'trazer-o-teu-trabalho/b.md': art('B', '', 'Answer.\n\n:::par P\nassim: d\nassim-nao: d\n:::'),
    'drawings/d.json': '{"linhas": ["$x$"]}',
  };
  for (const [path, text] of Object.entries({ ...files })) if (!path.startsWith('drawings/')) files[`en/${path}`] = text;
  return files;
}

describe('the help content check', () => {
  it('finds nothing wrong in a sound help', () => {
    expect(readHelpContent(sound(), ['pictures/pic.svg', 'pictures/pic-dark.svg']).faults).toEqual([]);
  });

  it.each<[string, (files: Record<string, string>) => void, string[], string]>([
    ['a malformed article', (f) => (f['comecar/a.md'] = art('A', 'colour: red')), [], 'comecar/a.md: line 3: unknown key "colour"'],
    ['an article listed twice', (f) => (f['subjects.json'] = subjects(['a', 'a'], ['b'])), [], 'subjects.json: article "a" is listed twice'],
    ['an article in the wrong subject', (f) => (f['subjects.json'] = subjects(['a', 'b'], [])), [], 'subjects.json: article "b" is listed in comecar but lies in trazer-o-teu-trabalho'],
    ['an article in no subject', (f) => (f['en/subjects.json'] = subjects(['a'], [])), [], 'en/subjects.json: article "b" is in no subject'],
    ['a next naming a missing article', (f) => (f['comecar/a.md'] = art('A', 'next: z')), [], 'comecar/a.md: next names "z", which is not an article'],
    ['an asked naming a missing article', (f) => (f['subjects.json'] = subjects(['a'], ['b'], ['z'])), [], 'subjects.json: asked names "z", which is not an article'],
    ['a subject the help does not have', (f) => (f['subjects.json'] = subjects(['a'], ['b']).replace('"comecar"', '"outro"')), [], 'subjects.json: "outro" is not a subject of the help'],
    ['a missing picture', () => {}, ['pictures/other.svg'], 'en/comecar/a.md: no picture "pic"'],
    ['a missing drawing', (f) => delete f['drawings/d.json'], [], 'trazer-o-teu-trabalho/b.md: no drawing "d"'],
    ['words naming a missing article', (f) => (f['words.json'] = '{"z": ["x"]}'), [], 'words.json names "z", which is not an article'],
    ['a dark picture without its light one', () => {}, ['pictures/pic.svg', 'pictures/lone-dark.svg'], 'pictures/lone-dark.svg: a dark picture without its light one'],
  ])('reports %s', (_name, breakIt, pictures, fault) => {
    const files = sound();
    breakIt(files);
    expect(readHelpContent(files, pictures.length > 0 ? pictures : ['pictures/pic.svg']).faults).toContain(fault);
  });

  it('passes the help shipped with the window, with both subjects in both languages', () => {
    expect(helpFaults()).toEqual([]);
    for (const language of ['pt', 'en'] as const) {
      const content = helpContent(language);
      expect(content.subjects.map((subject) => subject.id)).toEqual(['comecar', 'trazer-o-teu-trabalho']);
      expect(content.articles.length).toBeGreaterThanOrEqual(4);
    }
  });
});
