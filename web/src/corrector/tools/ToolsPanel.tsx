// The tools panel: a calculator, or a tool opened with the data a passage of
// a book presets. It stands beside the page at the width the student last
// gave it (a column of the screen's own, or at the window's right edge); on
// a narrow window it covers the page, with a way back.
import { useEffect, useId, useRef, useState, type FormEvent } from 'react';
import words from '../../texts/corrector-words';
import { KEYS, TOOLS_WIDTH, readToolsWidth, writeLocal } from '../../storage/disk';
import { PanelDivider } from '../../frame/PanelDivider';
import { BookFormula } from '../../math/MathText';
import { rationalLatex, rationalText, type Rational } from '../../notebook/rational';
import { DataFigure } from '../figures/drawings/DataFigure';
import { lessonPictures } from '../figures/lesson';
import type { ToolPreset } from '../library/model';
import { useShell } from '../shell';
import { calculate, type Calculated } from './calculate';
import { dataSummary, hasFit, runTrials, type ColumnSummary, type Root } from './tool-run';
import './tools.css';

// What the panel was opened with: a preset, or the bare calculator.
export interface ToolOpening {
  preset: ToolPreset | null;
}

export type ToolKind = ToolPreset['tipo'];

const kindOf = (opening: ToolOpening): ToolKind => opening.preset?.tipo ?? 'calcular';

export interface ToolsPanelProps {
  opening: ToolOpening;
  onClose(): void;
  // Stands as a column of the screen's own layout, not at the window's edge.
  column?: boolean;
  // Told the width the panel takes beside the page (none while it covers
  // it), so that the page can make room for it.
  onRoom?(width: number | null): void;
}

export function ToolsPanel({ opening, onClose, column = false, onRoom }: ToolsPanelProps) {
  const shell = useShell();
  const w = words.toolsWords;
  const [width, setWidth] = useState(readToolsWidth);
  const panel = useRef<HTMLElement>(null);
  const titleId = useId();
  const covers = !shell.wide;
  const kind = kindOf(opening);

  useEffect(() => {
    onRoom?.(covers ? null : width);
  }, [onRoom, covers, width]);
  useEffect(() => () => onRoom?.(null), [onRoom]);

  // The panel takes the focus when it opens, and gives it back on closing.
  useEffect(() => {
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const first = panel.current?.querySelector<HTMLElement>('input, [data-tool-title]');
    first?.focus();
    return () => before?.focus?.();
  }, [opening]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape' && !document.querySelector('[role="alertdialog"], .dialog-content')) onClose();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [onClose]);

  return (
    <aside
      ref={panel}
      className={`tl-panel ${covers ? 'tl-cover' : column ? 'tl-beside tl-column' : 'tl-beside'}`}
      style={covers ? undefined : { width }}
      aria-labelledby={titleId}
      data-tools-panel={kind}
    >
      {covers ? null : (
        <PanelDivider
          side="companion"
          label={w.width}
          value={width}
          min={TOOLS_WIDTH.min}
          max={TOOLS_WIDTH.max}
          onChange={setWidth}
          onCommit={(value) => writeLocal(KEYS.toolsWidth, String(Math.round(value)))}
        />
      )}
      <div className="tl-top">
        {covers ? (
          <button type="button" className="tl-back" onClick={onClose}>
            <span aria-hidden="true">← </span>
            {w.backToPage}
          </button>
        ) : null}
        <span className="tl-eyebrow">{w.tools}</span>
        <button type="button" className="tl-close" aria-label={w.close} onClick={onClose}>
          <span aria-hidden="true">×</span>
        </button>
      </div>
      <h2 id={titleId} className="tl-title" tabIndex={-1} data-tool-title="">
        {w.titles[kind]}
      </h2>
      <ToolBody key={JSON.stringify(opening.preset)} preset={opening.preset} />
    </aside>
  );
}

function ToolBody({ preset }: { preset: ToolPreset | null }) {
  if (preset === null) return <Calculator expression="" />;
  switch (preset.tipo) {
    case 'calcular':
      return <Calculator expression={preset.expressao} />;
    case 'grafico':
      return <GraphTool funcoes={preset.funcoes} windows={preset.janelas ?? (preset.janela ? [preset.janela] : [])} />;
    case 'dados':
      return <DataTool preset={preset} />;
    case 'ajustar':
      return <FitTool preset={preset} />;
    case 'simular':
      return <TrialsTool preset={preset} />;
    default:
      return null;
  }
}

function Calculator({ expression }: { expression: string }) {
  const { invoke } = useShell();
  const w = words.toolsWords;
  const [text, setText] = useState(expression);
  const [result, setResult] = useState<Calculated | null>(null);
  const [busy, setBusy] = useState(false);
  const asked = useRef(0);
  const run = async (written: string) => {
    const ask = (asked.current += 1);
    setBusy(true);
    const answer = await calculate(invoke, written);
    if (ask !== asked.current) return;
    setResult(answer);
    setBusy(false);
  };
  // A preset calculation is worked at once.
  useEffect(() => {
    if (expression.trim() !== '') void run(expression);
    // Only for the calculation the panel opened with.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  const submit = (event: FormEvent) => {
    event.preventDefault();
    void run(text);
  };
  return (
    <form className="tl-calculator" onSubmit={submit}>
      <label className="tl-field">
        <span>{w.calculation}</span>
        <input value={text} onChange={(event) => setText(event.target.value)} autoComplete="off" spellCheck={false} inputMode="text" />
      </label>
      <button type="submit" className="tl-button">
        {w.calculate}
      </button>
      <p className="tl-result" role="status" data-result={busy ? 'busy' : (result?.kind ?? '')}>
        {busy ? w.calculating : result === null ? '' : <ResultText result={result} />}
      </p>
    </form>
  );
}

function ResultText({ result }: { result: Calculated }) {
  const w = words.toolsWords;
  switch (result.kind) {
    case 'exact':
      return <>{`${w.exactly}: ${result.value}`}</>;
    case 'exactForm':
      return (
        <span data-exact-form={result.latex}>
          {`${w.exactly}: `}
          <BookFormula latex={result.latex} />
        </span>
      );
    case 'real':
      return <>{`${w.about}: ${result.value}`}</>;
    case 'solution':
      return (
        <span data-solution={result.value}>
          {`${w.solution}: `}
          <BookFormula latex={`x = ${result.value}`} />
        </span>
      );
    case 'unsolved':
      return <>{w.unsolved}</>;
    default:
      return <>{w.unread}</>;
  }
}

const shownNumber = (value: number) => String(value).replace('-', '−');

function GraphTool({ funcoes, windows }: { funcoes: string[]; windows: { xmin: number; xmax: number }[] }) {
  const w = words.toolsWords;
  const [at, setAt] = useState(0);
  const window = windows[at];
  const campos: Record<string, string> = { funcao: funcoes.join(', ') };
  if (window !== undefined) Object.assign(campos, { de: String(window.xmin), ate: String(window.xmax) });
  const drawable = lessonPictures('grafico', campos) !== null;
  return (
    <div className="tl-graph">
      <h3 className="tl-subtitle">{w.functions}</h3>
      <ul className="tl-functions">
        {funcoes.map((f) => (
          <li key={f}>{`y = ${f}`}</li>
        ))}
      </ul>
      {windows.length > 1 ? (
        <div className="tl-windows" role="radiogroup" aria-label={w.windows}>
          {windows.map((one, index) => (
            <button key={index} type="button" role="radio" aria-checked={index === at} className="tl-chip" onClick={() => setAt(index)}>
              {w.window(shownNumber(one.xmin), shownNumber(one.xmax))}
            </button>
          ))}
        </div>
      ) : window !== undefined ? (
        <p className="tl-line">{w.window(shownNumber(window.xmin), shownNumber(window.xmax))}</p>
      ) : null}
      {drawable ? (
        <div className="tl-figure" data-graph="">
          <DataFigure kind="grafico" campos={campos} />
        </div>
      ) : (
        <p className="tl-note">{w.noGraph}</p>
      )}
    </div>
  );
}

function ValuesTable({ x, second, secondName }: { x: number[]; second: number[]; secondName: string }) {
  const w = words.toolsWords;
  return (
    <table className="tl-table" data-values="">
      <caption>{w.table}</caption>
      <thead>
        <tr>
          <th scope="col">x</th>
          {second.length > 0 ? <th scope="col">{secondName}</th> : null}
        </tr>
      </thead>
      <tbody>
        {x.map((value, at) => (
          <tr key={at}>
            <td>{shownNumber(value)}</td>
            {second.length > 0 ? <td>{second[at] === undefined ? '' : shownNumber(second[at])}</td> : null}
          </tr>
        ))}
      </tbody>
    </table>
  );
}

// What an engine answered the panel: nothing yet while it works.
function useAnswer<T>(ask: () => Promise<T>): { busy: true } | { busy: false; value: T } {
  const [answer, setAnswer] = useState<{ busy: true } | { busy: false; value: T }>({ busy: true });
  useEffect(() => {
    let live = true;
    void ask().then((value) => {
      if (live) setAnswer({ busy: false, value });
    });
    return () => {
      live = false;
    };
    // Asked once for the preset the body was opened with.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  return answer;
}

function Exact({ value }: { value: Rational | null }) {
  if (value === null) return <span>—</span>;
  return (
    <span data-value={rationalText(value)}>
      <BookFormula latex={rationalLatex(value)} />
    </span>
  );
}

// A square root exact where it is, else the root of its exact value with
// its decimal.
function RootValue({ value }: { value: Root | null }) {
  if (value === null) return <span>—</span>;
  if ('exact' in value) return <Exact value={value.exact} />;
  const near = value.approximate === null ? '' : ` \\approx ${Number(value.approximate.toPrecision(4))}`;
  return (
    <span data-value={`sqrt(${rationalText(value.radicand)})`}>
      <BookFormula latex={`\\sqrt{${rationalLatex(value.radicand)}}${near}`} />
    </span>
  );
}

const SHOWN_STATISTICS = ['n', 'mean', 'median', 'minimum', 'maximum', 'standardDeviationN', 'standardDeviationSample'] as const;

function SummaryList({ summary, titled }: { summary: ColumnSummary; titled: boolean }) {
  const w = words.toolsWords;
  return (
    <section className="tl-summary" aria-label={titled ? w.summaryOf(summary.name) : w.summary} data-summary={summary.name}>
      <h3 className="tl-subtitle">{titled ? w.summaryOf(summary.name) : w.summary}</h3>
      <dl>
        {SHOWN_STATISTICS.map((key) => (
          <div key={key} className="tl-statistic" data-stat={key}>
            <dt>{w.statistics[key]}</dt>
            <dd>
              {key === 'n' ? (
                <span data-value={String(summary.n)}>{summary.n}</span>
              ) : key === 'standardDeviationN' || key === 'standardDeviationSample' ? (
                <RootValue value={summary[key]} />
              ) : (
                <Exact value={summary[key]} />
              )}
            </dd>
          </div>
        ))}
      </dl>
    </section>
  );
}

function Working() {
  return (
    <p className="tl-result" role="status" data-result="busy">
      {words.toolsWords.calculating}
    </p>
  );
}

function DataTool({ preset }: { preset: Extract<ToolPreset, { tipo: 'dados' }> }) {
  const { invoke } = useShell();
  const w = words.toolsWords;
  const answer = useAnswer(() => dataSummary(invoke, preset));
  const summaries = answer.busy ? [] : (answer.value ?? []);
  const frequencies = preset.f !== undefined;
  return (
    <div className="tl-data">
      {answer.busy ? (
        <Working />
      ) : summaries.length === 0 ? (
        <p className="tl-note" data-tool-note="">
          {w.summaryFailed}
        </p>
      ) : (
        summaries.map((summary) => <SummaryList key={summary.name} summary={summary} titled={summaries.length > 1} />)
      )}
      <ValuesTable x={preset.x} second={preset.f ?? preset.y ?? []} secondName={frequencies ? w.frequency : 'y'} />
    </div>
  );
}

function FitTool({ preset }: { preset: Extract<ToolPreset, { tipo: 'ajustar' }> }) {
  const { invoke } = useShell();
  const w = words.toolsWords;
  const answer = useAnswer(() => hasFit(invoke, preset));
  return (
    <div className="tl-data">
      {answer.busy ? (
        <Working />
      ) : answer.value ? null : (
        // Where the data engine fits no model the note says so, and the
        // points are shown as the book gives them.
        <p className="tl-note" data-tool-note="">
          {w.noFit}
        </p>
      )}
      {preset.modelo ? <p className="tl-line">{w.model(preset.modelo)}</p> : null}
      <ValuesTable x={preset.x} second={preset.y} secondName="y" />
    </div>
  );
}

function TrialsTool({ preset }: { preset: Extract<ToolPreset, { tipo: 'simular' }> }) {
  const { invoke } = useShell();
  const w = words.toolsWords;
  const answer = useAnswer(() => runTrials(invoke, preset));
  const given = Object.entries(preset.parametros).map(([name, value]) => `${name} ${typeof value === 'string' ? value : JSON.stringify(value)}`);
  const coin = preset.experiencia === 'moeda';
  return (
    <div className="tl-trials">
      <dl className="tl-experiment">
        <dt>{w.experiment}</dt>
        <dd>{[preset.experiencia, ...given, ...(preset.vezes !== undefined ? [w.times(preset.vezes)] : [])].join(' · ')}</dd>
      </dl>
      {answer.busy ? (
        <Working />
      ) : answer.value === null ? (
        <p className="tl-note" data-tool-note="">
          {w.trialsFailed}
        </p>
      ) : (
        <>
          {answer.value.completed < answer.value.vezes ? <p className="tl-note">{w.stoppedAfter(answer.value.completed, answer.value.vezes)}</p> : null}
          <table className="tl-table" data-trials={answer.value.completed}>
            <caption>{w.trialsOf(answer.value.completed)}</caption>
            <thead>
              <tr>
                <th scope="col">{w.face}</th>
                <th scope="col">{w.count}</th>
                <th scope="col">{w.relativeFrequency}</th>
              </tr>
            </thead>
            <tbody>
              {answer.value.faces.map((face) => (
                <tr key={face.face} data-face={face.face}>
                  <th scope="row">{coin ? (w.coinFaces[face.face] ?? face.face) : face.face}</th>
                  <td data-count={face.count}>{face.count}</td>
                  <td>
                    <Exact value={face.frequency} />
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </>
      )}
    </div>
  );
}

// The presets offered under a block of a book, each a button that opens its
// tool in the panel.
export function ToolPresetRow({ presets, onOpen }: { presets: ToolPreset[]; onOpen(preset: ToolPreset): void }) {
  const w = words.toolsWords;
  if (presets.length === 0) return null;
  return (
    <div className="tl-presets" role="group" aria-label={w.presetsLabel}>
      {presets.map((preset) => (
        <button key={JSON.stringify(preset)} type="button" className="tl-chip" data-preset={preset.tipo} onClick={() => onOpen(preset)}>
          {presetLabel(preset)}
        </button>
      ))}
    </div>
  );
}

function presetLabel(preset: ToolPreset): string {
  const w = words.toolsWords;
  const action = w.presets[preset.tipo];
  switch (preset.tipo) {
    case 'calcular':
      return `${action}: ${preset.expressao}`;
    case 'grafico':
      return `${action}: ${preset.funcoes.map((f) => `y = ${f}`).join(', ')}`;
    default:
      return action;
  }
}
