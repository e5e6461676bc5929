// The sealed original a dataset was read from, page by page of the
// service's 64 KiB windows, shown as the text it holds.
import { useEffect, useState } from 'react';
import { errorText } from '../../texts/errors';
import { dataWords as words } from '../../texts/data-words';
import { Button } from '../../ui/button';
import { useNotebook } from '../../notebook/notebook-context';
import { isRecord, listOf } from '../../notebook/service-values';
import { FailureLine } from '../../workspace-parts/parts';
import { CHUNK_BYTES } from './model';

interface Window {
  offset: number;
  byteLength: number;
  bytes: Uint8Array;
}

export function OriginalViewer({ assetId }: { assetId: string | null }) {
  const { controller, notebookId } = useNotebook();
  const [offset, setOffset] = useState(0);
  const [shown, setShown] = useState<Window | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  useEffect(() => {
    if (!assetId) return;
    let live = true;
    controller.call('read_data_original', { notebookId, assetId, offset }).then(
      (answer) => {
        if (!live || !isRecord(answer)) return;
        const bytes = Uint8Array.from(listOf<unknown>(answer.bytes).filter((byte): byte is number => typeof byte === 'number'));
        setShown({ offset, byteLength: typeof answer.byteLength === 'number' ? answer.byteLength : bytes.length, bytes });
      },
      (refusal) => live && setFailure(errorText(refusal)),
    );
    return () => {
      live = false;
    };
  }, [controller, notebookId, assetId, offset]);
  if (!assetId) return <p className="muted">{words.noOriginal}</p>;
  return (
    <section className="data-original" aria-label={words.storedOriginal}>
      <p className="nb-eyebrow">{words.storedOriginal}</p>
      <FailureLine text={failure} />
      {shown ? (
        <>
          <p className="muted">
            {words.bytes}: {words.originalPage(shown.bytes.length === 0 ? shown.offset : shown.offset + 1, shown.offset + shown.bytes.length, shown.byteLength)}
          </p>
          <pre className="data-original-text">{new TextDecoder().decode(shown.bytes)}</pre>
          <div className="data-actions">
            {shown.offset > 0 ? (
              <Button size="sm" variant="ghost" onClick={() => setOffset(Math.max(0, shown.offset - CHUNK_BYTES))}>
                {words.earlierBytes}
              </Button>
            ) : null}
            {shown.offset + shown.bytes.length < shown.byteLength ? (
              <Button size="sm" variant="ghost" onClick={() => setOffset(shown.offset + shown.bytes.length)}>
                {words.laterBytes}
              </Button>
            ) : null}
          </div>
        </>
      ) : (
        <p className="muted">…</p>
      )}
    </section>
  );
}
