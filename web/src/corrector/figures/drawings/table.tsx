// Tables and the number triangle, with choosing a row or an entry.
import { useEffect, useRef, useState, type ReactNode } from 'react';
import words from '../../../texts/corrector-words';
import { splitTop } from '../language';
import { FIGURE, MathLine, swatch } from './common';

export function tableRows(linhas: string | undefined): string[][] {
  if (linhas === undefined) return [];
  return splitTop(linhas, ';')
    .map((row) => row.trim())
    .filter((row) => row !== '')
    .map((row) => row.split('|').map((cell) => cell.trim()));
}

function lit_cells(acesas: string | undefined): Set<string> {
  return new Set(
    (acesas ?? '')
      .split(';')
      .map((s) => s.trim().replace(/\s+/g, ''))
      .filter((s) => /^\d+,\d+$/.test(s)),
  );
}

// The message for a chosen entry of the number triangle (rows and entries
// counted from 0).
export function entryMessage(rows: readonly string[][], row: number, entry: number): string {
  const w = words.bookFigureWords;
  const value = rows[row]?.[entry] ?? '';
  if (entry === 0 || entry === rows[row].length - 1 || row === 0) {
    return `${w.edgeEntry(row, entry)}$\\binom{${row}}{${entry}} = 1$.`;
  }
  const left = rows[row - 1]?.[entry - 1] ?? '';
  const right = rows[row - 1]?.[entry] ?? '';
  return `${left} + ${right} = ${value}${w.innerEntry(row, entry)}$\\binom{${row - 1}}{${entry - 1}} + \\binom{${row - 1}}{${entry}} = \\binom{${row}}{${entry}}$.`;
}

// On windows at least this wide a triangle too wide for its box is scaled
// down to fit, never below the smallest scale, and scrolled to its centre.
const FIT_WINDOW_WIDTH = 700;
const SMALLEST_TRIANGLE_SCALE = 0.55;

function useFittedTriangle() {
  const box = useRef<HTMLDivElement>(null);
  const rows = useRef<HTMLDivElement>(null);
  const [scale, setScale] = useState(1);
  useEffect(() => {
    const outer = box.current;
    const inner = rows.current;
    if (!outer || !inner || typeof window === 'undefined' || window.innerWidth < FIT_WINDOW_WIDTH) return;
    const needed = inner.scrollWidth;
    const room = outer.clientWidth;
    if (needed > room && room > 0) setScale(Math.max(SMALLEST_TRIANGLE_SCALE, room / needed));
    outer.scrollLeft = (outer.scrollWidth - outer.clientWidth) / 2;
  }, []);
  return { box, rows, scale };
}

function Cell({ text }: { text: string }) {
  return /^\$.*\$$/.test(text) ? <MathLine text={text} /> : <>{text}</>;
}

export function Table({ campos, interaction }: { campos: Readonly<Record<string, string>>; interaction?: string | null }) {
  const rows = tableRows(campos.linhas);
  const header = campos.cabeca?.trim() ?? 'linha';
  const headerRow = header === 'linha' || header === 'ambas';
  const headerColumn = header === 'coluna' || header === 'ambas';
  const [chosenRow, setChosenRow] = useState(headerRow ? 1 : 0);
  const [entry, setEntry] = useState<[number, number] | null>(null);
  const fit = useFittedTriangle();
  if (rows.length === 0) return null;
  const w = words.bookFigureWords;
  const triangle = campos.centrada?.trim() === 'sim';
  const lit = lit_cells(campos.acesas);
  const board = campos.grelha?.trim() === 'sim';
  const title = campos.titulo?.trim();

  if (triangle) {
    const choosing = interaction === 'escolhe casa';
    const isLit = (r: number, c: number) => {
      if (entry !== null) {
        const [er, ec] = entry;
        return (r === er && c === ec) || (r === er - 1 && (c === ec - 1 || c === ec) && er > 0 && ec > 0 && ec < rows[er].length - 1);
      }
      return lit.has(`${r},${c}`);
    };
    return (
      <div className="cx-figure-drawing cx-figure-triangle" data-figure-kind="tabela" role="group" aria-label={title || w.numberTriangle}>
        {title && <div className="cx-figure-drawing-title">{title}</div>}
        <div ref={fit.box} style={{ overflowX: 'auto' }}>
        <div ref={fit.rows} className="cx-figure-triangle-rows" style={{ textAlign: 'center', transform: fit.scale < 1 ? `scale(${fit.scale})` : undefined, transformOrigin: 'top center' }}>
          {rows.map((row, r) => (
            <div key={r} className="cx-figure-triangle-row" style={{ display: 'flex', justifyContent: 'center', gap: 6, margin: '3px 0' }}>
              {row.map((cell, c) =>
                choosing ? (
                  <button
                    key={c}
                    type="button"
                    className="cx-figure-entry"
                    data-lit={isLit(r, c) || undefined}
                    aria-pressed={entry !== null && entry[0] === r && entry[1] === c}
                    onClick={() => setEntry([r, c])}
                    style={{ minWidth: 30, fontWeight: isLit(r, c) ? 700 : undefined, background: isLit(r, c) ? swatch('laranja').fill : undefined }}
                  >
                    <Cell text={cell} />
                  </button>
                ) : (
                  <span key={c} data-lit={isLit(r, c) || undefined} style={{ minWidth: 30, display: 'inline-block', fontWeight: isLit(r, c) ? 700 : undefined, opacity: lit.size > 0 && !isLit(r, c) ? 0.45 : 1 }}>
                    <Cell text={cell} />
                  </span>
                ),
              )}
            </div>
          ))}
        </div>
        </div>
        {choosing && (
          <p className="cx-figure-message" aria-live="polite">
            <MathLine text={entry === null ? w.tapEntry : entryMessage(rows, entry[0], entry[1])} />
          </p>
        )}
      </div>
    );
  }

  const choosingRow = interaction === 'escolhe linha';
  const dataRows = rows.map((_, i) => i).filter((i) => !(headerRow && i === 0));
  const body: ReactNode = (
    <table className="cx-figure-table">
      <tbody>
        {rows.map((row, r) => (
          <tr key={r} data-lit={(choosingRow && r === chosenRow) || undefined} style={choosingRow && r === chosenRow ? { background: 'var(--highlight)' } : undefined}>
            {row.map((cell, c) => {
              const head = (headerRow && r === 0) || (headerColumn && c === 0);
              const on = lit.has(`${r + 1},${c + 1}`);
              const shade = board && (r + c) % 2 === 1;
              const style = { background: on ? swatch('laranja').fill : shade ? FIGURE.ground : undefined, fontWeight: on ? 700 : undefined, opacity: lit.size > 0 && !on && !head ? 0.55 : 1 };
              return head ? (
                <th key={c} style={style}><Cell text={cell} /></th>
              ) : (
                <td key={c} style={style}><Cell text={cell} /></td>
              );
            })}
          </tr>
        ))}
      </tbody>
    </table>
  );
  return (
    <div className="cx-figure-drawing" data-figure-kind="tabela" role="group" aria-label={title || undefined}>
      {title && <div className="cx-figure-drawing-title">{title}</div>}
      {body}
      {choosingRow && (
        <>
          <div className="cx-figure-buttons">
            {dataRows.map((r) => (
              <button key={r} type="button" aria-pressed={r === chosenRow} onClick={() => setChosenRow(r)}>
                <Cell text={rows[r][0] ?? ''} />
              </button>
            ))}
          </div>
          <p className="cx-figure-message" aria-live="polite">
            <MathLine text={(rows[chosenRow] ?? []).join(' · ')} />
          </p>
        </>
      )}
    </div>
  );
}
