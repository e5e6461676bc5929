// The chapter's text, block by block, with what the product lays over it:
// rewritten readings, try-it-first covers, notes, asides, example tools and
// tables. Sections are drawn lazily by the browser; formulas are typeset
// only in the sections near the one being read.
import { Fragment, createContext, memo, useContext, useState, type MouseEvent, type ReactNode } from 'react';
import { BookFormula } from '../../math/MathText';
import words from '../../texts/corrector-words';
import type { Block, BookRecord, ChapterRecord, MarginEntry, MarginNote, ToolPreset } from '../library/model';
import type { BookState, ReadingRequest } from './book-state';
import { addAnswer, discover } from './book-actions';
import { asideInText, isArticleHeading, namedHeading, shownAsideBlocks, toolPresets, type Aside, type ChapterIndex } from './chapter-index';
import { entryWordSpan, highlightIn, markerOffset } from './markers';
import { EntryWord, LearnLink, MarginRibbons, ThreeBooksRibbon } from './MarginLinks';
import { FigureBlock, Markup, VoiceStoppedBox, formulaParts, plainText, playFragment, type VoiceState } from './neighbours';
import { requestForBlock, type BlockAt } from './requests';
import { articleOfBlock } from '../library/places';
import { Sheet, type SheetWay } from '../sheet/Sheet';
import type { FigureQuestion } from '../figures/FigureBlock';
import { ExampleAnswer } from '../sheet/ExampleAnswers';
import { ExampleMaterial } from '../sheet/ExampleMaterial';
import { exampleTarget, exerciseTarget, madeTarget, type SheetTarget } from '../sheet/sheet-model';
import { contentsLinks, gatherTable, looksLikeNumber, type ContentsLink } from './tables';
import { ToolPresetRow } from '../tools/ToolsPanel';

export interface OpenSheet {
  target: SheetTarget;
  under: string;
  way?: SheetWay;
}

export type SpokenPlace = Pick<VoiceState, 'livro' | 'ficheiro' | 'bloco' | 'parte' | 'parouEm'>;

export interface OpenNote {
  block: string;
  note: number;
}

// What the text needs of the screen around it.
export interface ReaderText {
  book: BookRecord;
  chapter: ChapterRecord;
  index: ChapterIndex;
  // The chapter's index in the book.
  ci: number;
  state: BookState;
  wide: boolean;
  limpo: boolean;
  // What the text shows of the voice: the sentence read and where it stopped.
  voice: SpokenPlace;
  // The block the desk pointed at ("Kelvra is here").
  here: string | null;
  openNote: OpenNote | null;
  setOpenNote(note: OpenNote | null): void;
  lineMenu: string | null;
  setLineMenu(block: string | null): void;
  // The sheet open beside the page, and the block it stands under in the
  // narrow layout.
  sheet: OpenSheet | null;
  openTarget(target: SheetTarget, under?: string, way?: SheetWay): void;
  // Opens the question sheet of a figure.
  askFigure?(block: Block, figure: FigureQuestion): void;
  // Opens a narrated scene by its id; without it the sheet offers none.
  openScene?(scene: string): void;
  // Steps revealed one by one, by the owner of the range.
  revealed: Record<string, number>;
  setRevealed(owner: string, count: number): void;
  openSheet(block: string): void;
  openReach(request: ReadingRequest): void;
  follow(link: ContentsLink): void;
  // Opens the tools panel with a passage's preset.
  openTool?(preset: ToolPreset): void;
}

const TextContext = createContext<ReaderText | null>(null);
const useText = () => useContext(TextContext)!;

// The sections a chapter is drawn in: a new one at every heading, and at the
// latest every SECTION_BLOCKS blocks outside an aside or a table.
export const SECTION_BLOCKS = 60;

export function chapterSections(chapter: ChapterRecord, index: ChapterIndex): Block[][] {
  const sections: Block[][] = [];
  let current: Block[] = [];
  let previous: Block | undefined;
  for (const block of chapter.blocos) {
    const free = !index.asideOf.has(block.id) && !(block.tipo === 'table' && previous?.tipo === 'table');
    const heading = block.tipo === 'heading' || block.tipo === 'title' || block.tipo === 'exercises';
    if (current.length > 0 && free && (heading || current.length >= SECTION_BLOCKS)) {
      sections.push(current);
      current = [];
    }
    current.push(block);
    previous = block;
  }
  if (current.length > 0) sections.push(current);
  return sections;
}

// The article number each article heading hands to the paragraph after it.
export function articleNumbers(chapter: ChapterRecord, index: ChapterIndex): Map<string, string> {
  const numbers = new Map<string, string>();
  let pending: string | null = null;
  for (const block of chapter.blocos) {
    if (isArticleHeading(block)) pending = plainText(block.texto);
    else if (pending !== null && block.tipo === 'para' && !index.asideOf.has(block.id)) {
      numbers.set(block.id, pending);
      pending = null;
    }
  }
  return numbers;
}

// "Capítulo", a numeral ("VIII", "17", "XVII-M"), an optional full stop, the title.
const CHAPTER_TITLE = /^Capítulo\s+((?:[IVXLCDM]+|\d+)(?:-[A-Za-z]+)?)\.?\s+(.+)$/;

// A chapter's title block read as its numeral and title, when it is written so.
export function chapterHeading(plain: string): { numeral: string; title: string } | null {
  const named = CHAPTER_TITLE.exec(plain);
  return named ? { numeral: named[1], title: named[2] } : null;
}

function blockAt(text: ReaderText, block: Block): BlockAt {
  return {
    capitulo: text.chapter.ficheiro,
    ci: text.ci,
    bloco: block.id,
    bi: text.index.ordem.get(block.id) ?? 0,
    opensExample: text.index.exemplo.has(block.id),
    entry: text.chapter.margem[block.id],
  };
}

// The sentence the voice is reading in this block, as a span of its text.
function spoken(text: ReaderText, block: Block): [number, number] | undefined {
  const { voice, book, chapter } = text;
  if (voice.livro !== book.id || voice.ficheiro !== chapter.ficheiro || voice.bloco !== block.id) return undefined;
  return chapter.partes?.[block.id]?.[voice.parte];
}

const isOpenAnswer = (text: ReaderText, block: string, tipo: string) =>
  text.state.respostas.some((answer) => answer.aberta && answer.bloco === block && answer.tipo === tipo && answer.capitulo === text.chapter.ficheiro);

function noteLabel(block: Block, note: MarginNote): string {
  const about = note.palavras ? plainText(note.palavras) : [...plainText(block.texto)].slice(0, 40).join('');
  return words.livingBookWords.noteOn(about);
}

function NoteMarker({ block, at }: { block: Block; at: number }) {
  const text = useText();
  const note = text.chapter.margem[block.id]?.notas?.[at];
  if (!note) return null;
  const open = text.openNote?.block === block.id && text.openNote.note === at;
  return (
    <button
      type="button"
      className="rd-note-marker"
      data-note-marker=""
      aria-label={noteLabel(block, note)}
      aria-expanded={open}
      onClick={() => text.setOpenNote(open ? null : { block: block.id, note: at })}
    >
      <span aria-hidden="true">✱</span>
    </button>
  );
}

// Where a block's text is cut: note markers at their offsets and entry words
// as links over their spans. A word that would overlap an earlier one is
// left as text; a marker inside a word stands after it.
type TextCut = { kind: 'note'; at: number; offset: number } | { kind: 'word'; id: string; start: number; end: number };

export function textCuts(texto: string, notes: readonly MarginNote[], entries: MarginEntry['verbetes']): TextCut[] {
  const cuts: TextCut[] = [];
  for (const entry of entries ?? []) {
    const span = entryWordSpan(texto, entry.palavras);
    if (span === null) continue;
    const [start, end] = span;
    const overlaps = cuts.some((cut) => cut.kind === 'word' && start < cut.end && cut.start < end);
    if (!overlaps) cuts.push({ kind: 'word', id: entry.id, start, end });
  }
  const spans = cuts.filter((cut): cut is Extract<TextCut, { kind: 'word' }> => cut.kind === 'word');
  notes.forEach((note, at) => {
    const offset = markerOffset(texto, note.palavras);
    const inside = spans.find((word) => word.start < offset && offset < word.end);
    cuts.push({ kind: 'note', at, offset: inside ? inside.end : offset });
  });
  const place = (cut: TextCut) => (cut.kind === 'note' ? cut.offset : cut.start);
  // At one place a word comes before a marker that ends where it starts.
  return cuts.sort((a, b) => place(a) - place(b) || (a.kind === 'word' ? -1 : 1));
}

// A block's text with its note markers and entry words in place and the
// spoken sentence highlighted.
function MarkedText({ block, texto, highlight, withMarkers }: { block: Block; texto: string; highlight?: [number, number]; withMarkers: boolean }) {
  const text = useText();
  const entry = text.chapter.margem[block.id];
  const notes = withMarkers && !text.limpo ? (entry?.notas ?? []) : [];
  const cuts = textCuts(texto, notes, entry?.verbetes);
  if (cuts.length === 0) return <Markup text={texto} highlight={highlight} />;
  const pieces: ReactNode[] = [];
  let from = 0;
  const plain = (to: number) => {
    if (to > from) pieces.push(<Markup key={`t${from}`} text={texto.slice(from, to)} highlight={highlightIn(highlight, from, to)} />);
    from = Math.max(from, to);
  };
  for (const cut of cuts) {
    if (cut.kind === 'note') {
      plain(cut.offset);
      pieces.push(<NoteMarker key={`n${cut.at}`} block={block} at={cut.at} />);
    } else {
      plain(cut.start);
      pieces.push(
        <EntryWord key={`w${cut.start}`} id={cut.id}>
          <Markup text={texto.slice(cut.start, cut.end)} highlight={highlightIn(highlight, cut.start, cut.end)} />
        </EntryWord>,
      );
      from = cut.end;
    }
  }
  plain(texto.length);
  return <>{pieces}</>;
}

function NotePopup({ block }: { block: Block }) {
  const text = useText();
  const open = text.openNote;
  if (!open || open.block !== block.id || text.limpo) return null;
  const note = text.chapter.margem[block.id]?.notas?.[open.note];
  if (!note) return null;
  return (
    <div className="rd-note-popup" role="dialog" aria-label={words.livingBookWords.kelvrasNote}>
      <div className="rd-note-title">{words.livingBookWords.kelvrasNote}</div>
      <p>
        <Markup text={note.texto} />
      </p>
      <LearnLink entry={text.chapter.margem[block.id]} />
    </div>
  );
}

// A paragraph, item or example pressed opens the request sheet, unless the
// press was on a control or ended a selection.
function pressOpensSheet(event: MouseEvent): boolean {
  const target = event.target as Element | null;
  if (target?.closest?.('button, a, input, select, textarea, label, [data-note-marker]')) return false;
  const selected = typeof window.getSelection === 'function' ? String(window.getSelection() ?? '') : '';
  return selected === '';
}

function ReachPill({ request, withMode }: { request: ReadingRequest; withMode: boolean }) {
  const text = useText();
  const w = words.livingBookWords;
  const reach = w.reaches[request.alcance];
  return (
    <button type="button" className="rd-reach-pill" onClick={() => text.openReach(request)}>
      {withMode ? w.modeAndReach(w.modes[request.modo], reach) : w.reachPill(reach)}
    </button>
  );
}

function RewrittenBlock({ block, request, rewritten }: { block: Block; request: ReadingRequest; rewritten: string }) {
  const [authors, setAuthors] = useState(false);
  const w = words.livingBookWords;
  return (
    <div className="rd-rewritten" data-rewritten={request.modo}>
      <div className="rd-rewritten-head">
        <span className="rd-rewritten-label">{w.forYou(w.modes[request.modo])}</span>
        <button type="button" className="rd-authors-toggle" aria-expanded={authors} onClick={() => setAuthors(!authors)}>
          {w.theAuthors}
        </button>
        <ReachPill request={request} withMode={false} />
      </div>
      <p className="rd-para">
        <MarkedText block={block} texto={rewritten} withMarkers />
      </p>
      {authors ? (
        <div className="rd-authors-box">
          <div className="rd-authors-title">{w.authorsWrote}</div>
          <p>
            <Markup text={block.texto} />
          </p>
        </div>
      ) : null}
    </div>
  );
}

function Formula({ block, near }: { block: Block; near: boolean }) {
  const text = useText();
  const line = text.index.linhaDe.get(block.id);
  const parts = formulaParts(block.texto).parts;
  const drawn = (
    <>
      {parts.map((latex, at) =>
        near ? (
          <BookFormula key={at} latex={latex} display className="rd-formula-part" />
        ) : (
          <span key={at} className="rd-formula-part rd-formula-waiting">
            {latex}
          </span>
        ),
      )}
      {block.axioma !== undefined ? <span className="rd-axiom">{words.bookPageWords.axiom(block.axioma)}</span> : null}
    </>
  );
  if (line && !text.limpo) {
    const open = text.lineMenu === block.id;
    return (
      <button type="button" className="rd-formula rd-formula-line" data-block={block.id} aria-expanded={open} onClick={() => text.setLineMenu(open ? null : block.id)}>
        {drawn}
      </button>
    );
  }
  return (
    <div className="rd-formula" data-block={block.id}>
      {drawn}
    </div>
  );
}

function LineMenu({ block }: { block: Block }) {
  const text = useText();
  const line = text.index.linhaDe.get(block.id);
  if (!line || text.lineMenu !== block.id || text.limpo) return null;
  const w = words.livingBookWords;
  const ask = (tipo: 'porque' | 'posso', pergunta: string, linha: number) => {
    if (!isOpenAnswer(text, block.id, tipo)) {
      addAnswer(text.book.id, { capitulo: text.chapter.ficheiro, bloco: block.id, tipo, pergunta, dados: { exemplo: line.example.bloco, linha } });
    }
    text.setLineMenu(null);
  };
  return (
    <div className="rd-chips rd-line-menu">
      <button type="button" className="rd-chip" onClick={() => ask('porque', w.whyLine, line.line)}>
        {w.whyLine}
      </button>
      <button type="button" className="rd-chip" onClick={() => ask('posso', w.anotherWay, Math.max(0, line.line - 1))}>
        {w.anotherWay}
      </button>
    </div>
  );
}

// The open answers asked of this block, each under its question.
function OpenAnswers({ block }: { block: Block }) {
  const text = useText();
  const open = text.state.respostas.filter((answer) => answer.aberta && answer.bloco === block.id && answer.capitulo === text.chapter.ficheiro);
  if (open.length === 0) return null;
  return (
    <div className="rd-answers">
      {open.map((answer) => (
        <div key={answer.id} className="rd-answer" data-answer={answer.tipo}>
          <div className="rd-answer-question">{answer.pergunta}</div>
          <ExampleAnswer
            bookId={text.book.id}
            answer={answer}
            example={typeof answer.dados.exemplo === 'string' ? text.index.exemplo.get(answer.dados.exemplo) : undefined}
          />
        </div>
      ))}
    </div>
  );
}

function Under({ block }: { block: Block }) {
  const text = useText();
  if (text.limpo) return null;
  return (
    <>
      <NotePopup block={block} />
      {text.openTool ? <ToolPresetRow presets={toolPresets(text.chapter, text.index, block.id)} onOpen={text.openTool} /> : null}
      {text.wide ? null : <MarginRibbons entry={text.chapter.margem[block.id]} />}
      <ThreeBooksRibbon book={text.book.id} block={block.id} />
      <LineMenu block={block} />
      <OpenAnswers block={block} />
    </>
  );
}

function TryFirst({ owner }: { owner: string }) {
  const text = useText();
  const w = words.livingBookWords;
  const covered = text.index.tapados.get(owner) ?? [];
  if (text.voice.parouEm === owner && text.index.exemplo.has(owner)) {
    return <VoiceStoppedBox chapter={text.chapter} blockId={owner} onOpenSheet={(way) => openExampleSheet(text, owner, way)} />;
  }
  const openStep = () => {
    const from = text.revealed[owner] ?? 0;
    let to = from;
    while (to < covered.length) {
      const block = text.chapter.blocos[text.index.ordem.get(covered[to])!];
      to += 1;
      if (block.tipo === 'formula') break;
    }
    if (to >= covered.length) discover(text.book.id, owner);
    else text.setRevealed(owner, to);
  };
  return (
    <div className="rd-try" data-try={owner}>
      <div className="rd-try-title">{w.tryFirst}</div>
      <div className="rd-chips">
        {text.index.exemplo.has(owner) && text.sheet?.target.chave !== `exemplo:${owner}` ? (
          <button type="button" className="rd-chip" onClick={() => openExampleSheet(text, owner)} data-solve-beside={owner}>
            {w.solveBeside}
          </button>
        ) : null}
        <button type="button" className="rd-chip" onClick={openStep}>
          {w.openStep}
        </button>
        <button type="button" className="rd-chip" onClick={() => discover(text.book.id, owner)}>
          {w.seeSolution}
        </button>
      </div>
    </div>
  );
}

function ExampleTools({ opening }: { opening: Block }) {
  const text = useText();
  if (text.limpo) return null;
  const request = requestForBlock(text.state, blockAt(text, opening));
  return (
    <div className="rd-example-tools" data-example-tools={opening.id}>
      {request && request.ligado && (request.modo === 'todos-os-passos' || request.modo === 'mais-exemplos') && text.index.exemplo.has(opening.id) ? (
        <ExampleMaterial
          bookId={text.book.id}
          request={request}
          example={text.index.exemplo.get(opening.id)!}
          onSolve={(line) => text.openTarget(madeTarget(text.book.id, line, true), opening.id)}
        />
      ) : null}
      <SheetHere under={opening.id} />
      <button type="button" className="rd-chip" onClick={() => text.openSheet(opening.id)}>
        {words.livingBookWords.askExample}
      </button>
      {request ? <ReachPill request={request} withMode /> : null}
    </div>
  );
}

// ---- Asides --------------------------------------------------------------

const LEADING_LABEL = /^\s*\**\s*(Análise|Nota)\s*[:.]?\s*\**\s*[:.]?\s*/;
const isBullet = (block: Block) => block.tipo === 'item' || block.texto.trimStart().startsWith('• ');

function AsideBody({ blocks }: { blocks: Block[] }) {
  const text = useText();
  const nodes: ReactNode[] = [];
  let firstPara = true;
  for (let i = 0; i < blocks.length; i += 1) {
    const block = blocks[i];
    if (isBullet(block)) {
      const list: Block[] = [];
      while (i < blocks.length && isBullet(blocks[i])) list.push(blocks[i++]);
      i -= 1;
      const numbered = list.every((item) => item.tipo === 'item' && item.numero);
      const items = list.map((item) => (
        <li key={item.id} data-block={item.id}>
          <Markup text={item.texto.replace(/^\s*• /, '')} />
        </li>
      ));
      nodes.push(numbered ? <ol key={block.id}>{items}</ol> : <ul key={block.id}>{items}</ul>);
    } else if (block.tipo === 'formula') {
      nodes.push(
        <div key={block.id} className="rd-formula" data-block={block.id}>
          {formulaParts(block.texto).parts.map((latex, at) => (
            <BookFormula key={at} latex={latex} display />
          ))}
        </div>,
      );
    } else if (block.tipo === 'subheading') {
      nodes.push(
        <h4 key={block.id} className="rd-aside-heading" data-block={block.id}>
          <Markup text={block.texto} />
        </h4>,
      );
    } else if (block.tipo === 'figure') {
      nodes.push(<FigureBlock key={block.id} block={block} bookId={text.book.id} onAsk={text.askFigure ? (figure) => text.askFigure?.(block, figure) : undefined} />);
    } else {
      const texto = firstPara && block.tipo === 'para' ? block.texto.replace(LEADING_LABEL, '') : block.texto;
      if (block.tipo === 'para') firstPara = false;
      nodes.push(
        <p key={block.id} data-block={block.id}>
          <MarkedText block={block} texto={texto} withMarkers={false} />
        </p>,
      );
    }
  }
  return <>{nodes}</>;
}

const kindLabel = (kind: string) => words.asideWords.kinds[kind] ?? words.asideWords.kinds.nota;

function QuestionAside({ aside }: { aside: Aside }) {
  const [open, setOpen] = useState(false);
  const [question, ...answer] = aside.blocks;
  return (
    <div className="rd-aside rd-aside-qa" data-aside={aside.kind} data-block={question.id}>
      <button type="button" className="rd-aside-question" aria-expanded={open} onClick={() => setOpen(!open)}>
        <Markup text={question.texto.replace(/\*\*/g, '')} />
      </button>
      {open ? (
        <div className="rd-aside-body">
          <AsideBody blocks={answer} />
        </div>
      ) : null}
    </div>
  );
}

function FoldedAside({ aside }: { aside: Aside }) {
  const [open, setOpen] = useState(false);
  const blocks = shownAsideBlocks(aside);
  if (blocks.length === 0) return null;
  return (
    <div className="rd-aside rd-aside-folded" data-aside={aside.kind} data-block={aside.blocks[0].id}>
      <button type="button" className="rd-ribbon" aria-expanded={open} onClick={() => setOpen(!open)}>
        {kindLabel(aside.kind)}
      </button>
      {open ? (
        <div className="rd-aside-body">
          <AsideBody blocks={blocks} />
        </div>
      ) : null}
    </div>
  );
}

export function AsideView({ aside }: { aside: Aside }) {
  const text = useText();
  if (text.limpo) return null;
  if (aside.kind === 'pergunta-e-resposta') return <QuestionAside aside={aside} />;
  if (aside.kind === 'ligacoes') return <LinksAside aside={aside} />;
  if (asideInText(aside)) {
    return (
      <div className={`rd-aside rd-aside-${aside.kind}`} data-aside={aside.kind} data-block={aside.blocks[0].id}>
        <AsideBody blocks={aside.blocks} />
      </div>
    );
  }
  // The wide layout shows these in the margin panel.
  return text.wide ? null : <FoldedAside aside={aside} />;
}

// The section of a block: the first two parts of its id ("viii.13").
const sectionOf = (id: string) => id.split('.').slice(0, 2).join('.');

// The blocks of the aside's section whose margin has ideas or scenes.
export function linkedBlocks(chapter: ChapterRecord, aside: Aside): string[] {
  const section = sectionOf(aside.blocks[0].id);
  return chapter.blocos
    .map((block) => block.id)
    .filter((id) => sectionOf(id) === section && ((chapter.margem[id]?.ideias?.length ?? 0) > 0 || (chapter.margem[id]?.cenas?.length ?? 0) > 0));
}

// The connections box: the ribbons of its section, nothing when it has none.
function LinksAside({ aside }: { aside: Aside }) {
  const text = useText();
  const blocks = linkedBlocks(text.chapter, aside);
  if (blocks.length === 0) return null;
  return (
    <div className="rd-aside rd-aside-ligacoes" data-aside={aside.kind} data-block={aside.blocks[0].id}>
      <div className="rd-aside-label">{words.asideWords.inKelvra}</div>
      {blocks.map((id) => (
        <MarginRibbons key={id} entry={text.chapter.margem[id]} />
      ))}
    </div>
  );
}

// The margin's form of an aside.
export function MarginAside({ aside }: { aside: Aside }) {
  return (
    <div className="rd-margin-aside" data-aside={aside.kind}>
      <div className="rd-aside-label">{kindLabel(aside.kind)}</div>
      <AsideBody blocks={shownAsideBlocks(aside)} />
    </div>
  );
}

// ---- Tables --------------------------------------------------------------

function TableView({ blocks }: { blocks: Block[] }) {
  const text = useText();
  const table = gatherTable(blocks);
  const headers = table.body.map((row) => (row.length > 1 && !looksLikeNumber(row[0]) ? row[0] : null));
  const heading = namedHeading(text.chapter, text.index, blocks[0].id);
  const links = contentsLinks(
    headers.map((header) => (header === null ? '' : plainText(header))),
    heading,
    text.book.capitulos,
  );
  return (
    <div className="rd-table-wrap" data-block={blocks[0].id}>
      <table className="rd-table">
        {table.head.length > 0 ? (
          <thead>
            {table.head.map((row, r) => (
              <tr key={r}>
                {row.map((cell, c) => (
                  <th key={c} scope="col">
                    <Markup text={cell} />
                  </th>
                ))}
              </tr>
            ))}
          </thead>
        ) : null}
        <tbody>
          {table.body.map((row, r) => {
            const link = links[r];
            return (
              <tr key={r}>
                {row.map((cell, c) =>
                  c === 0 && headers[r] !== null ? (
                    <th key={c} scope="row">
                      {link ? (
                        <button type="button" className="rd-contents-link" onClick={() => text.follow(link)}>
                          <Markup text={cell} />
                        </button>
                      ) : (
                        <Markup text={cell} />
                      )}
                    </th>
                  ) : (
                    <td key={c}>
                      <Markup text={cell} />
                    </td>
                  ),
                )}
              </tr>
            );
          })}
        </tbody>
      </table>
    </div>
  );
}

// ---- Blocks --------------------------------------------------------------

function ChapterTitle({ block }: { block: Block }) {
  const text = useText();
  const named = chapterHeading(plainText(block.texto));
  const eyebrow = named ? words.bookPageWords.chapterEyebrow(named.numeral) : (text.book.capitulos[text.ci]?.titulo ?? '');
  return (
    <header className="rd-chapter-head" data-block={block.id}>
      <div className="rd-eyebrow">{eyebrow}</div>
      <h1 className="rd-chapter-title">{named ? named.title : <Markup text={block.texto} />}</h1>
    </header>
  );
}

// A worked example's sheet, titled by its article when it has one.
export function openExampleSheet(text: ReaderText, opening: string, way?: SheetWay): void {
  const example = text.index.exemplo.get(opening);
  if (!example) return;
  text.openTarget(exampleTarget(text.book.id, example, articleOfBlock(opening) ?? undefined), opening, way);
}

// In the narrow layout the sheet stands under its exercise or example.
function SheetHere({ under }: { under: string }) {
  const text = useText();
  const open = text.sheet;
  if (text.wide || text.limpo || open === null || open.under !== under) return null;
  return <ReaderSheet text={text} open={open} />;
}

export function ReaderSheet({ text, open }: { text: ReaderText; open: OpenSheet }) {
  const nextExercise = (id: string) => {
    const block = text.chapter.blocos[text.index.ordem.get(id) ?? -1];
    const target = block ? exerciseTarget(text.book.id, text.chapter, block) : null;
    if (target) text.openTarget(target, id);
  };
  return (
    <Sheet key={open.target.chave} target={open.target} initialWay={open.way} onOpen={(target) => text.openTarget(target)} onNextExercise={nextExercise} onScene={text.openScene} />
  );
}

function Exercise({ block }: { block: Block }) {
  const text = useText();
  const done = text.state.feitos[block.id];
  const w = words.bookPageWords;
  return (
    <div className="rd-exercise" data-block={block.id}>
      <span className="rd-exercise-number">{block.numero}</span>{' '}
      <span className="rd-exercise-text">
        <MarkedText block={block} texto={block.texto} highlight={spoken(text, block)} withMarkers />
      </span>
      {done === 'certo' ? <span className="rd-exercise-state rd-right">{w.right}</span> : null}
      {done === 'a-resolver' ? <span className="rd-exercise-state">{w.solving}</span> : null}
      {block.motor !== undefined && done !== 'certo' && !text.limpo ? (
        <button
          type="button"
          className="rd-chip rd-solve"
          data-solve={block.id}
          onClick={() => {
            const target = exerciseTarget(text.book.id, text.chapter, block);
            if (target) text.openTarget(target, block.id);
          }}
        >
          {words.sheetWords.solve}
        </button>
      ) : null}
      <SheetHere under={block.id} />
    </div>
  );
}

interface BlockProps {
  block: Block;
  near: boolean;
  articleNumber?: string;
}

function PressableText({ block, articleNumber, className }: { block: Block; articleNumber?: string; className: string }) {
  const text = useText();
  const request = requestForBlock(text.state, blockAt(text, block));
  const entry: MarginEntry | undefined = text.chapter.margem[block.id];
  const rewritten = request ? entry?.modos?.[request.modo as keyof NonNullable<MarginEntry['modos']>] : undefined;
  const onClick = (event: MouseEvent) => {
    if (!text.limpo && pressOpensSheet(event)) text.openSheet(block.id);
  };
  const number = articleNumber ? <span className="rd-article-number">{articleNumber} </span> : null;
  const body =
    request && rewritten !== undefined && !text.limpo ? (
      <RewrittenBlock block={block} request={request} rewritten={rewritten} />
    ) : (
      <p className={className}>
        {number}
        {block.tipo === 'item' ? <span className="rd-item-number">{block.numero} </span> : null}
        <MarkedText block={block} texto={block.texto} highlight={spoken(text, block)} withMarkers />
      </p>
    );
  return (
    <div className="rd-block" data-block={block.id} onClick={onClick}>
      {body}
    </div>
  );
}

function BlockView({ block, near, articleNumber }: BlockProps) {
  const text = useText();
  switch (block.tipo) {
    case 'title':
      return <ChapterTitle block={block} />;
    case 'heading':
      if (isArticleHeading(block)) return <a className="rd-article-anchor" data-block={block.id} aria-hidden="true" />;
      return (
        <h2 className="rd-heading" data-block={block.id}>
          <Markup text={block.texto} />
        </h2>
      );
    case 'subheading':
      return (
        <h3 className="rd-subheading" data-block={block.id}>
          <Markup text={block.texto} />
        </h3>
      );
    case 'exercises':
      return (
        // The exercises are a part of the chapter, as its sections are.
        <h2 className="rd-exercises" data-block={block.id}>
          <MarkedText block={block} texto={block.texto} withMarkers />
        </h2>
      );
    case 'formula':
      return <Formula block={block} near={near} />;
    case 'exercise':
      return <Exercise block={block} />;
    case 'figure':
      // The figure's frame carries the block's id itself.
      return (
        <FigureBlock
          block={block}
          bookId={text.book.id}
          onListen={block.figura?.voices && block.figura.como ? () => listenHowToRead(text, block) : undefined}
          onAsk={text.askFigure ? (figure) => text.askFigure?.(block, figure) : undefined}
        />
      );
    case 'footnote':
      return (
        <p className="rd-footnote" data-block={block.id}>
          <Markup text={block.texto} />
        </p>
      );
    case 'item':
      return <PressableText block={block} className="rd-item" />;
    case 'example':
      return <PressableText block={block} articleNumber={articleNumber} className="rd-para rd-example" />;
    default:
      return <PressableText block={block} articleNumber={articleNumber} className="rd-para" />;
  }
}

// A figure's "How to read" sentence is read as a fragment of its own.
function listenHowToRead(text: ReaderText, block: Block) {
  const figura = block.figura!;
  const voices: NonNullable<ChapterRecord['vozes']> = {};
  if (figura.voices?.eve) voices.eve = { [block.id]: figura.voices.eve };
  if (figura.voices?.rex) voices.rex = { [block.id]: figura.voices.rex };
  const record: ChapterRecord = {
    livro: text.book.id,
    ficheiro: `como:${block.id}.como`,
    id: text.chapter.id,
    titulo: text.chapter.titulo,
    blocos: [{ id: block.id, tipo: 'para', texto: figura.como ?? '' }],
    margem: {},
    exemplos: [],
    referencias: [],
    vozes: voices,
  };
  playFragment(record, text.book.id, [block.id]);
}

function hiddenBy(text: ReaderText, block: Block): string | null {
  const owner = text.index.tapadoPor.get(block.id);
  if (owner === undefined || text.state.descobertos.includes(owner)) return null;
  const covered = text.index.tapados.get(owner) ?? [];
  return covered.indexOf(block.id) < (text.revealed[owner] ?? 0) ? null : owner;
}

// A section draws again only when what it shows changes, not each time the
// current block moves.
export const Section = memo(function Section({ blocks, near, numbers }: { blocks: Block[]; near: boolean; numbers: Map<string, string> }) {
  const text = useText();
  const nodes: ReactNode[] = [];
  for (let i = 0; i < blocks.length; i += 1) {
    const block = blocks[i];
    const aside = text.index.asideOf.get(block.id);
    if (aside) {
      if (aside.blocks[0] === block) nodes.push(<AsideView key={block.id} aside={aside} />);
      continue;
    }
    const owner = hiddenBy(text, block);
    if (owner !== null) {
      const covered = text.index.tapados.get(owner)!;
      if (covered[text.revealed[owner] ?? 0] === block.id) nodes.push(<TryFirst key={`try-${owner}`} owner={owner} />);
    } else if (block.tipo === 'table') {
      const rows: Block[] = [];
      while (i < blocks.length && blocks[i].tipo === 'table' && !text.index.asideOf.has(blocks[i].id) && hiddenBy(text, blocks[i]) === null) rows.push(blocks[i++]);
      i -= 1;
      nodes.push(<TableView key={block.id} blocks={rows} />);
    } else {
      const drawn = <BlockView block={block} near={near} articleNumber={numbers.get(block.id)} />;
      nodes.push(
        <Fragment key={block.id}>
          {text.here === block.id ? (
            <div className="rd-here" data-here={block.id}>
              <div className="rd-here-label">{words.bookReaderWords.kelvraHere}</div>
              {drawn}
            </div>
          ) : (
            drawn
          )}
          <Under block={block} />
        </Fragment>,
      );
    }
    const ended = text.index.fimDe.get(block.id);
    if (ended) {
      const opening = text.chapter.blocos[text.index.ordem.get(ended.bloco) ?? -1];
      if (opening) nodes.push(<ExampleTools key={`tools-${ended.bloco}`} opening={opening} />);
    }
  }
  return <section className="rd-section">{nodes}</section>;
});

// A section not drawn yet stands in at a height guessed from its blocks.
export const GUESSED_BLOCK_HEIGHT = 64;

export function ChapterText({
  text,
  sections,
  near,
  drawn,
  numbers,
}: {
  text: ReaderText;
  sections: Block[][];
  near: (section: number) => boolean;
  drawn: (section: number) => boolean;
  numbers: Map<string, string>;
}) {
  return (
    <TextContext.Provider value={text}>
      {sections.map((blocks, at) =>
        drawn(at) ? (
          <Section key={blocks[0].id} blocks={blocks} near={near(at)} numbers={numbers} />
        ) : (
          <section key={blocks[0].id} className="rd-section rd-section-waiting" style={{ height: blocks.length * GUESSED_BLOCK_HEIGHT }} />
        ),
      )}
    </TextContext.Provider>
  );
}

export function TextProvider({ text, children }: { text: ReaderText; children: ReactNode }) {
  return <TextContext.Provider value={text}>{children}</TextContext.Provider>;
}
