// One renderer for every panel of a book figure: dispatch by the panel's kind.
import type { ComponentType } from 'react';
import { MathLine } from './common';
import { Bars, DotPlot, Histogram, Pie } from './charts';
import { Drawing, type Box } from './drawing';
import { Graph } from './graph';
import type { HandleProps } from './handles';
import { Relation } from './relation';
import { Balance, Tree, Venn } from './sets';
import { Table } from './table';

export interface DataFigureProps extends HandleProps {
  kind: string;
  campos: Readonly<Record<string, string>>;
  // A box a drawing must include, so that it does not jump as values move.
  frame?: Box;
  // The built-in interaction named by the panel's `varia`.
  interaction?: string | null;
}

type Kind = ComponentType<DataFigureProps>;

const KINDS: Record<string, Kind> = {
  grafico: Graph,
  desenho: Drawing,
  relacao: Relation,
  tabela: Table,
  barras: Bars,
  histograma: Histogram,
  circular: Pie,
  'diagrama-de-pontos': DotPlot,
  venn: Venn,
  arvore: Tree,
  balanca: Balance,
};

export const BOOK_FIGURE_KINDS: readonly string[] = Object.keys(KINDS);

// The fields that make a "grafico" a book graph rather than a lesson graph.
const BOOK_GRAPH_FIELDS = ['funcoes', 'janela', 'eixos', 'grelha', 'pontos', 'retas', 'segmentos', 'curvas', 'titulo', 'marcas', 'textos', 'etiquetas', 'proporcao', 'tamanho'];

// The rule under a drawing, "×" as a times sign and "·" as a dot.
export function rule_latex(rule: string): string {
  return rule.replace(/×/g, '\\times ').replace(/·/g, '\\cdot ');
}

export function DataFigure(props: DataFigureProps) {
  const Drawn = KINDS[props.kind];
  if (Drawn === undefined) return null;
  if (props.kind === 'grafico' && !BOOK_GRAPH_FIELDS.some((f) => props.campos[f] !== undefined)) return null;
  const rule = props.campos.regra?.trim();
  return (
    <div className="cx-data-figure" data-kind={props.kind}>
      <Drawn {...props} />
      {rule !== undefined && rule !== '' && (
        <p className="cx-figure-rule">
          <MathLine text={`$${rule_latex(rule)}$`} />
        </p>
      )}
    </div>
  );
}

export default DataFigure;
