// Which of the student's requests rewrites a block: the latest one that is
// on, suits the block and reaches it, unless the book is shown as its
// authors wrote it.
import { READING_MODES, type MarginEntry, type TextMode } from '../library/model';
import type { BookState, Reach, ReadingMode, ReadingRequest } from './book-state';

export const EXAMPLE_MODES = ['todos-os-passos', 'mais-exemplos'] as const;
export const REACHES: readonly Reach[] = ['aqui', 'adiante', 'todo'];

export const isExampleMode = (mode: ReadingMode): boolean => (EXAMPLE_MODES as readonly string[]).includes(mode);

// The text modes a block's margin entry offers, in the modes' own order.
export const offeredModes = (entry: MarginEntry | undefined): TextMode[] =>
  READING_MODES.filter((mode) => typeof entry?.modos?.[mode] === 'string');

export interface BlockAt {
  capitulo: string;
  // The chapter's index in the book and the block's position in the chapter.
  ci: number;
  bloco: string;
  bi: number;
  // The block opens a worked example.
  opensExample: boolean;
  entry: MarginEntry | undefined;
}

function suits(mode: ReadingMode, at: BlockAt): boolean {
  if (isExampleMode(mode)) return at.opensExample;
  return typeof at.entry?.modos?.[mode as TextMode] === 'string';
}

export function reaches(request: ReadingRequest, at: BlockAt): boolean {
  switch (request.alcance) {
    case 'aqui':
      return request.capitulo === at.capitulo && request.bloco === at.bloco;
    case 'adiante':
      return at.ci > request.ci || (at.ci === request.ci && at.bi >= request.bi);
    case 'todo':
      return true;
    default:
      return false;
  }
}

export function requestForBlock(state: BookState, at: BlockAt): ReadingRequest | null {
  if (state.autor) return null;
  for (let i = state.pedidos.length - 1; i >= 0; i -= 1) {
    const request = state.pedidos[i];
    if (request.ligado && suits(request.modo, at) && reaches(request, at)) return request;
  }
  return null;
}
