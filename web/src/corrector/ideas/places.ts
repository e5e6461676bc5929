// Where the ideas' places lead and how they are titled: a book block opens
// the reader at it, a lesson its topic, a scene the scene.
import { book_look, chapter_file_of_block, edition } from '../library/catalogue';
import { article_of_block } from '../library/places';
import { topic_by_id } from '../learn/topics';
import type { Destination } from '../place';
import { scene_by_id, scene_title } from '../scenes/catalogue';

// The books whose passages are titled with their author label.
export const LABELLED_BOOKS: ReadonlySet<string> = new Set(['b44', 'b30', 'b33', 'b28', 'b36']);
// The book whose places also name their article.
export const ARTICLE_BOOK = 'b28';

export function author_label(book: string): string {
  return book_look(book)?.signature ?? book;
}

// A book block titled by its book's author label and, for the book with
// numbered articles, the article.
export function book_block_label(book: string, block: string, article: string): string {
  const number = book === ARTICLE_BOOK ? article_of_block(block) : null;
  return number === null ? author_label(book) : `${author_label(book)}, ${article} ${number}`;
}

export function scene_name(id: string): string | null {
  const language = edition();
  const entry = scene_by_id(id, language);
  return entry ? scene_title(entry, language) : null;
}

// The reader at a block, once the catalogue knows the block's chapter.
export function reader_at(book: string, block: string): Destination | null {
  const capitulo = chapter_file_of_block(book, block);
  return capitulo === undefined ? null : { screen: 'leitor', livro: book, capitulo, bloco: block };
}

export const scene_at = (scene: string): Destination => ({ screen: 'scene', scene });

// A lesson of an idea ("topic/lesson") opens its topic at that rule; a topic
// the edition lacks leads nowhere.
export function topic_at(lesson: string): Destination | null {
  const [theme, id] = lesson.split('/');
  if (!theme || topic_by_id(theme) === undefined) return null;
  return id ? { screen: 'theme', theme, lesson: id } : { screen: 'theme', theme };
}

// A path lesson, by its key.
export const lesson_at = (key: string): Destination => ({ screen: 'licao', licao: key });
