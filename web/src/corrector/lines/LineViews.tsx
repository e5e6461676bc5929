// The three views of one line of a marked page: the explanation of a wrong
// line, the small steps to a right line, and the reading of a line with its
// correction. Each is shown by the page host over the same marking.
import { useEffect, useMemo, useRef, useState, type KeyboardEvent, type ReactNode } from 'react';
import { InlineMath, NotationProvider, SegmentsText } from '../../math/MathText';
import { notationById } from '../../notation';
import words from '../../texts/corrector-words';
import { currentLocale, notationOf, wordTableOf } from '../../texts/locales';
import { slipWordsFor } from '../../texts/slips';
import { Button } from '../../ui/button';
import { sampleExerciseCount } from '../content/practice-sample';
import { MarkedRow } from '../marking/MarkedRow';
import { lineNumbers } from '../marking/numbering';
import { markKind, readUnsure, statementOfMarking, type Box, type Marking, type Mark } from '../marking/record';
import { exerciseRows } from '../marking/rows';
import { usePageImage } from '../pages/images';
import type { PageImageRef } from '../marking/PhotoWithMarks';
import { PRACTICE_EXERCISES_NEEDED } from '../place';
import { useShell } from '../shell';
import { KeyPad } from '../write/KeyPad';
import { actionOfFace, keyPad, PhysicalKeys, type KeyAction } from '../write/keyboard';
import type { InkRecord } from '../write/typed-page';
import { LinesDrawing } from '../write/LinesDrawing';
import { DrawnField } from '../write/DrawnField';
import { drawnOf } from './drawn-row';
import { Board } from './Board';
import { PageQuestions } from '../questions/PageQuestions';
import { HelpOnThisScreen } from '../help/ScreenHelp';
import {
  canSave,
  caretNear,
  editorOf,
  editorText,
  insertAt,
  LIVE_MARK_MS,
  liveMarkOf,
  liveMarkRequest,
  pressKey,
  readLinesOf,
  saveCorrection,
  type Editor,
  type EditorKey,
} from './correction';
import { buildExplanation, type ExplanationPart } from './explanation';
import { hasStepView } from './line-place';
import { buildOpenReason, type OpenReason } from './open-reason';
import { ruleTeaching } from '../learn/topics';
import type { RulePlace } from '../learn/paths';
import { missingStepSentence, ruleCardOf, ruleTopic, smallStepsOf, stepCountSentence, stepLetter, type SmallSteps } from './small-steps';
import './lines.css';
// The tabs of a line's views are drawn as the corrector's other tabs.
import '../library/library.css';

export interface LineViewProps {
  notebookId: string;
  marking: Marking;
  exercise: number;
  index: number;
  onMarking(marking: Marking): void;
  // The page's photograph, for a photographed page.
  image?: PageImageRef | null;
}

const slipsNow = () => slipWordsFor(wordTableOf(currentLocale()));

function TopBar({ onBack }: { onBack(): void }) {
  return (
    <div className="cx-lv-bar">
      <button type="button" className="cx-back" aria-label={words.linesWords.backToPage} onClick={onBack}>
        <span aria-hidden="true">←</span>
      </button>
    </div>
  );
}

function useBackToPage(notebookId: string, fromPage: boolean): () => void {
  const shell = useShell();
  return () => (fromPage ? shell.go_back() : shell.go_to({ screen: 'page', notebookId }, true));
}

// Escape leaves the view for the page, unless a dialog over it takes the key.
function useEscapeBack(back: () => void): void {
  const backRef = useRef(back);
  backRef.current = back;
  useEffect(() => {
    const onKey = (event: globalThis.KeyboardEvent) => {
      if (event.key !== 'Escape' || event.defaultPrevented) return;
      if (document.querySelector('[role="dialog"], [role="alertdialog"]')) return;
      event.preventDefault();
      backRef.current();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);
}

function ComparedLines({ top, topLabel, bottom, bottomLabel }: { top: string | null; topLabel: string; bottom: string; bottomLabel: string }) {
  return (
    <div className="cx-lv-compared">
      {top !== null || topLabel ? (
        <p className="cx-lv-against">
          <span className="cx-lv-label">{topLabel}</span>
          {top !== null && <InlineMath text={top} />}
        </p>
      ) : null}
      <p className="cx-lv-this">
        <span className="cx-lv-label">{bottomLabel}</span>
        <InlineMath text={bottom} />
      </p>
    </div>
  );
}

function Part({ part, n }: { part: ExplanationPart; n: number }) {
  return (
    <li className={`cx-lv-part cx-lv-part-${part.part}`}>
      <h2 className="cx-lv-part-title">
        <span className="cx-lv-part-number">{n}</span> {part.title}
      </h2>
      {part.slip ? (
        <div className="cx-lv-slip">
          <p>
            <strong>{part.slip.title}</strong>
          </p>
          <p>
            <strong>
              <SegmentsText parts={part.slip.fact} />
            </strong>
          </p>
          <p>
            <strong>
              <SegmentsText parts={part.slip.rule} />
            </strong>
          </p>
        </div>
      ) : (
        <p>
          <SegmentsText parts={part.parts} />
        </p>
      )}
      {part.members && (
        <ul className="cx-lv-members">
          {part.members.map((m, i) => (
            <li key={i} className={m.holds ? 'cx-lv-holds' : 'cx-lv-fails'}>
              <span className="cx-lv-label">{m.label}</span>
              <InlineMath text={`${m.left} ${m.sign} ${m.right}`} />
              <span className="cx-chip">{m.holds ? words.linesWords.holdsLabel.true : words.linesWords.holdsLabel.false}</span>
            </li>
          ))}
        </ul>
      )}
    </li>
  );
}

// Why an open line was not checked: the two lines that were to be compared
// and the reason, with the way back.
interface OpenReasonViewProps {
  marking: Marking;
  exercise: number;
  index: number;
  reason: OpenReason;
  onBack(): void;
}

function OpenReasonView({ marking, exercise, index, reason, onBack }: OpenReasonViewProps) {
  const w = words.linesWords;
  const lines = marking.exercises[exercise].lines;
  return (
    <NotationProvider notation={marking.notation || null}>
      <article className="cx-lv cx-lv-explanation cx-lv-open">
        <TopBar onBack={onBack} />
        <header className="cx-lv-heading">
          <p className="cx-lv-eyebrow">{reason.head}</p>
          <h1 className="cx-title">{reason.title}</h1>
        </header>
        <section className="cx-lv-section">
          <h2 className="cx-lv-part-title">{reason.shownTitle}</h2>
          <ComparedLines
            top={reason.againstAt !== null ? lines[reason.againstAt].text : null}
            topLabel={reason.against !== null ? w.lineLabel(reason.against) : ''}
            bottom={lines[index].text}
            bottomLabel={w.lineLabel(reason.line)}
          />
        </section>
        <section className="cx-lv-section">
          <h2 className="cx-lv-part-title">{reason.reasonTitle}</h2>
          <p>
            <SegmentsText parts={reason.reason} />
          </p>
        </section>
        <div className="cx-lv-actions">
          <Button onClick={onBack}>{w.backToPage}</Button>
        </div>
      </article>
    </NotationProvider>
  );
}

export function ExplanationView({ notebookId, marking, exercise, index, fromPage }: LineViewProps & { fromPage: boolean }) {
  const shell = useShell();
  const w = words.linesWords;
  const explanation = useMemo(
    () => buildExplanation({ marking, exercise, index, words: w, slips: slipsNow() }),
    [marking, exercise, index, w],
  );
  const [tab, setTab] = useState<'why' | 'how'>('why');
  const [right, setRight] = useState(false);
  const [asking, setAsking] = useState(false);
  const back = useBackToPage(notebookId, fromPage);
  useEscapeBack(back);
  const reason = useMemo(
    () => (explanation ? null : buildOpenReason({ marking, exercise, index, words: w, markingWords: words.markingWords, slips: slipsNow() })),
    [explanation, marking, exercise, index, w],
  );
  if (!explanation) return reason ? <OpenReasonView marking={marking} exercise={exercise} index={index} reason={reason} onBack={back} /> : null;
  const lines = marking.exercises[exercise].lines;
  const line = lines[index];
  const practice = explanation.slip ? sampleExerciseCount(explanation.slip) : 0;
  const lesson = explanation.slip ? ruleTeaching(explanation.slip) : null;
  const rightKind = line.kind === 'drawn' ? 'drawing' : line.name ? 'point' : 'line';
  // A drawn row is shown on its axes, the right drawing beside it on demand.
  const drawn = line.kind === 'drawn' ? drawnOf(line.text, marking.notation) : null;
  const rightDrawn = drawn && explanation.right ? drawnOf(explanation.right, marking.notation) : null;
  const rightOnAxes = rightDrawn !== null;
  const topLabel = explanation.againstKind ? w.againstLabel[explanation.againstKind] : explanation.against !== null ? w.lineLabel(explanation.against) : '';
  // A line compared with the problem shows the statement it was compared with, when the page has one.
  const top =
    explanation.againstAt !== null
      ? lines[explanation.againstAt].text
      : explanation.againstKind === 'problem'
        ? (statementOfMarking(marking) ?? null)
        : null;
  return (
    <NotationProvider notation={marking.notation || null}>
      <article className="cx-lv cx-lv-explanation">
        <TopBar onBack={back} />
        <header className="cx-lv-heading">
          <p className="cx-lv-eyebrow">
            <span className="cx-lv-badge">{w.badge}</span> <span className="cx-lv-badge-words">{w.badgeWords}</span> · {explanation.head}
          </p>
          <h1 className="cx-title">{explanation.title}</h1>
        </header>
        <ComparedLines top={top} topLabel={topLabel} bottom={line.text} bottomLabel={w.lineLabel(explanation.line)} />
        {drawn && (
          <section className="cx-lv-drawn">
            <LinesDrawing {...drawn} right={right ? rightDrawn : null} />
            <ul className="cx-lv-drawn-key">
              <li className="cx-lv-drawn-yours">
                <span className="cx-lv-label">{w.yourDrawing}</span>
              </li>
              {right && rightOnAxes && explanation.right && (
                <li className="cx-lv-drawn-right">
                  <span className="cx-lv-label">{w.theRightDrawing}</span> <InlineMath text={explanation.right} />
                </li>
              )}
            </ul>
          </section>
        )}
        {explanation.how && (
          <div className="cx-library-tabs" role="tablist">
            {(['why', 'how'] as const).map((name) => (
              <button key={name} type="button" role="tab" aria-selected={tab === name} onClick={() => setTab(name)}>
                {w.tabs[name]}
              </button>
            ))}
          </div>
        )}
        {tab === 'how' && explanation.how ? (
          <StepList
            steps={explanation.how}
            from={explanation.against ?? explanation.line}
            to={explanation.line}
            start={top ?? line.text}
            heading={w.wrongStep(explanation.against ?? explanation.line, explanation.line)}
            title={w.howToDoStep}
          />
        ) : (
          <ol className="cx-lv-parts">
            {explanation.steps.map((part, i) => (
              <Part key={i} part={part} n={i + 1} />
            ))}
          </ol>
        )}
        {right && explanation.right && !rightOnAxes && (
          <div className="cx-lv-right">
            <p className="cx-lv-label">{w.theRightLine}</p>
            <InlineMath text={explanation.right} />
            <p>{w.fromThere}</p>
          </div>
        )}
        <div className="cx-lv-actions">
          <Button onClick={back}>{w.backToPage}</Button>
          {explanation.right && (rightOnAxes || !right) && (
            <Button variant="outline" onClick={() => setRight(!right)}>
              {rightOnAxes && right ? w.hideRightDrawing : w.showRight[rightKind]}
            </Button>
          )}
          {explanation.slip && practice >= PRACTICE_EXERCISES_NEEDED && (
            <Button variant="outline" onClick={() => shell.go_to({ screen: 'practice', slip: explanation.slip!, from: 'page' })}>
              {w.practice(practice)}
            </Button>
          )}
          {lesson && <LearnButton place={lesson} data={{ 'data-learn-rule': lesson.rule.id }} label={w.learnRule} />}
        </div>
        {(line.source === 'reading' || line.source === 'hand' || line.source === 'correction') && (
          <p className="cx-lv-misread">
            {w.notWhatYouWrote}{' '}
            <button type="button" className="cx-mk-link" onClick={() => shell.go_to({ screen: 'line', notebookId, exercise, line: index })}>
              {w.seeHowIRead}
            </button>
          </p>
        )}
        <p className="cx-lv-ask">
          <button type="button" className="cx-mk-link" onClick={() => setAsking(true)}>
            {words.questionPanelWords.askAboutLine}
          </button>
        </p>
        <PageQuestions
          notebookId={notebookId}
          marking={marking}
          line={{ exercise, number: explanation.line }}
          open={asking}
          onOpenChange={setAsking}
        />
      </article>
    </NotationProvider>
  );
}

// Opens the topic at the rule that teaches what the view is about.
function LearnButton({ place, label, data }: { place: RulePlace; label: string; data: Record<`data-${string}`, string> }) {
  const shell = useShell();
  return (
    <Button variant="outline" {...data} onClick={() => shell.go_to({ screen: 'theme', theme: place.topic.id, lesson: place.rule.id })}>
      {label}
    </Button>
  );
}

interface StepListProps {
  steps: SmallSteps;
  from: number;
  to: number;
  start: string;
  heading?: string;
  title?: string;
}

function StepList({ steps, from, to, start, heading, title }: StepListProps) {
  const shell = useShell();
  const w = words.linesWords;
  const card = ruleCardOf(steps, w);
  const [mode, setMode] = useState<'read' | 'watch'>('read');
  return (
    <section className="cx-lv-steps">
      {heading && <p className="cx-lv-eyebrow">{heading}</p>}
      {title && <h2 className="cx-lv-subtitle">{title}</h2>}
      <h2 className="cx-lv-part-title">{w.notWritten}</h2>
      <p>{stepCountSentence(w, from, to, steps.links.length)}</p>
      {card?.watch && (
        <div className="cx-library-tabs" role="tablist">
          {(['read', 'watch'] as const).map((name) => (
            <button key={name} type="button" role="tab" aria-selected={mode === name} onClick={() => setMode(name)}>
              {w[name]}
            </button>
          ))}
        </div>
      )}
      {mode === 'watch' ? (
        <Board from={start} links={steps.links} reducedMotion={shell.reducedMotion} label={w.board} />
      ) : (
        <ol className="cx-lv-links">
          {steps.links.map((link, i) => {
            const failed = steps.failed === i;
            const last = i === steps.links.length - 1;
            return (
              <li key={i} className={failed ? 'cx-lv-link cx-lv-link-failed' : 'cx-lv-link'}>
                <p className="cx-lv-link-head">
                  <span className="cx-lv-letter">{stepLetter(i)}</span> {w.does[link.does] ?? ''}
                </p>
                {link.tried.length > 0 && (
                  <ul className="cx-lv-tried">
                    {link.tried.map(([a, b, worked], k) => (
                      <li key={k} className={worked ? 'cx-lv-worked' : undefined}>
                        <InlineMath text={`${a} × ${b}${link.values.product ? ` = ${link.values.product}` : ''}`} />
                        {', '}
                        <InlineMath text={`${a} + ${b}${link.values.sum ? ` = ${link.values.sum}` : ''}`} />
                      </li>
                    ))}
                  </ul>
                )}
                {link.parts.length > 0 && (
                  <ul className="cx-lv-calcs">
                    {link.parts.map((part, k) => (
                      <li key={k}>
                        <InlineMath text={failed ? `${part.from} = ?` : `${part.from} = ${part.to}`} />
                      </li>
                    ))}
                  </ul>
                )}
                {failed ? (
                  <>
                    <p className="cx-note">{missingStepSentence(w, link)}</p>
                    <p className="cx-note">{w.slipIn(i + 1)}</p>
                  </>
                ) : (
                  link.line && (
                    <p className="cx-lv-leads">
                      <InlineMath text={link.line} />
                      {last && steps.failed === null && <span className="cx-chip">{w.yourLine(to)}</span>}
                    </p>
                  )
                )}
              </li>
            );
          })}
        </ol>
      )}
      {card && (
        <div className="cx-lv-card">
          <h2 className="cx-lv-part-title">{w.ruleHere}</h2>
          <p>
            <strong>{card.title}</strong>
          </p>
          <p>{card.sentence}</p>
          <p>
            <span className="cx-lv-label">{card.whyYouCan ? w.whyYouCan : w.why}</span> {card.why}
          </p>
          <p className="cx-lv-caution">{card.caution}</p>
        </div>
      )}
      <p className="cx-quiet">{w.checkedCalculations}</p>
    </section>
  );
}

export function StepView({ notebookId, marking, exercise, index }: LineViewProps) {
  const shell = useShell();
  const w = words.linesWords;
  const lines = marking.exercises[exercise].lines;
  const line = lines[index];
  const steps = smallStepsOf(line.mark);
  const back = useBackToPage(notebookId, true);
  if (!steps || line.mark.against === null) return null;
  const numbers = lineNumbers(marking)[exercise];
  const from = numbers[line.mark.against] ?? line.mark.against + 1;
  const to = numbers[index] ?? index + 1;
  const next = lines[index + 1];
  const opensNext = next !== undefined && hasStepView(next, w);
  const topic = ruleTopic(steps.rule);
  return (
    <NotationProvider notation={marking.notation || null}>
      <article className="cx-lv cx-lv-step">
        <TopBar onBack={back} />
        <header className="cx-lv-heading">
          <p className="cx-lv-eyebrow">{w.rightStep(from, to)}</p>
          <h1 className="cx-title">{w.howToReach(to)}</h1>
        </header>
        <ComparedLines top={lines[line.mark.against].text} topLabel={w.lineLabel(from)} bottom={line.text} bottomLabel={w.lineLabel(to)} />
        <StepList steps={steps} from={from} to={to} start={lines[line.mark.against].text} />
        <div className="cx-lv-actions">
          {opensNext && (
            <Button onClick={() => shell.go_to({ screen: 'step', notebookId, exercise, line: index + 1 }, true)}>
              {w.openNext(numbers[index + 1] ?? index + 2)}
            </Button>
          )}
          <Button variant={opensNext ? 'outline' : 'default'} onClick={back}>
            {w.backToPage}
          </Button>
          {topic && <LearnButton place={topic} data={{ 'data-study-more': topic.topic.id }} label={w.studyMore} />}
        </div>
      </article>
    </NotationProvider>
  );
}

function Ink({ ink }: { ink: InkRecord }) {
  return (
    <svg className="cx-lv-ink" viewBox={`0 0 ${ink.width} ${ink.height}`} height={52} role="img" aria-hidden="true">
      {ink.strokes.map((stroke, i) => (
        <polyline key={i} points={stroke} className="cx-lv-ink-stroke" />
      ))}
    </svg>
  );
}

// The part of the photograph around a line's box, in fractions of the image.
export function cropAround(box: Box): Box {
  const x = Math.max(0, box.x - 0.03);
  const y = Math.max(0, box.y - 0.4 * box.h);
  const right = Math.min(1, box.x + box.w + 0.03);
  const bottom = Math.min(1, box.y + 1.4 * box.h);
  return { x, y, w: Math.max(0, right - x), h: Math.max(0, bottom - y) };
}

function PhotoCrop({ image, box }: { image: PageImageRef | null; box: Box | null }) {
  const w = words.linesWords;
  const picture = usePageImage(image?.notebookId ?? '', image?.assetId ?? null, image?.mime, image?.leftOut);
  if (image?.leftOut || picture.leftOut) return <p className="cx-note">{w.noPhotographs}</p>;
  if (!image || !box) return <p className="cx-note">{w.cantShow}</p>;
  const crop = cropAround(box);
  if (crop.w === 0 || crop.h === 0) return <p className="cx-note">{w.cantShow}</p>;
  const ratio = (crop.w * image.width) / Math.max(1, crop.h * image.height);
  return (
    <div className="cx-lv-crop" style={{ aspectRatio: String(ratio) }}>
      {picture.url && (
        <img
          src={picture.url}
          alt=""
          style={{
            width: `${100 / crop.w}%`,
            left: `${(-crop.x / crop.w) * 100}%`,
            top: `${(-crop.y / crop.h) * 100}%`,
          }}
        />
      )}
    </div>
  );
}

// The edges of `count` pieces of even width across a typeset half.
function evenEdges(half: HTMLElement | null, count: number): Array<{ left: number; right: number }> {
  if (!half || count === 0) return [];
  const { left, width } = half.getBoundingClientRect();
  return Array.from({ length: count }, (_, i) => ({ left: left + (width * i) / count, right: left + (width * (i + 1)) / count }));
}

const EDITOR_KEYS = new Set<string>(['ArrowLeft', 'ArrowRight', 'Home', 'End', 'Delete', 'Backspace']);

export function ReadingView({ notebookId, marking, exercise, index, onMarking, image = null }: LineViewProps) {
  const shell = useShell();
  const w = words.linesWords;
  const read = useMemo(() => readLinesOf(marking, exercise, index), [marking, exercise, index]);
  const [editing, setEditing] = useState(false);
  const rows = useMemo(() => {
    const all = exerciseRows(marking, exercise, words.markingWords, slipsNow(), shell.learningHelp);
    return all.rows.filter((row) => read?.indices.includes(row.index));
  }, [marking, exercise, read, shell.learningHelp]);
  if (!read) return null;
  const line = marking.exercises[exercise].lines[index];
  const number = lineNumbers(marking)[exercise][index] ?? index + 1;
  const row = read.row !== null ? marking.rows[read.row] : undefined;
  const corrected = line.source === 'correction' || row?.corrected === true;
  const written = marking.image === null && marking.pageVersionId === null;
  const title = corrected ? w.youCorrected : readUnsure(line) ? w.notSure : w.isThisIt;
  let wrote: ReactNode;
  if (row?.ink) wrote = <Ink ink={row.ink as InkRecord} />;
  else if (!written) wrote = <PhotoCrop image={image} box={line.box} />;
  else wrote = null;
  return (
    <NotationProvider notation={marking.notation || null}>
      <article className="cx-lv cx-lv-reading">
        <TopBar onBack={shell.go_back} />
        <header className="cx-lv-heading">
          <p className="cx-lv-eyebrow">{w.lineHow(number)}</p>
          <h1 className="cx-title">{title}</h1>
          <HelpOnThisScreen screen="line" />
        </header>
        {wrote && (
          <section className="cx-lv-section">
            <h2 className="cx-lv-part-title">{w.whatYouWrote}</h2>
            {wrote}
          </section>
        )}
        {editing ? (
          <CorrectionEditor
            notebookId={notebookId}
            marking={marking}
            read={read}
            onCancel={() => setEditing(false)}
            onSaved={(saved) => {
              shell.pageIndex.invalidate();
              onMarking(saved);
              shell.go_to({ screen: 'page', notebookId }, true);
            }}
          />
        ) : (
          <>
            <section className="cx-lv-section">
              <h2 className="cx-lv-part-title">{corrected ? w.asCorrected : w.whatIRead}</h2>
              <p className="cx-lv-reading-text">
                <InlineMath text={read.text} />
              </p>
            </section>
            <section className="cx-lv-section">
              <h2 className="cx-lv-part-title">{w.ledTo}</h2>
              <ol className="cx-mk-rows">
                {rows.map((r) => (
                  <MarkedRow key={r.index} row={r} notation={marking.notation || null} words={words.markingWords} />
                ))}
              </ol>
            </section>
            <div className="cx-lv-actions">
              {!corrected && <Button onClick={shell.go_back}>{w.readRight}</Button>}
              <Button variant={corrected ? 'default' : 'outline'} onClick={() => setEditing(true)}>
                {corrected ? w.correctAgain : w.correctIt}
              </Button>
            </div>
          </>
        )}
      </article>
    </NotationProvider>
  );
}

interface CorrectionEditorProps {
  notebookId: string;
  marking: Marking;
  read: NonNullable<ReturnType<typeof readLinesOf>>;
  onCancel(): void;
  onSaved(marking: Marking): void;
}

function CorrectionEditor({ notebookId, marking, read, onCancel, onSaved }: CorrectionEditorProps) {
  const shell = useShell();
  const w = words.linesWords;
  const [editor, setEditor] = useState<Editor>(() => editorOf(read.text));
  const [mark, setMark] = useState<Mark | null>(null);
  const [state, setState] = useState<'idle' | 'saving' | 'failed'>('idle');
  const physical = shell.desktop && !shell.coarsePointer;
  const [keysShown, setKeysShown] = useState(!physical);
  const row = useMemo(() => notationById(marking.notation || notationOf(currentLocale())), [marking.notation]);
  const keys = useMemo(() => new PhysicalKeys(row), [row]);
  const pad = useMemo(() => keyPad(row), [row]);
  const field = useRef<HTMLSpanElement>(null);
  const before = useRef<HTMLSpanElement>(null);
  const after = useRef<HTMLSpanElement>(null);
  const text = editorText(editor);
  const savable = canSave(text, read.text) && state !== 'saving';

  useEffect(() => field.current?.focus(), []);

  useEffect(() => {
    setMark(null);
    if (text.trim() === '') return;
    let live = true;
    const timer = setTimeout(() => {
      const request = liveMarkRequest(marking, read, text);
      const sent = { lines: request.lines, notation: request.notation, ...(request.given ? { given: request.given } : {}) };
      shell.invoke('mark_lines', sent).then(
        (answer) => live && setMark(liveMarkOf(answer, request.lines.length, request.at)),
        () => live && setMark(null),
      );
    }, LIVE_MARK_MS);
    return () => {
      live = false;
      clearTimeout(timer);
    };
    // The live check follows the text alone.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [text]);

  const save = async () => {
    if (!canSave(text, read.text)) return;
    setState('saving');
    const saved = await saveCorrection(shell.invoke, notebookId, marking, read, text);
    if (saved) onSaved(saved);
    else setState('failed');
  };

  const act = (actions: KeyAction[]) => {
    for (const action of actions) {
      if (action.kind === 'chunk') setEditor((e) => insertAt(e, action.chunk));
      else if (action.kind === 'back') setEditor((e) => pressKey(e, 'Backspace'));
      else void save();
    }
  };

  const onKeyDown = (event: KeyboardEvent<HTMLElement>) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      onCancel();
      return;
    }
    if (EDITOR_KEYS.has(event.key) && event.key !== 'Backspace') {
      event.preventDefault();
      setEditor((e) => pressKey(e, event.key as EditorKey));
      return;
    }
    const actions = keys.press(event);
    if (actions.length > 0 || event.key.length === 1) event.preventDefault();
    act(actions);
  };

  // A click puts the caret at the nearest boundary between pieces. The
  // typeset halves show no piece's place, so each piece is taken to be as
  // wide as the others of its half.
  const onClick = (event: React.MouseEvent<HTMLElement>) => {
    const edges = [...evenEdges(before.current, editor.caret), ...evenEdges(after.current, editor.pieces.length - editor.caret)];
    const caret = caretNear(edges, event.clientX);
    setEditor((e) => ({ ...e, caret }));
  };

  const kind = mark ? markKind({ mark }) : null;
  return (
    <section className="cx-lv-section cx-lv-editor">
      <DrawnField
        boxClassName="cx-lv-field"
        className="cx-lv-field-value"
        fieldRef={field}
        value={text}
        drawn={
          <>
            <span ref={before}>{editor.caret > 0 && <InlineMath text={editor.pieces.slice(0, editor.caret).join('')} />}</span>
            <span className="cx-lv-caret" />
            <span ref={after}>{editor.caret < editor.pieces.length && <InlineMath text={editor.pieces.slice(editor.caret).join('')} />}</span>
          </>
        }
        aria-label={w.editorLabel}
        onKeyDown={onKeyDown}
        onClick={onClick}
      />
      <p className="cx-lv-preview">
        <InlineMath text={text} />
      </p>
      <h2 className="cx-lv-part-title">{w.leadsTo}</h2>
      <p className="cx-lv-leads-to" role="status">
        {kind && <span className={`cx-chip cx-mk-${kind}`}>{words.markingWords.markLabels[kind]}</span>}
      </p>
      {physical && (
        <button type="button" className="cx-mk-link" onClick={() => setKeysShown(!keysShown)}>
          {keysShown ? w.closeKeys : w.showKeys}
        </button>
      )}
      {keysShown && <KeyPad pad={pad} onFace={(face) => act([actionOfFace(face)])} />}
      {state === 'failed' && (
        <p className="cx-note" role="alert">
          {w.saveFailed}
        </p>
      )}
      <div className="cx-lv-actions">
        <Button disabled={!savable} onClick={() => void save()}>
          {w.save}
        </Button>
        <Button variant="outline" onClick={onCancel}>
          {w.cancel}
        </Button>
      </div>
    </section>
  );
}
