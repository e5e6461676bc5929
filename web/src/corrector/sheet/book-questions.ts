// Questions to the book: about a sentence (from the request sheet) or a
// figure, sent in the lesson's record shape with the chapter's section as
// the lesson text.
import words from '../../texts/corrector-words';
import type { BookState } from '../reader/book-state';
import { plainText } from '../library/markup';
import type { Block, BookRecord, ChapterRecord } from '../library/model';
import { bookLook, bookTitle } from '../library/catalogue';
import type { Exchange, QuestionContext } from '../questions/context';
import { QUESTION_MAX_CHARACTERS } from '../questions/context';
import { lessonAskContext } from '../questions/lesson-ask';

// The section sent about a block, at most this long.
export const SECTION_MAX_CHARACTERS = 12_000;
// Each block of a cut section counts this much more (the blank line between).
export const SECTION_JOIN_CHARACTERS = 2;
// The block quoted before the question, at most this long.
export const QUOTED_BLOCK_CHARACTERS = 200;

const isHeading = (block: Block) => block.tipo === 'heading' || block.tipo === 'subheading' || block.tipo === 'title';
const chars = (text: string) => [...text];

// The block's section: from the heading before it to the next heading;
// when longer than the bound, the block and its neighbours taken alternately
// before and after while they fit.
export function blockSection(chapter: ChapterRecord, blockId: string): string {
  const blocks = chapter.blocos;
  const at = blocks.findIndex((block) => block.id === blockId);
  if (at < 0) return '';
  let start = at;
  while (start > 0 && !isHeading(blocks[start])) start -= 1;
  let end = at + 1;
  while (end < blocks.length && !isHeading(blocks[end])) end += 1;
  const texts = blocks.slice(start, end).map((block) => plainText(block.texto));
  const whole = texts.join('\n\n');
  if (whole.length <= SECTION_MAX_CHARACTERS) return whole;
  const own = at - start;
  const kept = new Map<number, string>([[own, texts[own]]]);
  let used = texts[own].length + SECTION_JOIN_CHARACTERS;
  for (let step = 1; own - step >= 0 || own + step < texts.length; step += 1) {
    let added = false;
    for (const near of [own - step, own + step]) {
      if (near < 0 || near >= texts.length) continue;
      const cost = texts[near].length + SECTION_JOIN_CHARACTERS;
      if (used + cost > SECTION_MAX_CHARACTERS) continue;
      kept.set(near, texts[near]);
      used += cost;
      added = true;
    }
    if (!added) break;
  }
  return [...kept.entries()].sort(([a], [b]) => a - b).map(([, text]) => text).join('\n\n');
}

// «the block, cut to 200 characters with "…"», a blank, the question; all
// cut to what the service takes.
export function sentenceQuestion(block: Block, question: string): string {
  const plain = chars(plainText(block.texto));
  const quoted = plain.length > QUOTED_BLOCK_CHARACTERS ? `${plain.slice(0, QUOTED_BLOCK_CHARACTERS).join('')}…` : plain.join('');
  return chars(`«${quoted}» ${question.trim()}`).slice(0, QUESTION_MAX_CHARACTERS).join('');
}

// The last questions and answers about this block.
export function blockConversation(state: BookState, chapter: ChapterRecord, blockId: string): Exchange[] {
  return state.respostas
    .filter((answer) => answer.bloco === blockId && answer.capitulo === chapter.ficheiro && (answer.tipo === 'frase' || answer.tipo === 'figura'))
    .map((answer) => ({ pergunta: answer.pergunta, resposta: typeof answer.dados.resposta === 'string' ? answer.dados.resposta : '' }));
}

export const bookPlace = (bookId: string, chapter: ChapterRecord, blockId: string) => `livro:${bookId}/${chapter.ficheiro}#${blockId}`;

export interface BookQuestionAt {
  book: BookRecord;
  chapter: ChapterRecord;
  block: Block;
  state: BookState;
  // A figure's four texts, for a question about a figure.
  figura?: unknown;
}

export function bookQuestionContext(at: BookQuestionAt, question: string): QuestionContext {
  const { book, chapter, block } = at;
  const title = bookTitle(book.id, book);
  const course = bookLook(book.id)?.course;
  const courses = words.libraryWords.courseTitles as Record<string, string>;
  const figure = at.figura !== undefined;
  return lessonAskContext(
    {
      caminho: {
        curso: course !== undefined ? (courses[course] ?? '') : '',
        caminho: words.sheetWords.readingOf(title),
        livro: [title, ...book.autores].join(', '),
        antes: [],
      },
      licao: { id: `${book.id}/${chapter.ficheiro}`, titulo: chapter.titulo, texto: blockSection(chapter, block.id) },
      sobre: { tipo: figure ? 'figura' : 'licao', numero: block.id, linha: null, feito: null },
      conversa: blockConversation(at.state, chapter, block.id),
      ...(figure ? { figura: at.figura } : {}),
    },
    figure ? question : sentenceQuestion(block, question),
  );
}
