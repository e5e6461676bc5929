// The help: its index (the most asked questions and the subjects), a
// subject's questions in order, one article, and the search. It reads only
// the content shipped with the window; what it tells the service (an article
// opened, whether it helped, a search that found nothing) is counted there
// and never waited for.
import { useEffect, useMemo, useRef, useState } from 'react';
import { MarkedTextView } from '../../math/MathText';
import words from '../../texts/corrector-words';
import { Button } from '../../ui/button';
import type { CommandArgs, HelpDoor, Invoke } from '../../bridge/command-map';
import type { HelpPlace } from '../place';
import { useShell } from '../shell';
import type { HelpArticle } from './article';
import { ArticleBody } from './ArticleBody';
import type { HelpContent } from './content-check';
import { helpContent } from './help-content';
import { searchHelp } from './search';
import './help.css';

// A search that finds nothing is counted once it has stopped changing.
export const UNFOUND_AFTER_MS = 2000;

// Counting is the service's business: a failure changes nothing here.
export function countHelp(invoke: Invoke, count: CommandArgs<'account_help_count'>): void {
  invoke('account_help_count', count).catch(() => {});
}

export const countOpened = (invoke: Invoke, article: string, door: HelpDoor) => countHelp(invoke, { event: 'help', article, door });

function articleById(content: HelpContent, id: string | undefined): HelpArticle | null {
  return content.articles.find((article) => article.id === id) ?? null;
}

function QuestionList({ articles, onOpen }: { articles: readonly HelpArticle[]; onOpen(article: HelpArticle): void }) {
  return (
    <ul className="cx-help-questions">
      {articles.map((article) => (
        <li key={article.id}>
          <button type="button" className="cx-help-question" onClick={() => onOpen(article)}>
            <MarkedTextView text={article.title} />
          </button>
        </li>
      ))}
    </ul>
  );
}

function SearchField({ query, onQuery }: { query: string; onQuery(query: string): void }) {
  const w = words.helpWords;
  return (
    <label className="cx-help-search">
      <span className="visually-hidden">{w.search}</span>
      <input type="search" className="cx-text-field" value={query} placeholder={w.searchHint} aria-label={w.search} onChange={(event) => onQuery(event.target.value)} />
    </label>
  );
}

function SearchResults({ content, query, onOpen }: { content: HelpContent; query: string; onOpen(article: HelpArticle): void }) {
  const { invoke } = useShell();
  const w = words.helpWords;
  const hits = useMemo(() => searchHelp(content, query), [content, query]);
  const empty = hits !== null && hits.length === 0;
  useEffect(() => {
    if (!empty) return undefined;
    const timer = setTimeout(() => countHelp(invoke, { event: 'unfound', words: query.trim(), door: 'ajuda' }), UNFOUND_AFTER_MS);
    return () => clearTimeout(timer);
  }, [empty, query, invoke]);
  if (hits === null) return null;
  const quoted = `“${query.trim()}”`;
  return (
    <section className="cx-help-results" aria-live="polite">
      <p className="cx-help-status" role="status">
        {hits.length === 0 ? `${w.nothingFor} ${quoted}` : `${hits.length === 1 ? w.oneAnswerFor : w.answersFor(hits.length)} ${quoted}`}
      </p>
      {hits.length === 0 ? <p className="cx-lead">{w.tryAnother}</p> : null}
      <ul className="cx-help-questions">
        {hits.map((hit) => (
          <li key={hit.article.id}>
            <button type="button" className="cx-help-question" onClick={() => onOpen(hit.article)}>
              <MarkedTextView text={hit.article.title} />
            </button>
            <p className="cx-help-snippet">{hit.snippet}</p>
          </li>
        ))}
      </ul>
    </section>
  );
}

function ArticleView({ content, article, onOpen }: { content: HelpContent; article: HelpArticle; onOpen(article: HelpArticle): void }) {
  const { invoke, go_to } = useShell();
  const w = words.helpWords;
  const [answered, setAnswered] = useState<'yes' | 'no' | null>(null);
  useEffect(() => {
    setAnswered(null);
    countOpened(invoke, article.id, 'ajuda');
  }, [invoke, article.id]);
  const next = article.next.flatMap((id) => articleById(content, id) ?? []);
  const answer = (helped: boolean) => {
    setAnswered(helped ? 'yes' : 'no');
    countHelp(invoke, { event: helped ? 'helped' : 'unhelped', article: article.id, door: 'ajuda' });
  };
  return (
    <article className="cx-help-article">
      <h1 className="cx-title">
        <MarkedTextView text={article.title} />
      </h1>
      <ArticleBody article={article} />
      {next.length > 0 ? (
        <section className="cx-help-next">
          <h2 className="cx-help-heading">{w.readNext}</h2>
          <QuestionList articles={next} onOpen={onOpen} />
        </section>
      ) : null}
      <section className="cx-help-helped">
        <p>{w.didThisHelp}</p>
        {answered === null ? (
          <div className="cx-help-actions">
            <Button variant="outline" size="sm" onClick={() => answer(true)}>
              {w.yes}
            </Button>
            <Button variant="outline" size="sm" onClick={() => answer(false)}>
              {w.no}
            </Button>
          </div>
        ) : answered === 'yes' ? (
          <p>{w.thanks}</p>
        ) : (
          <Button variant="outline" size="sm" onClick={() => go_to({ screen: 'talk', from: article.title })}>
            {w.writeWhatWasMissing}
          </Button>
        )}
      </section>
    </article>
  );
}

function IndexView({ content, onOpen }: { content: HelpContent; onOpen(article: HelpArticle): void }) {
  const { go_to } = useShell();
  const w = words.helpWords;
  return (
    <>
      {content.asked.length > 0 ? (
        <section>
          <h2 className="cx-help-heading">{w.mostAsked}</h2>
          <QuestionList articles={content.asked} onOpen={onOpen} />
        </section>
      ) : null}
      <section>
        <h2 className="cx-help-heading">{w.subjects}</h2>
        <ul className="cx-help-questions">
          {content.subjects.map((subject) => (
            <li key={subject.id}>
              <button type="button" className="cx-help-question" onClick={() => go_to({ screen: 'help', subject: subject.id })}>
                {subject.title}
              </button>
              <span className="cx-help-count-of"> · {w.questions(subject.questions.length)}</span>
            </li>
          ))}
        </ul>
      </section>
      <section className="cx-help-talk">
        <p>{w.didNotFind}</p>
        <Button variant="outline" onClick={() => go_to({ screen: 'talk' })}>
          {w.talkToUs}
        </Button>
      </section>
    </>
  );
}

export function HelpScreen() {
  const { place, go_to, go_back, wide } = useShell();
  const w = words.helpWords;
  const content = helpContent();
  const { subject: subjectId, article: articleId, query: placeQuery } = place as HelpPlace;
  const [query, setQuery] = useState(placeQuery ?? '');
  const searching = useRef(placeQuery !== undefined);
  useEffect(() => setQuery(placeQuery ?? ''), [placeQuery]);

  const article = articleById(content, articleId);
  const subject = content.subjects.find((known) => known.id === (subjectId ?? article?.subject)) ?? null;
  const open = (chosen: HelpArticle) => go_to({ screen: 'help', subject: chosen.subject, article: chosen.id });
  // The first keystroke of a search is a step of its own; the rest replace it.
  const onQuery = (next: string) => {
    setQuery(next);
    go_to({ screen: 'help', query: next }, searching.current || placeQuery !== undefined);
    searching.current = true;
  };

  let body;
  if (article) body = <ArticleView content={content} article={article} onOpen={open} />;
  else if (placeQuery !== undefined) body = <SearchResults content={content} query={query} onOpen={open} />;
  else if (subject) {
    body = (
      <section>
        <h1 className="cx-title">{subject.title}</h1>
        <p className="cx-lead">{w.inOrder(subject.questions.length)}</p>
        <QuestionList articles={subject.questions} onOpen={open} />
      </section>
    );
  } else body = <IndexView content={content} onOpen={open} />;

  return (
    <div className={wide ? 'cx-help cx-help-wide' : 'cx-help'}>
      <div className="cx-help-top">
        <button type="button" className="cx-back" aria-label={words.shellWords.back} onClick={go_back}>
          <span aria-hidden="true">←</span>
        </button>
        {/* The index and the search results have no title of their own:
            there the screen's name is the page's heading. */}
        {article || subject ? <p className="cx-eyebrow">{w.help}</p> : <h1 className="cx-eyebrow">{w.help}</h1>}
      </div>
      <p className="cx-help-sample">{w.sample}</p>
      {wide ? (
        <nav className="cx-help-aside" aria-label={w.subjects}>
          {content.subjects.map((known) => (
            <section key={known.id}>
              <button type="button" className="cx-help-heading cx-help-question" onClick={() => go_to({ screen: 'help', subject: known.id }, true)}>
                {known.title}
              </button>
              <ul className="cx-help-questions">
                {known.questions.map((question) => (
                  <li key={question.id}>
                    <button
                      type="button"
                      className="cx-help-question"
                      aria-current={question.id === article?.id ? 'page' : undefined}
                      onClick={() => go_to({ screen: 'help', subject: question.subject, article: question.id }, true)}
                    >
                      <MarkedTextView text={question.title} />
                    </button>
                  </li>
                ))}
              </ul>
            </section>
          ))}
        </nav>
      ) : null}
      <div className="cx-help-main">
        {article === null ? <SearchField query={query} onQuery={onQuery} /> : null}
        {body}
      </div>
    </div>
  );
}
