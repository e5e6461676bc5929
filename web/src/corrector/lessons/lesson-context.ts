// What every block and card of the lesson screen shares: the lesson's place,
// its voice and the ways out of the screen.
import { createContext, useContext } from 'react';
import type { LessonPlaceInPath } from './library';
import type { LessonVoice } from './voice';

export interface LessonScreenContext {
  found: LessonPlaceInPath;
  voice: LessonVoice;
  // Reads one voiced sentence (a solution line, a hint, an answer) aloud.
  listen(sentenceId: string): void;
  openScene(id: string): void;
  // Opens the calculator of the tools panel beside the lesson.
  openCalculator(): void;
}

export const LessonContext = createContext<LessonScreenContext | null>(null);

export function useLesson(): LessonScreenContext {
  const lesson = useContext(LessonContext);
  if (lesson === null) throw new Error('useLesson outside the lesson screen');
  return lesson;
}

// Whether a sentence has a clip in any voice.
export const isVoiced = (voice: LessonVoice, id: string) => voice.all.blocos.some((block) => block.id === id);
