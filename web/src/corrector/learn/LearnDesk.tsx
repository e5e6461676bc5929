// The wide layout's desk for learning: the course column (its courses, its
// path and its topics or lessons, the selected one marked) beside a pane
// with the selected topic, lesson or rule.
import type { ReactNode } from 'react';
import words from '../../texts/corrector-words';
import { useShell } from '../shell';
import { courseTitle } from './courses';
import type { LearnDomain } from './model';
import { chosenPath, columnWrittenPath, offeredCourses, topicsOnPath } from './paths';
import { CourseChips, PathLead, TopicRow, WrittenPathLessons, usePathQuestion } from './LearnScreen';
import { useLearning } from './use-learn';
import './learn.css';

export function DeskColumn({ course, selected }: { course: LearnDomain; selected?: string }) {
  const { content, progress, state } = useLearning();
  const question = usePathQuestion(content, course, state);
  const shell = useShell();
  const path = chosenPath(content, course, state);
  const topics = topicsOnPath(content, course, path);
  const written = columnWrittenPath(content, course, path);
  return (
    <aside className="lx-desk-column" aria-label={courseTitle(course)}>
      <p className="cx-eyebrow">{words.learnWords.learn}</p>
      <CourseChips offered={offeredCourses(content)} course={course} />
      <h1 className="cx-title">{courseTitle(course)}</h1>
      <PathLead
        content={content}
        course={course}
        path={path}
        asking={false}
        onChange={() => {
          question.ask();
          if (shell.place.screen !== 'learn') shell.go_to({ screen: 'learn', domain: course });
        }}
      />
      {progress !== null && topics.length > 0 ? (
        <ul className="lx-topics">
          {topics.map((topic) => (
            <TopicRow key={topic.id} topic={topic} progress={progress} selected={topic.id === selected} />
          ))}
        </ul>
      ) : null}
      {written ? <WrittenPathLessons path={written} state={state} selected={selected} /> : null}
    </aside>
  );
}

// `lead`: the pane holds a screen of its own (a topic's rule, its steps, an
// exercise), whose heading the focus goes to rather than the column's.
export function LearnDesk({ course, selected, lead = false, children }: { course: LearnDomain; selected?: string; lead?: boolean; children: ReactNode }) {
  return (
    <div className="cx-screen lx-desk">
      <DeskColumn course={course} selected={selected} />
      <div className="lx-desk-pane" data-screen-lead={lead ? '' : undefined}>
        {children}
      </div>
    </div>
  );
}
