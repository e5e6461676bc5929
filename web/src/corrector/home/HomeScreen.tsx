// The home screen ("Today"): ways to take a page, the page left to correct
// and the slips worth practising. Narrow, one column with a bar of places;
// wide, a desk with a drop zone and more of each.
import { useMemo, type ReactNode } from 'react';
import words from '../../texts/corrector-words';
import { currentLocale, wordTableOf } from '../../texts/locales';
import { slipTitleOf, slipWordsFor } from '../../texts/slips';
import { Button } from '../../ui/button';
import { sampleExerciseCount } from '../content/practice-sample';
import { usePageSummaries, useShell } from '../shell';
import { useNotices } from '../shell/Notices';
import { MeIcon } from '../shell/icons';
import { BottomBar } from './BottomBar';
import { isFaultSummary, slipsToPractise, type PageSummary, type SlipToPractise } from './summaries';
import { FirstLine, PageRow, PageStrip, PageThumb, RowStateText } from './PageRow';
import { usePaintedOnce } from '../timing';
import { DropZone, PhotographButton, READER_NOTE_ID, usePhotographRoad } from './Taking';
import { photographReaderMissing, useReaderKeys } from '../readers';
import { LearnRuleLink } from '../learn/LearnRuleLink';
import { NowCard } from '../learn/NowCard';
import { nextTopic, type RulePlace } from '../learn/paths';
import { ruleTeaching } from '../learn/topics';
import { useLearning } from '../learn/use-learn';
import './home.css';

// Pages with mistakes shown on the desk before the link to all of them.
const DESK_FAULTS_SHOWN = 3;
const DESK_SLIPS_SHOWN = 3;

const home = () => words.homeWords;

function slipTitle(code: string): string {
  return slipTitleOf(slipWordsFor(wordTableOf(currentLocale())), code) ?? code;
}

function LeftToCorrect({ summary, large = false }: { summary: PageSummary; large?: boolean }) {
  const shell = useShell();
  // The explanation of the verdict line waits for the line views; until then
  // both buttons open the page.
  const why = shell.learningHelp && summary.verdict?.line !== null && summary.verdict?.line !== undefined;
  return (
    <article className={`cx-card cx-left-card${large ? ' cx-card-large' : ''}`}>
      <PageThumb summary={summary} />
      <div className="cx-card-body">
        <FirstLine summary={summary} />
        <RowStateText summary={summary} />
        <PageStrip summary={summary} />
        <span className="cx-card-date">{words.when(summary.updatedAt)}</span>
      </div>
      <Button
        variant="secondary"
        className="cx-card-action"
        onClick={() => shell.go_to({ screen: 'page', notebookId: summary.notebookId })}
      >
        {why ? home().seeWhy : home().seePage}
      </Button>
    </article>
  );
}

// A slip offered for practice, with the rule that teaches it.
interface PractiseOffer extends SlipToPractise {
  lesson: RulePlace;
}

function PracticeCard({ offer, desk }: { offer: PractiseOffer; desk: boolean }) {
  const shell = useShell();
  const open = () => shell.go_to({ screen: 'practice', slip: offer.slip, from: 'list' });
  const body = (
    <span className="cx-card-body">
      <span className="cx-card-title">{slipTitle(offer.slip)}</span>
      <span className="cx-card-line">{home().wentWrong(offer.pages)}</span>
    </span>
  );
  if (!desk) {
    return (
      <>
        <button type="button" className="cx-card cx-practice-card" onClick={open}>
          {body}
        </button>
        <LearnRuleLink lesson={offer.lesson} className="cx-learn-rule" />
      </>
    );
  }
  return (
    <article className="cx-card cx-practice-card">
      {body}
      <LearnRuleLink lesson={offer.lesson} className="cx-learn-rule" />
      <Button className="cx-card-action" onClick={open}>
        {home().exercises(sampleExerciseCount(offer.slip))}
      </Button>
    </article>
  );
}

// The topic the student goes on with, once the pages say where they stand.
function NextTopic() {
  const { content, progress, state } = useLearning();
  const next = progress === null ? null : nextTopic(content, state, progress);
  if (next === null || progress === null) return null;
  return <NowCard content={content} topic={next.topic} path={next.path} progress={progress} level={2} />;
}

function OpenedIn() {
  const shell = useShell();
  if (!shell.debug || shell.openedInSeconds === null) return null;
  return <p className="cx-debug">{home().openedIn(shell.openedInSeconds)}</p>;
}

function Heading({ children }: { children?: ReactNode }) {
  return (
    <header className="cx-head">
      <div className="cx-head-text">
        <p className="cx-eyebrow">{words.dateOf(new Date())}</p>
        <h1 className="cx-title">{home().today}</h1>
      </div>
      {children}
    </header>
  );
}

// Narrow, Me is reached from here: a round button with the unread notices.
function MeButton() {
  const shell = useShell();
  const unread = useNotices(shell.notices).filter((notice) => !notice.read).length;
  const text = words.shellWords;
  return (
    <button
      type="button"
      className="cx-me-button"
      aria-label={unread > 0 ? text.meWithCount(unread) : text.me}
      title={text.me}
      onClick={() => shell.go_to({ screen: 'me' })}
    >
      <MeIcon />
      {unread > 0 ? (
        <span className="cx-badge" aria-hidden="true">
          {unread}
        </span>
      ) : null}
    </button>
  );
}

function HomePart({ id, title, children }: { id: string; title: string; children: ReactNode }) {
  return (
    <section className="cx-home-part" aria-labelledby={id}>
      <h2 id={id} className="cx-part-title">{title}</h2>
      {children}
    </section>
  );
}

function KeyboardButton() {
  const shell = useShell();
  return (
    <Button variant="secondary" onClick={() => shell.go_to({ screen: 'write' })}>
      {home().keyboard}
    </Button>
  );
}

function HandButton() {
  const shell = useShell();
  return (
    <Button variant="secondary" onClick={() => shell.go_to({ screen: 'write', way: 'hand' })}>
      {words.handWords.byHand}
    </Button>
  );
}

// Before a photograph is taken: a reader without keys would keep it unread.
function PhotographReaderNote() {
  const keys = useReaderKeys();
  const { account } = useShell();
  if (keys === null || keys.photograph) return null;
  const [sentence] = photographReaderMissing(words.pageWords.unread, words.deviceWords.device, account.signedIn);
  return (
    <p className="cx-reader-note" id={READER_NOTE_ID}>
      {sentence}
    </p>
  );
}

function Lead({ pages }: { pages: readonly PageSummary[] | null }) {
  return pages?.length === 0 ? <p className="cx-lead">{home().noPagesLead}</p> : null;
}

interface HomeProps {
  pages: readonly PageSummary[] | null;
  faults: readonly PageSummary[];
  slips: readonly PractiseOffer[];
}

function NarrowHome({ pages, faults, slips }: HomeProps) {
  const shell = useShell();
  const first = faults[0];
  const slip = slips[0];
  const road = usePhotographRoad();
  return (
    <section className="cx-screen cx-home">
      <Heading>
        <MeButton />
      </Heading>
      <div className="cx-ways">
        <PhotographButton source="camera" className={road.unread ? undefined : 'cx-main-button'} {...road.button}>
          {shell.desktop ? home().choosePhotograph : home().photographNotebook}
        </PhotographButton>
        <HandButton />
        <KeyboardButton />
      </div>
      <PhotographReaderNote />
      <Lead pages={pages} />
      {first !== undefined ? (
        <HomePart id="cx-left-title" title={home().leftToCorrect}>
          <LeftToCorrect summary={first} />
        </HomePart>
      ) : null}
      {slip !== undefined ? (
        <HomePart id="cx-practise-title" title={home().toPractise}>
          <PracticeCard offer={slip} desk={false} />
        </HomePart>
      ) : null}
      <NextTopic />
      <OpenedIn />
      <BottomBar current="today" />
    </section>
  );
}

function DeskHome({ pages, faults, slips }: HomeProps) {
  const shell = useShell();
  const [first, ...rest] = faults;
  const openPage = useMemo(
    () => (notebookId: string) => shell.go_to({ screen: 'page', notebookId }),
    [shell.go_to],
  );
  return (
    <section className="cx-screen cx-home cx-home-desk">
      <Heading />
      <DropZone>
        <KeyboardButton />
        <HandButton />
      </DropZone>
      <PhotographReaderNote />
      <Lead pages={pages} />
      {first !== undefined ? (
        <HomePart id="cx-left-title" title={home().leftToCorrect}>
          <LeftToCorrect summary={first} large />
          {rest.length > 0 ? (
            <ul className="cx-rows">
              {rest.slice(0, DESK_FAULTS_SHOWN - 1).map((summary) => (
                <PageRow key={summary.notebookId} summary={summary} onOpen={openPage} />
              ))}
            </ul>
          ) : null}
          {faults.length > DESK_FAULTS_SHOWN ? (
            <button
              type="button"
              className="cx-link cx-more"
              onClick={() => shell.go_to({ screen: 'notebook', filter: 'faults' })}
            >
              {home().allWithMistakes(faults.length)}
            </button>
          ) : null}
        </HomePart>
      ) : null}
      {slips.length > 0 ? (
        <HomePart id="cx-practise-title" title={home().toPractise}>
          <div className="cx-practice-cards">
            {slips.slice(0, DESK_SLIPS_SHOWN).map((offer) => (
              <PracticeCard key={offer.slip} offer={offer} desk />
            ))}
          </div>
        </HomePart>
      ) : null}
      <NextTopic />
      <OpenedIn />
    </section>
  );
}

export function HomeScreen() {
  const shell = useShell();
  const pages = usePageSummaries();
  const faults = useMemo(() => (pages ?? []).filter(isFaultSummary), [pages]);
  // Every slip offered has its sample exercises and a topic that teaches
  // its rule.
  const slips = useMemo(
    () =>
      shell.learningHelp && pages !== null
        ? slipsToPractise(pages, new Date(), sampleExerciseCount).flatMap((offer): PractiseOffer[] => {
            const lesson = ruleTeaching(offer.slip);
            return lesson === null ? [] : [{ ...offer, lesson }];
          })
        : [],
    [pages, shell.learningHelp],
  );
  usePaintedOnce('kelvra-home-painted', pages !== null);
  const props = { pages, faults, slips };
  return shell.wide ? <DeskHome {...props} /> : <NarrowHome {...props} />;
}
