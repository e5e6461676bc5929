// The desk and the journal of the notebook interface.
import { useMemo, useState } from 'react';
import type { NotebookListSummary } from '../bridge';
import { MathText } from '../math/MathText';
import { intlLocale } from '../texts/locales';
import { notebookAppWords as words } from '../texts/notebook-words';
import { Button, busyControl } from '../ui/button';
import type { NotebookSummary } from './controller/view';
import type { CaptureEntry } from './pages/CaptureDialog';
import { isRational, rationalText } from './rational';

export function Desk({
  latest,
  creating,
  onCreate,
  onOpen,
  onExample,
  onCapture,
}: {
  latest: NotebookSummary | null;
  creating: boolean;
  onCreate: () => void;
  onOpen: (notebookId: string) => void;
  onExample: (entry: 'studio' | 'discover') => void;
  onCapture: (entry: CaptureEntry) => void;
}) {
  const start = creating ? words.openingNotebook : words.startThinking;
  return (
    <main className="nb-desk">
      <section className="desk-welcome">
        <p className="nb-eyebrow">{words.deskEyebrow}</p>
        <h1>{words.deskHeading}</h1>
        <p className="desk-lead">{words.deskLead}</p>
        <Button onClick={onCreate} busy={creating}>
          {start}
        </Button>
        <Button variant="outline" onClick={() => onCapture('camera')} busy={creating}>
          {words.useCamera}
        </Button>
        <Button variant="outline" onClick={() => onCapture('images')} busy={creating}>
          {words.bringPage}
        </Button>
      </section>
      <section className="desk-cards">
        {latest ? (
          <button type="button" className="desk-card" onClick={() => onOpen(latest.id)}>
            <span className="nb-eyebrow">{words.latestInvestigation}</span>
            <span className="desk-card-title">{latest.title}</span>
          </button>
        ) : (
          <button type="button" className="desk-card" onClick={onCreate} {...busyControl(creating)}>
            <span className="nb-eyebrow">{words.placeToBegin}</span>
            <span className="desk-card-title">{creating ? words.openingNotebook : words.placeToBeginLead}</span>
          </button>
        )}
        <button type="button" className="desk-card" onClick={() => onExample('studio')}>
          <span className="nb-eyebrow">{words.authoredExplorationCard}</span>
          <span className="desk-card-title">{words.exampleNames.studio}</span>
        </button>
        <button type="button" className="desk-card" onClick={() => onExample('discover')}>
          <span className="nb-eyebrow">{words.authoredExplorationCard}</span>
          <span className="desk-card-title">{words.exampleNames.discover}</span>
        </button>
      </section>
      <Button variant="outline" onClick={onCreate} busy={creating}>
        {creating ? words.openingNotebook : words.beginWithTypedMathematics}
      </Button>
    </main>
  );
}

export type { NotebookListSummary };

function shortDate(text: string): string {
  const date = new Date(text);
  if (Number.isNaN(date.getTime())) return '';
  return new Intl.DateTimeFormat(intlLocale(), { day: 'numeric', month: 'short' }).format(date);
}

export function filterNotebooks(list: NotebookSummary[], search: string): NotebookSummary[] {
  const needle = search.trim().toLowerCase();
  return needle === '' ? list : list.filter((entry) => entry.title.toLowerCase().includes(needle));
}

export function Journal({
  notebooks,
  summaries,
  onOpen,
  onRename,
  onExport,
}: {
  notebooks: NotebookSummary[];
  summaries: Map<string, NotebookListSummary>;
  onOpen: (notebookId: string) => void;
  onRename: (notebookId: string) => void;
  onExport: (notebookId: string) => void;
}) {
  const [search, setSearch] = useState('');
  const shown = useMemo(() => filterNotebooks(notebooks, search), [notebooks, search]);
  return (
    <main className="nb-journal">
      <header className="journal-head">
        <h1>{words.journalTitle}</h1>
        <input
          type="search"
          className="journal-search"
          aria-label={words.findAThought}
          placeholder={words.findAThought}
          value={search}
          onChange={(event) => setSearch(event.target.value)}
        />
        <p className="muted">{words.investigationCount(shown.length)}</p>
      </header>
      {notebooks.length === 0 ? <p>{words.journalEmpty}</p> : null}
      {notebooks.length > 0 && shown.length === 0 ? <p>{words.noThoughtsMatch(search)}</p> : null}
      <ol className="journal-list">
        {shown.map((notebook, index) => {
          const summary = summaries.get(notebook.id);
          return (
            <li key={notebook.id} className="journal-record">
              <span className="journal-position" aria-hidden="true">
                {String(index + 1).padStart(2, '0')}
              </span>
              <div className="journal-body">
                <p className="nb-eyebrow">
                  {words.yourMathematicalNotebook} · {shortDate(notebook.updatedAt)}
                </p>
                <h2>
                  <button type="button" className="journal-open" onClick={() => onOpen(notebook.id)}>
                    {notebook.title}
                  </button>
                </h2>
                {summary?.expression ? <MathText text={summary.expression} /> : <p className="muted">{words.originalWritingReady}</p>}
                {summary?.questionExcerpt ? <p className="journal-question">{summary.questionExcerpt}</p> : null}
                <ul className="journal-tags">
                  <li>{words.savedOnThisDevice}</li>
                  {isRational(summary?.parameter) ? <li>{words.parameterTag(rationalText(summary.parameter))}</li> : null}
                  {isRational(summary?.evaluationArgument) ? <li>{words.argumentTag(rationalText(summary.evaluationArgument))}</li> : null}
                </ul>
              </div>
              <Button variant="ghost" size="sm" onClick={() => onRename(notebook.id)}>
                {words.rename}
              </Button>
              <Button variant="ghost" size="sm" onClick={() => onExport(notebook.id)}>
                {words.exportNotebook}
              </Button>
            </li>
          );
        })}
      </ol>
    </main>
  );
}
