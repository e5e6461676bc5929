// Where the ideas' places lead and how they are titled: a book block opens
// the reader at it, a lesson its topic, a scene the scene.
import { bookLook, chapterFileOfBlock, edition } from '../library/catalogue';
import { articleOfBlock } from '../library/places';
import { topicById } from '../learn/topics';
import type { Destination } from '../place';
import { sceneById, sceneTitle } from '../scenes/catalogue';

// The books whose passages are titled with their author label.
export const LABELLED_BOOKS: ReadonlySet<string> = new Set(['b44', 'b30', 'b33', 'b28', 'b36']);
// The book whose places also name their article.
export const ARTICLE_BOOK = 'b28';

export function authorLabel(book: string): string {
  return bookLook(book)?.signature ?? book;
}

// A book block titled by its book's author label and, for the book with
// numbered articles, the article.
export function bookBlockLabel(book: string, block: string, article: string): string {
  const number = book === ARTICLE_BOOK ? articleOfBlock(block) : null;
  return number === null ? authorLabel(book) : `${authorLabel(book)}, ${article} ${number}`;
}

export function sceneName(id: string): string | null {
  const language = edition();
  const entry = sceneById(id, language);
  return entry ? sceneTitle(entry, language) : null;
}

// The reader at a block, once the catalogue knows the block's chapter.
export function readerAt(book: string, block: string): Destination | null {
  const capitulo = chapterFileOfBlock(book, block);
  return capitulo === undefined ? null : { screen: 'leitor', livro: book, capitulo, bloco: block };
}

export const sceneAt = (scene: string): Destination => ({ screen: 'scene', scene });

// A lesson of an idea ("topic/lesson") opens its topic at that rule; a topic
// the edition lacks leads nowhere.
export function topicAt(lesson: string): Destination | null {
  const [theme, id] = lesson.split('/');
  if (!theme || topicById(theme) === undefined) return null;
  return id ? { screen: 'theme', theme, lesson: id } : { screen: 'theme', theme };
}

// A path lesson, by its key.
export const lessonAt = (key: string): Destination => ({ screen: 'licao', licao: key });
