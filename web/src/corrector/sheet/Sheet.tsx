// The sheet beside the book: the student's lines under the first one, each
// marked by the marker and, when right, explained by its move; Kelvra's word
// on the last line, help while unsolved, and the foot's next moves.
import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { MarkedTextView, MathText, SegmentsText } from '../../math/MathText';
import { notationById, typedToLatex } from '../../notation';
import { currentLocale, notationOf } from '../../texts/locales';
import words from '../../texts/corrector-words';
import { busyControl } from '../../ui/button';
import { useBookState, updateBookState } from '../reader/book-state';
import { useShell } from '../shell';
import { KeyRow } from '../write/KeyPad';
import { LostRootNote } from '../write/LostRootNote';
import { SHEET_SIGNS, TYPED_LINE_LIMIT, chunkOfFace } from '../write/keyboard';
import { Balance } from './Balance';
import { SheetHand } from './SheetHand';
import { SheetPhoto } from './SheetPhoto';
import {
  anotherLike,
  checkPrefill,
  fromEngine,
  hintOffered,
  HINT_OFFER_IDLE_MS,
  isCheckLine,
  madeTarget,
  markSheet,
  sheetSolved,
  solutionValue,
  SHEET_WAYS,
  type SheetWay,
  type SheetMarking,
  type SheetTarget,
} from './sheet-model';
import { kelvraSays, moveText } from './sheet-words';
import { photographedLines } from '../lessons/line-judge';
import { useHintOffer } from './use-hint-offer';
import { useNextStep } from './use-next-step';
import './sheet.css';

export type { SheetWay };

export interface SheetProps {
  target: SheetTarget;
  // Opens another sheet (one like it, the next exercise).
  onOpen(target: SheetTarget): void;
  onNextExercise?(block: string): void;
  // The balance scene.
  onScene?(key: string): void;
  // The way the sheet opens with.
  initialWay?: SheetWay;
}

export const BALANCE_SCENE = 'a-balanca';

export function Sheet({ target, onOpen, onNextExercise, onScene, initialWay = 'keyboard' }: SheetProps) {
  const { invoke } = useShell();
  const w = words.sheetWords;
  const shown = useMemo(() => notationById(notationOf(currentLocale())), []);
  const state = useBookState(target.livro);
  const first = useMemo(() => fromEngine(target.inicio, shown), [target.inicio, shown]);
  const lines = state.folhas[target.chave] ?? [first];
  const linesKey = JSON.stringify(lines);

  const [marked, setMarked] = useState<{ key: string; marking: SheetMarking } | null>(null);
  const [draft, setDraft] = useState('');
  const [why, setWhy] = useState<number | null>(null);
  const [given, setGiven] = useState<number[]>([]);
  const [hintsSeen, setHintsSeen] = useState(0);
  const [wrongs, setWrongs] = useState(0);
  const [seed, setSeed] = useState(1);
  const [liking, setLiking] = useState(false);
  const [way, setWay] = useState<SheetWay>(initialWay);
  const input = useRef<HTMLInputElement>(null);

  const setLines = (change: (lines: string[]) => string[]) =>
    updateBookState(target.livro, (current) => {
      const now = current.folhas[target.chave] ?? [first];
      return { ...current, folhas: { ...current.folhas, [target.chave]: change(now) } };
    });

  // Every change of the lines marks them again; an answer for lines since
  // changed is dropped.
  useEffect(() => {
    let live = true;
    const now = JSON.parse(linesKey) as string[];
    void markSheet(invoke, now, shown).then((marking) => {
      if (!live) return;
      setMarked({ key: linesKey, marking });
      const solved = sheetSolved(now, marking.marks);
      if (marking.marks[marking.marks.length - 1]?.verdict === 'wrong' && now.length > 1) setWrongs((count) => count + 1);
      updateBookState(target.livro, (current) => {
        if (current.feitos[target.chave] === 'certo') return current;
        if (!solved && now.length < 2) return current;
        return { ...current, feitos: { ...current.feitos, [target.chave]: solved ? 'certo' : 'a-resolver' } };
      });
    });
    return () => {
      live = false;
    };
  }, [invoke, linesKey, shown, target.chave, target.livro]);

  const marking = marked?.key === linesKey ? marked.marking : null;
  const solved = marking !== null && sheetSolved(lines, marking.marks);

  // The next step, from the last right or given line.
  const { from, next, hintMove } = useNextStep(invoke, lines, linesKey, marking, solved, shown);

  // 25 s without a new line while unsolved offers a hint.
  const { idle, declined, decline } = useHintOffer(linesKey, !solved);

  const add = (text: string) => {
    const line = text.trim();
    if (line === '') return;
    setLines((now) => [...now, line]);
    setDraft('');
    setWhy(null);
  };
  // A photograph's lines take the place of the student's; the book's first
  // line stays first, so a page that starts another way is judged from it.
  const replace = (read: string[]) => {
    setLines(() => [first, ...photographedLines(read, [first])]);
    setGiven([]);
    setWhy(null);
  };
  const onKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter') add(draft);
  };

  const last = lines.length - 1;
  const lastMark = marking?.marks[last];
  const lastWrong = lastMark?.verdict === 'wrong' && last > 0;
  const reached = solutionValue(lines[last] ?? '');
  const checked = lines.slice(1).some((line, at) => isCheckLine(line) && marking?.marks[at + 1]?.verdict === 'ok');
  const offer = hintOffered({ wrongs, idleMs: idle ? HINT_OFFER_IDLE_MS : 0, solved, nextKnown: next !== null, declined });

  const giveNext = () => {
    if (next === null) return;
    const line = fromEngine(next.text, shown);
    const at = lastWrong ? last : lines.length;
    setLines((now) => (lastWrong ? [...now.slice(0, -1), line] : [...now, line]));
    setGiven((list) => [...list, at]);
    setWhy(at);
  };
  const showHint = () => {
    setHintsSeen((seen) => Math.min(2, seen + 1));
    decline();
  };
  const askAnotherLike = async () => {
    setLiking(true);
    const worked = await anotherLike(invoke, target.inicio, seed);
    setSeed((value) => value + 1);
    setLiking(false);
    if (worked) onOpen(madeTarget(target.livro, worked[0].text, target.verifica));
  };
  const doCheck = () => {
    if (reached === null) return;
    setWay('keyboard');
    setDraft(checkPrefill(lines[0], reached));
    input.current?.focus();
  };

  const says = marking !== null && lines.length >= 2 ? kelvraSays(lines, marking, target.verifica) : null;

  return (
    <section className="sh-sheet" data-sheet={target.chave} data-solved={solved ? 'yes' : 'no'}>
      <h2 className="sh-title">{w.yourSheet(target.titulo)}</h2>
      <div className="sh-ways" role="tablist">
        {SHEET_WAYS.map((one) => (
          <button key={one} type="button" role="tab" aria-selected={way === one} className="sh-way" onClick={() => setWay(one)} data-sheet-way={one}>
            {one === 'keyboard' ? w.keyboard : one === 'hand' ? w.byHand : w.photograph}
          </button>
        ))}
      </div>
      <ol className="sh-lines">
        {lines.map((line, at) => (
          <SheetLine
            key={at}
            at={at}
            line={line}
            marking={marking}
            given={given.includes(at)}
            onWhy={() => setWhy(why === at ? null : at)}
            open={why === at}
            lines={lines}
            shownRow={shown}
          />
        ))}
      </ol>
      <LostRootNote lost={marking?.lost ?? null} />
      {way === 'hand' ? <SheetHand above={lines[lines.length - 1] ?? null} onLine={add} /> : null}
      {/* Kept mounted so that a reading under way goes on showing when the way comes back. */}
      <div hidden={way !== 'photograph'}>
        <SheetPhoto shown={shown} onLines={replace} />
      </div>
      <div className="sh-keyboard" hidden={way !== 'keyboard'}>
        <input
          ref={input}
          className="cx-text-field sh-input"
          aria-label={w.writeALine}
          placeholder={w.writeALine}
          value={draft}
          maxLength={TYPED_LINE_LIMIT}
          onChange={(event) => setDraft(event.target.value)}
          onKeyDown={onKey}
          data-sheet-input=""
        />
        <button type="button" className="rd-chip" onClick={() => add(draft)} disabled={draft.trim() === ''}>
          {w.addLine}
        </button>
      </div>
      {way === 'keyboard' ? <KeyRow faces={SHEET_SIGNS} onFace={(face) => setDraft((now) => `${now}${chunkOfFace(face)}`.slice(0, TYPED_LINE_LIMIT))} className="sh-signs" /> : null}
      {says ? (
        <div className="sh-kelvra" data-sheet-says="" aria-live="polite">
          <div className="sh-kelvra-head">{w.kelvraLine(lines.length)}</div>
          {says.map((text, at) => (
            <p key={at} className={at > 0 && says.length > 1 && text.startsWith('·') ? 'sh-small' : undefined}>
              <MarkedTextView text={text} />
            </p>
          ))}
          {lastWrong && marking ? <Balance lines={lines} at={last} above={from ?? last - 1} move={null} broken={marking.broken[last]} shownRow={shown} /> : null}
        </div>
      ) : null}
      {offer ? (
        <div className="sh-offer" data-sheet-offer="">
          <p>{w.offer}</p>
          <button type="button" className="rd-chip" onClick={showHint}>
            {w.giveHint}
          </button>
          <button type="button" className="rd-chip" onClick={() => decline()}>
            {w.notNow}
          </button>
        </div>
      ) : null}
      {hintsSeen > 0 && !solved ? (
        <div className="sh-hint" data-sheet-hint={hintsSeen}>
          <div className="sh-hint-head">{w.hintHead(hintsSeen)}</div>
          <p>
            <MarkedTextView text={hintsSeen === 1 ? (hintMove ? w.moveQuestion[hintMove.does] : w.hintWhere) : moveText(hintMove)} />
          </p>
          {hintsSeen < 2 ? (
            <button type="button" className="rd-chip" onClick={() => setHintsSeen(2)}>
              {w.anotherHint}
            </button>
          ) : null}
        </div>
      ) : null}
      {next !== null && !solved ? (
        <div className="sh-help" role="group">
          <button type="button" className="rd-chip" onClick={() => setHintsSeen((seen) => Math.min(2, Math.max(1, seen + 1)))}>
            {hintsSeen === 0 ? w.aHint : w.aHintSeen(hintsSeen)}
          </button>
          <button type="button" className="rd-chip" title={w.nextStepLine} onClick={giveNext} data-sheet-next="">
            {w.nextStep}
          </button>
          {onScene ? (
            <button type="button" className="rd-chip" title={w.seeItMoveLine} onClick={() => onScene(BALANCE_SCENE)}>
              {w.seeItMove}
            </button>
          ) : null}
          <button type="button" className="rd-chip" title={w.anotherLikeLine} {...busyControl(liking)} onClick={() => void askAnotherLike()} data-sheet-like="">
            {w.anotherLike}
          </button>
        </div>
      ) : null}
      <div className="sh-foot">
        {lastWrong ? (
          <button type="button" className="rd-chip" onClick={() => setLines((now) => now.slice(0, -1))} data-sheet-again="">
            {w.writeAgain(lines.length)}
          </button>
        ) : null}
        {reached !== null && lastMark?.verdict === 'ok' && target.verifica && !checked ? (
          <button type="button" className="rd-chip" onClick={doCheck} data-sheet-check="">
            {w.doTheCheck}
          </button>
        ) : null}
        {(solved || (reached !== null && !target.verifica)) && target.seguinte && onNextExercise ? (
          <button type="button" className="rd-chip" onClick={() => onNextExercise(target.seguinte!.bloco)}>
            {w.exercise(target.seguinte.numero)}
          </button>
        ) : null}
        {lines.length >= 2 && !lastWrong ? (
          <button type="button" className="rd-chip" onClick={() => setLines((now) => now.slice(0, -1))}>
            {w.deleteLast}
          </button>
        ) : null}
      </div>
    </section>
  );
}

interface SheetLineProps {
  at: number;
  line: string;
  lines: string[];
  marking: SheetMarking | null;
  given: boolean;
  open: boolean;
  onWhy(): void;
  shownRow: ReturnType<typeof notationById>;
}

function SheetLine({ at, line, lines, marking, given, open, onWhy, shownRow }: SheetLineProps) {
  const w = words.sheetWords;
  const mark = marking?.marks[at];
  const move = marking?.moves[at] ?? null;
  const note = marking?.notes[at] ?? null;
  let sign = '';
  let said: string | null = null;
  if (at > 0 && marking !== null && mark) {
    if (mark.verdict === 'wrong') [sign, said] = ['✗', w.wrong];
    else if (mark.carried) [sign, said] = ['◎', w.carried(at + 1)];
    else if (mark.verdict === 'ok' || mark.verdict === 'given') [sign, said] = ['✓', w.right];
    else if (mark.verdict === 'open') [sign, said] = ['?', words.markingWords.markLabels.open];
    else [sign, said] = ['?', w.unread];
  }
  const verdict = at === 0 ? 'first' : marking === null ? 'pending' : mark?.carried ? 'carried' : (mark?.verdict ?? 'unread');
  return (
    <li className={`sh-line sh-${verdict}`} data-sheet-line={at + 1} data-verdict={verdict}>
      <span className="sh-number">{at + 1}</span>
      <span className="sh-math">
        <MathText text={typedToLatex(line, shownRow)} />
      </span>
      {sign !== '' ? (
        <span className="sh-mark" title={said ?? undefined}>
          <span aria-hidden="true">{sign}</span> <span className="sh-mark-text">{said && sign === '?' ? <MarkedTextView text={said} /> : said}</span>
        </span>
      ) : null}
      {note ? (
        <span className="sh-line-note" data-sheet-note={at + 1}>
          <SegmentsText parts={note} />
        </span>
      ) : null}
      {given ? (
        <button type="button" className="sh-why" onClick={onWhy}>
          {w.givenWhy}
        </button>
      ) : move !== null && mark?.verdict === 'ok' && !mark.carried ? (
        <button type="button" className="sh-why" onClick={onWhy} aria-expanded={open} data-sheet-why={at + 1}>
          {w.whyStep}
        </button>
      ) : null}
      {open ? (
        <div className="sh-why-open">
          {move ? (
            <>
              <p className="sh-why-title">{w.moveQuestion[move.does]}</p>
              <p>
                <MarkedTextView text={moveText(move)} />
              </p>
            </>
          ) : (
            <p>
              <MarkedTextView text={w.generalWhy} />
            </p>
          )}
          <Balance lines={lines} at={at} above={mark?.against !== null && mark?.against !== undefined && mark.against < at ? mark.against : at - 1} move={move} broken={null} shownRow={shownRow} />
        </div>
      ) : null}
    </li>
  );
}
