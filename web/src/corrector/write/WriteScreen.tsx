// The write screen's keyboard form: the student types the working one line
// at a time, sees the typed line's mark while typing, and keeps each line on
// a written page. In the wide layout the same page is drawn as a sheet with
// the student's paper on the left and Kelvra's margin on the right.
import { useEffect, useId, useLayoutEffect, useMemo, useReducer, useRef, useState, type ChangeEvent, type ReactNode, type RefObject } from 'react';
import { practiceOfMarking, useWrittenPage, writePlace } from './written-page';
import { HandForm } from './hand/HandForm';
import { HelpOnThisScreen } from '../help/ScreenHelp';
import { useShell } from '../shell';
import { BackBar } from '../shell/BackBar';
import type { WritePlace } from '../place';
import { InlineMath, SegmentsText, type TextSegments } from '../../math/MathText';
import { notationById } from '../../notation';
import { Button } from '../../ui/button';
import { useMenu } from '../../frame/Menu';
import words from '../../texts/corrector-words';
import { currentLocale, notationOf } from '../../texts/locales';
import type { Marking, MarkKind } from '../marking/record';
import { marksOfWrittenRows, sheetTabRows, type KeptRowMarks } from './hand/kept-rows';
import { UnlightButton, unlightOnEscape, useLitLine } from '../live/LitLine';
import { KeptMark, useActionsOf, type ActionsOf } from './hand/KeptMark';
import { exerciseOfLink, recordOfLink } from '../practice/choice';
import { ExerciseStatement, said } from '../practice/ExerciseStatement';
import { actionOfFace, chunksOfText, keyPad, PhysicalKeys, SHEET_SIGNS, type KeyAction } from './keyboard';
import { checkedText, MARK_DELAY_MS, type WrittenLine } from './typed-page';
import { firstSentence, keepProblemText, typedMarkKind, typedMarkText } from './words';
import { announce } from '../shell/announcer';
import { useScreenTitle } from '../shell/screen-title';
import { graphsOf, pointsOf } from './drawing';
import { KeyPad, KeyRow } from './KeyPad';
import { LinesDrawing } from './LinesDrawing';
import { DrawnField } from './DrawnField';
import './write.css';
import { markNow } from '../timing';
import { LostRootNote, lostRootSentence } from './LostRootNote';
import { DeletePageDialog } from '../pages/deletion/DeletePageDialog';

// A mark written when the typed line's mark is on screen, read by the timing runs.
export const LINE_MARKED = 'kelvra-line-marked';

// Keys typed into a field or a dialog are not the page's; the typed line
// itself is the page's own field.
function keysBlocked(): boolean {
  if (document.querySelector('[role="dialog"], [role="alertdialog"]')) return true;
  const focused = document.activeElement as HTMLElement | null;
  if (!focused || focused.closest(`[${TYPED_FIELD}]`)) return false;
  return focused.isContentEditable || ['INPUT', 'TEXTAREA', 'SELECT'].includes(focused.tagName);
}

const TYPED_FIELD = 'data-typed-line';

// The kinds of input that carry text to add to the line; the browser is
// never let write into the field itself, which shows the typed line.
const TEXT_INPUTS = new Set(['insertText', 'insertReplacementText', 'insertFromPaste', 'insertFromDrop']);

// Signs a physical keyboard has no key for reach the page as text input, not
// as key presses (the system's input methods, a character viewer, pasting),
// and text input goes only to an editable element with the focus. The typed
// line is that element: it takes the text in, and the keys still go through
// the page's key handling, which stops them before they become text.
function selectEnd(element: HTMLElement): void {
  const selection = window.getSelection();
  if (!selection) return;
  const range = document.createRange();
  range.selectNodeContents(element);
  range.collapse(false);
  selection.removeAllRanges();
  selection.addRange(range);
}

// The field takes the focus where it stands, brought into view when the page
// is enlarged so far that it stands below the screen's edge: the whole typed
// line with its label, so that no fraction of a pixel leaves the field's
// edge outside.
function focusField(element: HTMLElement): void {
  element.focus({ preventScroll: true });
  selectEnd(element);
  (element.closest('.cx-typed-line, .cx-typed-row') ?? element).scrollIntoView?.({ block: 'nearest' });
}

// `layout` changes when the field is drawn anew in another layout.
function useTextInput(field: RefObject<HTMLElement | null>, onText: (text: string) => void, layout: unknown): void {
  const onTextRef = useRef(onText);
  onTextRef.current = onText;
  // Text input goes where the selection is: it is kept at the end of the
  // field, as the page draws the line anew under it.
  useLayoutEffect(() => {
    if (field.current && document.activeElement === field.current) selectEnd(field.current);
  });
  useEffect(() => {
    const element = field.current;
    if (!element) return;
    focusField(element);
    const focused = () => selectEnd(element);
    const beforeInput = (event: InputEvent) => {
      if (!event.cancelable) return;
      event.preventDefault();
      const text = event.data ?? event.dataTransfer?.getData('text/plain') ?? '';
      if (TEXT_INPUTS.has(event.inputType) && text !== '') onTextRef.current(text);
    };
    const composed = (event: CompositionEvent) => {
      if (event.data) onTextRef.current(event.data);
    };
    // A composition writes into the field before it can be stopped: what it
    // wrote is taken out again, as the composed text is added when it ends.
    const input = () => {
      for (const node of [...element.childNodes]) if (node.nodeType === Node.TEXT_NODE) node.remove();
    };
    element.addEventListener('focus', focused);
    element.addEventListener('beforeinput', beforeInput);
    element.addEventListener('compositionend', composed);
    element.addEventListener('input', input);
    return () => {
      element.removeEventListener('focus', focused);
      element.removeEventListener('beforeinput', beforeInput);
      element.removeEventListener('compositionend', composed);
      element.removeEventListener('input', input);
    };
  }, [field, layout]);
}

interface RowMark {
  marks: KeptRowMarks | null;
  note: TextSegments | null;
}

// The mark of each written row, as the marked page gives it: the gravest of
// the lines it made, and the first of their notes.
function rowMarks(marking: Marking | null, count: number, learningHelp: boolean): RowMark[] {
  const written = marksOfWrittenRows(marking, learningHelp);
  return Array.from({ length: count }, (_, i) => {
    const marks = written.get(i) ?? null;
    return { marks, note: marks?.rows.find((row) => row.note !== null)?.note ?? null };
  });
}

function PageMenu({ onSee, onDelete }: { onSee: (() => void) | null; onDelete: (() => void) | null }) {
  const menu = useMenu();
  const t = words.writeWords;
  if (!onSee && !onDelete) return null;
  return (
    <div className="cx-write-menu">
      <button type="button" className="cx-menu-button" {...menu.trigger} aria-label={t.menu}>
        ⋯
      </button>
      {menu.open && (
        <div {...menu.list} aria-label={t.menu} className="cx-menu">
          {onSee && (
            <button type="button" role="menuitem" tabIndex={-1} onClick={menu.choose(onSee)}>
              {t.seeCorrected}
            </button>
          )}
          {onDelete && (
            <button type="button" role="menuitem" tabIndex={-1} className="cx-danger" onClick={menu.choose(onDelete)}>
              {t.deletePage}
            </button>
          )}
        </div>
      )}
    </div>
  );
}

function LineMath({ line, notation }: { line: WrittenLine; notation: string }) {
  if (typeof line === 'string') return <InlineMath text={line} notation={notation} />;
  if ('read' in line) return <InlineMath latex={line.read} notation={notation} />;
  return <span className="cx-line-drawn">{words.writeWords.drawing}</span>;
}

function MarkChip({ mark, actionsOf }: { mark: RowMark; actionsOf: ActionsOf }) {
  if (mark.marks === null) return null;
  return (
    <>
      <KeptMark marks={mark.marks} actionsOf={actionsOf} />
      {mark.note && (
        <span className="cx-mark-note">
          <SegmentsText parts={mark.note} />
        </span>
      )}
    </>
  );
}

export function WriteScreen() {
  const shell = useShell();
  return (shell.place as WritePlace).way === 'hand' ? <HandForm /> : <KeyboardForm />;
}

function KeyboardForm() {
  const shell = useShell();
  const place = shell.place as WritePlace;
  const t = words.writeWords;
  const { page, opening, failure, press, keptSaid, removeLine, undoRemoval, deletePage } = useWrittenPage(shell);
  const keysNotation = notationOf(currentLocale());
  const keys = useMemo(() => new PhysicalKeys(notationById(keysNotation)), [keysNotation]);
  const exercise = exerciseOfLink(place.practice ?? practiceOfMarking(page.marking));
  const pad = keyPad(notationById(keysNotation), {
    slip: exercise?.slip,
    triangle: exercise?.form === 'triangle' || exercise?.keys === 'trig',
  });
  // After a line is kept the typed line has the focus again, wherever the
  // key that kept it was pressed.
  const keptBy = useRef(false);
  // Whether the typed line's mark has been said, and the kind it was said
  // as when the line was kept: a kept line's mark is said once, with its
  // keeping unless it was said already.
  const markSaid = useRef(false);
  const saidAtKeep = useRef<MarkKind | null>(null);
  const act = (action: KeyAction) => {
    if (action.kind === 'next') {
      keptBy.current = true;
      saidAtKeep.current = markSaid.current ? typedMarkKind(page.typedCheck) : null;
    }
    press(action);
  };
  keptSaid.current = (line) => {
    const marks = marksOfWrittenRows(page.marking, shell.learningHelp).get(line - 1);
    if (!marks || marks.kind === saidAtKeep.current) return null;
    const note = marks.rows.find((row) => row.note !== null)?.note ?? null;
    return (
      <>
        {t.keptMark(line, words.markingWords.markLabels[marks.kind])}
        {note ? (
          <>
            {' '}
            <SegmentsText parts={firstSentence(note)} />
          </>
        ) : null}
      </>
    );
  };
  const pressRef = useRef(act);
  pressRef.current = act;
  const [, heldChanged] = useReducer((n: number) => n + 1, 0);
  const chooser = useRef<HTMLInputElement>(null);
  const field = useRef<HTMLSpanElement>(null);
  const [deleting, setDeleting] = useState(false);
  // The × of a line goes with its line: the focus it held goes back to the
  // typed line, where the student goes on writing (a key typed there never
  // presses "Undo", which stays one Tab away and on Ctrl+Z).
  const removed = page.removed;
  useEffect(() => {
    const active = document.activeElement;
    const lost = active === null || active === document.body || active.classList.contains('cx-line-remove');
    if (removed && lost && field.current) focusField(field.current);
  }, [removed]);
  // The line "Undo" put back takes the focus, where it stands again.
  const [back, setBack] = useState<number | null>(null);
  const backLine = useRef<HTMLElement | null>(null);
  useEffect(() => {
    if (back !== null) backLine.current?.focus();
  }, [back]);
  const undo = async () => {
    const line = await undoRemoval();
    if (line !== null) setBack(line - 1);
  };
  // Ctrl+Z takes the removal back while there is one to take back.
  const undoRef = useRef<(() => Promise<void>) | null>(null);
  undoRef.current = removed ? undo : null;

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      // The keys of a composition (an accent, an input method) make its
      // text, which comes when the composition ends.
      if (event.isComposing) return;
      // Enter and space on a focused button or link press that button.
      const focused = document.activeElement;
      if ((event.key === 'Enter' || event.key === ' ') && focused && ['BUTTON', 'A'].includes(focused.tagName)) return;
      const blocked = keysBlocked();
      const undoing = undoRef.current;
      if (undoing && !blocked && (event.ctrlKey || event.metaKey) && !event.shiftKey && event.key.toLowerCase() === 'z') {
        event.preventDefault();
        void undoing();
        return;
      }
      const before = keys.pending;
      const actions = keys.press({ key: event.key, ctrlKey: event.ctrlKey, metaKey: event.metaKey }, { blocked });
      if (blocked || event.ctrlKey || event.metaKey) return;
      if (actions.length > 0 || keys.pending !== before) event.preventDefault();
      actions.forEach((action) => pressRef.current(action));
      if (keys.pending !== before) heldChanged();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [keys]);

  const markText = useMemo(() => typedMarkText(page.typedCheck, shell.learningHelp), [page.typedCheck, shell.learningHelp]);
  const lineNumber = page.lines.length + 1;
  // The mark is drawn as it comes, and said only once the student has
  // paused on it as long as the mark itself waits for a pause: a line still
  // being typed is never judged aloud, and a key typed meanwhile takes the
  // mark away unsaid.
  useLayoutEffect(() => {
    markSaid.current = false;
    if (markText === null) return;
    markNow(LINE_MARKED);
    const saying = setTimeout(() => {
      markSaid.current = true;
      announce(
        <>
          {t.lineNumber(lineNumber)}: <SegmentsText parts={markText} />
        </>,
      );
      // The note the mark brings is said after it.
      const lost = lostRootSentence(page.lost);
      if (lost !== null) announce(lost);
    }, MARK_DELAY_MS);
    return () => clearTimeout(saying);
    // The line's number changes only together with the mark, as a line is kept.
  }, [markText]);
  const markKind = useMemo(() => typedMarkKind(page.typedCheck), [page.typedCheck]);
  useScreenTitle(markKind ? [t.lineMarked(lineNumber, markKind), t.keyboard] : [t.keyboard]);

  const onFace = (face: string) => {
    keys.flush().forEach(act);
    act(actionOfFace(face));
  };
  const labelId = useId();
  useTextInput(field, (text) => {
    keys.flush().forEach(press);
    for (const chunk of chunksOfText(text, notationById(keysNotation))) press({ kind: 'chunk', chunk });
  }, shell.wide);

  // The kept lines change only when a line is kept or removed, not per key.
  const { marks, points, graphs } = useMemo(() => {
    const texts = page.lines.map(checkedText).filter((text): text is string => text !== null);
    const row = notationById(page.notation);
    return { marks: rowMarks(page.marking, page.lines.length, shell.learningHelp), points: pointsOf(texts, row), graphs: graphsOf(texts, row) };
  }, [page.lines, page.marking, page.notation, shell.learningHelp]);
  const actionsOf = useActionsOf(page.marking, page.notebookId);
  // In a desk tab the desk hears the page's marked lines, and may light one
  // of them (by its position on the page): the kept line that made it is
  // lit, and brought into view.
  const reports = shell.tabReports ?? null;
  const { lit, unlight } = useLitLine(reports);
  useEffect(() => {
    if (reports) reports.rows(sheetTabRows(page.marking, shell.learningHelp));
  }, [reports, page.marking, shell.learningHelp]);
  const litIndex = lit === null ? -1 : marks.findIndex((mark) => mark.marks?.rows.some((row) => row.position === lit) ?? false);
  const litLine = useRef<HTMLElement | null>(null);
  useEffect(() => {
    if (litIndex >= 0) litLine.current?.scrollIntoView?.({ block: 'center', behavior: shell.reducedMotion ? 'auto' : 'smooth' });
  }, [litIndex, shell.reducedMotion]);
  const litProps = (index: number) => {
    if (index === litIndex) return { ref: (node: HTMLElement | null) => void (litLine.current = node), tabIndex: -1, onKeyDown: unlightOnEscape(unlight) };
    if (index === back) {
      const label = marks[index]?.marks ? words.markingWords.markLabels[marks[index].marks.kind] : null;
      return {
        ref: (node: HTMLElement | null) => void (backLine.current = node),
        tabIndex: -1,
        onBlur: () => setBack(null),
        'aria-label': t.lineNamed(index + 1, checkedText(page.lines[index]) ?? t.drawing, label),
      };
    }
    return {};
  };
  useEffect(() => {
    if (!keptBy.current || !field.current) return;
    keptBy.current = false;
    focusField(field.current);
  }, [lineNumber]);
  let hint: string | null = null;
  if (page.text !== '' || keys.pending !== '') hint = t.typingHint;
  else if (page.lines.length === 0) hint = exercise?.form === 'triangle' ? t.firstLineHintTriangle : t.firstLineHint;
  const problem = page.problem ? keepProblemText(page.problem) : failure;

  const notebookId = page.notebookId;
  // The page is deleted only once the student has said yes, as any page.
  const menu = (
    <>
      <PageMenu
        onSee={notebookId && page.lines.length > 0 ? () => shell.go_to({ screen: 'page', notebookId }) : null}
        onDelete={notebookId ? () => setDeleting(true) : null}
      />
      {notebookId ? (
        <DeletePageDialog notebookId={notebookId} photographed={false} open={deleting} onOpenChange={setDeleting} remove={deletePage} />
      ) : null}
    </>
  );
  // Only the browser's text input is let into the field; what it shows is
  // the typed line, drawn by the page.
  const typed = (
    <DrawnField
      boxClassName="cx-typed-box"
      className="cx-typed-text"
      fieldRef={field}
      value={`${page.text}${keys.pending}`}
      drawn={
        <>
          {page.text !== '' && <InlineMath text={page.text} notation={keysNotation} />}
          {keys.pending !== '' && <span className="cx-typed-held">{keys.pending}</span>}
          <span className="cx-caret" />
        </>
      }
      contentEditable
      suppressContentEditableWarning
      // The on-screen keys are the keyboard here: no system keyboard opens.
      inputMode="none"
      spellCheck={false}
      {...{ [TYPED_FIELD]: '' }}
      {...(shell.wide ? { 'aria-label': t.lineLabel(lineNumber) } : { 'aria-labelledby': labelId })}
    />
  );
  const removeButton = (index: number) => (
    <button type="button" className="cx-line-remove" aria-label={t.removeLine(index + 1)} onClick={() => void removeLine(index)}>
      ×
    </button>
  );
  const head = (
    <header className="cx-write-head">
      <div>
        <p className="cx-eyebrow">{t.eyebrow}</p>
        <h1 className="cx-write-title">{t.title}</h1>
      </div>
      <HelpOnThisScreen screen="write" />
      {/* Narrow, the menu sits in the bar with the way back. */}
      {shell.wide && menu}
    </header>
  );
  const statement = exercise && (
    <div className="cx-write-exercise">
      <p className="cx-write-ask">{said(exercise.ask)}</p>
      <ExerciseStatement exercise={exercise} notation={keysNotation} />
    </div>
  );
  const drawing = points.length + graphs.length > 0 ? <LinesDrawing points={points} graphs={graphs} /> : null;
  const notes: ReactNode = (
    <>
      {markText !== null && (
        <p className="cx-typed-mark">
          <SegmentsText parts={markText} />
        </p>
      )}
      <LostRootNote lost={page.lost} quiet={page.typedCheck !== null} />
      {problem && <p className="cx-write-problem" role="alert">{problem}</p>}
    </>
  );
  const removal = page.removed && (
    <p className="cx-line-removed">
      {t.lineRemoved(page.removed.line)}{' '}
      <Button variant="secondary" onClick={() => void undo()}>
        {words.handWords.undo}
      </Button>
    </p>
  );

  if (shell.wide) {
    const choose = (event: ChangeEvent<HTMLInputElement>) => {
      const file = event.target.files?.[0];
      event.target.value = '';
      if (file) shell.takePage(file, 'chooser', place.practice ? { practice: recordOfLink(place.practice) } : undefined);
    };
    return (
      <section className="cx-screen cx-write cx-write-sheet" aria-busy={opening}>
        {head}
        {statement}
        <div className="cx-sheet">
          <div className="cx-sheet-row cx-sheet-heads">
            <span className="cx-sheet-paper">{t.paper}</span>
            <span className="cx-sheet-margin">{t.margin}</span>
          </div>
          {page.lines.map((line, i) => (
            <div
              key={i}
              className={`cx-sheet-row cx-sheet-line${marks[i].marks ? ` cx-line-${marks[i].marks.kind}` : ''}${i === litIndex ? ' lv-lit' : ''}`}
              role={i === back ? 'group' : undefined}
              {...litProps(i)}
            >
              <div className="cx-sheet-paper">
                <span className="cx-line-number">{i + 1}</span>
                <LineMath line={line} notation={page.notation} />
                {removeButton(i)}
              </div>
              <div className="cx-sheet-margin">
                <MarkChip mark={marks[i]} actionsOf={actionsOf} />
                {i === litIndex && <UnlightButton onUnlight={unlight} />}
              </div>
            </div>
          ))}
          <div className="cx-sheet-row cx-typed-row">
            <div className="cx-sheet-paper">
              <span className="cx-line-number">{lineNumber}</span>
              {typed}
            </div>
            <div className="cx-sheet-margin">{notes}</div>
          </div>
        </div>
        {removal}
        {hint && <p className="cx-write-hint">{hint}</p>}
        {drawing}
        <ul className="cx-key-hints">
          {t.keyHints.map(([key, meaning]) => (
            <li key={key}>
              <kbd>{key}</kbd> {meaning}
            </li>
          ))}
        </ul>
        {pad.extra && <KeyRow faces={pad.extra} onFace={onFace} className="cx-key-extra" />}
        <KeyRow faces={SHEET_SIGNS} onFace={onFace} className="cx-sheet-signs" label={t.signs} />
        <div className="cx-sheet-actions">
          <Button variant="secondary" onClick={() => chooser.current?.click()}>
            {t.choosePhotograph}
          </Button>
          <input ref={chooser} type="file" accept="image/*" hidden onChange={choose} />
          <Button variant="secondary" onClick={() => shell.go_to(writePlace({ ...place, way: 'hand' }, page.notebookId), true)}>
            {words.handWords.writeByHand}
          </Button>
        </div>
        <p className="cx-sheet-footer">{t.sheetFooter}</p>
      </section>
    );
  }

  return (
    <section className="cx-screen cx-write" aria-busy={opening}>
      <BackBar actions={menu} />
      {head}
      {statement}
      {page.lines.length > 0 && (
        <ol className="cx-kept-lines" aria-label={t.keptLines}>
          {page.lines.map((line, i) => (
            <li key={i} className={`cx-kept-line${marks[i].marks ? ` cx-line-${marks[i].marks.kind}` : ''}${i === litIndex ? ' lv-lit' : ''}`} {...litProps(i)}>
              <span className="cx-line-number">{i + 1}</span>
              <span className="cx-line-text">
                <LineMath line={line} notation={page.notation} />
              </span>
              <MarkChip mark={marks[i]} actionsOf={actionsOf} />
              {removeButton(i)}
              {i === litIndex && <UnlightButton onUnlight={unlight} />}
            </li>
          ))}
        </ol>
      )}
      {drawing}
      <div className="cx-typed-line">
        <p className="cx-typed-label" id={labelId}>
          {t.lineLabel(lineNumber)}
        </p>
        {typed}
        {notes}
      </div>
      {removal}
      {hint && <p className="cx-write-hint">{hint}</p>}
      <KeyPad pad={pad} onFace={onFace} />
    </section>
  );
}
