// What the service answers for a turn, read as the conversation shows it:
// the student's turn and Kelvra's, her cards, and the refusals in words.
import words from '../../texts/corrector-words';
import type { TabPlace } from './desk';

export const CARDS_PER_TURN = 6;
export const CARD_TITLE_MAX_CHARACTERS = 200;
// A card names what it opens: a kind, a colon and 1 to 120 characters.
export const CARD_REFERENCE = /^(lesson|book|scene|idea|page):([\w./#-]{1,120})$/;
// A typed turn is cut to this many characters.
export const SAID_MAX_CHARACTERS = 600;

export interface Card {
  ref: string;
  title: string;
}

// What a turn of Kelvra's refers to: a tab and a line on it.
export interface About {
  tab: string;
  line?: number;
}

export interface Turn {
  who: 'person' | 'kelvra';
  id: string;
  text: string;
  about?: About;
  // How many spoken parts the turn has.
  parts: number;
  cards: Card[];
}

// The fields of a service answer; none when it is not an object.
export const record = (value: unknown): Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : {};

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

// At most six cards, each with a reference of the known kinds; a repeated
// reference is dropped, titles are cut.
export function readCards(value: unknown): Card[] {
  const cards: Card[] = [];
  const seen = new Set<string>();
  for (const entry of Array.isArray(value) ? value : []) {
    if (cards.length === CARDS_PER_TURN) break;
    if (!isObject(entry) || typeof entry.ref !== 'string' || !CARD_REFERENCE.test(entry.ref) || seen.has(entry.ref)) continue;
    seen.add(entry.ref);
    const title = typeof entry.title === 'string' ? entry.title : '';
    cards.push({ ref: entry.ref, title: [...title].slice(0, CARD_TITLE_MAX_CHARACTERS).join('') });
  }
  return cards;
}

function readAbout(value: unknown): About | undefined {
  if (!isObject(value) || typeof value.tab !== 'string') return undefined;
  const line = value.line;
  return typeof line === 'number' && Number.isInteger(line) ? { tab: value.tab, line } : { tab: value.tab };
}

export function readTurn(value: unknown, who: Turn['who']): Turn | null {
  if (!isObject(value)) return null;
  const text = typeof value.text === 'string' ? value.text : typeof value.said === 'string' ? value.said : '';
  const parts = typeof value.parts === 'number' && Number.isInteger(value.parts) && value.parts > 0 ? value.parts : 0;
  const turn: Turn = {
    who,
    id: typeof value.id === 'string' || typeof value.id === 'number' ? String(value.id) : '',
    text,
    parts: who === 'kelvra' ? parts : 0,
    cards: who === 'kelvra' ? readCards(value.cards) : [],
  };
  const about = who === 'kelvra' ? readAbout(value.about) : undefined;
  if (about) turn.about = about;
  return turn;
}

// The turns of an answer, in order, left out when the answer is quiet.
export function turnsOfAnswer(answer: Record<string, unknown>): Turn[] {
  if (answer.quiet === true) return [];
  return [readTurn(answer.person, 'person'), readTurn(answer.kelvra, 'kelvra')].filter((turn): turn is Turn => turn !== null);
}

// The turns of a past session as `account_live_read` answers them: each with
// who said it (`who` or `by` "person" or "kelvra").
export function readPastTurns(value: unknown): Turn[] {
  const turns: Turn[] = [];
  for (const entry of Array.isArray(value) ? value : []) {
    if (!isObject(entry)) continue;
    const who = entry.who ?? entry.by;
    const turn = readTurn(entry, who === 'kelvra' ? 'kelvra' : 'person');
    if (turn !== null) turns.push(turn);
  }
  return turns;
}

export interface PastSession {
  id: string;
  seconds: number;
}

export function readSessions(value: unknown): PastSession[] {
  const sessions: PastSession[] = [];
  for (const entry of Array.isArray(value) ? value : []) {
    if (!isObject(entry) || typeof entry.id !== 'string') continue;
    const seconds = typeof entry.seconds === 'number' && Number.isFinite(entry.seconds) ? entry.seconds : 0;
    sessions.push({ id: entry.id, seconds });
  }
  return sessions;
}

// Where a card opens in a tab.
export function placeOfCard(ref: string): TabPlace | null {
  const match = CARD_REFERENCE.exec(ref);
  if (!match) return null;
  const [, kind, name] = match;
  switch (kind) {
    case 'lesson':
      return { screen: 'licao', licao: name };
    case 'scene':
      return { screen: 'scene', scene: name };
    case 'idea':
      return { screen: 'ideia', ideia: name };
    case 'page':
      return { screen: 'page', notebookId: name };
    default: {
      // A book passage: the book, then "/" and its chapter, then "#" and a block.
      const [book, rest = ''] = name.split('/', 2);
      const [chapter, block] = rest.split('#', 2);
      if (chapter === '') return { screen: 'livro', livro: book };
      return block ? { screen: 'leitor', livro: book, capitulo: chapter, bloco: block } : { screen: 'leitor', livro: book, capitulo: chapter };
    }
  }
}

// What a refused turn or a refused start says.
export function liveRefusal(refused: unknown): string {
  const t = words.liveWords.refusals;
  switch (refused) {
    case 'offline':
    case 'closed':
    case 'unchecked':
    case 'refused':
      return t[refused];
    default:
      return t.general;
  }
}
