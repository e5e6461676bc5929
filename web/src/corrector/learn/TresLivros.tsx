// One proposition in three books: the book's statement, a triangle whose
// vertex A the student drags while the sum of its angles stays 180°, the
// proof step by step from the book's own chapter, and the ways out.
import { useEffect, useRef, useState, type PointerEvent } from 'react';
import { Markup } from '../library/markup';
import words from '../../texts/corrector-words';
import { Button } from '../../ui/button';
import { bookTitle, edition, loadChapter, useBooks } from '../library/catalogue';
import { openIdeaEntry } from '../ideas/entry-panel';
import { sceneById } from '../scenes/catalogue';
import type { PropositionPlace } from '../place';
import { BackBar } from '../shell/BackBar';
import { useShell } from '../shell';
import type { ChapterRecord } from '../library/model';
import { FIRST_BOOK, PROPOSITION, PROPOSITION_BOOKS, isPropositionBook, proofText, type PropositionBook, type PropositionSource } from './propositions';
import { B, C, FRAME, START_A, clampApex, triangleAngles, wholeDegrees, type Point } from './triangle-angles';
import { swatch } from '../figures/drawings/common';
import './learn.css';

// The figures' palette, so the wedges and the vertex A that is dragged keep
// their contrast with the paper in both schemes.
export const ANGLE_COLOURS = { A: swatch('amarelo').stroke, B: swatch('azul').stroke, C: swatch('vermelho').stroke } as const;
const IDEA = 'as-nocoes-comuns';
const SCENE = 'os-angulos-do-triangulo';
const CORNER_RADIUS = 28;

type Loaded = { status: 'loading' } | { status: 'failed' } | { status: 'ready'; chapter: ChapterRecord };

function useChapter(book: PropositionBook): Loaded {
  const [loaded, setLoaded] = useState<{ book: PropositionBook; value: Loaded }>({ book, value: { status: 'loading' } });
  useEffect(() => {
    let live = true;
    setLoaded({ book, value: { status: 'loading' } });
    loadChapter(book, PROPOSITION[book].file).then(
      (chapter) => live && setLoaded({ book, value: { status: 'ready', chapter } }),
      () => live && setLoaded({ book, value: { status: 'failed' } }),
    );
    return () => {
      live = false;
    };
  }, [book]);
  return loaded.book === book ? loaded.value : { status: 'loading' };
}

function blockText(loaded: Loaded, id: string): string | null {
  if (loaded.status !== 'ready') return null;
  const block = loaded.chapter.blocos.find((candidate) => candidate.id === id) as { texto?: unknown } | undefined;
  return typeof block?.texto === 'string' ? proofText(block.texto) : null;
}

function BlockText({ loaded, id }: { loaded: Loaded; id: string }) {
  if (loaded.status === 'loading') return <p>{words.learnWords.loading}</p>;
  const text = blockText(loaded, id);
  return text === null ? null : (
    <p>
      <Markup text={text} />
    </p>
  );
}

// A corner of the triangle as a coloured wedge at `at`, between the
// directions towards p and q.
function wedge(at: Point, p: Point, q: Point): string {
  const dir = (to: Point) => {
    const length = Math.hypot(to.x - at.x, to.y - at.y);
    return { x: at.x + ((to.x - at.x) / length) * CORNER_RADIUS, y: at.y + ((to.y - at.y) / length) * CORNER_RADIUS };
  };
  const u = dir(p);
  const v = dir(q);
  const cross = (u.x - at.x) * (v.y - at.y) - (u.y - at.y) * (v.x - at.x);
  return `M${at.x},${at.y} L${u.x},${u.y} A${CORNER_RADIUS},${CORNER_RADIUS} 0 0 ${cross > 0 ? 1 : 0} ${v.x},${v.y} Z`;
}

// The arrow keys move A too, this many units a press.
const KEY_STEP = 8;
const KEY_STEPS: Record<string, Point> = { ArrowLeft: { x: -1, y: 0 }, ArrowRight: { x: 1, y: 0 }, ArrowUp: { x: 0, y: -1 }, ArrowDown: { x: 0, y: 1 } };

// The parallel through A reaches this far on each side of it.
const PARALLEL_REACH = 140;
const A_LEFT = (a: Point) => Math.max(0, a.x - PARALLEL_REACH);
const A_RIGHT = (a: Point) => Math.min(FRAME.width, a.x + PARALLEL_REACH);

const shift = (p: Point, by: Point): Point => ({ x: p.x + by.x, y: p.y + by.y });
const minus = (p: Point, q: Point): Point => ({ x: p.x - q.x, y: p.y - q.y });

function TriangleFigure({ a, onA, phase, cut, through }: { a: Point; onA(a: Point): void; phase: number; cut: boolean; through: 'A' | 'C' }) {
  const svg = useRef<SVGSVGElement>(null);
  const dragging = useRef(false);
  const toFrame = (event: PointerEvent) => {
    const box = svg.current?.getBoundingClientRect();
    if (!box || box.width === 0) return null;
    return { x: ((event.clientX - box.left) / box.width) * FRAME.width, y: ((event.clientY - box.top) / box.height) * FRAME.height };
  };
  const move = (event: PointerEvent) => {
    if (!dragging.current) return;
    const point = toFrame(event);
    if (point) onA(clampApex(point));
  };
  const far = { x: FRAME.width, y: B.y };
  // The parallel to AB through C, or to BC through A.
  const parallel =
    through === 'C'
      ? [shift(C, { x: (a.x - B.x) * 0.6, y: (a.y - B.y) * 0.6 }), C]
      : [{ x: A_LEFT(a), y: a.y }, { x: A_RIGHT(a), y: a.y }];
  // With the corners cut, the corners at A and B are laid beside C's (or,
  // with the parallel through A, B's and C's beside A's).
  const corners = cut
    ? through === 'C'
      ? [
          { colour: ANGLE_COLOURS.A, d: wedge(C, shift(C, minus(a, B)), a) },
          { colour: ANGLE_COLOURS.B, d: wedge(C, far, shift(C, minus(a, B))) },
          { colour: ANGLE_COLOURS.C, d: wedge(C, a, B) },
        ]
      : [
          { colour: ANGLE_COLOURS.A, d: wedge(a, B, C) },
          { colour: ANGLE_COLOURS.B, d: wedge(a, { x: a.x - 100, y: a.y }, B) },
          { colour: ANGLE_COLOURS.C, d: wedge(a, C, { x: a.x + 100, y: a.y }) },
        ]
    : [
        { colour: ANGLE_COLOURS.A, d: wedge(a, B, C) },
        { colour: ANGLE_COLOURS.B, d: wedge(B, a, C) },
        { colour: ANGLE_COLOURS.C, d: wedge(C, a, B) },
      ];
  return (
    <svg
      ref={svg}
      className="lx-triangle"
      viewBox={`0 0 ${FRAME.width} ${FRAME.height}`}
      role="img"
      aria-label={words.learnWords.triangleLabel}
      onPointerMove={move}
      onPointerUp={() => (dragging.current = false)}
      onPointerLeave={() => (dragging.current = false)}
    >
      {corners.map((corner, i) => (
        <path key={i} d={corner.d} fill={corner.colour} fillOpacity={0.55} />
      ))}
      <polygon points={`${a.x},${a.y} ${B.x},${B.y} ${C.x},${C.y}`} fill="none" stroke="currentColor" strokeWidth={2} />
      {phase >= 2 && through === 'C' ? <line x1={C.x} y1={C.y} x2={far.x} y2={far.y} stroke="currentColor" strokeDasharray="4 4" /> : null}
      {phase >= (through === 'C' ? 3 : 2) ? (
        <line x1={parallel[0].x} y1={parallel[0].y} x2={parallel[1].x} y2={parallel[1].y} stroke="currentColor" strokeDasharray="6 3" />
      ) : null}
      <text x={a.x} y={a.y - 10} textAnchor="middle">A</text>
      <text x={B.x - 12} y={B.y + 16}>B</text>
      <text x={C.x + 4} y={C.y + 16}>C</text>
      <circle
        className="lx-vertex"
        cx={a.x}
        cy={a.y}
        r={10}
        fill={ANGLE_COLOURS.A}
        tabIndex={0}
        role="button"
        aria-label="A"
        onKeyDown={(event) => {
          const step = KEY_STEPS[event.key];
          if (!step) return;
          event.preventDefault();
          onA(clampApex({ x: a.x + step.x * KEY_STEP, y: a.y + step.y * KEY_STEP }));
        }}
        onPointerDown={(event) => {
          dragging.current = true;
          (event.target as Element).setPointerCapture?.(event.pointerId);
        }}
      />
    </svg>
  );
}

function AngleLine({ a }: { a: Point }) {
  const [da, db, dc] = wholeDegrees(triangleAngles(a));
  const item = (letter: 'A' | 'B' | 'C', degrees: number) => (
    <span>
      <span className="lx-dot" style={{ background: ANGLE_COLOURS[letter] }} aria-hidden="true" />
      {letter} {degrees}°
    </span>
  );
  return (
    <p className="lx-angles" aria-live="polite">
      {item('A', da)} + {item('B', db)} + {item('C', dc)} = 180°
    </p>
  );
}

function said(text: { pt: string; en: string }): string {
  return edition() === 'en' ? text.en : text.pt;
}

export function TresLivrosScreen() {
  const shell = useShell();
  const place = shell.place as PropositionPlace;
  const book: PropositionBook = isPropositionBook(place.livro) ? place.livro : FIRST_BOOK;
  const source: PropositionSource = PROPOSITION[book];
  const books = useBooks();
  const loaded = useChapter(book);
  const [a, setA] = useState<Point>(START_A);
  const [cutByHand, setCut] = useState<boolean | null>(null);
  const [stepAt, setStep] = useState<{ book: PropositionBook; step: number }>({ book, step: 0 });
  const w = words.learnWords;
  // Changing the book starts its proof at the first step.
  const step = stepAt.book === book ? stepAt.step : 0;
  const current = source.steps[step];
  const cut = cutByHand ?? current.cut === true;
  const titleOf = (id: PropositionBook) => {
    const record = books?.find((known) => known.id === id);
    return record ? bookTitle(id, record) : id;
  };
  const goStep = (next: number) => {
    setStep({ book, step: next });
    setCut(null);
  };
  const scene = sceneById(SCENE, edition());
  return (
    <section className="cx-screen lx-tres-livros">
      <BackBar />
      <div className="lx-tabs" role="tablist" aria-label={w.books}>
        {PROPOSITION_BOOKS.map((id) => (
          <button
            key={id}
            type="button"
            role="tab"
            aria-selected={id === book}
            onClick={() => id !== book && shell.go_to({ screen: 'tres-livros', livro: id }, true)}
          >
            {titleOf(id)}
          </button>
        ))}
      </div>
      <p className="cx-eyebrow">{said(source.eyebrow)}</p>
      <h1 className="cx-title">{said(source.title)}</h1>
      <BlockText loaded={loaded} id={source.block} />
      <section className="lx-card">
        <TriangleFigure a={a} onA={setA} phase={current.phase} cut={cut} through={source.parallelThrough} />
        <AngleLine a={a} />
        <p className="lx-note">{w.triangleHint}</p>
        <Button variant="secondary" aria-pressed={cut} onClick={() => setCut(!cut)}>
          {cut ? w.putCornersBack : w.cutCorners}
        </Button>
      </section>
      <section className="lx-card" aria-label={w.proofStep(step + 1, source.steps.length)}>
        <h2 className="cx-part-title">{w.proofStep(step + 1, source.steps.length)}</h2>
        {current.blocks.map((id) => (
          <BlockText key={id} loaded={loaded} id={id} />
        ))}
        <p className="lx-note">{said(current.note)}</p>
        <div className="lx-actions">
          <Button variant="secondary" disabled={step === 0} onClick={() => goStep(step - 1)}>
            {w.previousStep}
          </Button>
          <Button variant="secondary" disabled={step + 1 >= source.steps.length} onClick={() => goStep(step + 1)}>
            {w.nextStep}
          </Button>
        </div>
      </section>
      <section className="lx-section" aria-label={w.sameProposition}>
        <h2 className="cx-part-title">{w.sameProposition}</h2>
        <div className="lx-chips">
          {PROPOSITION_BOOKS.filter((id) => id !== book).map((id) => (
            <button key={id} type="button" className="lx-chip" onClick={() => shell.go_to({ screen: 'tres-livros', livro: id }, true)}>
              {titleOf(id)}
            </button>
          ))}
        </div>
      </section>
      <div className="lx-actions">
        <button type="button" className="cx-link" onClick={() => void openIdeaEntry(IDEA)}>
          {w.ideaElsewhere}
        </button>
        {scene ? (
          <button type="button" className="cx-link" onClick={() => shell.go_to({ screen: 'scene', scene: SCENE })}>
            {w.sceneLink}
          </button>
        ) : null}
        <button type="button" className="cx-link" onClick={() => shell.go_to({ screen: 'leitor', livro: book, capitulo: source.file, bloco: source.block })}>
          {w.openInBook}
        </button>
      </div>
    </section>
  );
}
