// A figure that moves: sliders, buttons, draw buttons and handles set its
// shared values; steps play like a short film or wait for the student.
import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore, type KeyboardEvent } from 'react';
import words from '../../../texts/corrector-words';
import { currentNotation } from '../../../notation';
import type { FigurePanel } from '../../library/model';
import { DataFigure } from '../drawings/DataFigure';
import type { Box } from '../drawings/drawing';
import type { HandleKey } from '../drawings/handles';
import { InlineText } from '../inline-text';
import {
  choiceOptions,
  drawingPoints,
  evaluatePanel,
  figureCondition,
  figureValue,
  panelFunctions,
  type EvaluatedPanel,
  type FigureVariable,
  type PanelModel,
  type Point,
} from '../language';
import { nearestValue, steppedValue, KEY_MOTION_MS, type Position } from './handles';
import {
  ANIMATE_MS,
  answerMatches,
  MAX_STEP_TICKS,
  NEXT_AFTER_ANSWER_MS,
  playLabel,
  SET_MOTION_MS,
  SPEEDS,
  STEP_PAUSE_MS,
  stepPause,
  taskOf,
} from './steps';
import { adaptDecimalMark, adaptNumbers, figureDrawingText, figureStateText, variableText, variableValueText } from './texts';
import { snapValue, SharedFigureValues } from './values';

const HANDLED: ReadonlySet<string> = new Set(['ponto', 'eixo', 'nome', 'livre']);
const MANY_CHOICES = 5;

// The handle's position as a function of its own value, the other values
// held: a point on a curve reads the panel's function directly.
export function handlePosition(
  kind: string,
  campos: Readonly<Record<string, string>>,
  variable: FigureVariable,
  values: Readonly<Record<string, number>>,
  functions: EvaluatedPanel['functions'],
): Position | null {
  const pega = variable.pega;
  const name = variable.nome;
  if (pega.kind === 'ponto') {
    const word = new RegExp(`(?<![\\p{L}\\p{N}_])${name}(?![\\p{L}\\p{N}_(])`, 'u');
    const moves = kind === 'grafico' && [campos.funcoes, campos.funcao, campos.segmentos].some((t) => t !== undefined && word.test(t));
    const onCurve = /^f(\d+)\((\S+)\)$/.exec(pega.y.replace(/\s+/g, ''));
    if (!moves && pega.x === name && onCurve !== null && onCurve[2] === name) {
      const fn = functions[`f${onCurve[1]}`];
      if (fn === undefined) return () => null;
      return (t) => {
        const y = fn(t);
        return y === null ? null : { x: t, y };
      };
    }
    return (t) => {
      const at = { ...values, [name]: t };
      const fns = moves ? panelFunctions(campos, at) : functions;
      const x = figureValue(pega.x, at, fns);
      const y = figureValue(pega.y, at, fns);
      return x === null || y === null ? null : { x, y };
    };
  }
  if (pega.kind === 'nome' && kind === 'desenho') {
    return (t) => drawingPoints(campos.pontos, campos.curvas, { ...values, [name]: t }).points.get(pega.ponto) ?? null;
  }
  return null;
}

// A drag moves one variable while the others stay: the positions at the
// search's evenly spaced samples are the same from one pointer move to the
// next, so they are kept while the other values and the fields are the same.
export interface PositionCache {
  key: string;
  fields: Readonly<Record<string, string>> | null;
  position: Position | null;
}

export const newPositionCache = (): PositionCache => ({ key: '', fields: null, position: null });

const MAX_KEPT_POSITIONS = 2000;

function kept_position(cache: PositionCache, campos: Readonly<Record<string, string>>, variable: FigureVariable, values: Readonly<Record<string, number>>, make: () => Position | null): Position | null {
  const key = `${variable.nome}|${Object.entries(values)
    .filter(([n]) => n !== variable.nome)
    .map(([n, v]) => `${n}=${v}`)
    .join(',')}`;
  if (cache.fields === campos && cache.key === key) return cache.position;
  const position = make();
  const kept = new Map<number, Point | null>();
  cache.key = key;
  cache.fields = campos;
  cache.position =
    position === null
      ? null
      : (t) => {
          const known = kept.get(t);
          if (known !== undefined) return known;
          const p = position(t);
          if (kept.size >= MAX_KEPT_POSITIONS) kept.clear();
          kept.set(t, p);
          return p;
        };
  return cache.position;
}

// Where a pointer on a handle sets the values.
export function draggedValues(
  kind: string,
  campos: Readonly<Record<string, string>>,
  store: SharedFigureValues,
  variable: FigureVariable,
  pointer: Point,
  functions: EvaluatedPanel['functions'],
  cache: PositionCache = newPositionCache(),
): Record<string, number> | null {
  const pega = variable.pega;
  if (pega.kind === 'eixo') return { [variable.nome]: snapValue(variable, pega.eixo === 'x' ? pointer.x : pointer.y) };
  if (pega.kind === 'livre') {
    const pair = store.variable(pega.par);
    const out: Record<string, number> = { [variable.nome]: snapValue(variable, pointer.x) };
    if (pair !== undefined) out[pair.nome] = snapValue(pair, pointer.y);
    return out;
  }
  const position = kept_position(cache, campos, variable, store.shown, () => handlePosition(kind, campos, variable, store.shown, functions));
  if (position === null) return null;
  const v = nearestValue(variable, position, pointer);
  return v === null ? null : { [variable.nome]: v };
}

interface PanelState {
  step: number;
  done: ReadonlySet<number>;
  playing: boolean;
  speed: number;
  typed: string;
  failed: boolean;
}

const KEY_STEPS: Record<string, HandleKey> = {
  ArrowRight: 1, ArrowUp: 1, ArrowLeft: -1, ArrowDown: -1, PageUp: 10, PageDown: -10, Home: 'inicio', End: 'fim',
};

function random_grid_value(variable: FigureVariable): number {
  if (variable.opcoes !== null) return 1 + Math.floor(Math.random() * Math.max(1, variable.opcoes.length));
  const k = Math.floor(Math.random() * (Math.round((variable.ate - variable.de) / variable.passo) + 1));
  return snapValue(variable, variable.de + k * variable.passo);
}

function Controls({ store, names, onStep }: { store: SharedFigureValues; names: readonly string[]; onStep: (name: string, steps: HandleKey) => void }) {
  const w = words.figureWords;
  const row = currentNotation();
  const owned = names.map((n) => store.variable(n)).filter((v): v is FigureVariable => v !== undefined);
  const shown = owned.filter((v) => !v.escondida || v.sorteia !== null);
  if (shown.length === 0) return null;
  const keys = (name: string) => (e: KeyboardEvent) => {
    const step = KEY_STEPS[e.key];
    if (step === undefined) return;
    e.preventDefault();
    onStep(name, step);
  };
  const draw = (v: FigureVariable) => store.set({ [v.nome]: random_grid_value(v) }, 0);
  return (
    <div className="cx-figure-controls">
      {shown.map((v) => {
        if (v.escondida) return null;
        const value = store.shown[v.nome] ?? v.comeca;
        const text = adaptNumbers(variableValueText(v, store.shown), row);
        const options = v.opcoes;
        if (options !== null && options.length <= MANY_CHOICES) {
          return (
            <div key={v.nome} className="cx-figure-control" role="group" aria-label={v.rotulo} data-control={v.nome}>
              <span className="cx-figure-control-label">{v.rotulo}</span>
              {options.map((o, i) => (
                <button key={i} type="button" aria-pressed={Math.round(value) === i + 1} onClick={() => store.set({ [v.nome]: i + 1 }, 0)}>
                  {o}
                </button>
              ))}
            </div>
          );
        }
        if (options !== null || v.pega.kind === 'cursor' || !HANDLED.has(v.pega.kind)) {
          const [min, max, step] = options !== null ? [1, options.length, 1] : [v.de, v.ate, v.passo];
          return (
            <label key={v.nome} className="cx-figure-control" data-control={v.nome}>
              <span className="cx-figure-control-label">{v.rotulo}</span>
              <input
                type="range"
                min={min}
                max={max}
                step={step}
                value={value}
                aria-valuetext={text}
                onChange={(e) => store.set({ [v.nome]: snapValue(v, Number(e.target.value)) }, 0)}
                onKeyDown={keys(v.nome)}
              />
              <output>{text}</output>
            </label>
          );
        }
        return (
          <div key={v.nome} className="cx-figure-control" data-control={v.nome}>
            <button type="button" aria-label={w.less(v.rotulo)} onClick={() => onStep(v.nome, -1)}>
              −
            </button>
            <span>{adaptNumbers(variableText(v, store.shown, store.variables), row)}</span>
            <button type="button" aria-label={w.more(v.rotulo)} onClick={() => onStep(v.nome, 1)}>
              +
            </button>
          </div>
        );
      })}
      {shown
        .filter((v) => v.sorteia !== null)
        .map((v) => (
          <button key={`draw-${v.nome}`} type="button" className="cx-figure-draw" data-draw={v.nome} onClick={() => draw(v)}>
            {v.sorteia}
          </button>
        ))}
    </div>
  );
}

export interface InteractivePanelProps {
  kind: string;
  campos: Readonly<Record<string, string>>;
  model: PanelModel;
  store: SharedFigureValues;
  index: number;
  frame?: Box;
}

export function InteractivePanel({ kind, campos, model, store, index, frame }: InteractivePanelProps) {
  const w = words.figureWords;
  const row = currentNotation();
  const version = useSyncExternalStore(store.subscribe, store.snapshot, store.snapshot);
  const choices = useMemo(() => choiceOptions(store.variables), [store]);
  const [state, setState] = useState<PanelState>({ step: 0, done: new Set(), playing: false, speed: 1, typed: '', failed: false });
  const live = useRef(state);
  live.current = state;
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());
  const later = useCallback((ms: number, run: () => void) => {
    const id = setTimeout(() => {
      timers.current.delete(id);
      run();
    }, ms);
    timers.current.add(id);
    return id;
  }, []);
  useEffect(() => {
    const pending = timers.current;
    return () => pending.forEach(clearTimeout);
  }, []);

  const evaluated = useMemo(
    () => evaluatePanel(kind, campos, model, store.shown, state.step, choices),
    // The store's version stands for its values.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [kind, campos, model, version, state.step, choices],
  );
  const steps = model.steps;
  const count = steps.length;

  // Entering a step: its "põe" and "anima" move the figure, in motion when
  // played or stepped to, at once otherwise.
  const enter = useCallback(
    (k: number, animated: boolean) => {
      if (k < 0 || k >= count) return;
      setState((s) => ({ ...s, step: k, typed: '', failed: false }));
      store.set_step(index, k);
      const speed = live.current.speed;
      const functions = evaluatePanel(kind, campos, model, store.target, k, choices).functions;
      for (const action of steps[k].acoes) {
        const variable = action.kind === 'poe' || action.kind === 'anima' ? store.variable(action.nome) : undefined;
        if (variable === undefined) continue;
        if (action.kind === 'poe') {
          const v = figureValue(action.expressao, store.target, functions);
          if (v !== null) store.set({ [variable.nome]: snapValue(variable, v) }, animated ? SET_MOTION_MS / speed : 0);
        } else if (action.kind === 'anima') {
          const a = figureValue(action.de, store.target, functions);
          const b = figureValue(action.ate, store.target, functions);
          if (a === null || b === null) continue;
          if (!animated) {
            store.set({ [variable.nome]: b }, 0);
            continue;
          }
          store.set({ [variable.nome]: a }, 0);
          later(0, () => store.set({ [variable.nome]: b }, ANIMATE_MS / live.current.speed));
        }
      }
    },
    [count, store, index, kind, campos, model, choices, steps, later],
  );

  useEffect(() => {
    if (count > 0) enter(0, false);
    // Only when the panel is first shown.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const task = taskOf(steps[state.step]);
  const pending = task !== undefined && !state.done.has(state.step);

  // A waiting task is done once its condition holds.
  useEffect(() => {
    if (task?.kind !== 'espera' || state.done.has(state.step)) return;
    if (figureCondition(task.condicao, evaluated.values, evaluated.functions) === true) {
      setState((s) => ({ ...s, done: new Set(s.done).add(s.step) }));
    }
  }, [task, evaluated, state.step, state.done]);

  // Playing: the next step after a pause, none while a task waits.
  useEffect(() => {
    if (!state.playing || pending) return undefined;
    const last = state.step >= count - 1;
    const id = later(last ? STEP_PAUSE_MS / state.speed : stepPause(steps[state.step], state.speed), () => {
      if (last) setState((s) => ({ ...s, playing: false }));
      else enter(state.step + 1, true);
    });
    return () => {
      clearTimeout(id);
      timers.current.delete(id);
    };
  }, [state.playing, state.step, state.speed, pending, count, steps, enter, later]);

  const check = () => {
    if (task?.kind !== 'pede' || state.typed.trim() === '') return;
    const expected = figureValue(task.expressao, evaluated.values, evaluated.functions);
    if (!answerMatches(state.typed, expected)) {
      setState((s) => ({ ...s, failed: true }));
      return;
    }
    const at = state.step;
    setState((s) => ({ ...s, done: new Set(s.done).add(at), typed: '', failed: false }));
    if (at < count - 1) later(NEXT_AFTER_ANSWER_MS / state.speed, () => enter(at + 1, true));
  };

  // A handle announces its snapped value, also while it moves.
  const handles = evaluated.handles
    .filter((h) => HANDLED.has(h.variable.pega.kind) && !h.variable.escondida)
    .map((h) => ({ ...h, value: snapValue(h.variable, h.value) }));
  const texts = useMemo(
    () => Object.fromEntries(handles.map((h) => [h.variable.nome, adaptNumbers(variableText(h.variable, store.shown, store.variables), row)])),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [evaluated, row],
  );
  const positions = useRef(newPositionCache());
  const move = useCallback(
    (name: string, pointer: Point) => {
      const variable = store.variable(name);
      if (variable === undefined) return;
      const values = draggedValues(kind, campos, store, variable, pointer, evaluated.functions, positions.current);
      if (values !== null) store.set(values, 0);
    },
    [kind, campos, store, evaluated],
  );
  const stepValue = useCallback(
    (name: string, steps: HandleKey) => {
      const variable = store.variable(name);
      if (variable === undefined) return;
      const position = HANDLED.has(variable.pega.kind) ? handlePosition(kind, campos, variable, store.target, evaluated.functions) : null;
      const v = steppedValue(variable, store.target[name] ?? variable.comeca, steps, position ?? undefined);
      store.set({ [name]: v }, KEY_MOTION_MS);
    },
    [kind, campos, store, evaluated],
  );

  const drawsHandles = kind === 'grafico' || kind === 'desenho';
  const current = steps[state.step];
  const doneText = task !== undefined && state.done.has(state.step) ? task.feito : null;
  const label = playLabel(state.playing, state.step, count);
  const play = () => {
    if (state.playing) {
      setState((s) => ({ ...s, playing: false }));
      return;
    }
    if (state.step === count - 1) enter(0, true);
    setState((s) => ({ ...s, playing: true }));
  };
  const go = (k: number) => {
    setState((s) => ({ ...s, playing: false }));
    enter(k, true);
  };

  return (
    <div className="cx-figure-panel" data-panel-kind={kind} data-panel={index + 1}>
      <DataFigure
        kind={kind}
        campos={evaluated.campos}
        handles={drawsHandles ? handles : undefined}
        onMove={drawsHandles ? move : undefined}
        onKey={drawsHandles ? stepValue : undefined}
        texts={texts}
        frame={frame}
        interaction={model.interaction}
      />
      <Controls store={store} names={store.owners[index] ?? []} onStep={stepValue} />
      {evaluated.readouts.length > 0 && (
        <dl className="cx-figure-readouts" aria-live="polite">
          {evaluated.readouts.map((r, i) => (
            <div key={i} data-readout={i + 1}>
              <dt>
                <InlineText text={r.rotulo} />
              </dt>
              <dd>{adaptNumbers(r.valor, row)}</dd>
            </div>
          ))}
        </dl>
      )}
      {evaluated.remark !== null && (
        <p className="cx-figure-remark" aria-live="polite">
          <InlineText text={adaptDecimalMark(evaluated.remark, row)} />
        </p>
      )}
      {current !== undefined && (
        <div
          className={`cx-figure-steps${pending ? ' cx-figure-pending' : ''}`}
          data-figure-steps=""
          data-step={state.step + 1}
          data-pending={pending ? 'true' : 'false'}
          data-task={task?.kind ?? ''}
          title={pending ? w.tryIt : undefined}
        >
          {pending && <div className="cx-figure-try">{w.tryIt}</div>}
          <p className="cx-figure-step-text" aria-live="polite">
            <InlineText text={doneText ?? current.frase} />
          </p>
          {pending && task?.kind === 'pede' && (
            <form
              className="cx-figure-answer"
              onSubmit={(e) => {
                e.preventDefault();
                check();
              }}
            >
              <input
                type="text"
                inputMode="decimal"
                aria-label={w.yourNumber}
                placeholder={w.yourNumber}
                data-answer=""
                value={state.typed}
                onChange={(e) => {
                  const typed = e.target.value;
                  setState((s) => ({ ...s, typed, failed: false }));
                }}
              />
              <button type="submit" data-check="" disabled={state.typed.trim() === ''}>
                {w.check}
              </button>
              {state.failed && (
                <p className="cx-figure-not-yet" role="status">
                  {w.notYet}
                </p>
              )}
            </form>
          )}
          {count >= 2 && (
            <div className="cx-figure-player" role="group" aria-label={w.steps}>
              <button type="button" aria-label={w.previousStep} title={w.previousStep} disabled={state.step === 0} onClick={() => go(state.step - 1)}>
                ‹
              </button>
              {count <= MAX_STEP_TICKS && (
                <span className="cx-figure-ticks" aria-hidden="true">
                  {steps.map((_, i) => (
                    <span key={i} className="cx-figure-tick" data-done={state.done.has(i) ? 'true' : undefined} data-current={i === state.step ? 'true' : undefined} />
                  ))}
                </span>
              )}
              <button type="button" aria-label={w.nextStep} title={w.nextStep} disabled={state.step === count - 1} onClick={() => go(state.step + 1)}>
                ›
              </button>
              <span className="cx-figure-counter">{w.stepCounter(state.step + 1, count)}</span>
              <button type="button" className="cx-figure-play" data-play={label} onClick={play}>
                {w[label]}
              </button>
              <span className="cx-figure-speeds" role="group" aria-label={w.speed}>
                {SPEEDS.map((s) => (
                  <button key={s} type="button" aria-pressed={state.speed === s} onClick={() => setState((p) => ({ ...p, speed: s }))}>
                    {`${String(s).replace('.', row.decimal)}×`}
                  </button>
                ))}
              </span>
            </div>
          )}
        </div>
      )}
    </div>
  );
}

// A panel without variables or steps in an interactive figure: drawn from
// its fields, with any {…} filled from the shared values.
function StillPanel({ panel, model, store }: { panel: FigurePanel; model: PanelModel; store: SharedFigureValues }) {
  const version = useSyncExternalStore(store.subscribe, store.snapshot, store.snapshot);
  const braces = Object.values(panel.campos).some((t) => t.includes('{'));
  const choices = useMemo(() => choiceOptions(store.variables), [store]);
  const campos = useMemo(
    () => (braces ? evaluatePanel(panel.kind, panel.campos, model, store.shown, 0, choices).campos : panel.campos),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [panel, model, braces, version, choices],
  );
  return (
    <div className="cx-figure-panel" data-panel-kind={panel.kind}>
      <DataFigure kind={panel.kind} campos={campos} interaction={model.interaction} />
    </div>
  );
}

export interface FigureQuestion {
  como: string;
  legenda: string;
  desenho: string;
  agora: string;
}

export interface InteractiveFigureProps {
  // The panels as drawn (small ones already marked), their models and the
  // fixed frames of their drawings.
  panels: readonly FigurePanel[];
  models: readonly PanelModel[];
  frames: readonly (Box | undefined)[];
  como: string;
  caption: string;
  blockId: string;
  bookId: string;
  // Listening to "How to read": offered when the figure has voices.
  onListen?: () => void;
  listening?: boolean;
  // Asking about the figure as it stands now.
  onAsk?: (figure: FigureQuestion) => void;
}

export function InteractiveFigure({ panels, models, frames, como, caption, blockId, bookId, onListen, listening, onAsk }: InteractiveFigureProps) {
  const bw = words.bookFigureWords;
  const store = useMemo(() => new SharedFigureValues(models), [models]);
  useEffect(() => () => store.dispose(), [store]);
  const ask = () =>
    onAsk?.({
      como,
      legenda: caption,
      desenho: figureDrawingText(panels),
      agora: figureStateText(panels, { variables: store.variables, target: store.target, steps: store.steps }, undefined, undefined, models),
    });
  return (
    <figure className="cx-figure-block cx-figure-interactive" data-block={blockId} data-book={bookId} data-figure="interactive">
      {como !== '' && (
        <p className={`cx-figure-como${listening ? ' cx-figure-como-playing' : ''}`}>
          <span className="cx-figure-como-label">{bw.howToRead}</span> <InlineText text={como} />
          {onListen !== undefined && (
            <button type="button" className="cx-figure-listen" aria-label={listening ? undefined : bw.listenLabel} onClick={onListen}>
              {listening ? bw.stopListening : bw.listen}
            </button>
          )}
        </p>
      )}
      <div className="cx-figure-panels">
        {panels.map((p, i) =>
          models[i].interactive ? (
            <InteractivePanel key={i} kind={p.kind} campos={p.campos} model={models[i]} store={store} index={i} frame={frames[i]} />
          ) : (
            <StillPanel key={i} panel={p} model={models[i]} store={store} />
          ),
        )}
      </div>
      {onAsk !== undefined && (
        <button type="button" className="cx-figure-ask" onClick={ask}>
          {bw.ask}
        </button>
      )}
      {caption !== '' && (
        <figcaption>
          <InlineText text={caption} />
        </figcaption>
      )}
    </figure>
  );
}
