// The courses under the side column's "Learn", each with how many of its
// topics are done out of all of them; shown only when there are several.
import { useMemo } from 'react';
import type { PageSummary } from '../home/summaries';
import { courseTitle } from './courses';
import { offeredCourses, topicsOfCourse } from './paths';
import { learnProgress, storedPageLinks } from './progress';
import { useLearnContent } from './use-learn';
import './learn.css';

export function LearnCourses({ pages, onCourse }: { pages: readonly PageSummary[]; onCourse(domain: string): void }) {
  const content = useLearnContent();
  const progress = useMemo(() => learnProgress(pages, storedPageLinks(), new Date()), [pages]);
  const courses = offeredCourses(content);
  if (courses.length < 2) return null;
  return (
    <ul className="cx-side-courses">
      {courses.map((course) => {
        const topics = topicsOfCourse(content, course);
        return (
          <li key={course}>
            <button type="button" className="cx-side-course" onClick={() => onCourse(course)}>
              <span className="cx-side-label">{courseTitle(course)}</span>
              <span className="cx-side-count">{`${topics.filter(progress.topicDone).length}/${topics.length}`}</span>
            </button>
          </li>
        );
      })}
    </ul>
  );
}
