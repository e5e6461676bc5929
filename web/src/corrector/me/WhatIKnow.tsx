// What Me knows from the pages themselves: the slips of the last 14 days,
// the way to the page list, and deleting every page with what was learned
// from them.
import { useState } from 'react';
import { Dialog } from '../../frame/Dialog';
import words from '../../texts/corrector-words';
import { currentLocale, wordTableOf } from '../../texts/locales';
import { slipTitleOf, slipWordsFor, type SlipTable } from '../../texts/slips';
import { KEYS, writeLocalValue } from '../../storage/disk';
import { Button } from '../../ui/button';
import { sampleExerciseCount } from '../content/practice-sample';
import { canPractise, recentSlips, type PageSummary } from '../home/summaries';
import { forgetAssociations } from '../pages/associations';
import { RefusalNote } from '../account/RefusalNote';
import { usePageSummaries, useShell, type Invoke } from '../shell';

export interface UsualMistake {
  slip: string;
  title: string;
  pages: number;
  // The bar's length, against the most frequent slip (0 to 1).
  share: number;
}

// The recent slips the catalogue knows; codes it does not know are left out.
export function usualMistakes(summaries: readonly PageSummary[], now: Date, slips: SlipTable): UsualMistake[] {
  const known = recentSlips(summaries, now).flatMap((entry) => {
    const title = slipTitleOf(slips, entry.slip);
    return title === null ? [] : [{ slip: entry.slip, title, pages: entry.pages }];
  });
  const most = Math.max(1, ...known.map((entry) => entry.pages));
  return known.map((entry) => ({ ...entry, share: entry.pages / most }));
}

// Deletes the pages one after another, forgetting what each answered. The
// learning paths go only once every page is gone; a failure stops there and
// keeps the rest. Answers whether every page was deleted.
export async function forgetEverything(
  invoke: Invoke,
  notebookIds: readonly string[],
  onDeleted: (done: number) => void,
): Promise<boolean> {
  let done = 0;
  for (const notebookId of notebookIds) {
    try {
      await invoke('delete_page', { notebookId });
    } catch {
      return false;
    }
    forgetAssociations(notebookId);
    onDeleted(++done);
  }
  writeLocalValue(KEYS.practicePages, null);
  writeLocalValue(KEYS.lessonPages, null);
  writeLocalValue(KEYS.paths, null);
  return true;
}

function UsualMistakes({ pages }: { pages: readonly PageSummary[] }) {
  const shell = useShell();
  const w = words.meWords;
  const found = usualMistakes(pages, new Date(), slipWordsFor(wordTableOf(currentLocale())));
  if (found.length === 0) return null;
  return (
    <section className="cx-card cx-me-mistakes" aria-label={w.usualMistakes}>
      <h2>{w.usualMistakes}</h2>
      <ul>
        {found.map((entry) => {
          const row = (
            <>
              <span className="cx-me-mistake-title">{entry.title}</span>
              <span className="cx-me-seen">{w.onPages(entry.pages)}</span>
              <span className="cx-me-bar" aria-hidden="true">
                <span style={{ width: `${Math.round(entry.share * 100)}%` }} />
              </span>
            </>
          );
          const opens = shell.learningHelp && canPractise(entry.slip, sampleExerciseCount);
          return (
            <li key={entry.slip}>
              {opens ? (
                <button
                  type="button"
                  className="cx-me-mistake"
                  onClick={() => shell.go_to({ screen: 'practice', slip: entry.slip, from: 'list' })}
                >
                  {row}
                </button>
              ) : (
                <span className="cx-me-mistake">{row}</span>
              )}
            </li>
          );
        })}
      </ul>
    </section>
  );
}

function ForgetEverything({ pages }: { pages: readonly PageSummary[] }) {
  const { invoke, pageIndex } = useShell();
  const w = words.meWords;
  const [asking, setAsking] = useState(false);
  const [done, setDone] = useState<number | null>(null);
  const [failed, setFailed] = useState(false);
  const all = pages.length;
  const confirm = async () => {
    setFailed(false);
    setDone(0);
    const whole = await forgetEverything(
      invoke,
      pages.map((page) => page.notebookId),
      setDone,
    );
    setDone(null);
    setAsking(false);
    setFailed(!whole);
    pageIndex.invalidate();
  };
  return (
    <>
      <Button variant="ghost" className="cx-me-forget" onClick={() => setAsking(true)}>
        {w.forgetAll}
      </Button>
      <RefusalNote text={failed ? words.accountWords.refusals.general : null} />
      {asking ? (
        <Dialog
          open
          onOpenChange={(open) => !open && done === null && setAsking(false)}
          title={w.forgetAllAsk}
          description={done === null ? w.forgetAllPages(all) : w.forgetting(done, all)}
          footer={
            <>
              <Button variant="secondary" disabled={done !== null} onClick={() => setAsking(false)}>
                {w.cancel}
              </Button>
              <Button className="cx-delete-confirm" busy={done !== null} onClick={() => void confirm()}>
                {w.deleteEverything}
              </Button>
            </>
          }
        />
      ) : null}
    </>
  );
}

// Me's sections drawn from the page list; none shows before it has come.
export function UsualMistakesSection() {
  const pages = usePageSummaries();
  return pages === null ? null : <UsualMistakes pages={pages} />;
}

export function YourPages() {
  const { go_to, showIntro } = useShell();
  const pages = usePageSummaries();
  const w = words.meWords;
  const h = words.helpWords;
  return (
    <>
      {pages === null ? null : (
        <button type="button" className="cx-card cx-me-pages" onClick={() => go_to({ screen: 'notebook' })}>
          <span>{w.yourPages}</span>
          <span className="cx-me-count">{pages.length}</span>
        </button>
      )}
      <button type="button" className="cx-card cx-me-pages" onClick={() => go_to({ screen: 'help' })}>
        <span>{h.help}</span>
        <span className="cx-me-seen">{h.meEntryHint}</span>
      </button>
      <button type="button" className="cx-card cx-me-pages" onClick={showIntro}>
        <span>{words.introWords.watchAgain}</span>
        <span className="cx-me-seen">{words.introWords.watchAgainHint}</span>
      </button>
    </>
  );
}

export function ForgetEverythingSection() {
  const pages = usePageSummaries();
  if (pages === null || pages.length === 0) return null;
  return (
    <section className="cx-me-forget-all">
      <ForgetEverything pages={pages} />
    </section>
  );
}
