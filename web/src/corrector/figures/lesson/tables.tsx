// Double-entry tables and truth tables, drawn as tables.
import { commaList, readFigureNumber } from '../language';
import { MathLine } from '../drawings/common';
import { truthTable } from './truth';
import { shown } from './fields';
import type { LessonKind } from './picture';

export const MAX_TABLE_HEADINGS = 30;
const OPERATIONS = ['soma', 'produto', 'par'] as const;
type Operation = (typeof OPERATIONS)[number];

// A cell of a double-entry table: the sum, the product or the pair.
export function tableCell(row: string, column: string, operation: Operation): string {
  const r = readFigureNumber(row);
  const c = readFigureNumber(column);
  if (operation === 'par' || r === null || c === null) return `(${row}, ${column})`;
  return shown(operation === 'soma' ? r + c : r * c, 4);
}

export const tabelaDeDuplaEntrada: LessonKind = (campos, words) => {
  const rows = commaList(campos.linhas).slice(0, MAX_TABLE_HEADINGS);
  const columns = commaList(campos.colunas).slice(0, MAX_TABLE_HEADINGS);
  if (rows.length === 0 || columns.length === 0) return null;
  const given = campos.operacao?.trim() ?? '';
  const operation: Operation = (OPERATIONS as readonly string[]).includes(given) ? (given as Operation) : 'soma';
  const marked = new Set(commaList(campos.marca));
  const corner = operation === 'soma' ? '+' : operation === 'produto' ? '×' : '';
  return [
    {
      label: words.figureWords.table(words.listed(rows), words.listed(columns)),
      html: (
        <table className="cx-figure-table" data-operation={operation}>
          <tbody>
            <tr>
              <th>{corner}</th>
              {columns.map((c, i) => (
                <th key={i}>{c}</th>
              ))}
            </tr>
            {rows.map((r, i) => (
              <tr key={i}>
                <th>{r}</th>
                {columns.map((c, j) => {
                  const cell = tableCell(r, c, operation);
                  const lit = marked.has(cell);
                  return (
                    <td key={j} data-lit={lit || undefined} style={lit ? { background: 'var(--highlight)', fontWeight: 700 } : undefined}>
                      {cell}
                    </td>
                  );
                })}
              </tr>
            ))}
          </tbody>
        </table>
      ),
    },
  ];
};

export const tabelaDeVerdade: LessonKind = (campos, words) => {
  const letters = words.figureWords.truthLetters;
  const table = truthTable(campos.formula, letters);
  if (table === null) return null;
  return [
    {
      label: words.figureWords.truthTable(campos.formula?.trim() ?? ''),
      html: (
        <table className="cx-figure-table cx-truth-table">
          <thead>
            <tr>
              {table.headings.map((h, i) => (
                <th key={i}>
                  <MathLine text={`$${h}$`} />
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {table.rows.map((row, r) => (
              <tr key={r}>
                {row.map((v, c) => (
                  <td key={c}>{v ? letters.true : letters.false}</td>
                ))}
              </tr>
            ))}
          </tbody>
        </table>
      ),
    },
  ];
};

export const TABLE_KINDS: Readonly<Record<string, LessonKind>> = {
  'tabela-de-dupla-entrada': tabelaDeDuplaEntrada,
  'tabela-de-verdade': tabelaDeVerdade,
};
