// Sets drawn with their elements (side by side, nested or as a Venn
// picture) and the pairing of two lists.
import type { ReactNode } from 'react';
import { commaList } from '../language';
import { vennLayout } from '../drawings/sets';
import { elementList, type Element } from './fields';
import type { LessonKind, LessonPicture } from './picture';
import { FIGURE, swatch, type Pt } from '../drawings/common';

const SET_FIELDS = ['a', 'b', 'c', 'd', 'e'] as const;
const DEFAULT_NAMES = ['A', 'B', 'C', 'D', 'E'];
const VENN_R = 56;
const VENN_COLOURS = [swatch('azul').stroke, swatch('vermelho').stroke, swatch('verde').stroke];
// Elements of one region are set in columns of this many.
const REGION_COLUMN = 3;
const ELEMENT_LINE = 15;
const ELEMENT_WIDTH = 24;

interface NamedSet {
  name: string;
  elements: Element[];
}

// A set's name in a caption: one letter as mathematics, a word upright.
export function setNameLatex(name: string): string {
  const clean = name.replace(/[{}\\$]/g, '');
  return /^\p{L}$/u.test(clean) ? clean : `\\text{${clean}}`;
}

const element_latex = (e: Element) => `\\text{${e.name.replace(/[{}\\$]/g, '')}}`;

function read_sets(campos: Readonly<Record<string, string>>): NamedSet[] {
  const given = commaList(campos.nomes);
  const names = given.length > 0 ? given : DEFAULT_NAMES;
  const sets: NamedSet[] = [];
  SET_FIELDS.forEach((field, i) => {
    if (campos[field] === undefined) return;
    sets.push({ name: names[i] ?? DEFAULT_NAMES[i], elements: elementList(campos[field], field) });
  });
  return sets.filter((s) => s.elements.length > 0);
}

function ElementText({ element, at }: { element: Element; at: Pt }) {
  if (element.dot) return <circle className="cx-lesson-dot" data-element="" cx={at.x} cy={at.y - 4} r={4} fill={FIGURE.ink} />;
  return (
    <text data-element={element.name} x={at.x} y={at.y} textAnchor="middle" fontSize={12} fill={FIGURE.ink}>
      {element.name}
    </text>
  );
}

// Elements spread in a small block of columns around a centre.
function element_block(elements: readonly Element[], centre: Pt, key: string): ReactNode[] {
  const columns = Math.min(REGION_COLUMN, Math.max(1, elements.length));
  const rows = Math.ceil(elements.length / columns);
  return elements.map((e, i) => {
    const c = i % columns;
    const r = Math.floor(i / columns);
    const at = { x: centre.x + (c - (columns - 1) / 2) * ELEMENT_WIDTH, y: centre.y + (r - (rows - 1) / 2) * ELEMENT_LINE + 4 };
    return <ElementText key={`${key}${i}`} element={e} at={at} />;
  });
}

function disjoint_picture(sets: readonly NamedSet[], union: boolean, label: string): LessonPicture {
  const radii = sets.map((s) => Math.max(34, Math.sqrt(s.elements.length) * 17 + 14));
  let x = 12;
  const top = 26;
  const height = top + 2 * Math.max(...radii) + 12;
  const parts: ReactNode[] = sets.map((s, i) => {
    const r = radii[i];
    const centre = { x: x + r, y: top + Math.max(...radii) };
    x += 2 * r + 16;
    return (
      <g key={i} data-set={s.name}>
        <circle cx={centre.x} cy={centre.y} r={r} className={union ? 'cx-lesson-lit' : undefined} fill={union ? undefined : 'none'} stroke={VENN_COLOURS[i % 3]} strokeWidth={1.8} />
        <text x={centre.x} y={top - 8 + Math.max(...radii) - r} textAnchor="middle" fontSize={13} fontStyle="italic" fill={VENN_COLOURS[i % 3]}>
          {s.name}
        </text>
        {element_block(s.elements, centre, `e${i}-`)}
      </g>
    );
  });
  const all = sets.flatMap((s) => s.elements);
  const written = all.some((e) => e.dot) ? '' : ` = \\{${all.map(element_latex).join(', ')}\\}`;
  return {
    width: Math.ceil(x),
    height: Math.ceil(height),
    label,
    caption: union ? `$${sets.map((s) => setNameLatex(s.name)).join(' \\cup ')}${written}$` : undefined,
    svg: parts,
  };
}

function nested_picture(sets: readonly NamedSet[], label: string): LessonPicture {
  // The first set innermost; each ellipse lists what is new in it.
  const seen = new Set<string>();
  const fresh = sets.map((s) => {
    const own = s.elements.filter((e) => !seen.has(e.name));
    s.elements.forEach((e) => seen.add(e.name));
    return own;
  });
  const ring = 46;
  const inner = { rx: 56, ry: 34 };
  const outer = { rx: inner.rx + ring * (sets.length - 1), ry: inner.ry + (ring * 0.62) * (sets.length - 1) };
  const width = 2 * outer.rx + 24;
  const height = 2 * outer.ry + 40;
  const cx = width / 2;
  const cy = height / 2 + 8;
  const parts = sets.map((s, i) => {
    const rx = inner.rx + ring * i;
    const ry = inner.ry + ring * 0.62 * i;
    // New elements sit in the band between this ellipse and the one inside.
    const centre = i === 0 ? { x: cx, y: cy } : { x: cx + rx - ring / 2, y: cy };
    return (
      <g key={i} data-set={s.name}>
        <ellipse cx={cx} cy={cy} rx={rx} ry={ry} fill="none" stroke={VENN_COLOURS[i % 3]} strokeWidth={1.8} />
        <text x={cx} y={cy - ry - 5} textAnchor="middle" fontSize={13} fontStyle="italic" fill={VENN_COLOURS[i % 3]}>
          {s.name}
        </text>
        {i === 0 ? element_block(fresh[i], centre, `n${i}-`) : fresh[i].map((e, k) => <ElementText key={k} element={e} at={{ x: centre.x, y: cy - ((fresh[i].length - 1) / 2) * ELEMENT_LINE + k * ELEMENT_LINE + 4 }} />)}
      </g>
    );
  });
  return { width: Math.ceil(width), height: Math.ceil(height), label, caption: `$${sets.map((s) => setNameLatex(s.name)).join(' \\subset ')}$`, svg: parts };
}

const VENN_VIEWS = ['reuniao', 'intersecao', 'complementar'] as const;
type View = (typeof VENN_VIEWS)[number] | null;

function venn_picture(sets: readonly NamedSet[], universe: readonly Element[], view: View, label: string): LessonPicture {
  const layout = vennLayout(sets.length, null);
  const { width, height, centres } = layout;
  const letters = ['A', 'B', 'C'];
  const clip = `cx-lesson-venn-${sets.map((s) => s.name).join('-').replace(/[^\p{L}\p{N}-]/gu, '')}-${sets.length}`;
  const byRegion = new Map<string, Element[]>();
  const placed = new Set<string>();
  const all = [...sets.flatMap((s) => s.elements), ...universe];
  for (const e of all) {
    if (placed.has(e.name)) continue;
    placed.add(e.name);
    const key = sets.map((s, i) => (s.elements.some((x) => x.name === e.name) ? letters[i] : '')).join('');
    const region = key === '' ? 'fora' : key;
    byRegion.set(region, [...(byRegion.get(region) ?? []), e]);
  }
  const shading: ReactNode[] = [];
  if (view === 'reuniao') centres.forEach((c, i) => shading.push(<circle key={`u${i}`} className="cx-lesson-lit" data-lit="" cx={c.x} cy={c.y} r={VENN_R} />));
  if (view === 'complementar') {
    shading.push(<rect key="out" className="cx-lesson-lit" data-lit="" x={4} y={4} width={width - 8} height={height - 8} />);
    shading.push(<circle key="in" cx={centres[0].x} cy={centres[0].y} r={VENN_R} fill={FIGURE.paper} />);
  }
  if (view === 'intersecao') {
    // Each circle after the first is clipped by all the ones before it.
    let inner: ReactNode = <circle className="cx-lesson-lit" data-lit="" cx={centres[centres.length - 1].x} cy={centres[centres.length - 1].y} r={VENN_R} />;
    for (let i = centres.length - 2; i >= 0; i -= 1) inner = <g clipPath={`url(#${clip}-${i})`}>{inner}</g>;
    shading.push(
      <defs key="defs">
        {centres.map((c, i) => (
          <clipPath key={i} id={`${clip}-${i}`}>
            <circle cx={c.x} cy={c.y} r={VENN_R} />
          </clipPath>
        ))}
      </defs>,
      <g key="meet">{inner}</g>,
    );
  }
  const names = sets.map((s) => setNameLatex(s.name));
  const caption = view === 'reuniao' ? names.join(' \\cup ') : view === 'intersecao' ? names.join(' \\cap ') : view === 'complementar' ? `\\overline{${names[0]}}` : '';
  return {
    width,
    height,
    label,
    caption: caption === '' ? undefined : `$${caption}$`,
    svg: (
      <g data-view={view ?? 'none'}>
        <rect x={4} y={4} width={width - 8} height={height - 8} fill="none" stroke={FIGURE.line} rx={4} />
        {shading}
        {centres.map((c, i) => (
          <g key={i}>
            <circle cx={c.x} cy={c.y} r={VENN_R} fill="none" stroke={VENN_COLOURS[i]} strokeWidth={1.8} />
            <text x={i === 0 ? c.x - VENN_R * 0.8 : c.x + VENN_R * 0.8} y={c.y - VENN_R * 0.78} textAnchor={i === 0 ? 'end' : 'start'} fontSize={13} fontStyle="italic" fill={VENN_COLOURS[i]}>
              {sets[i].name}
            </text>
          </g>
        ))}
        {[...byRegion].map(([region, elements]) => {
          const place = layout.places[region];
          if (place === undefined) return null;
          const centre = region === 'fora' ? { x: width - 16 - ((Math.min(REGION_COLUMN, elements.length) - 1) / 2) * ELEMENT_WIDTH, y: height - 18 - ((Math.ceil(elements.length / REGION_COLUMN) - 1) / 2) * ELEMENT_LINE } : place;
          return (
            <g key={region} data-region={region}>
              {element_block(elements, centre, region)}
            </g>
          );
        })}
      </g>
    ),
  };
}

export const conjuntos: LessonKind = (campos, words) => {
  const sets = read_sets(campos);
  if (sets.length === 0) return null;
  const w = words.figureWords;
  const views = commaList(campos.mostra);
  const names = words.listed(sets.map((s) => s.name));
  if (views.includes('disjoint')) return [disjoint_picture(sets, views.includes('reuniao'), w.disjointSets(names))];
  if (views.includes('encaixados') || sets.length > 3) return [nested_picture(sets, w.nestedSets(names))];
  const universe = elementList(campos.universo, 'u');
  const chosen = VENN_VIEWS.filter((v) => views.includes(v));
  return (chosen.length > 0 ? chosen : [null]).map((view) => venn_picture(sets, universe, view, w.setsNamed(names)));
};

const PAIR_APART = 30;
const DOT_R = 7;

export const emparelhar: LessonKind = (campos, words) => {
  const rows = [elementList(campos.a, 'a'), elementList(campos.b, 'b')];
  if (rows[0].length === 0 && rows[1].length === 0) return null;
  const names = commaList(campos.nomes);
  const left = 16 + Math.max(0, ...names.slice(0, 2).map((n) => n.length * 7.4)) + 12;
  const ys = [30, 96];
  const x = (i: number) => left + DOT_R + i * PAIR_APART;
  const paired = Math.min(rows[0].length, rows[1].length);
  const over = Math.max(rows[0].length, rows[1].length) - paired;
  const parts: ReactNode[] = [];
  for (let i = 0; i < paired; i += 1) parts.push(<line key={`p${i}`} data-pair={i} x1={x(i)} y1={ys[0] + 9} x2={x(i)} y2={ys[1] - 11} stroke={swatch('verde').stroke} strokeWidth={1.6} />);
  rows.forEach((row, r) => {
    if (names[r] !== undefined) {
      parts.push(
        <text key={`n${r}`} x={12} y={ys[r] + 4} fontSize={13} fontWeight={600} fill={FIGURE.ink}>
          {names[r]}
        </text>,
      );
    }
    row.forEach((e, i) => {
      const leftOver = i >= paired;
      const colour = leftOver ? swatch('laranja').stroke : swatch('azul').stroke;
      parts.push(
        <g key={`${r}-${i}`} data-left-over={leftOver || undefined}>
          {e.dot ? (
            <circle cx={x(i)} cy={ys[r]} r={DOT_R} fill={leftOver ? FIGURE.paper : colour} stroke={colour} strokeWidth={1.6} />
          ) : (
            <text x={x(i)} y={ys[r] + 4} textAnchor="middle" fontSize={13} fill={colour}>
              {e.name}
            </text>
          )}
        </g>,
      );
    });
  });
  const longest = Math.max(rows[0].length, rows[1].length);
  return [
    {
      width: Math.ceil(x(longest - 1) + DOT_R + 14),
      height: 122,
      label: words.figureWords.paired(rows[0].length, rows[1].length),
      caption: over > 0 ? words.figureWords.leftOver(over) : undefined,
      svg: parts,
    },
  ];
};

export const SET_KINDS: Readonly<Record<string, LessonKind>> = { conjuntos, emparelhar };
