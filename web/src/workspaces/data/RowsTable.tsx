// The rows lens: a page of the captured observations, sorted by a column
// header (ascending, then descending), each cell's raw entry with its
// interpreted value. Choosing a cell reads its recorded origin and opens its
// correction; rows are chosen to be removed or analysed alone, and a new
// observation is typed column by column.
import { useEffect, useState } from 'react';
import { errorText } from '../../texts/errors';
import { dataWords as words } from '../../texts/data-words';
import { Button } from '../../ui/button';
import { useNotebook } from '../../notebook/notebook-context';
import { isRecord, listOf, textOr } from '../../notebook/service-values';
import type { ItemRef } from '../../notebook/document/types';
import { TextField } from '../../workspace-parts/parts';
import { ROWS_PAGE, cellValueText, pastedCells, readRows, type CellChoice, type CellPatch, type DataSpecification, type PreviewCell, type PreviewRow, type Sort } from './model';

const json = (value: unknown) => JSON.stringify(value ?? null);

// A cell's entry as typed, or the word for a blank one.
const entryText = (cell: PreviewCell | undefined) => (cell && cell.rawText !== '' ? cell.rawText : words.blank);

function CellCorrection({
  item,
  choice,
  rows,
  columnIds,
  busy,
  onPatch,
  onClose,
  onFailure,
}: {
  item: ItemRef;
  choice: CellChoice;
  rows: readonly PreviewRow[];
  columnIds: readonly string[];
  busy: boolean;
  onPatch: (patch: { cells: CellPatch[] }) => void;
  onClose: () => void;
  onFailure: (text: string | null) => void;
}) {
  const { controller, notebookId } = useNotebook();
  const [origin, setOrigin] = useState<Record<string, unknown> | null>(null);
  const [text, setText] = useState<string | null>(null);
  const [independent, setIndependent] = useState(false);
  const [paste, setPaste] = useState('');
  useEffect(() => {
    let live = true;
    setOrigin(null);
    setText(null);
    controller.call('read_data_cell_origin', { notebookId, item: { itemId: item.itemId, versionId: item.versionId }, rowId: choice.rowId, columnId: choice.columnId }).then(
      (answer) => live && setOrigin(isRecord(answer) ? answer : {}),
      (refusal) => live && onFailure(errorText(refusal)),
    );
    return () => {
      live = false;
    };
  }, [controller, notebookId, item.itemId, item.versionId, choice.rowId, choice.columnId, onFailure]);
  const rawText = textOr(origin?.rawText);
  const entry = text ?? rawText;
  const sources = listOf<unknown>(origin?.requiredSources);
  const applyPaste = () => {
    const cells = pastedCells(paste, choice, rows, columnIds);
    if (!cells) {
      onFailure(words.pasteOutside);
      return;
    }
    onPatch({ cells });
  };
  return (
    <section className="data-cell-correction" aria-label={words.correctCell}>
      <p className="nb-eyebrow">{words.correctCell}</p>
      {origin ? (
        <dl>
          <dt>{words.originalEntry}</dt>
          <dd className="data-original-entry">{rawText === '' ? words.blank : rawText}</dd>
          <dt>{words.interpretation}</dt>
          <dd>{cellValueText(origin.value, null)}</dd>
          <dt>{words.requiredSources}</dt>
          <dd>{sources.length === 0 ? words.noSources : sources.map(json).join(', ')}</dd>
          <dt>{words.recordedOrigin}</dt>
          <dd className="data-origin">{json(origin.origin)}</dd>
        </dl>
      ) : (
        <p className="muted">…</p>
      )}
      <TextField label={words.correctedEntry} maxLength={4096} value={entry} onChange={setText} />
      <label className="check-field">
        <input type="checkbox" checked={independent} onChange={(event) => setIndependent(event.target.checked)} />
        {words.independent}
      </label>
      <div className="data-actions">
        <Button size="sm" busy={busy} disabled={!origin} onClick={() => onPatch({ cells: [{ ...choice, rawText: entry, independent }] })}>
          {words.applyCorrection}
        </Button>
        <Button size="sm" variant="outline" busy={busy} disabled={!origin} onClick={() => onPatch({ cells: [{ ...choice, rawText: entry, independent, missingReason: 'notApplicable' }] })}>
          {words.markNotApplicable}
        </Button>
        <Button size="sm" variant="ghost" onClick={onClose}>
          {words.closeCell}
        </Button>
      </div>
      <TextField label={words.pasteCells} wide maxLength={131_072} value={paste} onChange={setPaste} />
      <Button size="sm" variant="outline" busy={busy} disabled={paste === ''} onClick={applyPaste}>
        {words.applyPaste}
      </Button>
    </section>
  );
}

function NewObservation({ specification, busy, onAdd }: { specification: DataSpecification; busy: boolean; onAdd: (row: Record<string, string>) => void }) {
  const [open, setOpen] = useState(false);
  const [fields, setFields] = useState<Record<string, string>>({});
  if (!open) {
    return (
      <Button size="sm" variant="outline" busy={busy} onClick={() => setOpen(true)}>
        {words.addObservation}
      </Button>
    );
  }
  return (
    <form
      className="data-new-row"
      onSubmit={(event) => {
        event.preventDefault();
        onAdd(Object.fromEntries(specification.columns.map((column) => [column.id, fields[column.id] ?? ''])));
        setFields({});
        setOpen(false);
      }}
    >
      {specification.columns.map((column) => (
        <TextField key={column.id} label={words.newCell(column.name)} maxLength={4096} value={fields[column.id] ?? ''} onChange={(text) => setFields({ ...fields, [column.id]: text })} />
      ))}
      <Button type="submit" size="sm" busy={busy}>
        {words.addRow}
      </Button>
    </form>
  );
}

export interface RowsPatch {
  cells?: CellPatch[];
  removeRowIds?: string[];
  insertRows?: Record<string, string>[];
}

export function RowsTable({
  item,
  specification,
  result,
  sort,
  offset,
  busy,
  onSort,
  onOffset,
  onPatch,
  onAnalyzeRows,
  onFailure,
}: {
  item: ItemRef;
  specification: DataSpecification;
  result: Record<string, unknown>;
  sort: Sort | null;
  offset: number;
  busy: boolean;
  onSort: (sort: Sort) => void;
  onOffset: (offset: number) => void;
  onPatch: (patch: RowsPatch) => void;
  onAnalyzeRows: (rowIds: string[]) => void;
  onFailure: (text: string | null) => void;
}) {
  const rows = readRows(result.rows);
  const total = typeof result.total === 'number' ? result.total : rows.length;
  const [chosen, setChosen] = useState<CellChoice | null>(null);
  const [selected, setSelected] = useState<string[]>([]);
  const columnIds = specification.columns.map((column) => column.id);
  const patch = (change: RowsPatch) => {
    setSelected([]);
    setChosen(null);
    onPatch(change);
  };
  return (
    <section className="data-rows" aria-label={words.lenses.data}>
      <p className="muted data-rows-shown">{words.rowsShown(rows.length === 0 ? 0 : offset + 1, offset + rows.length, total)}</p>
      <div className="data-table-frame">
        <table>
          <thead>
            <tr>
              <th>{words.rowHeader}</th>
              {specification.columns.map((column) => {
                const sorted = sort?.columnId === column.id ? sort : null;
                return (
                  <th key={column.id} aria-sort={sorted ? (sorted.descending ? 'descending' : 'ascending') : 'none'}>
                    <button type="button" className="data-sort" onClick={() => onSort({ columnId: column.id, descending: sorted !== null && !sorted.descending })}>
                      {column.name}
                    </button>
                    {column.unitLabel ? <span className="muted"> ({column.unitLabel})</span> : null}
                  </th>
                );
              })}
            </tr>
          </thead>
          <tbody>
            {rows.map((row, index) => (
              <tr key={row.id} data-row={row.id}>
                <td>
                  <input
                    type="checkbox"
                    aria-label={words.selectRow(offset + index + 1, entryText(row.cells[columnIds[0] ?? '']))}
                    checked={selected.includes(row.id)}
                    onChange={(event) => setSelected(event.target.checked ? [...selected, row.id] : selected.filter((id) => id !== row.id))}
                  />
                </td>
                {specification.columns.map((column) => {
                  const cell = row.cells[column.id];
                  const entry = entryText(cell);
                  const reading = cellValueText(cell?.value, column);
                  return (
                    <td key={column.id} data-column={column.id} data-value={reading}>
                      <button type="button" className="data-cell" onClick={() => setChosen({ rowId: row.id, columnId: column.id })}>
                        <span className="data-raw">{entry}</span>
                        {/* The reading shows where it says something else than the entry, and is
                            heard as such. */}
                        {reading !== '' && reading !== entry ? (
                          <>
                            <span className="visually-hidden">{words.readAs}</span>
                            <span className="data-interpreted">{reading}</span>
                          </>
                        ) : null}
                      </button>
                    </td>
                  );
                })}
              </tr>
            ))}
          </tbody>
        </table>
      </div>
      <div className="data-actions">
        {offset > 0 ? (
          <Button size="sm" variant="ghost" onClick={() => onOffset(Math.max(0, offset - ROWS_PAGE))}>
            {words.previousRows}
          </Button>
        ) : null}
        {offset + rows.length < total ? (
          <Button size="sm" variant="ghost" onClick={() => onOffset(offset + rows.length)}>
            {words.nextRows}
          </Button>
        ) : null}
        <Button size="sm" variant="outline" busy={busy} disabled={selected.length === 0} onClick={() => patch({ removeRowIds: selected })}>
          {words.removeRows}
        </Button>
        <Button size="sm" variant="outline" disabled={selected.length === 0} onClick={() => onAnalyzeRows(selected)}>
          {words.analyzeRows}
        </Button>
        <NewObservation specification={specification} busy={busy} onAdd={(row) => patch({ insertRows: [row] })} />
      </div>
      {chosen ? (
        <CellCorrection item={item} choice={chosen} rows={rows} columnIds={columnIds} busy={busy} onPatch={patch} onClose={() => setChosen(null)} onFailure={onFailure} />
      ) : null}
    </section>
  );
}
