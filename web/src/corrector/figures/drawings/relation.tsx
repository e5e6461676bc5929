// Arrow diagrams of a relation, with linking and choosing.
import { useState } from 'react';
import words from '../../../texts/corrector-words';
import { commaList, listItems } from '../language';
import { ArrowHead, FIGURE, FigureFrame, swatch } from './common';

type Arrow = [string, string];

export function bookArrows(setas: string | undefined, objects: readonly string[], images: readonly string[]): Arrow[] {
  return listItems(setas)
    .map((item) => item.split(/\s*(?:→|->)\s*/))
    .filter((pair): pair is Arrow => pair.length === 2 && objects.includes(pair[0]) && images.includes(pair[1]));
}

// The relation's message: the first object with several arrows, else the
// first without one, else that it is a function.
export function relationMessage(objects: readonly string[], arrows: readonly Arrow[]): string {
  const w = words.bookFigureWords;
  const count = (o: string) => arrows.filter((a) => a[0] === o).length;
  const many = objects.find((o) => count(o) > 1);
  if (many !== undefined) return w.notFunctionMany(many, w.arrowsCount(count(many)));
  const none = objects.find((o) => count(o) === 0);
  if (none !== undefined) return w.notFunctionNone(none);
  return w.isFunction;
}

const same = (a: readonly Arrow[], b: readonly Arrow[]) =>
  a.length === b.length && a.every((x) => b.some((y) => y[0] === x[0] && y[1] === x[1]));

export function Relation({ campos, interaction }: { campos: Readonly<Record<string, string>>; interaction?: string | null }) {
  const objects = commaList(campos.objetos);
  const images = commaList(campos.imagens);
  const book = bookArrows(campos.setas, objects, images);
  const [arrows, setArrows] = useState<Arrow[]>(book);
  const [selected, setSelected] = useState<string | null>(null);
  const [chosen, setChosen] = useState<string | null>(objects[0] ?? null);
  if (objects.length === 0 && images.length === 0) return null;
  const w = words.bookFigureWords;
  const f = words.figureWords;
  const linking = interaction === 'liga';
  const choosing = interaction === 'escolhe';
  const shown = linking ? arrows : book;
  const [leftName, rightName] = commaList(campos.nomes);
  const longest = (list: readonly string[]) => Math.max(14, ...list.map((s) => s.length * 7.4));
  const lw = longest(objects) + 36;
  const rw = longest(images) + 36;
  const rows = Math.max(objects.length, images.length, 1);
  const height = rows * 30 + 60;
  const gap = 90;
  const width = lw + gap + rw + 20;
  const lx = 10 + lw / 2;
  const rx = 10 + lw + gap + rw / 2;
  const top = 36;
  const y = (i: number, n: number) => top + (rows * 30) / 2 - (n * 30) / 2 + i * 30 + 15;
  const at = (name: string, side: 'o' | 'i') =>
    side === 'o' ? { x: lx + 8, y: y(objects.indexOf(name), objects.length) } : { x: rx - 8, y: y(images.indexOf(name), images.length) };
  const press = (name: string, side: 'o' | 'i') => {
    if (!linking) return;
    if (side === 'o') setSelected(selected === name ? null : name);
    else if (selected !== null) {
      const has = arrows.some((a) => a[0] === selected && a[1] === name);
      setArrows(has ? arrows.filter((a) => !(a[0] === selected && a[1] === name)) : [...arrows, [selected, name]]);
    }
  };
  const red = swatch('vermelho').stroke;
  const element = (name: string, i: number, side: 'o' | 'i') => {
    const list = side === 'o' ? objects : images;
    const cx = side === 'o' ? lx : rx;
    const cy = y(i, list.length);
    const on = side === 'o' && selected === name;
    const body = (
      <text x={cx} y={cy + 4} textAnchor="middle" fontSize={13} fontWeight={on ? 700 : undefined}>
        {name}
      </text>
    );
    if (!linking) return <g key={`${side}${name}`}>{body}</g>;
    return (
      <g
        key={`${side}${name}`}
        role="button"
        tabIndex={0}
        aria-pressed={side === 'o' ? on : undefined}
        aria-label={side === 'o' ? f.object(name) : f.image(name)}
        style={{ cursor: 'pointer' }}
        onClick={() => press(name, side)}
        onKeyDown={(e) => {
          if (e.key === 'Enter' || e.key === ' ') {
            e.preventDefault();
            press(name, side);
          }
        }}
      >
        <rect x={cx - 30} y={cy - 12} width={60} height={24} rx={6} fill={on ? swatch('laranja').fill : 'transparent'} />
        {body}
      </g>
    );
  };
  const imagesOf = (o: string) => book.filter((a) => a[0] === o).map((a) => a[1]);
  let message: string | null = null;
  if (linking) message = relationMessage(objects, arrows);
  else if (choosing && chosen !== null) {
    const found = imagesOf(chosen);
    message = found.length === 1 ? w.oneImage(chosen, found[0]) : w.images(chosen, found);
  }
  return (
    <FigureFrame
      kind="relacao"
      label={w.relation(objects, images)}
      title={campos.titulo?.trim()}
      width={width}
      height={height}
      below={
        <>
          {choosing && (
            <div className="cx-figure-buttons">
              {objects.map((o) => (
                <button key={o} type="button" aria-pressed={chosen === o} onClick={() => setChosen(o)}>
                  {o}
                </button>
              ))}
            </div>
          )}
          {message !== null && (
            <p className="cx-figure-message" aria-live="polite">
              {message}
            </p>
          )}
          {linking && !same(arrows, book) && (
            <button
              type="button"
              onClick={() => {
                setArrows(book);
                setSelected(null);
              }}
            >
              {w.restoreArrows}
            </button>
          )}
        </>
      }
    >
      {leftName && <text x={lx} y={16} textAnchor="middle" fontSize={13} fontWeight={600}>{leftName}</text>}
      {rightName && <text x={rx} y={16} textAnchor="middle" fontSize={13} fontWeight={600}>{rightName}</text>}
      <ellipse cx={lx} cy={top + (rows * 30) / 2} rx={lw / 2} ry={(rows * 30) / 2 + 8} fill={FIGURE.ground} stroke={FIGURE.line} />
      <ellipse cx={rx} cy={top + (rows * 30) / 2} rx={rw / 2} ry={(rows * 30) / 2 + 8} fill={FIGURE.ground} stroke={FIGURE.line} />
      {shown.map(([o, i], k) => {
        const a = { x: at(o, 'o').x + 14, y: at(o, 'o').y };
        const b = { x: at(i, 'i').x - 14, y: at(i, 'i').y };
        const dim = choosing && o !== chosen;
        return (
          <g key={k} opacity={dim ? 0.25 : 1} data-arrow={`${o}→${i}`}>
            <line x1={a.x} y1={a.y} x2={b.x} y2={b.y} stroke={red} strokeWidth={1.6} />
            <ArrowHead tip={b} from={a} colour={red} />
          </g>
        );
      })}
      {objects.map((o, i) => element(o, i, 'o'))}
      {images.map((o, i) => element(o, i, 'i'))}
    </FigureFrame>
  );
}
