// The "Page reading" view of the interpretation area: the selected page's
// reading shown and corrected, its latest extraction, the passages chosen
// from readings, and the two ways on: the item review or a question. Also
// the extraction job's lines.
import { useEffect, useRef } from 'react';
import { MarkdownText } from '../../math/MarkdownText';
import { pageReadingWords as words } from '../../texts/notebook-words';
import { Button } from '../../ui/button';
import { useAskAbout } from '../companion/ask';
import { jobProgress } from './extraction';
import { codePointLength } from './passages';
import { readingMessage, useFollowPages, type SourcePages } from './use-source-pages';

// The job of this notebook: its progress with "Stop", or the result that
// waits to be saved with "Retry save".
export function ExtractionLine({ pages }: { pages: SourcePages }) {
  useFollowPages(pages);
  const job = pages.job;
  if (!job || job.notebookId !== pages.notebookId) return null;
  if (job.status === 'save-failed') {
    return (
      <p className="extraction-line" role="status">
        <span>{words.waitingToSave}</span>
        <Button size="sm" variant="outline" onClick={() => void pages.retryResultSave()}>
          {words.retrySave}
        </Button>
      </p>
    );
  }
  const { done, total } = jobProgress(job);
  return (
    <p className="extraction-line" role="status">
      <span>{words.extracting(done, total)}</span>
      <Button size="sm" variant="ghost" onClick={() => void pages.stopExtraction()}>
        {words.stop}
      </Button>
    </p>
  );
}

// The job of another notebook, with the way to its pages.
export function OtherExtractionLine({ pages, onViewPages }: { pages: SourcePages; onViewPages?: (notebookId: string) => void }) {
  useFollowPages(pages);
  const job = pages.job;
  if (!job || job.notebookId === pages.notebookId) return null;
  const { done, total } = jobProgress(job);
  return (
    <p className="extraction-line extraction-line-global" role="status">
      <span className="extraction-line-title">{job.title}</span>
      <span>{job.status === 'save-failed' ? words.waitingToSave : words.extracting(done, total)}</span>
      {onViewPages ? (
        <Button size="sm" variant="outline" onClick={() => onViewPages(job.notebookId)}>
          {words.viewPages}
        </Button>
      ) : null}
    </p>
  );
}

export function PageReading({ pages }: { pages: SourcePages }) {
  useFollowPages(pages);
  const askAbout = useAskAbout(pages.controller);
  const field = useRef<HTMLTextAreaElement | null>(null);
  const page = pages.selected;
  const buffer = pages.reading;
  const passages = pages.passages;
  const passagesKey = passages.map((passage) => passage.readingVersionId).join(' ');

  useEffect(() => {
    void pages.loadReading();
  }, [pages, page?.pageVersionId, page?.readingId]);
  useEffect(() => {
    if (page?.extraction) void pages.attempt(page).catch(() => {});
    // The attempt is read again when its status moves on.
  }, [pages, page?.pageVersionId, page?.extraction?.id, page?.extraction?.status]);
  useEffect(() => {
    void pages.loadPassageTexts();
  }, [pages, passagesKey]);

  if (!page) return <p className="page-reading-empty muted">{words.noPage}</p>;

  const attempt = pages.attemptOf(page);
  const text = buffer?.text ?? '';
  const loading = buffer === null || buffer.loading;
  const empty = codePointLength(text) === 0;
  const again = page.readingId !== null || page.extraction !== null;
  const received =
    attempt && (attempt.status === 'complete' || attempt.status === 'empty') && attempt.text !== null && buffer && !buffer.loading && attempt.text !== buffer.saved
      ? attempt
      : null;

  const addPassage = () => {
    const element = field.current;
    const selected = element && element.selectionStart !== element.selectionEnd;
    void pages.addPassage(selected ? element.selectionStart : null, selected ? element.selectionEnd : null);
  };
  const ask = async () => {
    const context = await pages.askReading();
    if (context) askAbout(context);
  };

  return (
    <section className="page-reading" aria-label={words.pageReading}>
      <ExtractionLine pages={pages} />
      <div className="page-reading-shown">
        {loading && page.readingId !== null ? (
          <p className="muted">{words.loadingReading}</p>
        ) : empty ? (
          <p className="muted">{words.noReading}</p>
        ) : (
          <MarkdownText text={text} className="page-reading-markdown" />
        )}
      </div>
      <label className="field page-reading-field">
        <span className="panel-subheading">{words.correctAndSelect}</span>
        <textarea
          ref={field}
          aria-label={words.readingField}
          placeholder={words.readingPlaceholder}
          value={text}
          disabled={loading && page.readingId !== null}
          rows={8}
          onChange={(event) => pages.editReading(event.target.value)}
          onBlur={() => void pages.saveReading().catch(() => {})}
        />
      </label>
      <p className="page-reading-message" role="status">
        {readingMessage(pages.readingNotice, buffer, attempt, page)}
      </p>
      {buffer?.error ? (
        <Button size="sm" variant="outline" onClick={() => void pages.keepCorrection()}>
          {words.keepMyCorrection}
        </Button>
      ) : null}
      <div className="page-reading-actions">
        <Button size="sm" variant="outline" onMouseDown={(event) => event.preventDefault()} onClick={addPassage}>
          {words.addSelectedPassage}
        </Button>
        <Button size="sm" variant="outline" busy={pages.job !== null} onClick={() => void pages.extract([page.pageVersionId], again)}>
          {again ? words.extractAgain : words.extractPage}
        </Button>
      </div>
      {received ? (
        <section className="page-reading-received" aria-label={words.receivedExtraction}>
          <h4 className="panel-subheading">{words.receivedExtraction}</h4>
          <MarkdownText text={received.text ?? ''} className="page-reading-markdown" />
          <Button size="sm" variant="outline" disabled={pages.job?.status === 'save-failed'} onClick={() => void pages.adoptAttempt(page, received.id)}>
            {words.useThisReading}
          </Button>
        </section>
      ) : null}
      {passages.length > 0 ? (
        <section aria-labelledby="selected-passages">
          <h4 id="selected-passages" className="panel-subheading">
            {words.selectedPassages}
          </h4>
          <ol className="page-passages">
            {passages.map((passage, index) => {
              const shown = pages.passageView(passage);
              return (
                <li key={`${passage.readingVersionId}:${passage.start}:${passage.end}`} className="page-passage">
                  <span className="page-passage-text">{shown.text ?? '…'}</span>
                  {shown.earlierSource ? <span className="muted">{words.earlierSource}</span> : shown.earlierReading ? <span className="muted">{words.earlierReading}</span> : null}
                  <span className="page-passage-actions">
                    <Button size="sm" variant="ghost" aria-label={words.passageEarlier(index + 1)} disabled={index === 0} onClick={() => void pages.movePassage(index, -1)}>
                      ↑
                    </Button>
                    <Button
                      size="sm"
                      variant="ghost"
                      aria-label={words.passageLater(index + 1)}
                      disabled={index === passages.length - 1}
                      onClick={() => void pages.movePassage(index, 1)}
                    >
                      ↓
                    </Button>
                    <Button size="sm" variant="ghost" aria-label={words.removePassage(index + 1)} onClick={() => void pages.removePassage(index)}>
                      ×
                    </Button>
                  </span>
                </li>
              );
            })}
          </ol>
        </section>
      ) : null}
      <div className="page-reading-actions">
        <Button size="sm" disabled={empty} onClick={() => void pages.prepareMath()}>
          {words.useThisMathematics}
        </Button>
        <Button size="sm" variant="outline" disabled={empty} onClick={() => void ask()}>
          {words.askAboutReading}
        </Button>
      </div>
    </section>
  );
}
