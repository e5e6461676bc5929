// The lesson screen: the course and the lesson's number, its title, the
// reading aloud when the lesson is voiced, the blocks, a question about the
// whole lesson and the way on to the next lesson; the voice reader's panel
// in the foot. An unknown key shows an empty screen.
import { useCallback, useEffect, useMemo, useState } from 'react';
import words from '../../texts/corrector-words';
import { Button } from '../../ui/button';
import type { LessonPlace } from '../place';
import { QuestionBox } from '../questions/QuestionBox';
import { lessonAsk } from '../questions/lesson-ask';
import { VoicePanel } from '../reader/voice/VoicePanel';
import { playChapter, playFragment, setVoiceInvoke, useVoiceState } from '../reader/voice/voice-reader';
import { useShell } from '../shell';
import { rememberLessonPlace } from '../learn/path-state';
import { lessonPlace, lessonQuestionContext } from './ask';
import { LessonBlocks } from './LessonBlocks';
import { LessonContext, type LessonScreenContext } from './lesson-context';
import { lessonOf, nextLessonKey, useLessonLibrary } from './library';
import { addLessonQuestion, lessonProgress, useLessonProgress } from './progress';
import { lessonFile, lessonVoice } from './voice';
import { ToolsPanel, type ToolOpening } from '../tools/ToolsPanel';
import './lessons.css';

export function LessonScreen() {
  const shell = useShell();
  const { invoke } = shell;
  const key = (shell.place as LessonPlace).licao;
  const library = useLessonLibrary();
  const found = useMemo(() => (library === undefined ? null : lessonOf(key, library)), [key, library]);
  const voice = useMemo(() => (found === null ? null : lessonVoice(key, found.lesson)), [key, found]);
  const voiceState = useVoiceState();
  const progress = useLessonProgress(key);
  const [asking, setAsking] = useState(false);
  const [tool, setTool] = useState<ToolOpening | null>(null);
  const closeTool = useCallback(() => setTool(null), []);
  // The lesson stands left of the tools beside it.
  const [toolRoom, setToolRoom] = useState<number | null>(null);
  useEffect(() => setVoiceInvoke(invoke), [invoke]);
  // Opening a lesson makes its course the last visited and the lesson its
  // path's place.
  useEffect(() => {
    if (found !== null) rememberLessonPlace(found.path.curso, found.path.caminho, found.lesson.id);
  }, [found]);

  if (library === undefined) return <section className="cx-screen cx-lesson" aria-busy="true" />;
  if (found === null || voice === null) return <section className="cx-screen cx-lesson" data-lesson="" />;

  const w = words.lessonWords;
  const courses = words.libraryWords.courseTitles as Record<string, string>;
  const next = nextLessonKey(key, library);
  const nextTitle = next === null ? null : lessonOf(next, library)?.lesson.titulo ?? null;
  const reading = voiceState.ficheiro === lessonFile(key);
  const context: LessonScreenContext = {
    found,
    voice,
    listen: (id) => playFragment(voice.all, key, [id]),
    openScene: (id) => shell.go_to({ screen: 'scene', scene: id }),
    openCalculator: () => setTool({ preset: null }),
  };
  const ask = (question: string) => lessonAsk(invoke, lessonQuestionContext(found, null, lessonProgress(key).perguntas, question), lessonPlace(key));

  return (
    <LessonContext.Provider value={context}>
      <section className="cx-screen cx-lesson" data-lesson={key} style={tool && toolRoom !== null ? { marginRight: toolRoom } : undefined}>
        <div className="cx-lesson-top">
          <button type="button" className="cx-back" aria-label={w.back} onClick={shell.go_back}>
            <span aria-hidden="true">←</span>
          </button>
          <button type="button" className="cx-link" onClick={() => shell.go_to({ screen: 'home' }, true)}>
            {w.home}
          </button>
          <button
            type="button"
            className="cx-link cx-lesson-tools"
            aria-pressed={tool !== null}
            onClick={() => setTool((open) => (open === null ? { preset: null } : null))}
          >
            {words.toolsWords.tools}
          </button>
        </div>
        <p className="cx-eyebrow">{`${courses[found.path.curso] ?? found.path.curso} · ${w.lesson}${found.number}`}</p>
        <h1 className="cx-lesson-title">{found.lesson.titulo}</h1>
        <p className="cx-lesson-sample">{words.libraryWords.sample}</p>
        {voice.reading.blocos.length > 0 && !reading ? (
          <button type="button" className="cx-lesson-chip" onClick={() => playChapter(voice.reading, key, undefined, voice.stops)}>
            {w.listen}
          </button>
        ) : null}
        <LessonBlocks blocks={found.lesson.blocos} />
        <section className="cx-lesson-ask">
          <button type="button" className="cx-link" aria-expanded={asking} onClick={() => setAsking(!asking)}>
            {w.askAboutLesson}
          </button>
          {asking ? (
            <QuestionBox
              ask={ask}
              asked={progress.perguntas.map(({ pergunta, resposta }) => ({ pergunta, resposta }))}
              onAnswered={({ pergunta, resposta, pedido }) => addLessonQuestion(key, null, { linha: null, pergunta, resposta, quando: Date.now(), pedido })}
            />
          ) : null}
        </section>
        {next !== null && nextTitle !== null ? (
          <Button className="cx-lesson-next" onClick={() => shell.go_to({ screen: 'licao', licao: next }, true)}>
            {`${w.nextLesson}${nextTitle}`}
          </Button>
        ) : null}
        <VoicePanel chapter={{ titulo: found.lesson.titulo }} />
        {tool ? <ToolsPanel opening={tool} onClose={closeTool} onRoom={setToolRoom} /> : null}
      </section>
    </LessonContext.Provider>
  );
}

export default LessonScreen;
