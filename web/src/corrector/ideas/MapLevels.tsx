// The narrow map's three drawings: the courses on an ellipse with the
// threads between them, a course's topics on a circle, and an idea at the
// centre with its neighbours around it.
import type { ReactNode } from 'react';
import words from '../../texts/corrector-words';
import { neighboursOf, wrapName } from './map';
import { LOOKALIKE, courseColour, type Idea, type MapSummary } from './model';
import type { OwnLink } from './own-links';

export const LEVEL_WIDTH = 340;
export const LEVEL_HEIGHT = 300;
const CENTRE = { x: 170, y: 150 };
const COURSE_RADII = { x: 115, y: 105 };
const TOPIC_RADII = { x: 105, y: 100 };
export const CENTRE_NAME_WIDTH = 22;
export const NEIGHBOUR_NAME_WIDTH = 19;

// Points around the centre, the first at the top, going clockwise.
function around(count: number, radii: { x: number; y: number }): { x: number; y: number }[] {
  return Array.from({ length: count }, (_, at) => {
    const angle = (2 * Math.PI * at) / Math.max(1, count);
    return { x: CENTRE.x + radii.x * Math.sin(angle), y: CENTRE.y - radii.y * Math.cos(angle) };
  });
}

// A part of a drawing that is pressed like a button (or with Enter). Its
// label holds the words it shows, in their order; the texts drawn in it are
// kept apart by spaces where they are read as text.
export function Pressable({ className, label, onPress, children }: { className: string; label: string; onPress: (() => void) | null; children: ReactNode }) {
  if (onPress === null) {
    return (
      <g className={className} aria-label={label}>
        {children}
      </g>
    );
  }
  return (
    <g className={className} role="button" tabIndex={0} aria-label={label} onClick={onPress} onKeyDown={(event) => event.key === 'Enter' && onPress()}>
      {children}
    </g>
  );
}

export const courseRadius = (n: number, largest: number) => 26 + 30 * Math.sqrt(largest > 0 ? n / largest : 0);
export const topicRadius = (n: number, largest: number) => 30 + 16 * Math.sqrt(largest > 0 ? n / largest : 0);
export const threadWidth = (n: number) => 1 + Math.min(6, n / 4);

export function CoursesLevel({ summary, onCourse }: { summary: MapSummary; onCourse(course: string): void }) {
  const w = words.ideaMapWords;
  const shown = summary.cursos.filter((course) => course.n > 0 || course.breve);
  const places = around(shown.length, COURSE_RADII);
  const at = new Map(shown.map((course, index) => [course.id, places[index]]));
  const largest = Math.max(0, ...shown.map((course) => course.n));
  return (
    <svg className="id-level" viewBox={`0 0 ${LEVEL_WIDTH} ${LEVEL_HEIGHT}`} role="group" aria-label={w.wholeMap}>
      {summary.entre.map((thread) => {
        const a = at.get(thread.a);
        const b = at.get(thread.b);
        if (!a || !b) return null;
        return (
          <g key={`${thread.a} ${thread.b}`} className="id-thread">
            <line x1={a.x} y1={a.y} x2={b.x} y2={b.y} strokeWidth={threadWidth(thread.n)} />
            <text x={(a.x + b.x) / 2} y={(a.y + b.y) / 2}>
              {thread.n}
            </text>
          </g>
        );
      })}
      {shown.map((course, index) => {
        const { x, y } = places[index];
        const open = course.n > 0 && !course.breve;
        return (
          <Pressable
            key={course.id}
            className={open ? 'id-course' : 'id-course id-course-soon'}
            label={`${course.titulo} ${open ? course.n : w.soon}`}
            onPress={open ? () => onCourse(course.id) : null}
          >
            <circle cx={x} cy={y} r={courseRadius(course.n, largest)} fill={courseColour(course.id)} />
            <text x={x} y={y}>
              {course.titulo}
            </text>{' '}
            <text x={x} y={y + 14} className="id-course-count">
              {open ? course.n : w.soon}
            </text>
          </Pressable>
        );
      })}
    </svg>
  );
}

export function TopicsLevel({ summary, course, onTopic }: { summary: MapSummary; course: string; onTopic(topic: string): void }) {
  const w = words.ideaMapWords;
  const topics = summary.temas.filter((topic) => topic.curso === course);
  if (topics.length === 0) return <p className="id-no-topics">{w.noTopics}</p>;
  const places = around(topics.length, TOPIC_RADII);
  const largest = Math.max(0, ...topics.map((topic) => topic.n));
  return (
    <svg className="id-level" viewBox={`0 0 ${LEVEL_WIDTH} ${LEVEL_HEIGHT}`} role="group">
      {topics.map((topic, index) => (
        <Pressable key={topic.id} className="id-topic" label={topic.nome} onPress={() => onTopic(topic.id)}>
          <circle cx={places[index].x} cy={places[index].y} r={topicRadius(topic.n, largest)} fill={courseColour(course)} />
          <text x={places[index].x} y={places[index].y}>
            {topic.nome}
          </text>
        </Pressable>
      ))}
    </svg>
  );
}

export interface IdeasLevelProps {
  idea: Idea;
  courseTitle: string;
  own: readonly OwnLink[];
  onNeighbour(id: string): void;
  onCentre(): void;
}

function Lines({ lines, x, y, className }: { lines: string[]; x: number; y: number; className: string }) {
  return (
    <text x={x} y={y - (lines.length - 1) * 7} className={className}>
      {lines.map((line, at) => (
        <tspan key={at} x={x} dy={at === 0 ? 0 : 14}>
          {at < lines.length - 1 ? `${line} ` : line}
        </tspan>
      ))}
    </text>
  );
}

export function IdeasLevel({ idea, courseTitle, own, onNeighbour, onCentre }: IdeasLevelProps) {
  const { shown, more } = neighboursOf(idea);
  const place = (dx: number, dy: number) => ({ x: CENTRE.x + dx * LEVEL_WIDTH, y: CENTRE.y + dy * LEVEL_HEIGHT });
  const ownWith = new Set(own.filter((link) => link.de === idea.id || link.para === idea.id).map((link) => (link.de === idea.id ? link.para : link.de)));
  return (
    <svg className="id-level" viewBox={`0 0 ${LEVEL_WIDTH} ${LEVEL_HEIGHT}`} role="group" aria-label={idea.nome}>
      {shown.map(({ link, place: { dx, dy } }) => {
        const end = place(dx, dy);
        return (
          <g key={`thread ${link.outra.id}`}>
            <line
              x1={CENTRE.x}
              y1={CENTRE.y}
              x2={end.x}
              y2={end.y}
              className={link.tipo === LOOKALIKE ? 'id-thread-line id-thread-lookalike' : 'id-thread-line'}
            />
            {ownWith.has(link.outra.id) ? <line x1={CENTRE.x + 4} y1={CENTRE.y + 4} x2={end.x + 4} y2={end.y + 4} className="id-thread-own" /> : null}
          </g>
        );
      })}
      {shown.map(({ link, place: { dx, dy }, badge }) => {
        const { x, y } = place(dx, dy);
        return (
          <Pressable
            key={link.outra.id}
            className="id-neighbour"
            label={badge !== null ? `${link.outra.nome} ${badge}` : link.outra.nome}
            onPress={() => onNeighbour(link.outra.id)}
          >
            <circle cx={x} cy={y} r={9} fill={courseColour(link.outra.curso)} />
            <Lines lines={wrapName(link.outra.nome, NEIGHBOUR_NAME_WIDTH)} x={x} y={y + 24} className="id-neighbour-name" />{' '}
            {badge !== null ? (
              <text x={x + 12} y={y - 8} className="id-badge">
                {badge}
              </text>
            ) : null}
          </Pressable>
        );
      })}
      {more !== null ? (
        <text x={LEVEL_WIDTH - 14} y={LEVEL_HEIGHT - 10} className="id-more">
          {more}
        </text>
      ) : null}
      <Pressable className="id-centre" label={`${courseTitle} ${idea.nome}`} onPress={onCentre}>
        <circle cx={CENTRE.x} cy={CENTRE.y} r={40} fill={courseColour(idea.curso)} />
        <text x={CENTRE.x} y={CENTRE.y - 18} className="id-centre-course">
          {courseTitle.toUpperCase()}
        </text>{' '}
        <Lines lines={wrapName(idea.nome, CENTRE_NAME_WIDTH)} x={CENTRE.x} y={CENTRE.y + 4} className="id-centre-name" />
      </Pressable>
    </svg>
  );
}
