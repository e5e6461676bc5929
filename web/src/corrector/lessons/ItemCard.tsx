// A problem or an exercise of a lesson: its statement, the bet, the chosen
// numbers, the answer or the working sheet, help and hints, the worked
// solution and the variants. The card keeps the student's progress through
// the lesson progress; what is typed and opened lives with the card.
import { useEffect, useMemo, useState, type KeyboardEvent } from 'react';
import { BookFormula, InlineMath, SegmentsText } from '../../math/MathText';
import words from '../../texts/corrector-words';
import { DataFigure } from '../figures/drawings/DataFigure';
import { QuestionBox } from '../questions/QuestionBox';
import { lessonAsk } from '../questions/lesson-ask';
import { continueAfterStop, useVoiceState } from '../reader/voice/voice-reader';
import { SheetHand } from '../sheet/SheetHand';
import { SheetPhoto } from '../sheet/SheetPhoto';
import { currentNotation } from '../../notation';
import { HINT_OFFER_IDLE_MS, SHEET_WAYS, hintOffered, type SheetWay } from '../sheet/sheet-model';
import { useHintOffer } from '../sheet/use-hint-offer';
import { KeyRow } from '../write/KeyPad';
import { SHEET_SIGNS, TYPED_LINE_LIMIT, chunkOfFace } from '../write/keyboard';
import { useShell } from '../shell';
import { answersMatch } from './answers';
import { blocksText, itemWork, lessonPlace, lessonQuestionContext } from './ask';
import { statementNeedsTools } from '../tools/condition';
import { conditionHolds } from './build';
import { isVoiced, useLesson } from './lesson-context';
import { givenLines, judgeLines, linesReach, LINE_MARKS, photographedLines, type JudgedLine } from './line-judge';
import { BlockView, PartsView } from './BlockView';
import { BetAsk } from './BetAsk';
import { Hints } from './Hints';
import type { ItemBlock, LessonBlock, Part, SolutionLine } from './model';
import {
  addLessonQuestion,
  defaultVariants,
  hintSeen,
  lessonItemProgress,
  updateLessonItemProgress,
  useLessonProgress,
  withSlip,
  defaultItemProgress,
  type ItemGroup,
  type ItemProgress,
  type ItemState,
  type ShownVariant,
} from './progress';
import { itemPrefix, partsMarkup } from './sentence-ids.mjs';
import { generateVariant, VARIANT_LEVELS, type VariantLevel } from './variants';
import { lessonFile } from './voice';

const PLAIN_NUMBER = /^\s*-?\d+(?:[.,]\d+)?\s*$/;

// The working state of what the card shows: the item itself or its variant.
interface Working {
  estado: ItemState;
  pistas: number;
  passos_dados: number;
  deslizes: string[];
  linhas: string[];
  viu_resolucao: boolean;
}

// What the card works on: the item, or the variant on show.
interface Shown {
  enunciado: LessonBlock[];
  resposta?: string;
  resolucao: SolutionLine[];
  pistas: Part[][];
  discussao: LessonBlock[];
  variant: ShownVariant | null;
}

const working_of = (progress: ItemProgress): Working => ({
  estado: progress.estado,
  pistas: progress.pistas,
  passos_dados: progress.passos_dados,
  deslizes: progress.deslizes,
  linhas: progress.linhas ?? [],
  viu_resolucao: progress.viu_resolucao === true,
});

export function RecordLine({ working, own }: { working: Working; own: number }) {
  const text = words.lessonWords.record({ linhas: own, deslizes: working.deslizes.length, pistas: working.pistas, passos: working.passos_dados });
  return text === '' ? null : <p className="cx-lesson-record">{text}</p>;
}

function SolutionView({ lines, discussion, prefix, voiced }: { lines: SolutionLine[]; discussion: LessonBlock[]; prefix: string | null; voiced: boolean }) {
  const w = words.lessonWords;
  const { listen, voice } = useLesson();
  const link = (id: string) =>
    voiced && prefix !== null && isVoiced(voice, id) ? (
      <button type="button" className="cx-link" onClick={() => listen(id)}>
        {w.listenTo}
      </button>
    ) : null;
  return (
    <div className="cx-lesson-solution" data-solution="">
      <ol className="cx-lesson-solution-lines">
        {lines.map((line, at) => (
          <li key={at}>
            {line.supondo && line.supondo.length > 0 ? (
              <p className="cx-lesson-assuming">
                {`${w.assuming} `}
                {line.supondo.map((latex, n) => (
                  <span key={n}>
                    {n > 0 ? (n === line.supondo!.length - 1 ? w.and : ', ') : ''}
                    <BookFormula latex={latex} />
                  </span>
                ))}
                :
              </p>
            ) : null}
            <BookFormula latex={line.latex} display />
            <p className="cx-lesson-why">
              <PartsView parts={line.porque} />
            </p>
            {link(`${prefix}.r${at + 1}`)}
          </li>
        ))}
      </ol>
      {discussion.map((block, at) => (
        <div key={at}>
          <BlockView block={block} sentenceId={null} />
          {link(`${prefix}.d${at + 1}`)}
        </div>
      ))}
    </div>
  );
}

export function ItemCard({ item, index }: { item: ItemBlock; index: number }) {
  const w = words.lessonWords;
  const s = words.sheetWords;
  const shell = useShell();
  const { found, voice, listen, openCalculator } = useLesson();
  const key = found.key;
  const group: ItemGroup = item.tipo === 'problema' ? 'problemas' : 'exercicios';
  const lessonProgress = useLessonProgress(key);
  const stored = lessonProgress[group][item.numero];
  const progress: ItemProgress = stored ? { ...defaultItemProgress(), ...stored } : defaultItemProgress();
  const variants = progress.variantes ?? defaultVariants();
  const atual = variants.atual;
  const made = useMemo(() => (atual === null ? null : generateVariant(key, item, atual.nivel, atual.n)), [key, item, atual?.nivel, atual?.n]);
  const shown: Shown =
    atual !== null && made !== null
      ? { enunciado: made.enunciado, resposta: made.resposta, resolucao: made.resolucao, pistas: [], discussao: [], variant: atual }
      : { enunciado: item.enunciado, resposta: item.resposta, resolucao: item.resolucao, pistas: item.pistas ?? [], discussao: item.discussao ?? [], variant: null };
  const working: Working = shown.variant ?? working_of(progress);
  const prefix = shown.variant === null ? itemPrefix(found.lesson, item) : null;

  const change = (next: Partial<Working> & { respostas?: string[]; aposta?: string | null }) =>
    updateLessonItemProgress(key, group, item.numero, (now) => {
      const v = now.variantes ?? defaultVariants();
      if (shown.variant !== null && v.atual !== null) {
        const { respostas: _r, aposta: _a, ...rest } = next;
        const updated = { ...v.atual, ...rest };
        const solvedNow = v.atual.estado !== 'resolvido' && updated.estado === 'resolvido';
        const helped = updated.pistas > 0 || updated.passos_dados > 0 || updated.viu_resolucao;
        const resolvidos = solvedNow
          ? { ...v.resolvidos, [updated.nivel]: { ...v.resolvidos[updated.nivel], [helped ? 'com_ajuda' : 'sozinho']: v.resolvidos[updated.nivel][helped ? 'com_ajuda' : 'sozinho'] + 1 } }
          : v.resolvidos;
        return { ...now, variantes: { ...v, resolvidos, atual: updated } };
      }
      const { linhas, viu_resolucao, ...rest } = next;
      return { ...now, ...rest, ...(linhas !== undefined ? { linhas } : {}), ...(viu_resolucao !== undefined ? { viu_resolucao } : {}) };
    });

  // ---- transient card state ----
  const [answer, setAnswer] = useState('');
  const [said, setSaid] = useState<string | null>(null);
  const [chosen, setChosen] = useState<Record<string, string>>({});
  const [helpOpen, setHelpOpen] = useState<'working' | 'question' | null>(null);
  const [solutionShown, setSolutionShown] = useState(false);
  const [judged, setJudged] = useState<JudgedLine[]>([]);
  const [typed, setTyped] = useState('');
  const [way, setWay] = useState<SheetWay>('keyboard');
  const [kelvraLines, setKelvraLines] = useState<ReadonlySet<number>>(new Set());

  const voiceState = useVoiceState();
  const stopId = voice.sentences.find((one) => one.block === index && one.stop === true)?.id;
  const stoppedHere = shown.variant === null && stopId !== undefined && voiceState.ficheiro === lessonFile(key) && voiceState.parouEm === stopId;

  const solved = working.estado === 'resolvido';
  const isExercise = item.tipo === 'exercicio';
  const expected = shown.resposta ?? shown.resolucao[shown.resolucao.length - 1]?.latex.split('=').pop()?.trim() ?? '';
  const given = useMemo(() => givenLines(shown.resolucao[0]?.latex), [shown.resolucao]);
  const sheet = isExercise && item.constroi === undefined;

  // Every change of the lines judges them again.
  const lines = working.linhas;
  const linesKey = lines.join('\n');
  useEffect(() => {
    if (!sheet) return;
    let live = true;
    if (lines.length === 0) {
      setJudged(given.map((text) => ({ text, read: text, verdict: 'given', slip: null, note: null })));
      return;
    }
    void judgeLines(shell.invoke, given, lines).then((result) => {
      if (!live) return;
      setJudged(result);
      const now = fresh();
      let slips = now.deslizes;
      for (const line of result) if (line.verdict === 'wrong' || line.verdict === 'unequal') slips = withSlip(slips, line.text);
      const reached = now.estado !== 'resolvido' && linesReach(result, expected, answersMatch);
      if (slips.length !== now.deslizes.length || reached) change({ deslizes: slips, ...(reached ? { estado: 'resolvido' as const } : {}) });
    });
    return () => {
      live = false;
    };
    // The lines' text is what is judged.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [linesKey, sheet, given.join('\n'), expected]);

  // A wait without a new line offers a hint.
  const { idle, declined, decline } = useHintOffer(linesKey, sheet && !solved);

  // Every step given is a line of Kelvra's; the rest are the student's.
  const ownCount = sheet ? Math.max(0, lines.length - working.passos_dados) : (progress.respostas ?? []).length;
  const wrongs = judged.filter((line) => line.verdict === 'wrong' || line.verdict === 'unequal').length;
  const hints = shown.pistas;
  // A hint asked for is shown, and read when it is voiced.
  const askHint = () => {
    const seen = hintSeen(fresh().pistas, hints.length);
    change({ pistas: seen });
    const id = prefix === null ? null : `${prefix}.p${seen}`;
    if (id !== null && seen > 0 && isVoiced(voice, id)) listen(id);
  };
  const offerHint = sheet && hintOffered({ wrongs, idleMs: idle ? HINT_OFFER_IDLE_MS : 0, solved, nextKnown: working.pistas < hints.length, declined });

  // The working as stored now: a line read by hand arrives after the render
  // that asked for it.
  const fresh = (): Working => {
    const now = lessonItemProgress(key, group, item.numero);
    return shown.variant !== null ? (now.variantes?.atual ?? shown.variant) : working_of(now);
  };
  const addLine = (written: string = typed) => {
    const text = written.trim();
    if (text === '') return;
    if (written === typed) setTyped('');
    const now = fresh();
    change({ linhas: [...now.linhas, text], ...(now.estado === 'aberto' ? { estado: 'tentado' as const } : {}) });
  };
  const dropLast = () => change({ linhas: fresh().linhas.slice(0, -1) });
  // A photograph's lines take the place of the student's; a page that only
  // copies the given lines leaves them as they were.
  const replaceLines = (read: string[]) => {
    const own = photographedLines(read, given);
    if (own.length === 0) return;
    const now = fresh();
    setKelvraLines(new Set());
    change({ linhas: own, ...(now.estado === 'aberto' ? { estado: 'tentado' as const } : {}) });
  };

  // The next line of the worked solution after the student's last right line.
  const nextStep = () => {
    const rightLines = judged.filter((line) => line.verdict === 'right' || line.verdict === 'given' || line.verdict === 'repeated');
    const last = rightLines[rightLines.length - 1]?.read.replace(/\s+/g, '');
    const typedSolution = shown.resolucao.map((line) => givenLines(line.latex).join('; ').replace(/\s+/g, ''));
    const at = last === undefined ? 0 : typedSolution.lastIndexOf(last);
    const next = shown.resolucao[at + 1];
    if (next === undefined) return;
    setKelvraLines(new Set([...kelvraLines, lines.length]));
    change({ linhas: [...lines, givenLines(next.latex).join('; ')], passos_dados: working.passos_dados + 1 });
  };

  const check = () => {
    const text = answer.trim();
    if (text === '') return;
    const right = answersMatch(shown.resposta ?? '', text);
    const respostas = [...(progress.respostas ?? []), text];
    if (right) change({ estado: 'resolvido', respostas });
    else change({ estado: 'tentado', respostas, deslizes: withSlip(working.deslizes, text) });
    setSaid(right ? null : w.notYet);
  };
  const onEnter = (event: KeyboardEvent<HTMLInputElement>, act: () => void) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      act();
    }
  };

  const checkBuild = () => {
    const letters = [...(item.constroi?.variaveis ?? '')].filter((letter) => /\p{L}/u.test(letter));
    const outcome = conditionHolds(item.constroi?.condicao ?? '', letters, chosen);
    if (outcome === null) setSaid(w.writeANumber);
    else if (!outcome) {
      setSaid(w.conditionFails);
      change({ estado: 'tentado', deslizes: withSlip(working.deslizes, JSON.stringify(chosen)) });
    } else {
      setSaid(w.conditionHolds);
      change({ estado: 'resolvido' });
    }
  };

  const seeSolution = () => {
    setSolutionShown(true);
    change({ viu_resolucao: true });
  };

  const startVariant = (level: VariantLevel) =>
    updateLessonItemProgress(key, group, item.numero, (now) => {
      const v = now.variantes ?? defaultVariants();
      const atualNext: ShownVariant = { nivel: level, n: v.feitos[level], linhas: [], estado: 'aberto', pistas: 0, passos_dados: 0, deslizes: [], viu_resolucao: false };
      return { ...now, variantes: { ...v, feitos: { ...v.feitos, [level]: v.feitos[level] + 1 }, atual: atualNext } };
    });
  const leaveVariant = () => updateLessonItemProgress(key, group, item.numero, (now) => ({ ...now, variantes: { ...(now.variantes ?? defaultVariants()), atual: null } }));

  useEffect(() => {
    setAnswer('');
    setSaid(null);
    setSolutionShown(false);
    setKelvraLines(new Set());
    setHelpOpen(null);
  }, [atual?.nivel, atual?.n]);

  const variantReady = item.parecido !== undefined && (shown.variant !== null ? solved : isExercise ? solved : working.estado !== 'aberto');
  const offered = variantReady ? VARIANT_LEVELS.filter((level) => generateVariant(key, item, level, variants.feitos[level]) !== null) : [];

  const kind = item.tipo === 'problema' ? w.problem : w.exercise;
  const levelText = (level: VariantLevel) => (level === 'parecido' ? w.anotherLike : w.harder);
  const eyebrow = shown.variant === null ? `${kind}${item.numero}` : `${kind}${item.numero} · ${levelText(shown.variant.nivel)}`;

  const ask = (question: string) => {
    const current = lessonItemProgress(key, group, item.numero);
    const work = itemWork(current, sheet ? judged : [], (text) => answersMatch(shown.resposta ?? '', text));
    return lessonAsk(shell.invoke, lessonQuestionContext(found, { group, item, progress: current, work }, current.perguntas ?? [], question), lessonPlace(key, item.numero));
  };
  const prepared = (item.perguntas ?? []).map((asked, at) => {
    const id = prefix === null ? '' : `${prefix}.q${at + 1}`;
    return { question: partsMarkup(asked.pergunta), answer: partsMarkup(asked.resposta), ...(id !== '' && isVoiced(voice, id) ? { onListen: () => listen(id) } : {}) };
  });

  const betMade = typeof progress.aposta === 'string' ? progress.aposta : null;
  const rightText =
    shown.resposta === undefined
      ? ''
      : `${PLAIN_NUMBER.test(shown.resposta) ? w.rightItIs(shown.resposta.trim()) : `${w.right}${shown.resposta}`}${betMade !== null && shown.variant === null ? w.afterBet(betMade) : ''}`;

  return (
    <article className={`cx-lesson-item cx-lesson-${item.tipo}`} data-item={item.numero} data-state={working.estado}>
      {shown.variant !== null ? (
        <button type="button" className="cx-link" onClick={leaveVariant}>
          {w.returnTo(w.kindLower[item.tipo], item.numero)}
        </button>
      ) : null}
      <p className="cx-eyebrow">{eyebrow}</p>
      {shown.enunciado.map((block, at) => (
        <BlockView key={at} block={block} sentenceId={prefix === null ? null : `${prefix}.e${at + 1}`} />
      ))}
      {stoppedHere ? (
        <div className="cx-lesson-voice-stopped" role="status">
          <p>{w.voiceStopped}</p>
          <button type="button" className="cx-lesson-chip" onClick={continueAfterStop}>
            {w.keepListening}
          </button>
        </div>
      ) : null}
      {item.figura && shown.variant === null ? <DataFigure kind={item.figura.kind} campos={item.figura.campos} /> : null}

      {item.aposta === true && shown.variant === null && progress.aposta === undefined ? (
        <BetAsk onBet={(aposta) => change({ aposta })} />
      ) : item.constroi !== undefined && shown.variant === null ? (
        <div className="cx-lesson-build">
          {[...item.constroi.variaveis].filter((letter) => /\p{L}/u.test(letter)).map((letter) => (
            <label key={letter}>
              <span>{w.letterIs(letter)}</span>
              <input className="cx-text-field" inputMode="decimal" value={chosen[letter] ?? ''} disabled={solved} onChange={(event) => setChosen({ ...chosen, [letter]: event.target.value })} />
            </label>
          ))}
          {!solved ? (
            <button type="button" className="cx-lesson-chip" onClick={checkBuild}>
              {w.check}
            </button>
          ) : null}
          {said !== null ? <p role="status">{said}</p> : null}
        </div>
      ) : sheet ? (
        <div className="cx-lesson-sheet" data-sheet="">
          <div className="cx-lesson-ways" role="tablist">
            {SHEET_WAYS.map((one) => (
              <button key={one} type="button" role="tab" aria-selected={way === one} className="cx-lesson-chip" data-sheet-way={one} onClick={() => setWay(one)}>
                {one === 'keyboard' ? s.keyboard : one === 'hand' ? s.byHand : s.photograph}
              </button>
            ))}
          </div>
          <ol className="cx-lesson-lines">
            {judged.map((line, at) => (
              <li key={at} data-verdict={line.verdict} className={kelvraLines.has(at - given.length) ? 'cx-lesson-kelvra-line' : undefined}>
                <span className="cx-lesson-line-text">
                  <InlineMath text={line.text} notation={currentNotation().id} />
                </span>
                {LINE_MARKS[line.verdict] !== '' ? (
                  <span className="cx-lesson-mark" aria-label={w.marks[line.verdict === 'unequal' ? 'unequal' : line.verdict === 'carried' ? 'carried' : line.verdict === 'wrong' ? 'wrong' : line.verdict === 'unread' ? 'unread' : 'right']}>
                    {LINE_MARKS[line.verdict]}
                  </span>
                ) : null}
                {kelvraLines.has(at - given.length) ? <span className="cx-lesson-given-by">{w.givenByKelvra}</span> : null}
                {line.reason ? (
                  <span className="cx-lesson-line-note" data-line-note="">
                    <SegmentsText parts={line.reason} />
                  </span>
                ) : line.note !== null ? (
                  <span className="cx-lesson-line-note">{line.note}</span>
                ) : null}
              </li>
            ))}
          </ol>
          {!solved && way === 'hand' ? <SheetHand above={judged[judged.length - 1]?.read ?? null} onLine={(line) => addLine(line)} /> : null}
          {/* Kept mounted so that a reading under way goes on showing when the way comes back. */}
          {!solved ? (
            <div hidden={way !== 'photograph'}>
              <SheetPhoto shown={currentNotation()} onLines={replaceLines} />
            </div>
          ) : null}
          {!solved ? (
            <div className="cx-lesson-line-entry">
              <input
                className="cx-text-field"
                hidden={way !== 'keyboard'}
                maxLength={TYPED_LINE_LIMIT}
                value={typed}
                aria-label={s.writeALine}
                placeholder={s.writeALine}
                onChange={(event) => setTyped(event.target.value)}
                onKeyDown={(event) => onEnter(event, () => addLine())}
              />
              {way === 'keyboard' ? (
                <button type="button" className="cx-lesson-chip" disabled={typed.trim() === ''} onClick={() => addLine()}>
                  {s.addLine}
                </button>
              ) : null}
              {judged.length > given.length && ['wrong', 'unequal'].includes(judged[judged.length - 1].verdict) ? (
                <button type="button" className="cx-lesson-chip" onClick={dropLast}>
                  {w.writeAgain(judged.length)}
                </button>
              ) : null}
            </div>
          ) : null}
          {!solved && way === 'keyboard' ? (
            <KeyRow faces={SHEET_SIGNS} onFace={(face) => setTyped((now) => `${now}${chunkOfFace(face)}`.slice(0, TYPED_LINE_LIMIT))} className="sh-signs" />
          ) : null}
          {offerHint ? (
            <div className="cx-lesson-hint-offer" role="status">
              <p>{s.offer}</p>
              <button type="button" className="cx-lesson-chip" onClick={askHint}>
                {s.giveHint}
              </button>
              <button type="button" className="cx-lesson-chip" onClick={decline}>
                {s.notNow}
              </button>
            </div>
          ) : null}
        </div>
      ) : shown.resposta !== undefined ? (
        <div className="cx-lesson-answer">
          {betMade !== null && shown.variant === null ? <p>{w.youBet(betMade)}</p> : null}
          {solved ? (
            <p role="status" className="cx-lesson-right">
              {rightText}
            </p>
          ) : (
            <>
              <input
                className="cx-text-field"
                value={answer}
                aria-label={w.yourAnswer}
                placeholder={w.yourAnswer}
                inputMode={PLAIN_NUMBER.test(shown.resposta) ? 'decimal' : undefined}
                onChange={(event) => setAnswer(event.target.value)}
                onKeyDown={(event) => onEnter(event, check)}
              />
              <button type="button" className="cx-lesson-chip" onClick={check}>
                {w.check}
              </button>
              {working.estado === 'aberto' ? (
                <button type="button" className="cx-lesson-chip" onClick={() => change({ estado: 'tentado' })}>
                  {w.dontKnow}
                </button>
              ) : null}
              {said !== null ? <p role="status">{said}</p> : null}
            </>
          )}
        </div>
      ) : working.estado === 'aberto' ? (
        <button type="button" className="cx-lesson-chip" onClick={() => change({ estado: 'tentado' })}>
          {w.tried}
        </button>
      ) : null}

      {solved && sheet ? (
        <div className="cx-lesson-solved" role="status">
          <p>{w.solved}</p>
          <RecordLine working={working} own={ownCount} />
        </div>
      ) : null}

      <Hints hints={hints} seen={working.pistas} onAnother={askHint} prefix={prefix} />

      {!solved && !(solutionShown && !isExercise) ? (
        <section className="cx-lesson-help" data-help="">
          <h3>{w.help}</h3>
          <RecordLine working={working} own={ownCount} />
          <ul>
            {hints.length > 0 ? (
              <li>
                <button type="button" className="cx-link" disabled={working.pistas >= hints.length} onClick={askHint}>
                  {w.aHint}
                  {working.pistas > 0 ? ` · ${w.hintsSeen(working.pistas, hints.length)}` : ''}
                </button>
                <span>{w.hintAbout}</span>
              </li>
            ) : null}
            {sheet ? (
              <li>
                <button type="button" className="cx-link" onClick={nextStep}>
                  {w.nextStep}
                </button>
              </li>
            ) : null}
            <li>
              <button type="button" className="cx-link" aria-expanded={helpOpen === 'working'} onClick={() => (ownCount > 0 ? seeSolution() : setHelpOpen(helpOpen === 'working' ? null : 'working'))}>
                {w.working}
              </button>
              <span>{w.workingAbout}</span>
              {helpOpen === 'working' && !solutionShown ? (
                <div className="cx-lesson-try-first">
                  <p>{w.tryFirst}</p>
                  {hints.length > 0 ? (
                    <button type="button" className="cx-lesson-chip" onClick={() => { setHelpOpen(null); askHint(); }}>
                      {s.giveHint}
                    </button>
                  ) : null}
                  <button type="button" className="cx-lesson-chip" onClick={seeSolution}>
                    {w.seeItNow}
                  </button>
                </div>
              ) : null}
            </li>
            <li>
              <button type="button" className="cx-link" aria-expanded={helpOpen === 'question'} onClick={() => setHelpOpen(helpOpen === 'question' ? null : 'question')}>
                {w.question}
              </button>
              <span>{w.questionAbout}</span>
            </li>
            {statementNeedsTools(blocksText(shown.enunciado)) ? (
              <li>
                <button type="button" className="cx-link" data-help-tools="" onClick={openCalculator}>
                  {words.toolsWords.tools}
                </button>
                <span>{words.toolsWords.toolsAbout}</span>
              </li>
            ) : null}
          </ul>
        </section>
      ) : null}

      {working.estado !== 'aberto' && !solutionShown && !isExercise ? (
        <button type="button" className="cx-lesson-chip" onClick={seeSolution}>
          {w.seeSolution}
        </button>
      ) : null}
      {solutionShown ? <SolutionView lines={shown.resolucao} discussion={shown.discussao} prefix={prefix} voiced={prefix !== null} /> : null}

      {helpOpen === 'question' ? (
        <QuestionBox
          ask={ask}
          prepared={prepared}
          asked={(progress.perguntas ?? []).map(({ pergunta, resposta }) => ({ pergunta, resposta }))}
          onAnswered={({ pergunta, resposta, pedido }) =>
            addLessonQuestion(key, { group, numero: item.numero }, {
              linha: null,
              pergunta,
              resposta,
              quando: Date.now(),
              pedido,
              ...(shown.variant !== null ? { variante: { nivel: shown.variant.nivel, n: shown.variant.n } } : {}),
            })
          }
        />
      ) : null}

      {offered.length > 0 ? (
        <div className="cx-lesson-variants">
          {offered.map((level) => (
            <button key={level} type="button" className="cx-lesson-chip" onClick={() => startVariant(level)}>
              {levelText(level)}
            </button>
          ))}
        </div>
      ) : null}
    </article>
  );
}
