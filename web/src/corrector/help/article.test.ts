import { describe, expect, it } from 'vitest';
import { ArticleFault, readArticle } from './article';

const article = (front: string, body = 'The answer.') => `---\n${front}\n---\n${body}\n`;

function faultOf(source: string): string {
  try {
    readArticle(source, 'comecar', 'an-article');
  } catch (failure) {
    if (failure instanceof ArticleFault) return failure.fault;
    throw failure;
  }
  return 'none';
}

describe('reading a help article', () => {
  it.each([
    ['an unknown key', 'title: T\nauthor: me', 'unknown key "author"'],
    ['no title', 'also: a, b', 'no title'],
    ['an empty title', 'title:', 'no title'],
    ['a month out of range', 'title: T\nupdated: 2026-13-01', 'malformed date "2026-13-01"'],
    ['a day the month lacks', 'title: T\nupdated: 2026-02-30', 'malformed date "2026-02-30"'],
    ['a two-digit year', 'title: T\nupdated: 26-02-03', 'malformed date "26-02-03"'],
    ['a screen outside the list', 'title: T\nscreens: home 1', 'unknown screen "home"'],
    ['a backwards range', 'title: T\nscreens: write 3-1', 'bad steps "3-1" for write'],
    ['a screen without steps', 'title: T\nscreens: line', 'no steps for line'],
    ['a key given twice', 'title: T\ntitle: U', 'key "title" given twice'],
  ])('refuses %s', (_name, front, fault) => {
    expect(faultOf(article(front))).toBe(fault);
  });

  it.each([
    ['no front matter', 'The answer.', 'no front matter'],
    ['an answer that is not a paragraph', article('title: T', '1. A step.'), 'the answer must come first, as a paragraph'],
    ['a gap in the steps', article('title: T', 'A.\n\n1. One.\n3. Three.'), 'step 3 where 2 was due'],
    ['two pictures in a step', article('title: T', 'A.\n\n1. See ![a](x) and ![b](y).'), 'more than one picture in a step'],
    ['an unclosed block', article('title: T', 'A.\n\n:::nota N\ntext'), 'block "nota" not closed'],
    ['an unknown block', article('title: T', 'A.\n\n:::caixa\ntext\n:::'), 'unknown block "caixa"'],
    ['a note without a title', article('title: T', 'A.\n\n:::nota\ntext\n:::'), 'a note without a title'],
    ['a pair without its other drawing', article('title: T', 'A.\n\n:::par P\nassim: a\n:::'), 'a pair without "assim-nao:"'],
    ['a bar over 100', article('title: T', 'A.\n\n:::medida\nbarra: Luz | 101 | x\n:::'), 'bad bar "Luz | 101 | x"'],
    ['a screen naming a step the article lacks', article('title: T\nscreens: write 2', 'A.\n\n1. One.'), 'write names step 2, which the article lacks'],
  ])('refuses %s', (_name, source, fault) => {
    expect(faultOf(source)).toBe(fault);
  });

  it('reads every part of a full article', () => {
    const read = readArticle(
      article(
        'title: How?\nalso: one, two\nscreens: sign-in 1-2; sign-in-code 3\nupdated: 2026-02-28\nnext: a, b',
        [
          'The answer,',
          'on two lines.',
          '',
          '1. First.',
          '2. Second,',
          '  continued. ![An envelope](codigo)',
          '',
          'Between.',
          '',
          '3. Third.',
          '',
          ':::medida M',
          'barra: Luz | 90 | Lê tudo',
          'conta: Páginas | 12',
          'fichas: 3 certas; 1 errada',
          'Anything else.',
          ':::',
          ':::par P',
          'assim: good',
          'assim-nao: bad',
          ':::',
        ].join('\n'),
      ),
      'comecar',
      'how',
    );
    expect(read).toEqual({
      id: 'how',
      subject: 'comecar',
      title: 'How?',
      also: ['one', 'two'],
      screens: [
        { screen: 'sign-in', steps: [1, 2] },
        { screen: 'sign-in-code', steps: [3] },
      ],
      updated: '2026-02-28',
      next: ['a', 'b'],
      answer: 'The answer, on two lines.',
      blocks: [
        {
          kind: 'steps',
          steps: [
            { number: 1, text: 'First.', picture: null },
            { number: 2, text: 'Second, continued.', picture: { alt: 'An envelope', id: 'codigo' } },
          ],
        },
        { kind: 'paragraph', text: 'Between.' },
        { kind: 'steps', steps: [{ number: 3, text: 'Third.', picture: null }] },
        {
          kind: 'medida',
          title: 'M',
          rows: [
            { kind: 'barra', label: 'Luz', percent: 90, under: 'Lê tudo' },
            { kind: 'conta', label: 'Páginas', value: '12' },
            { kind: 'fichas', chips: [{ value: '3', label: 'certas' }, { value: '1', label: 'errada' }] },
            { kind: 'text', text: 'Anything else.' },
          ],
        },
        { kind: 'par', title: 'P', assim: 'good', assimNao: 'bad' },
      ],
    });
  });
});
