// The frame of a figure block in the reader: an interactive figure at its
// start values, a described figure, or a figure known only by its caption.
import { useMemo } from 'react';
import words from '../../texts/corrector-words';
import { InlineText } from './inline-text';
import type { Block, FigureDescription, FigurePanel } from '../library/model';
import { DataFigure } from './drawings/DataFigure';
import type { Box } from './drawings/drawing';
import {
  choiceOptions,
  drawingPoints,
  evaluatePanel,
  figureVariables,
  parsePanelModel,
  startValues,
  type EvaluatedPanel,
  type FigureVariable,
  type PanelModel,
} from './language';
import { InteractiveFigure, type FigureQuestion } from './interactive/InteractiveFigure';
import './figures.css';

export { InlineText };
export type { FigureQuestion };

export interface FigureBlockProps {
  block: Block;
  bookId: string;
  // Asking about an interactive figure, with the figure as it stands now.
  onAsk?: (figure: FigureQuestion) => void;
  onListen?: () => void;
  // Whether the "How to read" fragment is playing.
  listening?: boolean;
}

// A caption without its leading "Figura", number and colon; under an
// interactive figure also without its closing "Pode variar:" sentence.
export function figureCaption(text: string, interactive: boolean): string {
  let caption = text.replace(/^\s*Figura\s*(?:\d+[a-z]?\s*)?:\s*/, '');
  if (interactive) {
    const at = caption.search(/(?:^|\s)Pode (?:variar|mover-se):/);
    if (at >= 0) caption = caption.slice(0, at);
  }
  return caption.trim();
}

// Only well-formed panels are drawn: a kind and fields that are all texts.
export function validPanels(description: FigureDescription | undefined): FigurePanel[] {
  const panels = description?.paineis;
  if (!Array.isArray(panels)) return [];
  return panels.filter(
    (p): p is FigurePanel =>
      p !== null &&
      typeof p === 'object' &&
      typeof p.kind === 'string' &&
      p.campos !== null &&
      typeof p.campos === 'object' &&
      Object.values(p.campos).every((v) => typeof v === 'string'),
  );
}

// The box of a drawing's points at the start values and, for each variable
// in turn, at nine values across its range: the drawing keeps it while the
// values move.
export function fixedFrame(panel: FigurePanel, variables: readonly FigureVariable[], start: Record<string, number>): Box | undefined {
  const box: Box = { xmin: Infinity, xmax: -Infinity, ymin: Infinity, ymax: -Infinity };
  const take = (values: Record<string, number>) => {
    for (const p of drawingPoints(panel.campos.pontos, panel.campos.curvas, values).points.values()) {
      box.xmin = Math.min(box.xmin, p.x);
      box.xmax = Math.max(box.xmax, p.x);
      box.ymin = Math.min(box.ymin, p.y);
      box.ymax = Math.max(box.ymax, p.y);
    }
  };
  take(start);
  for (const v of variables) {
    for (let k = 0; k < 9; k += 1) take({ ...start, [v.nome]: v.de + ((v.ate - v.de) * k) / 8 });
  }
  return Number.isFinite(box.xmin) ? box : undefined;
}

interface DrawnPanel {
  panel: FigurePanel;
  model: PanelModel;
  evaluated: EvaluatedPanel | null;
  frame?: Box;
}

// Every panel of a figure at its start values and first step.
export function preparePanels(panels: readonly FigurePanel[]): { drawn: DrawnPanel[]; models: PanelModel[]; interactive: boolean } {
  const small = panels.length >= 3;
  const sized = panels.map((p) => (small && p.campos.tamanho === undefined ? { ...p, campos: { ...p.campos, tamanho: 'pequeno' } } : p));
  const models = sized.map((p) => parsePanelModel(p.kind, p.campos));
  const interactive = models.some((m) => m.interactive);
  const variables = figureVariables(models);
  const values = startValues(variables);
  const choices = choiceOptions(variables);
  const hasBraces = (p: FigurePanel) => Object.values(p.campos).some((v) => v.includes('{'));
  const drawn = sized.map((panel, i) => {
    const model = models[i];
    const evaluate = model.interactive || (interactive && hasBraces(panel));
    const evaluated = evaluate ? evaluatePanel(panel.kind, panel.campos, model, values, 0, choices) : null;
    const frame = model.interactive && panel.kind === 'desenho' ? fixedFrame(panel, model.variables, values) : undefined;
    return { panel, model, evaluated, frame };
  });
  return { drawn, models, interactive };
}

function Panel({ drawn }: { drawn: DrawnPanel }) {
  const { panel, model, evaluated, frame } = drawn;
  const campos = evaluated?.campos ?? panel.campos;
  return (
    <div className="cx-figure-panel" data-panel-kind={panel.kind}>
      <DataFigure kind={panel.kind} campos={campos} handles={evaluated?.handles} frame={frame} interaction={model.interaction} />
      {evaluated !== null && evaluated.readouts.length > 0 && (
        <dl className="cx-figure-readouts">
          {evaluated.readouts.map((r, i) => (
            <div key={i}>
              <dt>
                <InlineText text={r.rotulo} />
              </dt>
              <dd>{r.valor}</dd>
            </div>
          ))}
        </dl>
      )}
      {evaluated?.remark != null && (
        <p className="cx-figure-remark">
          <InlineText text={evaluated.remark} />
        </p>
      )}
    </div>
  );
}

function svg_source(svg: string): string {
  return `data:image/svg+xml,${encodeURIComponent(svg)}`;
}

export function FigureBlock({ block, bookId, onAsk, onListen, listening }: FigureBlockProps) {
  const w = words.bookFigureWords;
  const description = block.figura;
  const panels = useMemo(() => validPanels(description), [description]);
  const prepared = useMemo(() => preparePanels(panels), [panels]);
  const svg = typeof description?.svg === 'string' && description.svg.trim() !== '' ? description.svg : null;

  if (panels.length === 0 && svg === null) {
    return (
      <figure className="cx-figure-block cx-figure-plain" data-block={block.id} data-book={bookId}>
        <div className="cx-eyebrow">{w.eyebrow}</div>
        <figcaption>
          <InlineText text={block.texto.replace(/^\s*Figura:\s*/, '')} />
        </figcaption>
      </figure>
    );
  }

  const interactive = prepared.interactive && svg === null;
  const caption = figureCaption(block.texto, interactive);
  const como = typeof description?.como === 'string' ? description.como.trim() : '';
  const voiced = description?.voices !== undefined && (description.voices.eve !== undefined || description.voices.rex !== undefined);
  if (interactive) {
    return (
      <InteractiveFigure
        panels={prepared.drawn.map((d) => d.panel)}
        models={prepared.models}
        frames={prepared.drawn.map((d) => d.frame)}
        como={como}
        caption={caption}
        blockId={block.id}
        bookId={bookId}
        onListen={voiced ? onListen : undefined}
        listening={listening}
        onAsk={onAsk}
      />
    );
  }
  return (
    <figure className="cx-figure-block" data-block={block.id} data-book={bookId} data-figure="described">
      {svg !== null ? (
        <img className="cx-figure-svg" src={svg_source(svg)} alt={caption} />
      ) : (
        <div className="cx-figure-panels">
          {prepared.drawn.map((d, i) => (
            <Panel key={i} drawn={d} />
          ))}
        </div>
      )}
      {caption !== '' && (
        <figcaption>
          <InlineText text={caption} />
        </figcaption>
      )}
    </figure>
  );
}

export default FigureBlock;
