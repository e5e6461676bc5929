// A panel's model: its variables, readouts, remarks, cuts and steps, read
// once from its fields.
import { COLOUR_WORDS as COLOURS, listItems, pairParts, quotedTexts, readFigureNumber, splitTop, topIndex } from './text';
import { WALK_LIST_CALLS, WALK_NUMBER_CALLS } from './walks';

export type Handling =
  | { kind: 'cursor' }
  | { kind: 'escolha' }
  | { kind: 'ponto'; x: string; y: string }
  | { kind: 'nome'; ponto: string }
  | { kind: 'livre'; ponto: string; par: string }
  | { kind: 'eixo'; eixo: 'x' | 'y' };

export interface FigureVariable {
  nome: string;
  rotulo: string;
  de: number;
  ate: number;
  passo: number;
  comeca: number;
  pega: Handling;
  opcoes: string[] | null;
  unidade: string;
  casas: number;
  sorteia: string | null;
  escondida: boolean;
}

export interface FigureReadout {
  rotulo: string;
  expressao: string;
  unidade: string;
  casas: number;
}

export interface FigureRemark {
  texto: string;
  condicao: string | null;
}

export interface FigureCut {
  campo: 'funcoes' | 'segmentos' | 'curvas' | 'parametricas';
  item: number;
  eixo: 'x' | 'y';
  expressao: string;
  cor: string;
  rotula: 'x' | 'y' | 'xy' | null;
}

export type StepAction =
  | { kind: 'mostra'; item: string }
  | { kind: 'poe'; nome: string; expressao: string }
  | { kind: 'anima'; nome: string; de: string; ate: string }
  | { kind: 'espera'; condicao: string; feito: string }
  | { kind: 'pede'; expressao: string; feito: string };

export interface FigureStep {
  frase: string;
  acoes: StepAction[];
}

export const INTERACTIONS: Readonly<Record<string, readonly string[]>> = {
  relacao: ['liga', 'escolhe'],
  tabela: ['escolhe linha', 'escolhe casa'],
  'diagrama-de-pontos': ['edita'],
  desenho: ['traça caminho', 'escolhe 3 pontos', 'escolhe 4 pontos'],
};

export interface PanelModel {
  kind: string;
  variables: FigureVariable[];
  interaction: string | null;
  readouts: FigureReadout[];
  remarks: FigureRemark[];
  cuts: FigureCut[];
  steps: FigureStep[];
  interactive: boolean;
}

// Fields of the language itself, never drawn.
export const LANGUAGE_FIELDS: readonly string[] = ['varia', 'mostra', 'diz', 'cortes', 'passos'];

const RESERVED_NAMES: ReadonlySet<string> = new Set([
  'e', 'π', 'pi', 'sen', 'cos', 'tg', 'tan', 'ln', 'log', 'exp', 'arcsen', 'arccos', 'arctg',
  'escolhe', 'min', 'max', 'arredonda', 'comb', 'abaixo', 'acima', ...WALK_NUMBER_CALLS, ...WALK_LIST_CALLS,
]);
const NAME = /^[A-Za-z\u00C0-\u024F\u0370-\u03FF][A-Za-z0-9_]*$/;

export function allowedName(name: string): boolean {
  return NAME.test(name) && !RESERVED_NAMES.has(name) && !/^[fs]\d+$/.test(name) && !/^cortes\d+$/.test(name);
}

const DEFAULT_DRAW_LABEL = 'Sortear';

function variable_item(item: string): FigureVariable | null {
  const parts = splitTop(item, ', ').map((p) => p.trim()).filter((p) => p !== '');
  if (parts.length === 0) return null;
  const head = parts[0];
  let variable: FigureVariable;
  const range = /^(\S+)\s+de\s+(.+?)\s+a\s+(.+)$/.exec(head);
  const choice = /^(\S+)\s+entre(?:\s+(.*))?$/.exec(head);
  const later = parts.slice(1);
  if (choice !== null) {
    if (!allowedName(choice[1])) return null;
    const options = [...quotedTexts(choice[2] ?? '')];
    const rest: string[] = [];
    for (const part of later) {
      if (/^«[^»]*»$/.test(part)) options.push(part.slice(1, -1));
      else rest.push(part);
    }
    later.splice(0, later.length, ...rest);
    variable = {
      nome: choice[1], rotulo: choice[1], de: 1, ate: Math.max(2, options.length), passo: 1, comeca: 1,
      pega: { kind: 'escolha' }, opcoes: options, unidade: '', casas: 0, sorteia: null, escondida: false,
    };
  } else if (range !== null) {
    if (!allowedName(range[1])) return null;
    const a = readFigureNumber(range[2]);
    const b = readFigureNumber(range[3]);
    if (a === null || b === null || !(a < b)) return null;
    variable = {
      nome: range[1], rotulo: range[1], de: a, ate: b, passo: (b - a) / 100, comeca: a,
      pega: { kind: 'cursor' }, opcoes: null, unidade: '', casas: 2, sorteia: null, escondida: false,
    };
  } else return null;

  for (const part of later) {
    let m: RegExpExecArray | null;
    if ((m = /^passo\s+(.+)$/.exec(part))) {
      const step = readFigureNumber(m[1]);
      if (step !== null && step > 0) variable.passo = step;
    } else if ((m = /^começa em\s+(.+)$/.exec(part))) {
      const quoted = /^«([^»]*)»$/.exec(m[1].trim());
      if (quoted !== null) {
        const at = variable.opcoes?.indexOf(quoted[1]) ?? -1;
        if (at >= 0) variable.comeca = at + 1;
      } else {
        const start = readFigureNumber(m[1]);
        if (start !== null) variable.comeca = start;
      }
    } else if ((m = /^(?:chama-se\s+)?«([^»]*)»$/.exec(part))) {
      variable.rotulo = m[1];
    } else if ((m = /^em\s+(.+)$/.exec(part))) {
      variable.unidade = m[1].trim();
    } else if ((m = /^casas\s+(\d)$/.exec(part))) {
      variable.casas = Number(m[1]);
    } else if ((m = /^leva um ponto pela curva(?:\s+(\d+))?$/.exec(part))) {
      const n = m[1] ?? '1';
      variable.pega = { kind: 'ponto', x: variable.nome, y: `f${n}(${variable.nome})` };
    } else if ((m = /^arrasta\s+\((.*)\)$/.exec(part))) {
      const pair = pairParts(m[1]);
      if (pair !== null && topIndex(pair.y, ',') < 0) variable.pega = { kind: 'ponto', x: pair.x, y: pair.y };
    } else if ((m = /^arrasta\s+(\S+)\s+com\s+(\S+)$/.exec(part))) {
      variable.pega = { kind: 'livre', ponto: m[1], par: m[2] };
    } else if ((m = /^arrasta\s+(\S+)$/.exec(part))) {
      variable.pega = { kind: 'nome', ponto: m[1] };
    } else if ((m = /^no eixo\s+([xy])$/.exec(part))) {
      variable.pega = { kind: 'eixo', eixo: m[1] as 'x' | 'y' };
    } else if (part === 'num cursor') {
      variable.pega = { kind: 'cursor' };
    } else if ((m = /^sorteia(?:\s+«([^»]*)»)?$/.exec(part))) {
      variable.sorteia = m[1] ?? DEFAULT_DRAW_LABEL;
    } else if (part === 'escondida') {
      variable.escondida = true;
    }
  }
  return variable;
}

export function parseVariables(text: string | undefined): FigureVariable[] {
  const variables: FigureVariable[] = [];
  for (const item of listItems(text)) {
    const v = variable_item(item);
    if (v !== null && !variables.some((known) => known.nome === v.nome)) variables.push(v);
  }
  return variables;
}

function readout_item(item: string): FigureReadout | null {
  const eq = item.indexOf(' = ');
  if (eq <= 0) return null;
  const rotulo = item.slice(0, eq).trim();
  const parts = splitTop(item.slice(eq + 3), ', ').map((p) => p.trim());
  let expressao = parts[0] ?? '';
  let unidade = '';
  const unitAt = expressao.lastIndexOf(' em ');
  if (unitAt >= 0) {
    const unit = expressao.slice(unitAt + 4).trim();
    if (/^\S+$/.test(unit)) {
      unidade = unit;
      expressao = expressao.slice(0, unitAt).trim();
    }
  }
  let casas = 2;
  for (const part of parts.slice(1)) {
    const m = /^casas\s+(\d)$/.exec(part);
    if (m) casas = Number(m[1]);
  }
  if (expressao === '') return null;
  return { rotulo, expressao, unidade, casas };
}

function remark_item(item: string): FigureRemark | null {
  const m = /^«([^»]*)»(?:\s+se\s+(.+))?$/s.exec(item);
  if (m === null) return null;
  return { texto: m[1], condicao: m[2]?.trim() ?? null };
}

const CUT = /^(funcoes|segmentos|curvas|parametricas)\s+(\d+)\s+com\s+([xy])\s*=\s*(.+?)(?:\s+\|\s+(.*)|\s+\|)?$/;

function cut_item(item: string): FigureCut | null {
  const m = CUT.exec(item);
  if (m === null) return null;
  const options = (m[5] ?? '').split(/\s+/).filter((w) => w !== '');
  let cor = 'vermelho';
  let rotula: FigureCut['rotula'] = null;
  for (let i = 0; i < options.length; i += 1) {
    if (options[i] === 'rotula' && ['x', 'y', 'xy'].includes(options[i + 1])) rotula = options[i + 1] as FigureCut['rotula'];
  }
  const colour = options.find((o) => o in COLOURS);
  if (colour) cor = COLOURS[colour];
  return { campo: m[1] as FigureCut['campo'], item: Number(m[2]), eixo: m[3] as 'x' | 'y', expressao: m[4].trim(), cor, rotula };
}


function step_item(item: string): FigureStep | null {
  const m = /^«([^»]*)»\s*,?\s*(.*)$/s.exec(item);
  if (m === null) return null;
  const pieces = splitTop(m[2], ', ').map((p) => p.trim()).filter((p) => p !== '');
  // "mostra casa R, C" names a cell: its column is the next piece.
  const actionsText: string[] = [];
  for (const piece of pieces) {
    const last = actionsText[actionsText.length - 1];
    if (last !== undefined && /^mostra casa \d+$/.test(last) && /^\d+$/.test(piece)) actionsText[actionsText.length - 1] = `${last}, ${piece}`;
    else actionsText.push(piece);
  }
  const acoes: StepAction[] = [];
  for (const text of actionsText) {
    let a: RegExpExecArray | null;
    if ((a = /^mostra\s+(.+)$/.exec(text))) acoes.push({ kind: 'mostra', item: a[1].trim() });
    else if ((a = /^põe\s+(\S+)\s+em\s+(.+)$/.exec(text))) acoes.push({ kind: 'poe', nome: a[1], expressao: a[2].trim() });
    else if ((a = /^anima\s+(\S+)\s+de\s+(\S+)\s+a\s+(\S+)$/.exec(text))) acoes.push({ kind: 'anima', nome: a[1], de: a[2], ate: a[3] });
    else if ((a = /^espera\s+(.+?)\s*«([^»]*)»$/.exec(text))) acoes.push({ kind: 'espera', condicao: a[1].trim(), feito: a[2] });
    else if ((a = /^pede\s+(.+?)\s*«([^»]*)»$/.exec(text))) acoes.push({ kind: 'pede', expressao: a[1].trim(), feito: a[2] });
  }
  return { frase: m[1], acoes };
}

function parsed<T>(text: string | undefined, read: (item: string) => T | null): T[] {
  return listItems(text)
    .map(read)
    .filter((v): v is T => v !== null);
}

export function parsePanelModel(kind: string, fields: Readonly<Record<string, string>>): PanelModel {
  const varia = fields.varia?.trim();
  const interaction = varia !== undefined && (INTERACTIONS[kind] ?? []).includes(varia) ? varia : null;
  return {
    kind,
    variables: interaction === null ? parseVariables(fields.varia) : [],
    interaction,
    readouts: parsed(fields.mostra, readout_item),
    remarks: parsed(fields.diz, remark_item),
    cuts: kind === 'grafico' ? parsed(fields.cortes, cut_item) : [],
    steps: parsed(fields.passos, step_item),
    interactive: fields.varia !== undefined || fields.passos !== undefined,
  };
}

// The start values of a set of variables.
export function startValues(variables: readonly FigureVariable[]): Record<string, number> {
  return Object.fromEntries(variables.map((v) => [v.nome, v.comeca]));
}

// The variables of a figure: the union over its interactive panels in panel
// order, the first declaration of a name owning it.
export function figureVariables(models: readonly PanelModel[]): FigureVariable[] {
  const all: FigureVariable[] = [];
  for (const model of models) {
    if (!model.interactive) continue;
    for (const v of model.variables) if (!all.some((known) => known.nome === v.nome)) all.push(v);
  }
  return all;
}

// The options of the choice variables, by name.
export function choiceOptions(variables: readonly FigureVariable[]): Record<string, string[]> {
  return Object.fromEntries(variables.filter((v) => v.opcoes !== null).map((v) => [v.nome, v.opcoes!]));
}
