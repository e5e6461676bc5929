// The courses under the side column's "Learn", each with how many of its
// topics are done out of all of them; shown only when there are several.
import { useMemo } from 'react';
import type { PageSummary } from '../home/summaries';
import { course_title } from './courses';
import { offered_courses, topics_of_course } from './paths';
import { learn_progress, stored_page_links } from './progress';
import { use_learn_content } from './use-learn';
import './learn.css';

export function LearnCourses({ pages, onCourse }: { pages: readonly PageSummary[]; onCourse(domain: string): void }) {
  const content = use_learn_content();
  const progress = useMemo(() => learn_progress(pages, stored_page_links(), new Date()), [pages]);
  const courses = offered_courses(content);
  if (courses.length < 2) return null;
  return (
    <ul className="cx-side-courses">
      {courses.map((course) => {
        const topics = topics_of_course(content, course);
        return (
          <li key={course}>
            <button type="button" className="cx-side-course" onClick={() => onCourse(course)}>
              <span className="cx-side-label">{course_title(course)}</span>
              <span className="cx-side-count">{`${topics.filter(progress.topicDone).length}/${topics.length}`}</span>
            </button>
          </li>
        );
      })}
    </ul>
  );
}
