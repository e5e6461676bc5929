// "This page, through time": the versions of one page, newest first and
// fifty at a time, each with its preview and saved reading, and how much the
// notebook keeps of source images.
import { useEffect, useState } from 'react';
import { Dialog } from '../../frame/Dialog';
import { errorText } from '../../texts/errors';
import { intlLocale } from '../../texts/locales';
import { sourcePagesWords as words } from '../../texts/notebook-words';
import { Button } from '../../ui/button';
import { useLatestRead } from '../latest-read';
import { isRecord, listOf } from '../service-values';
import { readPageAsset, type PageAsset, type Read } from './page-images';
import { PagePicture } from './PageTray';
import type { PageEntry } from './use-source-pages';

export interface PageVersionEntry {
  id: string;
  name: string;
  createdAt: string;
  preview: PageAsset | null;
  readingId: string | null;
}

export function readVersionsPage(value: unknown): { versions: PageVersionEntry[]; nextOrdinal: number | null } {
  const answer = isRecord(value) ? value : {};
  const versions = listOf(answer.versions).flatMap((entry): PageVersionEntry[] => {
    if (!isRecord(entry) || !isRecord(entry.version) || typeof entry.version.id !== 'string') return [];
    const version = entry.version;
    return [
      {
        id: version.id as string,
        name: typeof version.name === 'string' ? version.name : '',
        createdAt: typeof version.createdAt === 'string' ? version.createdAt : '',
        preview: readPageAsset(entry.preview),
        readingId: typeof entry.readingId === 'string' ? entry.readingId : null,
      },
    ];
  });
  return { versions, nextOrdinal: typeof answer.nextOrdinal === 'number' ? answer.nextOrdinal : null };
}

// Bytes as mebibytes with one decimal.
export const mebibytes = (bytes: number): string => (bytes / (1024 * 1024)).toFixed(1);

function minuteOf(text: string): string {
  const date = new Date(text);
  if (Number.isNaN(date.getTime())) return text;
  return new Intl.DateTimeFormat(intlLocale(), { dateStyle: 'medium', timeStyle: 'short' }).format(date);
}

export interface VersionsDialogProps {
  read: Read;
  notebookId: string;
  page: PageEntry | null;
  retainedBytes: number;
  open: boolean;
  onOpenChange: (open: boolean) => void;
}

export function VersionsDialog({ read, notebookId, page, retainedBytes, open, onOpenChange }: VersionsDialogProps) {
  const [versions, setVersions] = useState<PageVersionEntry[]>([]);
  const [nextOrdinal, setNextOrdinal] = useState<number | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const [chosenId, setChosenId] = useState<string | null>(null);
  const pageId = open ? (page?.pageId ?? null) : null;

  const load = async (beforeOrdinal: number | null, live: () => boolean = () => true) => {
    if (!pageId) return;
    try {
      const answer = readVersionsPage(
        await read('list_page_versions', beforeOrdinal === null ? { notebookId, pageId } : { notebookId, pageId, beforeOrdinal }),
      );
      if (!live()) return;
      setVersions((held) => (beforeOrdinal === null ? answer.versions : [...held, ...answer.versions]));
      setNextOrdinal(answer.nextOrdinal);
      setFailure(null);
    } catch (refusal) {
      if (live()) setFailure(errorText(refusal));
    }
  };

  useEffect(() => {
    setVersions([]);
    setNextOrdinal(null);
    setChosenId(null);
    if (!pageId) return;
    let live = true;
    void load(null, () => live);
    return () => {
      live = false;
    };
    // A new page (or a new opening) reads from the newest version again.
  }, [pageId, page?.pageVersionId]);

  const chosen = versions.find((version) => version.id === chosenId) ?? versions[0] ?? null;
  const readingId = chosen?.readingId ?? null;
  const reading = useLatestRead(readingId, async () => {
    const answer = await read('read_page_reading', { notebookId, readingId });
    return isRecord(answer) && typeof answer.text === 'string' ? answer.text : '';
  });

  return (
    <Dialog open={open} onOpenChange={onOpenChange} title={words.versionsTitle} description={words.versionsDescription} wide>
      <div className="versions-body">
        {failure ? <p role="alert">{failure}</p> : null}
        <ol className="versions-list">
          {versions.map((version, at) => (
            <li key={version.id}>
              <Button variant="ghost" size="sm" aria-pressed={version.id === chosen?.id} onClick={() => setChosenId(version.id)}>
                {words.versionLine(at === 0 ? words.latest : words.earlier, version.name, minuteOf(version.createdAt))}
              </Button>
            </li>
          ))}
        </ol>
        {nextOrdinal !== null ? (
          <Button variant="outline" size="sm" onClick={() => void load(nextOrdinal)}>
            {words.earlierVersions}
          </Button>
        ) : null}
        {chosen ? (
          <section className="versions-chosen-version">
            <PagePicture notebookId={notebookId} asset={chosen.preview} alt={chosen.name} />
            {readingId === null ? (
              <p className="muted">{words.noReading}</p>
            ) : reading?.failure ? (
              <p role="alert">{reading.failure}</p>
            ) : reading ? (
              <p className="versions-reading">{reading.value}</p>
            ) : null}
          </section>
        ) : null}
        <p className="muted">{words.retained(mebibytes(retainedBytes))}</p>
      </div>
    </Dialog>
  );
}
