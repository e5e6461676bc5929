// The texts of an interactive figure: a variable's own text, and the two
// texts that describe a figure to the service when the student asks.
import words from '../../../texts/corrector-words';
import { currentNotation, localizeNumbers, type NotationRow } from '../../../notation';
import type { FigurePanel } from '../../library/model';
import {
  choiceOptions,
  displayNumber,
  evaluatePanel,
  parsePanelModel,
  type FigureVariable,
  type PanelModel,
} from '../language';

type FigureWords = typeof words.figureWords;

// Numbers in a text written with the notation's decimal mark, point
// separator and thousands separator.
export function adaptNumbers(text: string, row: NotationRow = currentNotation()): string {
  return localizeNumbers(text.replace(/(?<=\d) (?=\d{3}(?!\d))/g, '\u202f'), row);
}

// Only the decimal mark, as in a remark.
export function adaptDecimalMark(text: string, row: NotationRow = currentNotation()): string {
  return text.replace(/(?<=[0-9]),(?=[0-9])/g, row.decimal);
}

function with_unit(v: number, variable: FigureVariable): string {
  const number = displayNumber(v, variable.casas);
  if (variable.unidade === '') return number;
  return variable.unidade === '°' ? `${number}°` : `${number} ${variable.unidade}`;
}

// A variable's value as its control shows it, without its label.
export function variableValueText(variable: FigureVariable, values: Readonly<Record<string, number>>): string {
  const v = values[variable.nome] ?? variable.comeca;
  if (variable.opcoes !== null) return variable.opcoes[Math.round(v) - 1] ?? '';
  return with_unit(v, variable);
}

// A variable's own text, before the notation adapts it: a choice as its
// label and option, a free handle as its pair, else its value after the label.
export function variableText(variable: FigureVariable, values: Readonly<Record<string, number>>, all: readonly FigureVariable[] = []): string {
  if (variable.opcoes !== null) return `${variable.rotulo}: ${variableValueText(variable, values)}`;
  if (variable.pega.kind === 'livre') {
    const pair = variable.pega.par;
    const other = all.find((w) => w.nome === pair);
    const y = values[pair] ?? other?.comeca ?? 0;
    return `${variable.rotulo}: (${displayNumber(values[variable.nome] ?? variable.comeca, variable.casas)}; ${displayNumber(y, other?.casas ?? 2)})`;
  }
  const joiner = /^\p{L}{1,3}$/u.test(variable.rotulo) ? ' = ' : ': ';
  return `${variable.rotulo}${joiner}${variableValueText(variable, values)}`;
}

// The figure as written: each panel's kind and its fields.
export function figureDrawingText(panels: readonly FigurePanel[]): string {
  return panels
    .map((p) => [`figura ${p.kind}`, ...Object.entries(p.campos).map(([name, text]) => `${name}: ${text}`)].join('\n'))
    .join('\n\n');
}

const DRAWN_FIELDS = ['funcoes', 'retas', 'pontos', 'segmentos', 'curvas', 'textos', 'tracos', 'linhas', 'parametricas'];

export interface FigureState {
  variables: readonly FigureVariable[];
  target: Readonly<Record<string, number>>;
  steps: readonly number[];
}

// The figure as it stands: for each panel its values, readouts, remark,
// step and what it draws now, evaluated at the target values.
export function figureStateText(
  panels: readonly FigurePanel[],
  state: FigureState,
  w: FigureWords = words.figureWords,
  row: NotationRow = currentNotation(),
  models: readonly PanelModel[] = panels.map((p) => parsePanelModel(p.kind, p.campos)),
): string {
  const interactive = models.some((m) => m.interactive);
  const choices = choiceOptions(state.variables);
  const out: string[] = [];
  panels.forEach((panel, i) => {
    const model = models[i];
    const evaluate = () => evaluatePanel(panel.kind, panel.campos, model, state.target, state.steps[i] ?? 0, choices);
    const prefix = (title: string | undefined) =>
      title !== undefined && title.trim() !== '' ? `${title.trim()}: ` : panels.length > 1 ? w.panel(i + 1) : '';
    if (model.interactive && model.interaction !== null) {
      const does = w.interactions[model.interaction] ?? model.interaction;
      out.push(`${prefix(panel.campos.titulo)}${w.readerCan}${does}${w.inThisFigure}`);
      return;
    }
    if (model.interactive) {
      const evaluated = evaluate();
      const lines: string[] = [];
      const own = model.variables.map((v) => state.variables.find((s) => s.nome === v.nome) ?? v);
      const head = prefix(evaluated.campos.titulo);
      const texts = own.map((v) => adaptNumbers(variableText(v, state.target, state.variables), row)).join('; ');
      if (texts !== '' || head !== '') lines.push(`${head}${texts}`.trim());
      for (const r of evaluated.readouts) lines.push(`${r.rotulo} = ${adaptNumbers(r.valor, row)}`);
      if (evaluated.remark !== null) lines.push(adaptDecimalMark(evaluated.remark, row));
      if (model.steps.length > 0) {
        const at = Math.min(state.steps[i] ?? 0, model.steps.length - 1);
        lines.push(w.stepLine(at + 1, model.steps.length, model.steps[at].frase));
      }
      const drawn = DRAWN_FIELDS.filter((f) => (evaluated.campos[f] ?? '').trim() !== '').map((f) => `${f}: ${evaluated.campos[f]}`);
      if (drawn.length > 0) lines.push(`${w.drawnNow}${drawn.join('; ')}`);
      if (lines.length > 0) out.push(lines.join('\n'));
      return;
    }
    if (!interactive || !Object.values(panel.campos).some((t) => t.includes('{'))) return;
    const evaluated = evaluate();
    const fields = Object.entries(evaluated.campos).map(([name, text]) => `${name}: ${text}`);
    out.push(`${prefix(evaluated.campos.titulo)}${fields.join('; ')}`);
  });
  return out.join('\n\n');
}
