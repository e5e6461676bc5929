// What the reader needs to know of a chapter beyond its blocks in order: the
// ranges hidden behind try-it-first covers, the worked examples, the asides
// and the section each block stands in. Built once per loaded chapter.
import type { Block, ChapterRecord, ToolPreset, WorkedExample } from '../library/model';
import { plainText } from './neighbours';

export interface Aside {
  kind: string;
  // The assumption of the aside's blocks (a graphing calculator), if any.
  ferramenta?: string;
  blocks: Block[];
  // The last block before the aside that stands in no aside, or null at the
  // chapter's start.
  after: string | null;
}

export interface ExampleLine {
  example: WorkedExample;
  line: number;
}

export interface ChapterIndex {
  ordem: Map<string, number>;
  tapadoPor: Map<string, string>;
  tapados: Map<string, string[]>;
  exemplo: Map<string, WorkedExample>;
  fimDe: Map<string, WorkedExample>;
  linhaDe: Map<string, ExampleLine>;
  apartes: Aside[];
  asideOf: Map<string, Aside>;
  notasDeAparte: Map<string, Aside[]>;
  secaoDe: Map<string, string>;
}

// Asides the text shows in place; every other kind stands in the margin
// (wide) or folds into a ribbon (narrow).
const IN_TEXT = new Set(['pergunta-e-resposta', 'fonte', 'investiga', 'ligacoes']);

export const asideInText = (aside: Aside): boolean =>
  IN_TEXT.has(aside.kind) || (aside.kind === 'como-fazer' && aside.ferramenta === undefined);

// An article heading is a number and a full stop ("12.", "3a.").
export const isArticleHeading = (block: Block): boolean =>
  block.tipo === 'heading' && /^\d+[a-z]?\.$/.test(plainText(block.texto));

// What a calculator's keys and menus are called in a "how to do it" aside
// written for one: bracketed key names, the lists L1 to L6, the menus and a
// model name.
const CALCULATOR_KEYS = /\[[\p{L}\p{N}^ ]{1,14}\]|(?<![\p{L}\p{N}])(L[1-6]|ExpReg|LnReg|LinReg|Logistic|STAT|CALC|ENTER|TRACE)(?![\p{L}\p{N}])|TI-8\d/u;
const CALCULATOR_WORDS = /(?<![\p{L}\p{N}])(cursor|ecrã|calculadora|menu)(?![\p{L}\p{N}])/iu;

const mentionsCalculator = (text: string) => CALCULATOR_KEYS.test(text) || CALCULATOR_WORDS.test(text);

const isBullet = (block: Block) => block.tipo === 'item' || block.texto.trimStart().startsWith('• ');

// The blocks an aside shows: one written for a calculator keeps only what
// holds without one.
export function shownAsideBlocks(aside: Aside): Block[] {
  if (aside.kind !== 'como-fazer' || aside.ferramenta === undefined) return aside.blocks;
  return aside.blocks.filter(
    (block) => block.tipo !== 'subheading' && !isBullet(block) && !mentionsCalculator(block.texto),
  );
}

function gatherAsides(blocks: Block[]): Aside[] {
  const asides: Aside[] = [];
  let current: Aside | null = null;
  let ordinary: string | null = null;
  for (const block of blocks) {
    if (block.aparte === undefined) {
      current = null;
      ordinary = block.id;
      continue;
    }
    const continues = current !== null && current.kind === block.aparte && block.tipo !== 'subheading';
    if (continues) {
      current!.blocks.push(block);
      if (current!.ferramenta === undefined && block.ferramenta !== undefined) current!.ferramenta = block.ferramenta;
    } else {
      current = { kind: block.aparte, blocks: [block], after: ordinary };
      if (block.ferramenta !== undefined) current.ferramenta = block.ferramenta;
      asides.push(current);
    }
  }
  return asides;
}

const HEADINGS = new Set(['title', 'heading', 'subheading']);

export function buildChapterIndex(chapter: ChapterRecord): ChapterIndex {
  const { blocos } = chapter;
  const ordem = new Map<string, number>();
  blocos.forEach((block, position) => ordem.set(block.id, position));

  const tapadoPor = new Map<string, string>();
  const tapados = new Map<string, string[]>();
  for (const [owner, entry] of Object.entries(chapter.margem)) {
    const from = entry.tenta ? ordem.get(entry.tenta.de) : undefined;
    const to = entry.tenta ? ordem.get(entry.tenta.ate) : undefined;
    if (from === undefined || to === undefined || to < from) continue;
    const covered: string[] = [];
    for (let at = from; at <= to; at += 1) {
      const id = blocos[at].id;
      if (tapadoPor.has(id)) continue;
      tapadoPor.set(id, owner);
      covered.push(id);
    }
    if (covered.length > 0) tapados.set(owner, covered);
  }

  const exemplo = new Map<string, WorkedExample>();
  const fimDe = new Map<string, WorkedExample>();
  const linhaDe = new Map<string, ExampleLine>();
  for (const example of chapter.exemplos) {
    exemplo.set(example.bloco, example);
    fimDe.set(example.ate, example);
    example.linhas.forEach((line, at) => {
      if (!line.dada) linhaDe.set(line.bloco, { example, line: at });
    });
  }

  const apartes = gatherAsides(blocos);
  const asideOf = new Map<string, Aside>();
  const notasDeAparte = new Map<string, Aside[]>();
  for (const aside of apartes) {
    for (const block of aside.blocks) asideOf.set(block.id, aside);
    if (asideInText(aside) || shownAsideBlocks(aside).length === 0) continue;
    const key = aside.after ?? aside.blocks[0].id;
    notasDeAparte.set(key, [...(notasDeAparte.get(key) ?? []), aside]);
  }

  const secaoDe = new Map<string, string>();
  let section = '';
  for (const block of blocos) {
    if (HEADINGS.has(block.tipo) && block.aparte === undefined) section = plainText(block.texto);
    if (section !== '') secaoDe.set(block.id, section);
  }

  return { ordem, tapadoPor, tapados, exemplo, fimDe, linhaDe, apartes, asideOf, notasDeAparte, secaoDe };
}

// The tool presets offered under a block: its own and those of the asides
// that follow it up to the next ordinary block, each once.
export function toolPresets(chapter: ChapterRecord, index: ChapterIndex, blockId: string): ToolPreset[] {
  const at = index.ordem.get(blockId);
  if (at === undefined) return [];
  const presets: ToolPreset[] = [];
  const seen = new Set<string>();
  const add = (preset: ToolPreset | undefined) => {
    if (preset === undefined) return;
    const key = JSON.stringify(preset);
    if (seen.has(key)) return;
    seen.add(key);
    presets.push(preset);
  };
  add(chapter.blocos[at].abre);
  for (let next = at + 1; next < chapter.blocos.length && index.asideOf.has(chapter.blocos[next].id); next += 1) {
    add(chapter.blocos[next].abre);
  }
  return presets;
}

// The latest heading at or before a block that names something: article
// headings, which hold only their number, are passed over.
export function namedHeading(chapter: ChapterRecord, index: ChapterIndex, blockId: string): string {
  for (let at = index.ordem.get(blockId) ?? -1; at >= 0; at -= 1) {
    const block = chapter.blocos[at];
    if (HEADINGS.has(block.tipo) && block.aparte === undefined && !isArticleHeading(block)) return plainText(block.texto);
  }
  return '';
}
