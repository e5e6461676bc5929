// The learning module, loaded once a learning screen is opened: the learn
// screen, a topic and its rules, the proposition in three books, and in the
// wide layout the desk that holds them.
import { useEffect } from 'react';
import type { Place } from '../place';
import { rememberCourse } from './path-state';
import { useShell } from '../shell';
import { LearnScreen } from './LearnScreen';
import { LearnDesk } from './LearnDesk';
import { DiscoverScreen, ExerciseScreen, StepsScreen, ThemeScreen, ThemeView } from './TopicScreens';
import { TresLivrosScreen } from './TresLivros';
import { topicById } from './topics';
import { chosenPath, columnWrittenPath, courseShown, topicsOnPath } from './paths';
import { useLearning } from './use-learn';
import { CourseBody, PathQuestion, closePathQuestion, usePathQuestion } from './LearnScreen';

const RULE_SCREENS = { theme: ThemeScreen, discover: DiscoverScreen, steps: StepsScreen, exercise: ExerciseScreen } as const;

type RuleScreen = keyof typeof RULE_SCREENS;
const isRuleScreen = (screen: string): screen is RuleScreen => Object.hasOwn(RULE_SCREENS, screen);

// Wide, the learn screen is the desk: the column and the topic the course
// is at now (or its path question, or its written path and scenes).
function WideLearn({ domain }: { domain: string | undefined }) {
  const { content, progress, state } = useLearning();
  const course = courseShown(content, domain, state, progress);
  const question = usePathQuestion(content, course, state);
  useEffect(() => {
    if (domain !== undefined && course === domain) rememberCourse(course);
  }, [domain, course]);
  useEffect(() => closePathQuestion, []);
  if (course === null) return <section className="cx-screen lx-learn" />;
  const path = chosenPath(content, course, state);
  const topics = topicsOnPath(content, course, path);
  const now = progress === null ? undefined : (topics.find((topic) => !progress.topicDone(topic)) ?? topics[0]);
  return (
    <LearnDesk course={course} selected={now?.id}>
      {question.asking ? (
        <PathQuestion content={content} course={course} current={state.chosen[course] !== undefined ? path : null} onChosen={question.done} />
      ) : now ? (
        <ThemeView content={content} topic={now} progress={progress} state={state} />
      ) : (
        <CourseBody
          content={content}
          course={course}
          path={path}
          progress={progress}
          state={state}
          lessonsBeside={columnWrittenPath(content, course, path) !== undefined}
        />
      )}
    </LearnDesk>
  );
}

export default function Learn({ place }: { place: Place }) {
  const shell = useShell();
  if (place.screen === 'tres-livros') return <TresLivrosScreen />;
  if (place.screen === 'learn') return shell.wide ? <WideLearn domain={place.domain} /> : <LearnScreen />;
  if (!isRuleScreen(place.screen)) return null;
  const Screen = RULE_SCREENS[place.screen];
  const topic = topicById((place as { theme: string }).theme);
  if (!shell.wide || topic === undefined) return <Screen />;
  return (
    <LearnDesk course={topic.domain} selected={topic.id} lead>
      <Screen />
    </LearnDesk>
  );
}
