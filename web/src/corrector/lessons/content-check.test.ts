import { describe, expect, it } from 'vitest';
import { checkLessonContent } from './content-check';

const path = (lesson: Record<string, unknown>, over: Record<string, unknown> = {}) =>
  JSON.stringify({
    curso: 'algebra',
    caminho: 'pelos-problemas',
    livro: 'Kelvra',
    obra: '',
    capitulos: [{ titulo: 'Um', licoes: ['01-um'] }],
    licoes: { '01-um': { id: '01-um', titulo: 'Um', ...lesson } },
    ...over,
  });
const FILE = 'pt/algebra-pelos-problemas.json';
const para = { tipo: 'paragrafo', partes: [{ t: 'Texto.' }] };
const item = { tipo: 'exercicio', numero: '1', enunciado: [para], resolucao: [{ latex: 'x = 1', porque: [] }] };

describe('the lessons content check', () => {
  it('passes a sound lesson', async () => {
    const blocks = [para, { tipo: 'doubter', slip: 'moved-keeps-sign', diz: [{ t: 'Mas…' }], resposta: [para] }, { tipo: 'scene', id: 'a-balanca' }, { ...item, parecido: 'equacao-do-primeiro-grau' }];
    expect(await checkLessonContent({ texts: { [FILE]: path({ blocos: blocks }) }, clips: {} })).toEqual([]);
  });

  it.each([
    ['an unsafe drawing', path({ blocos: [{ tipo: 'figura', numero: '1', legenda: [], svg: '<svg><script>x()</script></svg>' }] }), 'an svg with a script'],
    ['an unknown slip', path({ blocos: [{ tipo: 'doubter', slip: 'no-such-slip', diz: [], resposta: [] }] }), 'a slip of the catalogue (not "no-such-slip")'],
    ['an unknown scene', path({ blocos: [{ tipo: 'scene', id: 'nenhuma' }] }), 'a scene of the catalogue'],
    ['an unknown figure kind', path({ blocos: [{ tipo: 'figura-de-dados', kind: 'espiral', campos: {} }] }), 'the data figure kind "espiral" is not one the lessons draw'],
    ['an unknown block', path({ blocos: [{ tipo: 'poema' }] }), 'a known kind (not "poema")'],
    ['an item twice', path({ blocos: [item, item] }), 'exercicio 1 appears twice'],
    ['an unknown variant family', path({ blocos: [{ ...item, parecido: 'nenhuma' }] }), 'no variant family "nenhuma"'],
    ['a lesson in no chapter', path({ blocos: [] }, { capitulos: [] }), 'in no chapter'],
    ['a lesson listed but not written', path({ blocos: [] }, { capitulos: [{ titulo: 'Um', licoes: ['01-um', '02-dois'] }] }), 'lesson "02-dois" is listed but not written'],
    ['a clip of no read sentence', path({ blocos: [para], vozes: { eve: { '01.s9.9': { ficheiro: 'eve/licoes/x.mp3', ms: 1, hash: '0', marcas: [] } } } }), 'no sentence of the lesson is read there'],
  ])('stops %s', async (_, text, fault) => {
    const faults = await checkLessonContent({ texts: { [FILE]: text }, clips: {} });
    expect(faults.join('\n')).toContain(fault);
  });

  it('names a path of another edition and a file that holds another path', async () => {
    const faults = await checkLessonContent({ texts: { 'pt/algebra-na-pratica.json': path({ blocos: [] }, { caminho: 'in-pictures' }) }, clips: {} });
    expect(faults).toEqual([
      'pt/algebra-na-pratica.json: holds algebra/in-pictures, not what its name says',
      'pt/algebra-na-pratica.json: "in-pictures" is no path of the pt edition',
    ]);
  });
});
