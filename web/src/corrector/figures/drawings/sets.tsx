// Venn diagrams, tree diagrams and the two-pan balance.
import { useId } from 'react';
import words from '../../../texts/corrector-words';
import { commaList, listItems, readFigureNumber, splitTop } from '../language';
import { DIM_OPACITY, FIGURE, FigureFrame, litNames, MathLine, swatch, type Pt } from './common';

const VENN_R = 56;
const VENN_COLOURS = ['azul', 'vermelho', 'verde'];

export interface VennLayout {
  width: number;
  height: number;
  centres: Pt[];
  places: Record<string, Pt>;
}

export function vennLayout(count: number, apart: number | null): VennLayout {
  if (count <= 1) return { width: 250, height: 160, centres: [{ x: 125, y: 80 }], places: { A: { x: 125, y: 84 }, fora: { x: 22, y: 148 } } };
  if (count === 2) {
    let centres = [{ x: 98, y: 82 }, { x: 152, y: 82 }];
    let width = 250;
    if (apart !== null && apart > 0) {
      width = Math.max(250, (apart + 2) * VENN_R + 28);
      const d = apart * VENN_R;
      centres = [{ x: width / 2 - d / 2, y: 82 }, { x: width / 2 + d / 2, y: 82 }];
    }
    const [a, b] = centres;
    return {
      width,
      height: 160,
      centres,
      places: { A: { x: a.x - VENN_R / 2, y: 86 }, B: { x: b.x + VENN_R / 2, y: 86 }, AB: { x: (a.x + b.x) / 2, y: 86 }, fora: { x: 22, y: 150 } },
    };
  }
  return {
    width: 250,
    height: 220,
    centres: [{ x: 98, y: 82 }, { x: 152, y: 82 }, { x: 125, y: 128 }],
    places: {
      A: { x: 74, y: 70 }, B: { x: 176, y: 70 }, C: { x: 125, y: 162 }, AB: { x: 125, y: 62 },
      AC: { x: 98, y: 122 }, BC: { x: 152, y: 122 }, ABC: { x: 125, y: 100 }, fora: { x: 22, y: 210 },
    },
  };
}

// Which sets a region lies in, by the letters of its name in order; null
// for an unknown name.
export function regionSets(region: string, names: readonly string[]): number[] | null {
  if (region === 'fora') return [];
  const inside: number[] = [];
  let rest = region;
  names.forEach((name, i) => {
    if (rest.startsWith(name)) {
      inside.push(i);
      rest = rest.slice(name.length);
    }
  });
  return rest === '' && inside.length > 0 ? inside : null;
}

export function Venn({ campos }: { campos: Readonly<Record<string, string>> }) {
  const id = useId().replace(/:/g, '');
  const names = (commaList(campos.conjuntos).length > 0 ? commaList(campos.conjuntos) : ['A', 'B']).slice(0, 3);
  const layout = vennLayout(names.length, readFigureNumber(campos.afastamento));
  const { width, height, centres } = layout;
  const letters = ['A', 'B', 'C'];
  const placeOf = (region: string): Pt | null => {
    const sets = regionSets(region, names);
    if (sets === null) return null;
    const key = sets.length === 0 ? 'fora' : sets.map((i) => letters[i]).join('');
    return layout.places[key] ?? null;
  };
  const scale = campos.tamanho?.trim() === 'pequeno' ? 0.72 : 1;
  const shaded = commaList(campos.sombra);
  const regions = listItems(campos.regioes)
    .map((item) => /^(\S+)\s+(.+)$/.exec(item))
    .filter((m): m is RegExpExecArray => m !== null);
  return (
    <FigureFrame
      kind="venn"
      label={words.bookFigureWords.venn(names)}
      title={campos.titulo?.trim()}
      width={Math.round(width * scale)}
      height={Math.round(height * scale)}
      viewBox={`0 0 ${width} ${height}`}
    >
      <defs>
        {centres.map((c, i) => (
          <clipPath key={i} id={`${id}c${i}`}>
            <circle cx={c.x} cy={c.y} r={VENN_R} />
          </clipPath>
        ))}
      </defs>
      <rect x={4} y={4} width={width - 8} height={height - 8} fill={FIGURE.ground} stroke={FIGURE.line} />
      {shaded.map((region, k) => {
        const sets = regionSets(region, names);
        if (sets === null) return null;
        const others = centres.map((_, i) => i).filter((i) => !sets.includes(i));
        let shape = <rect x={4} y={4} width={width - 8} height={height - 8} fill={FIGURE.shade} />;
        for (const i of sets) shape = <g clipPath={`url(#${id}c${i})`}>{shape}</g>;
        return (
          <g key={k} data-shaded={region}>
            <mask id={`${id}m${k}`}>
              <rect x={0} y={0} width={width} height={height} fill="#fff" />
              {others.map((i) => (
                <circle key={i} cx={centres[i].x} cy={centres[i].y} r={VENN_R} fill="#000" />
              ))}
            </mask>
            <g mask={`url(#${id}m${k})`}>{shape}</g>
          </g>
        );
      })}
      {centres.map((c, i) => {
        const colour = swatch(VENN_COLOURS[i]);
        const left = i === 0;
        return (
          <g key={i}>
            <circle cx={c.x} cy={c.y} r={VENN_R} fill="none" stroke={colour.stroke} strokeWidth={2} />
            <text x={c.x + (left ? -VENN_R * 0.75 : VENN_R * 0.75)} y={c.y - VENN_R * 0.8} fill={colour.text} fontSize={14} fontStyle="italic" textAnchor={left ? 'end' : 'start'}>
              {names[i]}
            </text>
          </g>
        );
      })}
      {regions.map((m, i) => {
        const at = placeOf(m[1]);
        if (at === null) return null;
        const negative = (readFigureNumber(m[2]) ?? 0) < 0;
        return (
          <text key={i} x={at.x} y={at.y} fontSize={18} textAnchor="middle" fill={negative ? swatch('vermelho').text : FIGURE.ink}>
            {m[2]}
          </text>
        );
      })}
    </FigureFrame>
  );
}

export const treeLevels = (text: string | undefined): number => {
  const n = readFigureNumber(text?.replace(/\s+/g, ''));
  return Math.min(4, Math.max(1, n === null ? 2 : Math.round(n)));
};

function wrap(text: string, width = 12): string[] {
  const lines: string[] = [];
  let line = '';
  for (const word of text.split(/\s+/)) {
    if (line !== '' && (line + ' ' + word).length > width) {
      lines.push(line);
      line = word;
    } else line = line === '' ? word : `${line} ${word}`;
  }
  if (line !== '') lines.push(line);
  return lines;
}

const items_of = (text: string | undefined) => (text !== undefined && splitTop(text, ';').length > 1 ? listItems(text) : commaList(text));

export function Tree({ campos }: { campos: Readonly<Record<string, string>> }) {
  const branches = commaList(campos.ramos).length > 0 ? commaList(campos.ramos) : ['F', 'C'];
  const levels = treeLevels(campos.niveis);
  const probabilities = items_of(campos.probabilidades);
  const gapX = probabilities.length > 0 ? 92 : 80;
  const leaves = branches.length ** levels;
  const columns = items_of(campos.colunas);
  const top = columns.length > 0 ? 40 : 12;
  const height = top + leaves * 24 + 24;
  const results = campos.resultados?.trim();
  const resultTexts = results !== undefined && results !== 'sim' ? items_of(results) : [];
  const width = 30 + levels * gapX + 120;
  const lit = litNames(campos.acesas);
  const green = swatch('verde').stroke;
  const leafY = (i: number) => top + 12 + i * 24;
  // The y of a node: the middle of the leaves under it.
  const nodeY = (level: number, index: number) => {
    const span = branches.length ** (levels - level);
    return (leafY(index * span) + leafY(index * span + span - 1)) / 2;
  };
  const lines = [];
  const labels = [];
  for (let level = 1; level <= levels; level += 1) {
    const count = branches.length ** level;
    for (let i = 0; i < count; i += 1) {
      const parent = Math.floor(i / branches.length);
      const b = i % branches.length;
      const outcome = path_of(i, level, branches);
      const dim = lit.length > 0 && !lit.some((l) => outcome.startsWith(l) || l.startsWith(outcome));
      const x1 = 30 + (level - 1) * gapX;
      const x2 = 30 + level * gapX;
      const y1 = nodeY(level - 1, parent);
      const y2 = nodeY(level, i);
      lines.push(<line key={`l${level}-${i}`} x1={x1 + 6} y1={y1} x2={x2 - 14} y2={y2} stroke={green} strokeWidth={1.6} opacity={dim ? DIM_OPACITY : 1} />);
      labels.push(
        <text key={`t${level}-${i}`} x={x2 - 8} y={y2 + 4} fontSize={13} opacity={dim ? DIM_OPACITY : 1}>
          {branches[b]}
        </text>,
      );
      if (probabilities[b] !== undefined) {
        labels.push(
          <text key={`p${level}-${i}`} x={(x1 + x2) / 2 - 4} y={(y1 + y2) / 2 - 4} fontSize={11} fill={FIGURE.quiet} textAnchor="middle" opacity={dim ? DIM_OPACITY : 1}>
            {probabilities[b]}
          </text>,
        );
      }
    }
  }
  const outcomes = Array.from({ length: leaves }, (_, i) => path_of(i, levels, branches));
  return (
    <FigureFrame kind="arvore" label={words.bookFigureWords.tree(levels, branches)} title={campos.titulo?.trim()} width={width} height={height + (campos.raiz ? 16 : 0)}>
      {columns.map((c, i) => (
        <text key={`h${i}`} x={30 + (i + 1) * gapX - (i < levels ? 8 : -10)} y={12} fontSize={11} fontWeight={600}>
          {wrap(c).map((line, k) => (
            <tspan key={k} x={30 + (i + 1) * gapX - (i < levels ? 8 : -10)} dy={k === 0 ? 0 : 12}>
              {line}
            </tspan>
          ))}
        </text>
      ))}
      <circle cx={30} cy={nodeY(0, 0)} r={4} fill={green} />
      {campos.raiz && <text x={30} y={nodeY(0, 0) + 18} fontSize={12} textAnchor="middle">{campos.raiz}</text>}
      {lines}
      {labels}
      {(results === 'sim' || resultTexts.length > 0) &&
        outcomes.map((o, i) => {
          const dim = lit.length > 0 && !lit.some((l) => o.startsWith(l));
          return (
            <text key={`o${i}`} x={30 + levels * gapX + 14} y={leafY(i) + 4} fontSize={12} opacity={dim ? DIM_OPACITY : 1}>
              {resultTexts.length > 0 ? `${resultTexts[i] ?? ''} (${o})` : o}
            </text>
          );
        })}
    </FigureFrame>
  );
}

function path_of(index: number, level: number, branches: readonly string[]): string {
  let text = '';
  let i = index;
  for (let k = 0; k < level; k += 1) {
    text = branches[i % branches.length] + text;
    i = Math.floor(i / branches.length);
  }
  return text;
}

export interface Weight {
  label: string;
  value: number;
}

export function balanceWeights(text: string | undefined): Weight[] {
  return commaList(text)
    .map((item) => {
      const m = /^(.+?):\s*(.+)$/.exec(item);
      const value = readFigureNumber(m ? m[2] : item);
      return value === null ? null : { label: (m ? m[1] : item).trim(), value };
    })
    .filter((w): w is Weight => w !== null);
}

// The beam's tilt in degrees, positive when the right pan goes down.
export function balanceTilt(left: readonly Weight[], right: readonly Weight[], level: boolean): number {
  const l = left.reduce((s, w) => s + w.value, 0);
  const r = right.reduce((s, w) => s + w.value, 0);
  if (level || Math.abs(l - r) <= 1e-9) return 0;
  return Math.max(-1, Math.min(1, (r - l) / 3)) * 9;
}

const PAN_ROW = 3;
const WEIGHT_STEP = 26;

export function Balance({ campos }: { campos: Readonly<Record<string, string>> }) {
  const left = balanceWeights(campos.esquerda);
  const right = balanceWeights(campos.direita);
  if (left.length === 0 && right.length === 0) return null;
  const level = campos.equilibrio?.trim() === 'sim';
  const tilt = balanceTilt(left, right, level);
  const rad = (tilt * Math.PI) / 180;
  const pivot = { x: 150, y: 50 };
  const ends = [
    { x: pivot.x - 110 * Math.cos(rad), y: pivot.y - 110 * Math.sin(rad) },
    { x: pivot.x + 110 * Math.cos(rad), y: pivot.y + 110 * Math.sin(rad) },
  ];
  const l = left.reduce((s, w) => s + w.value, 0);
  const r = right.reduce((s, w) => s + w.value, 0);
  const relation = level || Math.abs(l - r) <= 1e-9 ? '=' : l > r ? '>' : '<';
  const side = (ws: readonly Weight[]) => ws.map((w) => w.label.replace(/-/g, '−')).join(' + ') || '0';
  // A pan holds its weights in rows of at most three, stacked upwards, so a
  // heavy pan stays inside the figure.
  const pan = (ws: readonly Weight[], end: Pt, key: string) => {
    const y = end.y + 62;
    return (
      <g key={key}>
        <line x1={end.x - 40} y1={y} x2={end.x} y2={end.y} stroke={FIGURE.line} />
        <line x1={end.x + 40} y1={y} x2={end.x} y2={end.y} stroke={FIGURE.line} />
        <line x1={end.x - 46} y1={y} x2={end.x + 46} y2={y} stroke={FIGURE.quiet} strokeWidth={3} />
        {ws.map((w, i) => {
          const row = Math.floor(i / PAN_ROW);
          const inRow = Math.min(PAN_ROW, ws.length - row * PAN_ROW);
          const x = end.x - (inRow * WEIGHT_STEP) / 2 + (i % PAN_ROW) * WEIGHT_STEP;
          const top = y - 23 - row * 24;
          return (
            <g key={i}>
              <rect x={x} y={top} width={WEIGHT_STEP - 2} height={22} fill={swatch('amarelo').fill} stroke={swatch('amarelo').text} rx={3} />
              <text x={x + (WEIGHT_STEP - 2) / 2} y={top + 15} fontSize={11} textAnchor="middle">
                {w.label}
              </text>
            </g>
          );
        })}
      </g>
    );
  };
  return (
    <FigureFrame
      kind="balanca"
      label={words.figureWords.balance(side(left), side(right))}
      title={campos.titulo?.trim()}
      width={300}
      height={170}
      below={
        <p className="cx-figure-rule">
          <MathLine text={`$${side(left)} ${relation} ${side(right)}$`} />
        </p>
      }
    >
      <polygon points={`${pivot.x},${pivot.y} ${pivot.x - 16},${pivot.y + 100} ${pivot.x + 16},${pivot.y + 100}`} fill={FIGURE.ground} stroke={FIGURE.line} />
      <line x1={ends[0].x} y1={ends[0].y} x2={ends[1].x} y2={ends[1].y} stroke={FIGURE.quiet} strokeWidth={4} strokeLinecap="round" data-tilt={tilt.toFixed(3)} />
      {pan(left, ends[0], 'l')}
      {pan(right, ends[1], 'r')}
    </FigureFrame>
  );
}
