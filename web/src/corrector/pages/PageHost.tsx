// One page's screens: loading it, reading a photograph, revealing and showing
// the marks, the unread reasons, the page menu and deletion.
import { useCallback, useEffect, useRef, useState, type ChangeEvent, type ReactNode } from 'react';
import { InlineMath } from '../../math/MathText';
import words from '../../texts/corrector-words';
import { Button } from '../../ui/button';
import { MarkedPage } from '../marking/MarkedPage';
import { PhotoViewer, PhotoWithMarks, type PageImageRef } from '../marking/PhotoWithMarks';
import type { PinLine } from '../marking/pins';
import { lineNumbers } from '../marking/numbering';
import { allLines, markKind, type Marking } from '../marking/record';
import { useShell, type CorrectorShell, type TakenFor } from '../shell';
import { BackBar } from '../shell/BackBar';
import { ExplanationView, ReadingView, StepView } from '../lines/LineViews';
import { PageQuestions } from '../questions/PageQuestions';
import { lineViewAvailable } from '../lines/line-place';
import { canReread } from '../lines/correction';
import { currentLocale, notationOf, wordTableOf } from '../../texts/locales';
import { linkWithStatement } from '../practice/choice';
import { slipWordsFor } from '../../texts/slips';
import { associationsOf } from './associations';
import { DeletePageDialog } from './deletion/DeletePageDialog';
import { useMenu } from '../../frame/Menu';
import { PageHostController, type LoadMode, type PageHostState, type PageRecord, type UnreadReason } from './page-host';
import './page-host.css';
import { PageSheet, writtenByHand } from '../write/hand/PageSheet';
import { photographReaderMissing, readerKeys } from '../readers';

export interface PageHostProps {
  notebookId: string;
}

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

// Replace with the marking display's own numbering once it is exported: lines
// count from 1, and a drawn line from the same written row as the line before
// it shares that line's number.
function pinLines(marking: Marking): PinLine[] {
  const numbers = lineNumbers(marking).flat();
  return allLines(marking).map(({ line }, i) => ({ box: line.box, kind: markKind(line), number: numbers[i] }));
}

function imageOf(page: PageRecord, marking: Marking | null): PageImageRef | null {
  const { preview, notebookId } = page;
  const image = marking?.image;
  if (image) {
    const same = preview?.id === image.assetId ? preview : null;
    return {
      notebookId,
      assetId: image.assetId,
      width: image.width,
      height: image.height,
      ...(same?.mime ? { mime: same.mime } : {}),
      ...(same?.leftOut ? { leftOut: true } : {}),
    };
  }
  if (!preview) return null;
  return {
    notebookId,
    assetId: preview.id,
    width: preview.width,
    height: preview.height,
    ...(preview.mime ? { mime: preview.mime } : {}),
    ...(preview.leftOut ? { leftOut: true } : {}),
  };
}

// A written page has neither a page version nor an image.
const isWritten = (page: PageRecord, marking: Marking | null) =>
  page.pageVersionId === null && page.preview === null && !marking?.image;

function takenFor(notebookId: string): TakenFor {
  const { practice, lesson } = associationsOf(notebookId);
  return {
    ...(practice ? { practice } : {}),
    ...(lesson?.lesson !== undefined ? { lesson: { theme: lesson.theme, lesson: lesson.lesson } } : {}),
  };
}

export function PageHost({ notebookId }: PageHostProps) {
  const shell = useShell();
  const current = useRef<CorrectorShell>(shell);
  current.current = shell;
  const [state, setState] = useState<PageHostState>({ kind: 'loading' });
  const [busy, setBusy] = useState(true);
  const controller = useRef<PageHostController | null>(null);

  const run = useCallback(async (host: PageHostController, mode: LoadMode, justTaken: boolean) => {
    setBusy(true);
    await host.load(mode, justTaken);
    if (controller.current === host && !host.loading) setBusy(false);
  }, []);

  useEffect(() => {
    const host = new PageHostController(notebookId, {
      invoke: (name, ...args) => current.current.invoke(name, ...args),
      sleep,
      now: () => performance.now(),
      reducedMotion: () => current.current.reducedMotion,
      // A page photographed for a practice exercise is marked from its statement.
      associations: (id) => {
        const found = associationsOf(id);
        return found.practice ? { ...found, practice: linkWithStatement(found.practice, notationOf(currentLocale())) } : found;
      },
      invalidatePages: () => current.current.pageIndex.invalidate(),
      replacePlace: (destination) => current.current.go_to(destination, true),
      photographsRead: async () => (await readerKeys(current.current.invoke))?.photograph ?? null,
      onState: setState,
    });
    controller.current = host;
    setState({ kind: 'loading' });
    void run(host, 'if-never', current.current.place.screen === 'reading');
    return () => host.stop();
  }, [notebookId, run]);

  // A line place whose line the marking no longer explains, steps through or
  // can read again becomes the page.
  const place = shell.place;
  const lineView =
    state.kind === 'marked' && (place.screen === 'explanation' || place.screen === 'step' || place.screen === 'line')
      ? place
      : null;
  const lineShown =
    lineView !== null &&
    state.kind === 'marked' &&
    lineViewAvailable(lineView.screen, state.marking, lineView.exercise, lineView.line, words.linesWords, slipWordsFor(wordTableOf(currentLocale())));
  useEffect(() => {
    if (lineView !== null && !lineShown) shell.go_to({ screen: 'page', notebookId }, true);
  }, [lineView, lineShown, notebookId, shell]);
  const [correcting, setCorrecting] = useState(false);
  useEffect(() => {
    if (place.screen !== 'page') setCorrecting(false);
  }, [place.screen]);

  const readAgain = () => {
    if (controller.current) void run(controller.current, 'always', false);
  };
  const cancel = async () => {
    await controller.current?.cancel();
    shell.go_back();
  };

  const w = words.pageWords;
  let body: ReactNode;
  switch (state.kind) {
    case 'loading':
      body = (
        <>
          <BackBar />
          <p className="cx-host-note" role="status">
            {w.host.loading}
          </p>
        </>
      );
      break;
    case 'missing':
      // Even opened afresh, with nothing behind it, the page leads home.
      body = (
        <>
          <BackBar />
          <div className="cx-host-missing">
            <p className="cx-host-note">{w.host.missing}</p>
            <Button variant="secondary" onClick={shell.go_home}>
              {w.host.toToday}
            </Button>
          </div>
        </>
      );
      break;
    case 'reading':
    case 'showing':
      body = <ReadingScreen state={state} onCancel={() => void cancel()} />;
      break;
    case 'unread':
      body = (
        <UnreadScreen
          page={state.page}
          reason={state.reason}
          busy={busy}
          onRead={readAgain}
          menu={<PageMenu page={state.page} marking={null} />}
        />
      );
      break;
    case 'marked': {
      const image = imageOf(state.page, state.marking);
      if (lineView !== null) {
        if (!lineShown) break;
        const marked = state;
        const props = {
          notebookId,
          marking: state.marking,
          exercise: lineView.exercise,
          index: lineView.line,
          onMarking: (marking: Marking) => setState({ kind: 'marked', page: marked.page, marking }),
        };
        if (lineView.screen === 'explanation') body = <ExplanationView {...props} fromPage={lineView.fromPage} />;
        else if (lineView.screen === 'step') body = <StepView {...props} />;
        else body = <ReadingView key={state.marking.id} {...props} image={image} />;
        break;
      }
      if (shell.place.screen === 'photo' && image) {
        body = <PhotoViewer image={image} lines={pinLines(state.marking)} onClose={shell.go_back} />;
        break;
      }
      body = (
        <MarkedPage
          notebookId={notebookId}
          marking={state.marking}
          revealed={null}
          photo={
            image ? (
              <PhotoWithMarks
                image={image}
                lines={pinLines(state.marking)}
                revealing={null}
                compact={!shell.wide}
                onOpen={() => shell.go_to({ screen: 'photo', notebookId })}
              />
            ) : undefined
          }
          menu={<PageMenu page={state.page} marking={state.marking} onCorrect={() => setCorrecting(true)} />}
          correcting={correcting}
          onCorrectingDone={() => setCorrecting(false)}
          sheet={
            shell.wide && !correcting && writtenByHand(state.marking) ? (
              <PageSheet
                notebookId={notebookId}
                marking={state.marking}
                onMarking={(marking) => setState((s) => (s.kind === 'marked' ? { ...s, marking } : s))}
              />
            ) : undefined
          }
        />
      );
      break;
    }
  }
  return (
    <section className="cx-page-host" data-state={state.kind}>
      {body}
    </section>
  );
}

interface ReadingScreenProps {
  state: Extract<PageHostState, { kind: 'reading' | 'showing' }>;
  onCancel(): void;
}

function ReadingScreen({ state, onCancel }: ReadingScreenProps) {
  const w = words.pageWords.reading;
  return (
    <div className="cx-reading">
      <div className="cx-reading-bar">
        <button type="button" className="cx-back" aria-label={w.cancelAndBack} onClick={onCancel}>
          <span aria-hidden="true">←</span>
        </button>
        <button type="button" className="cx-link" onClick={onCancel}>
          {w.cancel}
        </button>
      </div>
      {state.kind === 'showing' ? (
        <RevealedLines page={state.page} marking={state.marking} revealed={state.revealed} />
      ) : (
        <>
          <p className="cx-eyebrow">{w.saved}</p>
          <h1 className="cx-title">{w.title}</h1>
          <div className="cx-progress cx-progress-indeterminate" role="progressbar" aria-label={w.title} />
          <p className="cx-reading-status" role="status">
            {state.attempt && (state.attempt.status === 'complete' || state.attempt.status === 'empty') ? w.checking : w.reading}
          </p>
        </>
      )}
    </div>
  );
}

function RevealedLines({ page, marking, revealed }: { page: PageRecord; marking: Marking; revealed: number }) {
  const w = words.pageWords.reading;
  const lines = allLines(marking);
  const numbers = lineNumbers(marking).flat();
  const total = lines.length;
  const shown = Math.min(revealed + 1, total);
  const now = useRef<HTMLLIElement | null>(null);
  useEffect(() => {
    now.current?.scrollIntoView?.({ block: 'nearest' });
  }, [revealed]);
  const image = imageOf(page, marking);
  return (
    <>
      <p className="cx-eyebrow">{w.lineCount(total)}</p>
      <h1 className="cx-title">{w.checkingTitle}</h1>
      <div className="cx-reveal-progress">
        <progress className="cx-progress" max={total} value={revealed} aria-label={w.lineOf(shown, total)} />
        <span className="cx-reveal-count">{w.lineOf(shown, total)}</span>
      </div>
      {image ? <PhotoWithMarks image={image} lines={pinLines(marking)} revealing={revealed} compact /> : null}
      <ol className="cx-reveal-lines">
        {lines.map(({ line }, i) => {
          const phase = i < revealed ? 'done' : i === revealed ? 'now' : 'later';
          const kind = markKind(line);
          return (
            <li key={i} className={`cx-reveal-line cx-reveal-${phase}`} ref={phase === 'now' ? now : undefined}>
              <span className="cx-reveal-number">{numbers[i]}</span>
              <InlineMath className="cx-reveal-text" text={line.text} notation={marking.notation || null} />
              {phase === 'done' ? (
                <span className={`cx-reveal-mark cx-mark-${kind}`}>{words.markingWords.markLabels[kind]}</span>
              ) : phase === 'now' ? (
                <span className="cx-reveal-mark">
                  <span className="cx-spinner" aria-hidden="true" />
                  {w.checkingLine}
                </span>
              ) : (
                <span className="cx-reveal-mark">
                  <span className="cx-dot" aria-hidden="true" />
                  <span className="visually-hidden">{w.waiting}</span>
                </span>
              )}
            </li>
          );
        })}
      </ol>
      <p className="cx-reveal-footnote">{w.footnote(words.deviceWords.device)}</p>
    </>
  );
}

interface UnreadScreenProps {
  page: PageRecord;
  reason: UnreadReason;
  busy: boolean;
  onRead(): void;
  menu: ReactNode;
}

// Why a photograph is unread, in sentences; none for one never read.
export function useUnreadNote(reason: UnreadReason): readonly string[] {
  const w = words.pageWords.unread;
  const { account } = useShell();
  if (reason === 'never') return [];
  if (reason === 'key') return photographReaderMissing(w, words.deviceWords.device, account.signedIn);
  return w.reasons[reason] ?? [];
}

function UnreadScreen({ page, reason, busy, onRead, menu }: UnreadScreenProps) {
  const w = words.pageWords.unread;
  const note = useUnreadNote(reason);
  const image = imageOf(page, null);
  const retake = useRetake(page.notebookId);
  return (
    <div className="cx-unread">
      <BackBar />
      <div className="cx-unread-head">
        <p className="cx-eyebrow">{w.saved}</p>
        {menu}
      </div>
      <h1 className="cx-title">{w.title}</h1>
      <PhotoWithMarks image={image} lines={[]} revealing={null} />
      {note.length > 0 ? (
        <div className="cx-unread-note">
          {note.map((sentence) => (
            <p key={sentence}>{sentence}</p>
          ))}
        </div>
      ) : null}
      <Button className="cx-unread-read" onClick={onRead} busy={busy}>
        {reason === 'never' ? w.readPage : w.tryAgain}
      </Button>
      <button type="button" className="cx-link" onClick={retake.choose}>
        {retake.label}
      </button>
      {retake.input}
    </div>
  );
}

// "Photograph it again": a new page from the camera or a chosen file. The
// file input stays mounted while the chooser is open.
function useRetake(notebookId: string): { label: string; choose(): void; input: ReactNode } {
  const shell = useShell();
  const w = words.pageWords.menu;
  const input = useRef<HTMLInputElement | null>(null);
  const chosen = (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    event.target.value = '';
    if (file) shell.takePage(file, shell.desktop ? 'chooser' : 'camera', takenFor(notebookId));
  };
  return {
    label: shell.desktop ? w.chooseAnother : w.photographAgain,
    choose: () => input.current?.click(),
    input: (
      <input
        ref={input}
        className="visually-hidden cx-retake-input"
        type="file"
        accept="image/*"
        tabIndex={-1}
        aria-hidden="true"
        {...(shell.desktop ? {} : { capture: 'environment' as const })}
        onChange={chosen}
      />
    ),
  };
}

// "More options" of a marked or unread page.
export function PageMenu({ page, marking, onCorrect }: { page: PageRecord; marking: Marking | null; onCorrect?: () => void }) {
  const shell = useShell();
  const w = words.pageWords.menu;
  const menu = useMenu();
  const [deleting, setDeleting] = useState(false);
  const [asking, setAsking] = useState(false);
  const written = isWritten(page, marking);
  const retake = useRetake(page.notebookId);

  return (
    <div className="cx-page-menu">
      <button type="button" className="cx-page-menu-button" {...menu.trigger} aria-label={w.more}>
        <span aria-hidden="true">⋯</span>
      </button>
      {menu.open ? (
        <div className="cx-page-menu-list" {...menu.list} aria-label={w.more}>
          {marking ? (
            <button type="button" role="menuitem" tabIndex={-1} onClick={menu.choose(() => setAsking(true))}>
              {words.questionPanelWords.askAboutPage}
            </button>
          ) : null}
          {written ? (
            <button
              type="button"
              role="menuitem"
              tabIndex={-1}
              onClick={menu.choose(() => shell.go_to({ screen: 'write', notebookId: page.notebookId }))}
            >
              {w.keepWriting}
            </button>
          ) : (
            <button type="button" role="menuitem" tabIndex={-1} onClick={menu.choose(retake.choose)}>
              {retake.label}
            </button>
          )}
          {onCorrect && marking && allLines(marking).some(({ line }) => canReread(line)) ? (
            <button type="button" role="menuitem" tabIndex={-1} onClick={menu.choose(onCorrect)}>
              {words.linesWords.correctWhatIRead}
            </button>
          ) : null}
          <button type="button" role="menuitem" tabIndex={-1} onClick={menu.choose(() => setDeleting(true))}>
            {w.delete}
          </button>
          <button
            type="button"
            role="menuitemcheckbox"
            tabIndex={-1}
            aria-checked={shell.learningHelp}
            className="cx-page-menu-switch"
            onClick={menu.choose(() => shell.setLearningHelp(!shell.learningHelp))}
          >
            <span>{w.learningHelp}</span>
            <span className="cx-switch" aria-hidden="true" />
          </button>
        </div>
      ) : null}
      {written ? null : retake.input}
      <DeletePageDialog notebookId={page.notebookId} photographed={!written} open={deleting} onOpenChange={setDeleting} />
      {marking ? <PageQuestions notebookId={page.notebookId} marking={marking} line={null} open={asking} onOpenChange={setAsking} /> : null}
    </div>
  );
}
