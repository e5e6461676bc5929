// The entry panel, mounted once by the corrector's root. In a wide
// landscape window it stands beside the content (its width dragged and
// kept, foldable to a strip); otherwise it is a bottom sheet that can be
// dragged closed or to the whole window. Escape, or a click outside it and
// outside the voice reader that is not on a control, closes it.
import { Suspense, lazy, useEffect, useRef, useState, useSyncExternalStore, type PointerEvent as ReactPointerEvent, type ReactNode } from 'react';
import { ENTRY_PICTURES } from '../../content/lessons/pictures';
import { PanelDivider } from '../../frame/PanelDivider';
import { BookFormula } from '../../math/MathText';
import { ENTRY_WIDTH, KEYS, readEntryWidth, writeLocalValue } from '../../storage/disk';
import words from '../../texts/corrector-words';
import { Markup } from '../library/markup';
import { stopVoice } from '../reader/voice/voice-reader';
import { useShell, type Invoke } from '../shell';
import { useMedia } from '../shell/viewport';
import type { Destination } from '../place';
import {
  closeEntry,
  connectEntryPanel,
  entryBack,
  entryById,
  entryPanelState,
  foldEntry,
  IDEA_ENTRY_PREFIX,
  loadEntries,
  openEntry,
  openIdeaEntry,
  subscribeEntryPanel,
  type HoldHistory,
} from './entry-panel';
import { entryClips, entryVoice, setEntryVoiceFetch, useEntryVoice } from './entry-voice';
import { entryOfIdea } from './idea-entry';
import { loadedMap } from './map';
import type { Entry, EntryPicture, Sentence } from './model';
import { bookBlockLabel, lessonAt, readerAt, sceneAt, sceneName, topicAt } from './places';
import './ideas.css';

const IdeaInEntry = lazy(() => import('./IdeaInEntry'));

// The bottom sheet closes when let go below this share of the window's
// height, and fills the window above the second.
export const SHEET_CLOSES_BELOW = 0.35;
export const SHEET_FILLS_ABOVE = 0.75;
export const SHEET_START_SHARE = 0.6;
// A click on one of these is the control's, not a click outside.
const CONTROLS = 'button, a, input, select, textarea, label, [role="button"], [role="tab"], [data-voice-panel], [data-entry-panel]';

export function ideaEntry(idea: Parameters<typeof entryOfIdea>[0]): Entry {
  const summary = loadedMap()?.resumo;
  const w = words.ideaEntryWords;
  return entryOfIdea(idea, {
    courseTitle: (course) => summary?.cursos.find((one) => one.id === course)?.titulo ?? course,
    sceneTitle: sceneName,
    bookLabel: (book, block) => bookBlockLabel(book, block, w.article),
    w,
  });
}

export const pictureSource = (picture: EntryPicture): string | null =>
  picture.svg !== undefined
    ? `data:image/svg+xml,${encodeURIComponent(picture.svg)}`
    : picture.url !== undefined && Object.hasOwn(ENTRY_PICTURES, picture.url)
      ? ENTRY_PICTURES[picture.url]
      : null;

function Picture({ picture, first }: { picture: EntryPicture; first: boolean }) {
  const source = pictureSource(picture);
  if (source === null) return null;
  return (
    <figure className={first ? 'en-picture en-picture-first' : 'en-picture'}>
      <img src={source} alt={picture.legenda} />
      {first ? null : (
        <figcaption>
          {picture.legenda} <span className="en-credit">{[picture.autor, picture.licenca, picture.fonteNome].filter(Boolean).join(' · ')}</span>
        </figcaption>
      )}
    </figure>
  );
}

function Sentences({ sentences, reading }: { sentences: readonly Sentence[]; reading: number | null }) {
  const held = useRef<HTMLSpanElement>(null);
  useEffect(() => {
    if (typeof held.current?.scrollIntoView === 'function') held.current.scrollIntoView({ block: 'nearest' });
  }, [reading]);
  return (
    <>
      {sentences.map((sentence) => (
        <span key={sentence.n} ref={sentence.n === reading ? held : undefined} className={sentence.n === reading ? 'en-sentence en-reading' : 'en-sentence'}>
          {sentence.partes.map((part, at) =>
            'm' in part ? <BookFormula key={at} latex={part.m} /> : part.em ? <em key={at}>{part.t}</em> : <span key={at}>{part.t}</span>,
          )}{' '}
        </span>
      ))}
    </>
  );
}

// The entries named under "See also", each by its title: a known entry's,
// else the name its idea link carries. One known by neither is left out
// rather than shown by its id.
function see_also(entry: Entry): { id: string; title: string }[] {
  const linked = new Map((entry.ligacoes ?? []).map((link) => [`${IDEA_ENTRY_PREFIX}${link.outra.id}`, link.outra.nome]));
  return (entry.ver_tambem ?? []).flatMap((id) => {
    const title = entryById(id)?.titulo ?? linked.get(id);
    return title === undefined ? [] : [{ id, title }];
  });
}

function EntryContent({ entry, onLeave }: { entry: Entry; onLeave(to: Destination): void }) {
  const shell = useShell();
  const w = words.ideaEntryWords;
  const reader = entryVoice(stopVoice);
  const voice = useEntryVoice(reader);
  const reading = voice.entry === entry.id ? voice.sentence : null;
  const voiced = entryClips(entry, 'eve').length > 0;
  const [first, ...others] = entry.imagens ?? [];
  const stackOn = (id: string, opener: Element) => void openEntry(id, opener, true);
  const seeAlso = see_also(entry);
  useEffect(() => () => reader.stop(), [reader, entry.id]);
  const kindLine = entry.datas ? `${w.kind(entry.tipo)} · ${entry.datas}` : w.kind(entry.tipo);
  const placeTarget = (place: NonNullable<Entry['lugares']>[number]): Destination | null =>
    'livro' in place ? readerAt(place.livro, place.bloco) : 'cena' in place ? sceneAt(place.cena) : 'licao' in place ? topicAt(place.licao) : { screen: 'ideia', ideia: place.ideia };
  const whereItAppears: { key: string; title: string; to: Destination | null }[] = [
    ...(entry.lugares ?? []).map((place, at) => ({ key: `place ${at}`, title: place.titulo, to: placeTarget(place) })),
    ...(entry.onde ?? []).map((lesson, at) => ({ key: `lesson ${at}`, title: lesson.titulo, to: lessonAt(`${lesson.curso}/${lesson.caminho}/${lesson.licao}`) })),
  ];
  return (
    <div className="en-content">
      {first ? <Picture picture={first} first /> : null}
      <p className="en-kind">{kindLine}</p>
      <h2 className="en-title" id="en-title">
        {entry.titulo}
      </h2>
      {entry.resumo && entry.resumo.length > 0 ? (
        <p className="en-summary">
          <Sentences sentences={entry.resumo} reading={reading} />
        </p>
      ) : null}
      {voiced ? (
        <button type="button" className="en-listen" aria-pressed={reading !== null || voice.entry === entry.id} onClick={() => (voice.entry === entry.id ? reader.stop() : reader.play(entry))}>
          {voice.entry === entry.id ? w.stop : w.listen}
        </button>
      ) : null}
      {entry.ideia ? (
        <Suspense fallback={null}>
          <IdeaInEntry part="figure" idea={entry.ideia} links={[]} still={shell.reducedMotion} onIdea={() => {}} />
        </Suspense>
      ) : null}
      {entry.texto ? (
        <p className="en-body">
          <Markup text={entry.texto} />
        </p>
      ) : null}
      {(entry.corpo ?? []).map((paragraph, at) => (
        <p key={at} className="en-body">
          <Sentences sentences={paragraph} reading={reading} />
        </p>
      ))}
      {entry.ideia ? (
        <Suspense fallback={null}>
          <IdeaInEntry part="links" idea={entry.ideia} links={entry.ligacoes ?? []} still={shell.reducedMotion} onIdea={(id, opener) => void openIdeaEntry(id, opener, true)} />
        </Suspense>
      ) : null}
      {others.map((picture, at) => (
        <Picture key={at} picture={picture} first={false} />
      ))}
      {seeAlso.length > 0 ? (
        <section className="en-section" aria-labelledby="en-see-also">
          <h3 id="en-see-also">{w.seeAlso}</h3>
          <ul className="en-see-also">
            {seeAlso.map(({ id, title }) => (
              <li key={id}>
                <button type="button" onClick={(event) => stackOn(id, event.currentTarget)}>
                  {title}
                </button>
              </li>
            ))}
          </ul>
        </section>
      ) : null}
      {whereItAppears.length > 0 ? (
        <section className="en-section" aria-labelledby="en-where">
          <h3 id="en-where">{w.whereItAppears}</h3>
          <ul className="en-where">
            {whereItAppears.map(({ key, title, to }) => (
              <li key={key}>{to === null ? <span>{title}</span> : <button type="button" onClick={() => onLeave(to)}>{title}</button>}</li>
            ))}
          </ul>
        </section>
      ) : null}
    </div>
  );
}

function SheetFrame({ children, onClosed }: { children: ReactNode; onClosed(): void }) {
  const [height, setHeight] = useState<number | null>(null);
  const drag = useRef<number | null>(null);
  const windowHeight = () => window.innerHeight || 1;
  const move = (event: ReactPointerEvent) => {
    if (drag.current !== event.pointerId) return;
    setHeight(Math.max(0, windowHeight() - event.clientY));
  };
  const release = (event: ReactPointerEvent) => {
    if (drag.current !== event.pointerId) return;
    drag.current = null;
    const share = Math.max(0, windowHeight() - event.clientY) / windowHeight();
    if (share < SHEET_CLOSES_BELOW) onClosed();
    else if (share > SHEET_FILLS_ABOVE) setHeight(windowHeight());
  };
  const style = { height: height === null ? `${SHEET_START_SHARE * 100}vh` : `${height}px` };
  return (
    <section className="en-panel en-sheet" data-entry-panel="" role="dialog" aria-labelledby="en-title" style={style}>
      <div
        className="en-handle"
        aria-hidden="true"
        onPointerDown={(event) => {
          drag.current = event.pointerId;
          event.currentTarget.setPointerCapture?.(event.pointerId);
        }}
        onPointerMove={move}
        onPointerUp={release}
        onPointerCancel={release}
      />
      {children}
    </section>
  );
}

export interface EntryPanelProps {
  hold: HoldHistory | null;
  invoke: Invoke;
  go_to(destination: Destination): void;
}

export function EntryPanel({ hold, invoke, go_to }: EntryPanelProps) {
  const shell = useShell();
  const w = words.ideaEntryWords;
  const state = useSyncExternalStore(subscribeEntryPanel, entryPanelState);
  const portrait = useMedia('(orientation: portrait)');
  const beside = shell.wide && !portrait;
  const [width, setWidth] = useState(readEntryWidth);
  const panel = useRef<HTMLElement | null>(null);

  useEffect(() => {
    connectEntryPanel({ hold, ideaEntry: ideaEntry });
    return () => connectEntryPanel({ hold: null, ideaEntry: null });
  }, [hold]);
  // The entries come with the lesson library; the library's author links
  // need them before any entry is opened.
  useEffect(() => {
    void loadEntries();
  }, []);
  useEffect(() => {
    setEntryVoiceFetch((args) => invoke('voice_clip', args));
    return () => setEntryVoiceFetch(null);
  }, [invoke]);

  const open = state.id !== null;
  useEffect(() => {
    if (!open) return undefined;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape' && !document.querySelector('[role="alertdialog"], .dialog-content')) void closeEntry();
    };
    const onPress = (event: PointerEvent) => {
      const target = event.target as Element | null;
      if (!target?.closest || target.closest(CONTROLS) || target.closest('[data-entry-panel]')) return;
      void closeEntry();
    };
    window.addEventListener('keydown', onKey);
    document.addEventListener('pointerdown', onPress);
    return () => {
      window.removeEventListener('keydown', onKey);
      document.removeEventListener('pointerdown', onPress);
    };
  }, [open]);

  const entry = entryById(state.id);
  if (!entry) return null;
  const previous = entryById(state.stack.at(-1) ?? null);
  // Leaving for a screen gives the panel's history entry back first.
  const leave = (to: Destination) => void closeEntry().then(() => go_to(to));
  const top = (
    <div className="en-top">
      <button type="button" className="en-back" onClick={entryBack}>
        {previous ? `${w.backTo}${previous.titulo}` : w.backToPage}
      </button>
      {beside ? (
        <button type="button" className="en-fold" onClick={() => foldEntry(true)}>
          {w.fold}
        </button>
      ) : null}
      <button type="button" className="en-close" aria-label={w.close} onClick={() => void closeEntry()}>
        ×
      </button>
    </div>
  );
  const content = <EntryContent key={entry.id} entry={entry} onLeave={leave} />;
  if (!beside) {
    return (
      <SheetFrame onClosed={() => void closeEntry()}>
        {top}
        {content}
      </SheetFrame>
    );
  }
  if (state.folded) {
    return (
      <aside className="en-panel en-strip" data-entry-panel="">
        <button type="button" onClick={() => foldEntry(false)} aria-label={`${w.openAgain}${entry.titulo}`}>
          <span className="en-strip-title">{entry.titulo}</span>
        </button>
      </aside>
    );
  }
  return (
    <aside ref={panel} className="en-panel en-beside" data-entry-panel="" aria-labelledby="en-title" style={{ width }}>
      <PanelDivider
        side="companion"
        label={w.width}
        value={width}
        min={ENTRY_WIDTH.min}
        max={ENTRY_WIDTH.max}
        onChange={setWidth}
        onCommit={(value) => writeLocalValue(KEYS.entryWidth, String(Math.round(value)))}
      />
      {top}
      {content}
    </aside>
  );
}
