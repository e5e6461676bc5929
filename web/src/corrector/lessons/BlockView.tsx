// One block of a lesson as the screen shows it: a section, paragraph,
// formula, list, drawn or data figure, scene (loaded with the scene module)
// or doubter; the problem and exercise cards are drawn by the lesson's run
// of blocks. The block being read aloud is highlighted, a paragraph sentence
// by sentence.
import { lazy, Suspense, useState } from 'react';
import { BookFormula, MarkedTextView } from '../../math/MathText';
import words from '../../texts/corrector-words';
import { slipTitleOf, slipWordsFor } from '../../texts/slips';
import { currentLocale, wordTableOf } from '../../texts/locales';
import { DataFigure } from '../figures/drawings/DataFigure';
import { useVoiceState } from '../reader/voice/voice-reader';
import { useLesson } from './lesson-context';
import type { LessonBlock, Part } from './model';
import { partsMarkup } from './sentence-ids.mjs';
import { lessonFile } from './voice';

const SceneCard = lazy(() => import('../scenes/Scene').then((module) => ({ default: module.SceneCard })));

// The sentence of a block being read now, as [block id, span] — null when
// the voice reads elsewhere.
function useReading(sentenceId: string | null): { reading: boolean; span: [number, number] | null } {
  const { found } = useLesson();
  const voice = useVoiceState();
  if (sentenceId === null || voice.ficheiro !== lessonFile(found.key) || voice.bloco !== sentenceId) return { reading: false, span: null };
  return { reading: true, span: found.lesson.partes?.[sentenceId]?.[voice.parte] ?? null };
}

export function PartsView({ parts }: { parts: readonly Part[] | undefined }) {
  return <MarkedTextView text={partsMarkup(parts as Part[] | undefined)} />;
}

function DrawnFigure({ block }: { block: LessonBlock }) {
  const w = words.lessonWords;
  const steps = (block.passos ?? null) as { operacao?: string; frases?: string[] } | null;
  const sentences = Array.isArray(steps?.frases) ? steps!.frases : [];
  const [step, setStep] = useState(0);
  const svg = typeof block.svg === 'string' ? block.svg : '';
  return (
    <figure className={`cx-lesson-figure${block.larga === true ? ' cx-wide-figure' : ''}`} data-lesson-figure={String(block.numero ?? '')}>
      {svg !== '' ? <img src={`data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`} alt="" /> : null}
      <figcaption>
        <strong>{`${w.figure} ${String(block.numero ?? '')}`}</strong> <PartsView parts={block.legenda as Part[]} />
      </figcaption>
      {sentences.length > 0 ? (
        <div className="cx-lesson-steps" data-lesson-steps="">
          {steps?.operacao ? <p className="cx-lesson-steps-operation"><BookFormula latex={steps.operacao} /></p> : null}
          <p aria-live="polite">
            <span className="cx-lesson-step-count">{w.step(step + 1, sentences.length)}</span> <MarkedTextView text={sentences[step]} />
          </p>
          <button type="button" className="cx-lesson-chip" disabled={step === 0} onClick={() => setStep(step - 1)}>
            {w.previousStep}
          </button>
          <button type="button" className="cx-lesson-chip" disabled={step === sentences.length - 1} onClick={() => setStep(step + 1)}>
            {w.nextStepShown}
          </button>
        </div>
      ) : null}
    </figure>
  );
}

function Doubter({ block, sentenceId }: { block: LessonBlock; sentenceId: string | null }) {
  const w = words.lessonWords;
  const { reading } = useReading(sentenceId);
  const code = typeof block.slip === 'string' ? block.slip : '';
  const slip = code === '' ? null : slipTitleOf(slipWordsFor(wordTableOf(currentLocale())), code);
  const answer = Array.isArray(block.resposta) ? (block.resposta as LessonBlock[]) : [];
  return (
    <aside className={`cx-lesson-doubter${reading ? ' cx-voice-reading' : ''}`} data-doubter={code}>
      <p className="cx-lesson-doubter-label">{w.doubter}</p>
      <p className="cx-lesson-doubter-says">
        <PartsView parts={block.diz as Part[]} />
      </p>
      {answer.map((inner, at) => (
        <BlockView key={at} block={inner} sentenceId={null} />
      ))}
      {slip !== null ? <p className="cx-lesson-doubter-slip">{`${w.kelvraSlip}${slip}`}</p> : null}
    </aside>
  );
}

export function BlockView({ block, sentenceId }: { block: LessonBlock; sentenceId: string | null }) {
  const { reading, span } = useReading(sentenceId);
  const { openScene } = useLesson();
  const marked = reading ? ' cx-voice-reading' : '';
  switch (block.tipo) {
    case 'titulo':
      return null;
    case 'secao':
      return <h2 className={`cx-lesson-section${marked}`}>{String(block.texto ?? '')}</h2>;
    case 'paragrafo':
      return (
        <p className={`cx-lesson-paragraph${marked}`} data-sentence={sentenceId ?? undefined}>
          <MarkedTextView text={partsMarkup(block.partes as Part[])} highlight={span} />
        </p>
      );
    case 'formula':
      return (
        <div className={`cx-lesson-formula${marked}`}>
          <BookFormula latex={String(block.latex ?? '')} display />
        </div>
      );
    case 'lista': {
      const items = Array.isArray(block.itens) ? (block.itens as Part[][]) : [];
      const List = block.numerada === true ? 'ol' : 'ul';
      return (
        <List className={`cx-lesson-list${marked}`}>
          {items.map((item, at) => (
            <li key={at}>
              <PartsView parts={item} />
            </li>
          ))}
        </List>
      );
    }
    case 'figura':
      return <DrawnFigure block={block} />;
    case 'figura-de-dados':
      return <DataFigure kind={String(block.kind ?? '')} campos={(block.campos ?? {}) as Record<string, string>} />;
    case 'scene':
      return (
        <Suspense fallback={null}>
          <SceneCard id={String(block.id ?? '')} onScene={openScene} />
        </Suspense>
      );
    case 'doubter':
      return <Doubter block={block} sentenceId={sentenceId} />;
    default:
      return null;
  }
}
