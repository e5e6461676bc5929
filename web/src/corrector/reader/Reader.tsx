// The reader: one chapter of a library book, block by block, with the
// product's margin over it. It keeps the place, the panels and what the
// student asked; the voice reads voiced chapters aloud.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import words from '../../texts/corrector-words';
import { KEYS, readLiveBookView, writeLocal } from '../../storage/disk';
import type { Block, BookRecord, ChapterRecord, ToolPreset } from '../library/model';
import type { ReaderPlace } from '../place';
import { useShell } from '../shell';
import { setPlace } from './book-actions';
import { useBookState, type ReadingRequest } from './book-state';
import { buildChapterIndex } from './chapter-index';
import { ChapterText, ReaderSheet, articleNumbers, openExampleSheet, chapterSections, type OpenNote, type ReaderText, type SpokenPlace } from './ChapterText';
import { FigureAsk } from '../sheet/FigureAsk';
import type { FigureQuestion } from '../figures/FigureBlock';
import { handToLive } from './live-handoff';
import {
  VoicePanel,
  bookAuthorsEntries,
  bookLook,
  bookTitle,
  playChapter,
  sampleLine,
  setVoiceInvoke,
  useBooks,
  useChapter,
  useVoiceState,
} from './neighbours';
import { AuthorLinks } from '../library/shelf';
import { ColumnBorder, ContentsPanel, MarginPanel, contentsItems, itemAt, marginItems } from './ReaderPanels';
import { ReachPicker, RequestSheet } from './RequestSheet';
import type { ContentsLink } from './tables';
import { ToolsPanel, type ToolOpening } from '../tools/ToolsPanel';
import { useCurrentBlock } from './use-current-block';
import { useDrawnSections } from './use-drawn-sections';
import { useOpenSheet } from './use-open-sheet';
import { useReaderPanels } from './use-reader-panels';
import './reader.css';

// The place is stored once the current block has stood this long.
export const PLACE_STORED_AFTER_MS = 800;
// Formulas are typeset this many sections either side of the current one.
export const SECTIONS_TYPESET_AROUND = 2;
// What a desk may point at.
export const DESK_BLOCK_ID = /^[\w.-]{1,80}$/;

export default function Reader() {
  const shell = useShell();
  const place = shell.place.screen === 'leitor' ? shell.place : null;
  const books = useBooks();
  const book = place ? books?.find((one) => one.id === place.livro) : undefined;
  const chapter = useChapter(place?.livro ?? '', book ? place?.capitulo : undefined);
  const { invoke } = shell;
  useEffect(() => setVoiceInvoke(invoke), [invoke]);
  // A book the catalogue lacks shows an empty page; a chapter still loading
  // (or failing to) leaves the page busy.
  if (place && books && !book) return <div className="cx-screen rd-screen" />;
  if (!place || !book || !chapter) return <div className="cx-screen rd-screen" aria-busy="true" />;
  return <ReaderView key={`${book.id}/${chapter.ficheiro}`} book={book} chapter={chapter} place={place} />;
}

function ReaderView({ book, chapter, place }: { book: BookRecord; chapter: ChapterRecord; place: ReaderPlace }) {
  const shell = useShell();
  const w = words.bookReaderWords;
  const inDesk = Boolean(shell.deskTab);
  const index = useMemo(() => buildChapterIndex(chapter), [chapter]);
  const sections = useMemo(() => chapterSections(chapter, index), [chapter, index]);
  const sectionOf = useMemo(() => {
    const map = new Map<string, number>();
    sections.forEach((blocks, at) => blocks.forEach((block) => map.set(block.id, at)));
    return map;
  }, [sections]);
  const numbers = useMemo(() => articleNumbers(chapter, index), [chapter, index]);
  const contents = useMemo(() => contentsItems(chapter, index), [chapter, index]);
  const margins = useMemo(() => marginItems(chapter, index), [chapter, index]);
  const ci = book.capitulos.findIndex((entry) => entry.ficheiro === chapter.ficheiro);
  const entry = book.capitulos[ci];
  // The book's state and the voice's place, kept as one value while they
  // hold the same, so the text is not drawn again for nothing.
  const stored = useBookState(book.id);
  const storedKey = JSON.stringify(stored);
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const state = useMemo(() => stored, [storedKey]);
  const voiceState = useVoiceState();
  const { livro: voiceBook, ficheiro: voiceFile, bloco: voiceBlock, parte, parouEm } = voiceState;
  const voice: SpokenPlace = useMemo(
    () => ({ livro: voiceBook, ficheiro: voiceFile, bloco: voiceBlock, parte, parouEm }),
    [voiceBook, voiceFile, voiceBlock, parte, parouEm],
  );

  // ---- Panels and text-only mode -------------------------------------------
  // A desk tab starts as text only and keeps no layout of its own.
  const { panels, limpo, changePanels, setClean, toggle, setWidth } = useReaderPanels(book.id, inDesk, shell.wide);
  // The tools' toggle, like every toggle of the wide bar, leaves text-only mode.
  const toggleTools = () => {
    setTool((open) => (open === null ? { preset: null } : null));
    if (shell.wide && limpo) setClean(false);
  };

  // ---- Transient state -------------------------------------------------------
  const [sheetFor, setSheetFor] = useState<string | null>(null);
  const [figureAsk, setFigureAsk] = useState<{ block: string; figure: FigureQuestion } | null>(null);
  const [reachFor, setReachFor] = useState<string | null>(null);
  const [openNote, setOpenNote] = useState<OpenNote | null>(null);
  const [lineMenu, setLineMenu] = useState<string | null>(null);
  const [revealed, setRevealedAll] = useState<Record<string, number>>({});
  const [here, setHere] = useState<string | null>(null);
  const [view, setView] = useState<'page' | 'fill'>(() => readLiveBookView(window.innerWidth));
  const [tool, setTool] = useState<ToolOpening | null>(null);
  const openTool = useCallback((preset: ToolPreset) => setTool({ preset }), []);
  const closeTool = useCallback(() => setTool(null), []);

  // ---- Current block and place -----------------------------------------------
  const scroller = useRef<HTMLDivElement>(null);
  const current = useCurrentBlock(scroller, index, shell.wide, place.bloco ?? chapter.blocos[0]?.id ?? null);
  const currentPosition = current === null ? 0 : (index.ordem.get(current) ?? 0);
  const currentSection = current === null ? 0 : (sectionOf.get(current) ?? 0);

  const reports = shell.tabReports ?? null;
  useEffect(() => {
    if (current === null) return undefined;
    const timer = setTimeout(() => {
      setPlace(book.id, chapter.ficheiro, current);
      // The desk around a tab keeps the block in view, to bring it back.
      reports?.scrolled(scroller.current?.scrollTop ?? 0, current);
    }, PLACE_STORED_AFTER_MS);
    return () => clearTimeout(timer);
  }, [book.id, chapter.ficheiro, current, reports]);

  // A long chapter is drawn first around where it opens, then outwards a
  // few sections at a time, so the first screen comes at once.
  const opening = place.bloco !== undefined ? (sectionOf.get(place.bloco) ?? 0) : 0;
  const { drawnFrom, drawnTo, scrollTo } = useDrawnSections(scroller, chapter, index, sectionOf, sections.length, opening);

  // Opening at a block: at once, and again once the page has settled.
  useLayoutEffect(() => {
    if (place.bloco === undefined) return undefined;
    const bloco = place.bloco;
    scrollTo(bloco);
    const frame = requestAnimationFrame(() => scrollTo(bloco));
    return () => cancelAnimationFrame(frame);
    // Only when the screen opens.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  useEffect(() => {
    if (place.ouvir && entry?.voz) playChapter(chapter, book.id, place.bloco);
    // Only when the screen opens.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  // The desk points at a block: it is brought to the centre and marked.
  useEffect(() => {
    const reports = shell.tabReports;
    if (!reports) return undefined;
    return reports.listen({
      block: (id) => {
        if (!DESK_BLOCK_ID.test(id)) return;
        setHere(id);
        requestAnimationFrame(() => scrollTo(id, 'center'));
      },
    });
  }, [shell.tabReports, scrollTo]);

  // Escape closes an open note, unless a dialog stands above it.
  useEffect(() => {
    if (openNote === null) return undefined;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || sheetFor !== null || reachFor !== null) return;
      setOpenNote(null);
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [openNote, sheetFor, reachFor]);

  // ---- Moving ---------------------------------------------------------------
  const { go_to } = shell;
  const openChapter = useCallback(
    (file: string, bloco?: string) => go_to({ screen: 'leitor', livro: book.id, capitulo: file, ...(bloco !== undefined ? { bloco } : {}) }, true),
    [go_to, book.id],
  );
  const follow = useCallback(
    (link: ContentsLink) => {
      if (link.capitulo === chapter.ficheiro) scrollTo(link.bloco ?? chapter.blocos[0].id);
      else openChapter(link.capitulo, link.bloco);
    },
    [chapter, scrollTo, openChapter],
  );
  const openDiary = () => go_to({ screen: 'diario', livro: book.id });
  const listen = () => playChapter(chapter, book.id, current ?? undefined);
  const toLive = () => {
    handToLive({ screen: 'leitor', livro: book.id, capitulo: chapter.ficheiro, ...(current !== null ? { bloco: current } : {}) });
    go_to({ screen: 'live' });
  };
  const liveShown = !inDesk && shell.account.signedIn;

  const { openSheet, openTarget, sheetNote, setSheetNote, toggleSheet } = useOpenSheet(shell.wide, changePanels);

  const text: ReaderText = useMemo(
    () => ({
      book,
      chapter,
      index,
      ci,
      state,
      wide: shell.wide,
      limpo,
      voice,
      here,
      openNote,
      setOpenNote,
      lineMenu,
      setLineMenu,
      revealed,
      setRevealed: (owner: string, count: number) => setRevealedAll((all) => ({ ...all, [owner]: count })),
      openSheet: (block: string) => setSheetFor(block),
      sheet: openSheet,
      openTarget,
      askFigure: (block: Block, figure: FigureQuestion) => setFigureAsk({ block: block.id, figure }),
      openReach: (request: ReadingRequest) => setReachFor(request.id),
      openScene: (scene: string) => go_to({ screen: 'scene', scene }),
      follow,
      openTool,
    }),
    [book, chapter, index, ci, state, shell.wide, limpo, voice, here, openNote, lineMenu, revealed, follow, openSheet, openTarget, go_to, openTool],
  );

  const sheetBlock = sheetFor === null ? undefined : chapter.blocos[index.ordem.get(sheetFor) ?? -1];
  const figureBlock = figureAsk === null ? undefined : chapter.blocos[index.ordem.get(figureAsk.block) ?? -1];
  const reachRequest = reachFor === null ? undefined : state.pedidos.find((request) => request.id === reachFor);
  const authors = limpo || ci !== 0 ? [] : bookAuthorsEntries(book.id);
  const article = itemAt(contents, currentPosition);
  // The panels are handed the entry they mark (none: -1), which moves far
  // less often than the current block.
  const contentsAt = article?.position ?? -1;
  const marginAt = itemAt(margins, currentPosition)?.position ?? -1;
  const articleNumber = article ? /^(\d+[a-z]?)\./.exec(article.label)?.[1] : undefined;

  const page = (
    <div className="rd-page">
      <p className="rd-sample">{sampleLine()}</p>
      {book.atribuicao ? <p className="rd-attribution">{book.atribuicao}</p> : null}
      {authors.length > 0 ? (
        <div className="rd-author-entries" data-author-entries="">
          <AuthorLinks entries={authors} lastWordOnly={false} />
        </div>
      ) : null}
      <ChapterText
        text={text}
        sections={sections}
        numbers={numbers}
        near={(at) => Math.abs(at - currentSection) <= SECTIONS_TYPESET_AROUND}
        drawn={(at) => at >= drawnFrom && at <= drawnTo}
      />
      {book.atribuicao ? <p className="rd-attribution">{book.atribuicao}</p> : null}
      {limpo ? (
        <button type="button" className="rd-bring-back" onClick={() => setClean(false)}>
          {w.bringBack}
        </button>
      ) : null}
    </div>
  );

  const deskSwitch = inDesk ? (
    <div className="rd-desk-view" role="radiogroup" aria-label={w.howShown}>
      <span className="rd-desk-view-label">{w.howShown}</span>
      {(['page', 'fill'] as const).map((choice) => (
        <button
          key={choice}
          type="button"
          role="radio"
          aria-checked={view === choice}
          onClick={() => {
            setView(choice);
            writeLocal(KEYS.liveBookView, choice);
          }}
        >
          {choice === 'page' ? w.asPage : w.fillTab}
        </button>
      ))}
    </div>
  ) : null;

  const dialogs = (
    <>
      {sheetBlock ? (
        <RequestSheet
          bookId={book.id}
          book={book}
          chapter={chapter}
          index={index}
          ci={ci}
          block={sheetBlock}
          state={state}
          onClose={() => setSheetFor(null)}
          onSolve={(opening) => openExampleSheet(text, opening)}
        />
      ) : null}
      {figureBlock && figureAsk ? (
        <FigureAsk book={book} chapter={chapter} block={figureBlock} figure={figureAsk.figure} state={state} onClose={() => setFigureAsk(null)} />
      ) : null}
      {reachRequest ? <ReachPicker bookId={book.id} request={reachRequest} onClose={() => setReachFor(null)} /> : null}
    </>
  );

  const screenClass = `rd-screen${shell.wide ? ' rd-wide' : ' rd-narrow'}${inDesk ? ` rd-desk rd-view-${view}` : ''}${limpo ? ' rd-clean' : ''}`;

  if (!shell.wide) {
    const voiceOpen = voice.livro !== null;
    return (
      <div className={screenClass} data-reader={`${book.id}/${chapter.ficheiro}`}>
        {!limpo && !inDesk ? (
          <div className="rd-top-bar">
            <BackAndHome />
            <button type="button" className="rd-bar-button" onClick={openDiary}>
              {w.bookAndDiary}
            </button>
          </div>
        ) : null}
        {deskSwitch}
        <div className="rd-scroll" ref={scroller}>
          {page}
        </div>
        <div className="rd-foot">
          <VoicePanel chapter={chapter} entry={entry} />
          <div className="rd-ask-bar" role="toolbar" aria-label={w.askTheBook}>
            {!voiceOpen && entry?.voz ? <BarButton onClick={listen}>{w.listen}</BarButton> : null}
            <BarButton pressed={tool !== null} onClick={toggleTools}>
              {words.toolsWords.tools}
            </BarButton>
            {!voiceOpen ? <BarButton onClick={openDiary}>{w.readingDiary}</BarButton> : null}
            <BarButton pressed={limpo} onClick={() => setClean(!limpo)}>
              {w.textOnly}
            </BarButton>
            {!voiceOpen && liveShown ? <BarButton onClick={toLive}>{words.liveWords.entry}</BarButton> : null}
          </div>
        </div>
        {dialogs}
        {tool ? <ToolsPanel opening={tool} onClose={closeTool} /> : null}
      </div>
    );
  }

  const look = bookLook(book.id);
  const showContents = panels.indice && !limpo;
  const showSheet = panels.folha && !limpo && openSheet !== null;
  const showMargin = panels.margem && !limpo && !showSheet;
  return (
    <div className={screenClass} data-reader={`${book.id}/${chapter.ficheiro}`}>
      <div className="rd-bar">
        {!inDesk ? <BackAndHome /> : null}
        <span className="rd-bar-title">{bookTitle(book.id, book)}</span>
        {look?.signature ? <span className="rd-bar-signature">{w.signature(look.signature)}</span> : null}
        <span className="rd-bar-toggles">
          <BarButton pressed={showContents} onClick={() => toggle('indice')}>
            {w.contents}
          </BarButton>
          <BarButton pressed={showMargin} onClick={() => toggle('margem')}>
            {w.margin}
          </BarButton>
          <BarButton pressed={panels.folha && !limpo} onClick={toggleSheet}>
            {words.sheetWords.sheet}
          </BarButton>
          <BarButton pressed={tool !== null} onClick={toggleTools}>
            {words.toolsWords.tools}
          </BarButton>
          {entry?.voz ? <BarButton onClick={listen}>{w.listen}</BarButton> : null}
          <BarButton onClick={openDiary}>{w.readingDiary}</BarButton>
          <BarButton pressed={limpo} onClick={() => setClean(!limpo)}>
            {w.textOnly}
          </BarButton>
          {liveShown ? <BarButton onClick={toLive}>{words.liveWords.entry}</BarButton> : null}
        </span>
      </div>
      {deskSwitch}
      {sheetNote && openSheet === null ? (
        <p className="rd-sheet-status" role="status">
          <button type="button" className="rd-sheet-status-button" onClick={() => setSheetNote(false)}>
            {words.sheetWords.sheetStatus}
          </button>
        </p>
      ) : null}
      <div className="rd-columns">
        {showContents ? (
          <>
            <div className="rd-column rd-column-contents" style={{ width: panels.larguras.indice }}>
              <ContentsPanel
                book={book}
                chapter={chapter}
                entry={entry}
                items={contents}
                current={contentsAt}
                onScroll={scrollTo}
                onChapter={openChapter}
              />
            </div>
            <ColumnBorder
              label={w.contentsWidth}
              width={panels.larguras.indice}
              grows={1}
              onChange={(width) => setWidth('indice', width, false)}
              onCommit={(width) => setWidth('indice', width, true)}
            />
          </>
        ) : !limpo ? (
          <button type="button" className="rd-contents-strip" aria-label={w.openContents} onClick={() => toggle('indice')}>
            {entry?.numero ? w.chapter(entry.numero) : chapter.titulo}
            {articleNumber ? w.atArticle(articleNumber) : ''}
          </button>
        ) : null}
        <div className="rd-scroll rd-column-text" ref={scroller}>
          {page}
        </div>
        {showSheet ? (
          <>
            <ColumnBorder
              label={words.sheetWords.sheet}
              width={panels.larguras.folha}
              grows={-1}
              onChange={(width) => setWidth('folha', width, false)}
              onCommit={(width) => setWidth('folha', width, true)}
            />
            <div className="rd-column rd-column-sheet" style={{ width: panels.larguras.folha }} data-sheet-panel="">
              <ReaderSheet text={text} open={openSheet} />
            </div>
          </>
        ) : null}
        {showMargin ? (
          <>
            <ColumnBorder
              label={w.marginWidth}
              width={panels.larguras.margem}
              grows={-1}
              onChange={(width) => setWidth('margem', width, false)}
              onCommit={(width) => setWidth('margem', width, true)}
            />
            <div className="rd-column rd-column-margin" style={{ width: panels.larguras.margem }}>
              <MarginPanel text={text} items={margins} current={marginAt} onScroll={scrollTo} />
            </div>
          </>
        ) : null}
        {tool ? <ToolsPanel opening={tool} onClose={closeTool} column /> : null}
      </div>
      <div className="rd-foot">
        <VoicePanel chapter={chapter} entry={entry} />
      </div>
      {dialogs}
    </div>
  );
}

// The home button carries the product's name.
function BackAndHome() {
  const shell = useShell();
  return (
    <>
      <button type="button" className="cx-back" aria-label={words.shellWords.back} onClick={shell.go_back}>
        <span aria-hidden="true">←</span>
      </button>
      <button type="button" className="rd-home" onClick={shell.go_home}>
        Kelvra
      </button>
    </>
  );
}

function BarButton({ pressed, onClick, children }: { pressed?: boolean; onClick(): void; children: ReactNode }) {
  return (
    <button type="button" className="rd-bar-button" aria-pressed={pressed} onClick={onClick}>
      {children}
    </button>
  );
}
