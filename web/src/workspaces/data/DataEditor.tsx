// The data editor: a table typed, pasted or uploaded in chunks, or the
// trials of a saved run, reviewed by the service with a preview and every
// column's quality, each column's meaning, unit, decimal mark, missing
// tokens and levels edited, and the confirmed review accepted as a data
// item, as a new version of one, or as observations appended to one. The
// fields are kept as the data view's review draft, so they survive leaving.
import { useRef, useState } from 'react';
import { newUuid } from '../../bridge/ids';
import { dataWords as words } from '../../texts/data-words';
import { Button, busyControl } from '../../ui/button';
import { useNotebook } from '../../notebook/notebook-context';
import { useStoredReviewDraft } from '../../notebook/document/domain-item';
import { canonicalKey, isRecord } from '../../notebook/service-values';
import type { MathDocumentView } from '../../notebook/document/types';
import { FailureLine, ReviewConfirmation, TextField, useWork } from '../../workspace-parts/parts';
import {
  COLUMN_KINDS,
  ORIGIN_KINDS,
  PASTE_MAX_BYTES,
  cellValueText,
  columnWithFields,
  draftPurpose,
  draftSource,
  fieldsOfColumn,
  incomingAsDestination,
  levelsFromPreview,
  proposedMapping,
  readReview,
  repeatedNames,
  reviewRequest,
  storedDataDraft,
  utf8Size,
  type Column,
  type ColumnFields,
  type ColumnKind,
  type DataDraft,
  type DataReview,
  type DataSpecification,
  type PreviewRow,
} from './model';
import { fileBytes, letGoOfImport, uploadOriginal, uploadRefusal, type UploadFile } from './upload';
import './data.css';

export interface DataEditorProps {
  document: MathDocumentView | null;
  // What the editor starts from when no stored draft of the same purpose waits.
  start: DataDraft;
  // The captured specification of the item appended to.
  destination?: DataSpecification | null;
  // The context of the item whose meaning is reviewed again.
  replaceContextId?: string | null;
  onDone: () => void;
}

type UploadState = { kind: 'sending'; sent: number; total: number } | { kind: 'paused' } | { kind: 'saved' } | null;

function titleOf(draft: DataDraft): string {
  if (draft.appendTo) return words.appendObservations;
  if (draft.replaceItem) return words.reviewMeaning;
  return words.newData;
}

function ColumnEditor({
  column,
  fields,
  replacing,
  repeated,
  onColumn,
  onFields,
  onKind,
  onRemove,
}: {
  column: Column;
  fields: ColumnFields;
  replacing: boolean;
  repeated: boolean;
  onColumn: (column: Column) => void;
  onFields: (fields: ColumnFields) => void;
  onKind: (kind: ColumnKind) => void;
  onRemove: (() => void) | null;
}) {
  const interpretation = column.interpretation;
  const field = (key: keyof ColumnFields) => (text: string) => onFields({ ...fields, [key]: text });
  return (
    <fieldset className="data-column-editor" data-column={column.id}>
      <TextField label={words.columnName} maxLength={128} value={column.name} onChange={(name) => onColumn({ ...column, name })} />
      {repeated ? <p className="muted">{words.repeatedName}</p> : null}
      <label className="field">
        <span>{words.meaning}</span>
        <select value={column.kind} onChange={(event) => onKind(event.target.value as ColumnKind)}>
          {COLUMN_KINDS.map((kind) => (
            <option key={kind} value={kind}>
              {words.kinds[kind]}
            </option>
          ))}
        </select>
      </label>
      <TextField label={words.unitLabel} maxLength={128} value={column.unitLabel} onChange={(unitLabel) => onColumn({ ...column, unitLabel })} />
      <label className="check-field">
        <input
          type="checkbox"
          checked={interpretation.trimWhitespace}
          onChange={(event) => onColumn({ ...column, interpretation: { ...interpretation, trimWhitespace: event.target.checked } })}
        />
        {words.trimWhitespace}
      </label>
      <label className="field">
        <span>{words.decimalMark}</span>
        <select
          value={interpretation.decimalMark}
          onChange={(event) => onColumn({ ...column, interpretation: { ...interpretation, decimalMark: event.target.value === ',' ? ',' : '.' } })}
        >
          <option value=".">{words.decimalMarks['.']}</option>
          <option value=",">{words.decimalMarks[',']}</option>
        </select>
      </label>
      <TextField label={words.missingTokens} wide maxLength={65_536} value={fields.missingTokens} onChange={field('missingTokens')} />
      {column.kind === 'categorical' ? (
        <>
          <TextField label={words.categoryLevels} wide maxLength={65_536} value={fields.categoryLevels} onChange={field('categoryLevels')} />
          <TextField label={words.tokenAliases} wide maxLength={65_536} value={fields.tokenAliases} onChange={field('tokenAliases')} />
        </>
      ) : null}
      {column.kind === 'boolean' ? (
        <>
          <TextField label={words.tokensMeaning(true)} maxLength={4096} value={fields.trueTokens} onChange={field('trueTokens')} />
          <TextField label={words.tokensMeaning(false)} maxLength={4096} value={fields.falseTokens} onChange={field('falseTokens')} />
        </>
      ) : null}
      {replacing && onRemove ? (
        <Button size="sm" variant="ghost" onClick={onRemove}>
          {words.removeColumn}
        </Button>
      ) : null}
    </fieldset>
  );
}

function PreviewTable({ review, specification }: { review: DataReview; specification: DataSpecification }) {
  return (
    <section className="data-preview" aria-label={words.previewCount(review.rowCount, review.rows.length)}>
      <p className="data-preview-count">{words.previewCount(review.rowCount, review.rows.length)}</p>
      <div className="data-table-frame">
        <table>
          <thead>
            <tr>
              {specification.columns.map((column) => (
                <th key={column.id}>{column.name}</th>
              ))}
            </tr>
          </thead>
          <tbody>
            {review.rows.map((row) => (
              <tr key={row.id}>
                {specification.columns.map((column) => {
                  const cell = row.cells[column.id];
                  const kind = isRecord(cell?.value) ? String(cell.value.kind) : '';
                  return (
                    <td key={column.id} data-column={column.id} data-kind={kind} data-value={cellValueText(cell?.value, column)}>
                      <span className="data-raw">{cell && cell.rawText !== '' ? cell.rawText : words.blank}</span>
                      <span className="data-interpreted">{cellValueText(cell?.value, column)}</span>
                    </td>
                  );
                })}
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </section>
  );
}

function EditorBody({ document, start, destination = null, replaceContextId = null, onDone, stored }: DataEditorProps & { stored: DataDraft | null }) {
  const { controller, notebookId } = useNotebook();
  const [draft, setShownDraft] = useState<DataDraft>(() => (stored && draftPurpose(start) !== null && draftPurpose(stored) === draftPurpose(start) ? stored : start));
  const [review, setReview] = useState<(DataReview & { key: string }) | null>(null);
  const [confirmed, setConfirmed] = useState(false);
  const [chosen, setChosen] = useState(0);
  const [upload, setUpload] = useState<UploadState>(null);
  const [reviewing, setReviewing] = useState<string | null>(null);
  // The last preview of this source: an edit drops the review, but levels
  // are still proposed from the entries it showed.
  const [previewRows, setPreviewRows] = useState<PreviewRow[]>([]);
  const pause = useRef(false);
  // The upload on its way: a new one pauses it and waits for it to stop, so
  // that two uploads never write to one import.
  const uploading = useRef<Promise<unknown> | null>(null);
  const latestDraft = useRef(draft);
  latestDraft.current = draft;
  // Raised by every edit: a review answer for an older draft is dropped.
  const edits = useRef(0);
  const { busy, failure, setFailure, work } = useWork();
  const baseDocumentId = document?.document.id ?? null;
  const specification = draft.specification;
  const key = canonicalKey(reviewRequest(draft));
  const current = review !== null && review.key === key && review.baseDocumentId === baseDocumentId;

  const keep = (next: DataDraft) => {
    setShownDraft(next);
    controller.editView(notebookId, 'data', null, { reviewDraft: next });
  };
  const setDraft = (next: DataDraft) => {
    edits.current += 1;
    setReview(null);
    setConfirmed(false);
    keep(next);
  };
  // A new source drops the columns read from the old one.
  const setSource = (change: Partial<DataDraft>) => {
    setPreviewRows([]);
    setSourceFields(change);
  };
  const setSourceFields = (change: Partial<DataDraft>) => setDraft({ ...draft, ...change, specification: draft.replaceItem ? draft.specification : null, editorFields: draft.replaceItem ? draft.editorFields : {} });

  const sendFile = (file: UploadFile) =>
    work(async () => {
      const refusal = uploadRefusal(file);
      if (refusal) {
        setFailure(refusal);
        return;
      }
      let stored: Pick<DataDraft, 'importId' | 'fileName' | 'fileSha256'> = draft;
      const earlier = uploading.current;
      if (earlier !== null) {
        pause.current = true;
        await earlier.catch(() => undefined);
        stored = latestDraft.current;
      }
      pause.current = false;
      const tsv = file.name.toLowerCase().endsWith('.tsv');
      let shown = { ...draft, text: '', fromDraft: false, fileName: file.name, delimiter: tsv ? '\t' : draft.delimiter };
      const upload = uploadOriginal(controller, notebookId, file, stored, {
        onImport: (importId, fileSha256) => {
          shown = { ...shown, importId, fileSha256 };
          latestDraft.current = shown;
          setSource(shown);
        },
        onProgress: (sent, total) => setUpload({ kind: 'sending', sent, total }),
        paused: () => pause.current,
      });
      uploading.current = upload;
      const end = await upload.finally(() => {
        if (uploading.current === upload) uploading.current = null;
      });
      setUpload({ kind: end.kind === 'paused' ? 'paused' : 'saved' });
    }).finally(() => setUpload((state) => (state?.kind === 'sending' ? null : state)));

  const chooseFile = async (file: File | undefined) => {
    if (!file) return;
    await sendFile({ name: file.name, bytes: await fileBytes(file) });
  };

  // The draft's import is let go for another source: an upload still on
  // its way stops first, so that its import is not discarded under it.
  const letGoOfUpload = () => {
    const importId = draft.importId;
    if (!importId) return;
    const earlier = uploading.current;
    if (earlier !== null) pause.current = true;
    void (earlier ?? Promise.resolve())
      .catch(() => undefined)
      .then(() => letGoOfImport(controller, notebookId, importId))
      .then(() => setUpload(null));
  };

  const typeText = (text: string) => {
    if (utf8Size(text) > PASTE_MAX_BYTES) {
      void sendFile({ name: words.pastedName, bytes: new TextEncoder().encode(text) });
      return;
    }
    letGoOfUpload();
    setSource({ text, importId: null, fileName: null, fileSha256: null, fromDraft: false });
  };

  const startFromDraft = () => {
    const view = controller.viewOf(notebookId);
    letGoOfUpload();
    setSource({ text: controller.draft(notebookId, 'expression')?.text ?? '', fromDraft: true, importId: null, fileName: null, fileSha256: null, baseDraftId: view?.draft?.id ?? null });
  };

  const reviewTable = () =>
    work(async () => {
      await controller.flushDrafts(notebookId);
      const edit = edits.current;
      const requestId = newUuid();
      setReviewing(requestId);
      try {
        const answer = readReview(await controller.call('review_data', { notebookId, requestId, baseDocumentId, ...reviewRequest(draft) }));
        if (edit !== edits.current || !answer) return;
        // The review is of the specification it answered; an append's first
        // review proposes the captured meanings, which need a review of
        // their own.
        const reviewed = { ...draft, specification: answer.specification };
        let answered = answer.specification;
        let columnMapping = draft.columnMapping;
        if (destination && !draft.specification) {
          columnMapping = proposedMapping(destination, answered);
          answered = incomingAsDestination(destination, answered, columnMapping);
        }
        const editorFields = Object.fromEntries(answered.columns.map((column) => [column.id, draft.editorFields[column.id] ?? fieldsOfColumn(column)]));
        keep({ ...draft, specification: answered, editorFields, columnMapping });
        setChosen((index) => Math.min(index, Math.max(answered.columns.length - 1, 0)));
        setReview({ ...answer, key: canonicalKey(reviewRequest(reviewed)) });
        setPreviewRows(answer.rows);
      } finally {
        setReviewing(null);
      }
    });

  const cancelReview = () => {
    if (reviewing) void controller.call('cancel_math_operation', { notebookId, requestId: reviewing }).catch(() => {});
  };

  const discard = () =>
    work(async () => {
      if (!draft.importId) return;
      await controller.mutateFor(notebookId, 'discard_data_import', { importId: draft.importId }, true);
      setUpload(null);
      setSource({ importId: null, fileName: null, fileSha256: null });
    });

  const accept = () =>
    work(async () => {
      if (!current || !review || !specification) return;
      await controller.flushDrafts(notebookId);
      const source = draftSource(draft);
      if (draft.appendTo) {
        await controller.mutateFor(
          notebookId,
          'append_data_import',
          { ...source, item: draft.appendTo.item, contextId: draft.appendTo.contextId, baseDocumentId, columnMapping: draft.columnMapping, specification, mappingConfirmed: true },
          true,
        );
      } else {
        await controller.mutateFor(
          notebookId,
          'accept_data',
          {
            ...source,
            ...(replaceContextId ? { contextId: replaceContextId } : {}),
            specification,
            baseDocumentId: review.baseDocumentId,
            baseDraftId: review.baseDraftId,
            mappingConfirmed: true,
          },
          true,
        );
      }
      controller.editView(notebookId, 'data', null, { reviewDraft: null });
      onDone();
    });

  const setSpecification = (next: DataSpecification, editorFields = draft.editorFields) => setDraft({ ...draft, specification: next, editorFields });
  const column = specification?.columns[chosen] ?? null;
  const fields = column ? (draft.editorFields[column.id] ?? fieldsOfColumn(column)) : null;
  const replaceColumn = (next: Column, nextFields: ColumnFields | null = fields) => {
    if (!specification || !nextFields) return;
    setSpecification(
      { ...specification, columns: specification.columns.map((entry) => (entry.id === next.id ? columnWithFields(next, nextFields) : entry)) },
      { ...draft.editorFields, [next.id]: nextFields },
    );
  };
  const changeKind = (kind: ColumnKind) => {
    if (!column || !fields) return;
    if (kind !== 'categorical' || column.kind === 'categorical') {
      replaceColumn({ ...column, kind });
      return;
    }
    // A column turned categorical starts from the distinct entries the
    // preview shows, without aliases.
    const levels = levelsFromPreview(previewRows, column.id);
    replaceColumn({ ...column, kind, categoryLevels: [], interpretation: { ...column.interpretation, categoryTokenMap: {} } }, { ...fields, categoryLevels: levels.join('\n'), tokenAliases: '' });
  };
  const removeColumn = () => {
    if (!specification || !column) return;
    setSpecification({ ...specification, columns: specification.columns.filter((entry) => entry.id !== column.id) });
    setChosen(0);
  };
  const repeated = specification ? repeatedNames(specification) : new Set<string>();
  const qualityOf = (columnId: string) => review?.quality.find((entry) => entry.columnId === columnId) ?? null;
  const canAccept = current && confirmed && specification !== null && specification.observationUnit.trim() !== '';

  return (
    <section className="data-editor" aria-label={titleOf(draft)}>
      <p className="nb-eyebrow">{titleOf(draft)}</p>
      <p className="muted">{words.editorNote}</p>
      {draft.runId ? <p className="muted">{words.runObservations}</p> : null}
      {!draft.replaceItem && !draft.runId ? (
        <div className="data-source">
          <label className="field">
            <span>{words.pasteTable}</span>
            <textarea rows={5} placeholder={words.pastePlaceholder} disabled={busy && upload !== null} value={draft.text} onChange={(event) => typeText(event.target.value)} />
          </label>
          <div className="data-source-actions">
            <label className="data-file">
              <span>{words.chooseFile}</span>
              <input
                type="file"
                accept=".csv,.tsv"
                {...busyControl(busy)}
                onChange={(event) => {
                  const file = event.target.files?.[0];
                  event.target.value = '';
                  void chooseFile(file);
                }}
              />
            </label>
            <label className="field">
              <span>{words.delimiter}</span>
              <select value={draft.delimiter} onChange={(event) => setSource({ delimiter: event.target.value })}>
                {Object.entries(words.delimiters).map(([mark, name]) => (
                  <option key={name} value={mark}>
                    {name}
                  </option>
                ))}
              </select>
            </label>
            <label className="check-field">
              <input type="checkbox" checked={draft.header} onChange={(event) => setSource({ header: event.target.checked })} />
              {words.header}
            </label>
            {!draft.appendTo ? (
              <Button size="sm" variant="ghost" busy={busy} onClick={startFromDraft}>
                {words.startFromDraft}
              </Button>
            ) : null}
          </div>
          {draft.fileName ? <p className="data-file-name">{draft.fileName}</p> : null}
          {upload?.kind === 'sending' ? (
            <p className="data-progress" role="status">
              {words.progress(upload.sent, upload.total)}
              <Button size="sm" variant="ghost" onClick={() => (pause.current = true)}>
                {words.cancel}
              </Button>
            </p>
          ) : null}
          {upload?.kind === 'paused' ? <p className="data-upload-note">{words.uploadPaused}</p> : null}
          {upload?.kind === 'saved' ? <p className="data-upload-note">{words.originalSaved}</p> : null}
          {draft.importId && upload?.kind !== 'sending' ? (
            <Button size="sm" variant="ghost" busy={busy} onClick={() => void discard()}>
              {words.discardImport}
            </Button>
          ) : null}
        </div>
      ) : null}
      <div className="data-actions">
        <Button size="sm" variant="outline" busy={busy} onClick={() => void reviewTable()}>
          {reviewing ? words.reviewing : words.reviewTable}
        </Button>
        {reviewing ? (
          <Button size="sm" variant="ghost" onClick={cancelReview}>
            {words.cancel}
          </Button>
        ) : null}
      </div>
      <FailureLine text={failure} />
      {specification ? (
        <section className="data-meaning">
          <TextField label={words.name} maxLength={512} value={specification.name} onChange={(name) => setSpecification({ ...specification, name })} />
          <label className="field">
            <span>{words.observationUnit}</span>
            <input
              type="text"
              maxLength={4096}
              placeholder={words.observationUnitPlaceholder}
              value={specification.observationUnit}
              onChange={(event) => setSpecification({ ...specification, observationUnit: event.target.value })}
            />
          </label>
          <label className="field">
            <span>{words.origin}</span>
            <select value={specification.originKind} disabled={draft.runId !== null} onChange={(event) => setSpecification({ ...specification, originKind: event.target.value })}>
              {ORIGIN_KINDS.map((kind) => (
                <option key={kind} value={kind}>
                  {words.origins[kind]}
                </option>
              ))}
            </select>
          </label>
          <TextField label={words.collectionDescription} wide maxLength={8192} value={specification.collectionDescription} onChange={(collectionDescription) => setSpecification({ ...specification, collectionDescription })} />
          <TextField label={words.question} wide maxLength={4096} value={specification.question} onChange={(question) => setSpecification({ ...specification, question })} />
          <label className="field">
            <span>{words.column}</span>
            <select value={String(chosen)} onChange={(event) => setChosen(Number(event.target.value))}>
              {specification.columns.map((entry, index) => (
                <option key={entry.id} value={String(index)}>
                  {entry.name || entry.id}
                </option>
              ))}
            </select>
          </label>
          {column && fields ? (
            <ColumnEditor
              key={column.id}
              column={column}
              fields={fields}
              replacing={draft.replaceItem !== null}
              repeated={repeated.has(column.name.trim())}
              onColumn={(next) => replaceColumn(next)}
              onFields={(next) => replaceColumn(column, next)}
              onKind={changeKind}
              onRemove={specification.columns.length > 1 ? removeColumn : null}
            />
          ) : null}
          {column && qualityOf(column.id) ? (
            <p className="data-quality-line" data-column={column.id}>
              {words.quality(qualityOf(column.id)!.valid, qualityOf(column.id)!.missing, qualityOf(column.id)!.invalid)}
            </p>
          ) : null}
          <p className="muted">{words.meaningsApplyAgain}</p>
          {draft.appendTo && destination ? (
            <fieldset className="data-mapping">
              {destination.columns.map((target) => (
                <label key={target.id} className="field">
                  <span>{words.sourceField(target.name)}</span>
                  <select
                    value={String(draft.columnMapping[target.id] ?? '')}
                    onChange={(event) => {
                      const columnMapping = { ...draft.columnMapping, [target.id]: Number(event.target.value) };
                      setDraft({ ...draft, columnMapping, specification: incomingAsDestination(destination, specification, columnMapping) });
                    }}
                  >
                    {specification.columns.map((entry, index) => (
                      <option key={entry.id} value={String(index)}>
                        {entry.name || entry.id}
                      </option>
                    ))}
                  </select>
                </label>
              ))}
            </fieldset>
          ) : null}
        </section>
      ) : null}
      {review && specification ? (
        <>
          <PreviewTable review={review} specification={review.specification} />
          <ReviewConfirmation current={current} confirmed={confirmed} onConfirmed={setConfirmed} confirm={words.confirm} changed={words.changedSinceReview} />
        </>
      ) : null}
      <div className="data-actions">
        <Button size="sm" busy={busy} disabled={!canAccept} onClick={() => void accept()}>
          {draft.appendTo ? words.appendThese : words.useData}
        </Button>
        <Button size="sm" variant="ghost" disabled={busy && upload === null} onClick={onDone}>
          {words.cancel}
        </Button>
      </div>
    </section>
  );
}

// The editor opens on the stored review draft of the same purpose, read
// once with `read_data_view`.
export function DataEditor(props: DataEditorProps) {
  const { controller, notebookId } = useNotebook();
  const read = useStoredReviewDraft(controller, notebookId, 'read_data_view', storedDataDraft);
  if (!read) return <p className="muted">…</p>;
  return <EditorBody {...props} stored={read.value} />;
}
