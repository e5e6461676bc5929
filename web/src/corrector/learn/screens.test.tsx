import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { KEYS } from '../../storage/disk';
import { setLibraryForTests } from '../library/catalogue';
import type { LessonLibrary, LessonPath } from '../lessons/model';
import { buttonNamed, chooseFile, click, mountScreen, settle, textOf, type MountedScreen } from '../testing/mount-screen';
import { scriptedCommands } from '../testing/scripted-commands';
import { LearnScreen } from './LearnScreen';
import type { Topic } from './model';
import { DiscoverScreen, StepsScreen } from './TopicScreens';
import Learn from './Learn';
import { useShell } from '../shell';
import { SideColumn } from '../shell/SideColumn';
import { screenHeading } from '../shell/screen-focus';
import { readPageSummaries } from '../home/summaries';
import { NoticeStore } from '../notices';

// Geometry has three written paths and no topics.
const writtenPath = (caminho: string, first: string): LessonPath => ({
  curso: 'geometria',
  caminho,
  livro: 'Kelvra',
  obra: '',
  capitulos: [{ titulo: `Chapter of ${caminho}`, licoes: [first] }],
  licoes: { [first]: { id: first, titulo: `Lesson ${first}`, blocos: [] } },
});
const library: LessonLibrary = {
  caminhos: [writtenPath('na-pratica', 'angulos'), writtenPath('pelos-problemas', 'a-torre'), writtenPath('desde-o-principio', 'o-ponto')],
  verbetes: [],
};
vi.mock('../lessons/library', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../lessons/library')>()),
  useLessonLibrary: () => library,
}));

// A pre-algebra topic whose rules prevent the same slips as two algebra rules.
vi.mock('../../content/topics/pt', async (importOriginal) => {
  const real = (await importOriginal<{ default: Topic[] }>()).default;
  const [equations, inequalities] = real;
  const shared: Topic = {
    ...equations,
    id: 'pre-sinais',
    domain: 'pre-algebra',
    rests: null,
    needs: null,
    lessons: [{ ...inequalities.lessons[0], id: 'pre-sentido' }, { ...equations.lessons[0], id: 'pre-membro' }],
  };
  return { default: [...real, shared] };
});

const clean = (slip: string, n: number) => ({
  notebookId: `${slip}-${n}`,
  updatedAt: '2026-12-19T10:00:00Z',
  practice: { slip, exercise: `sample-${slip}-${n}` },
  verdict: { code: 'clean' },
});

let mounted: MountedScreen | null = null;
beforeEach(() => {
  // The scene cards draw their still on a canvas the test has not.
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockImplementation(() => null);
  localStorage.clear();
  setLibraryForTests('pt');
});
afterEach(() => {
  mounted?.unmount();
  mounted = null;
});

describe('the learn screen', () => {
  it('asks a course with three written paths once, then shows the first path', async () => {
    const commands = scriptedCommands({ list_page_markings: () => [] });
    mounted = await mountScreen(LearnScreen, { screen: 'learn', depth: 1, domain: 'geometria' }, commands);
    await settle();
    let text = textOf(mounted.container);
    expect(text).toContain('The same subject by three paths, each with its own order and its own way.');
    expect(text).toContain('How do you want to learn Geometry?');
    expect(text).toContain('It starts with: Lesson a-torre');
    buttonNamed(mounted.container, 'Choose From the beginning');
    expect(JSON.parse(localStorage.getItem(KEYS.paths)!)).toMatchObject({ asked: { geometria: true }, last: 'geometria' });
    mounted.unmount();

    mounted = await mountScreen(LearnScreen, { screen: 'learn', depth: 1, domain: 'geometria' }, commands);
    await settle();
    text = textOf(mounted.container);
    expect(text).not.toContain('How do you want to learn');
    expect(text).toContain('Path: In practice');
    expect(text).toContain('Lesson angulos');
    expect(text).not.toContain('Lesson a-torre');
  });

  it('keeps the chosen path and the lesson left off', async () => {
    const commands = scriptedCommands({ list_page_markings: () => [] });
    mounted = await mountScreen(LearnScreen, { screen: 'learn', depth: 1, domain: 'geometria' }, commands);
    await settle();
    await click(buttonNamed(mounted.container, 'Choose Through problems'));
    await click(buttonNamed(mounted.container, '1Lesson a-torre'));
    expect(mounted.moves.at(-1)).toEqual({ to: { screen: 'licao', licao: 'geometria/pelos-problemas/a-torre' }, replace: undefined });
    mounted.unmount();

    mounted = await mountScreen(LearnScreen, { screen: 'learn', depth: 1, domain: 'geometria' }, commands);
    await settle();
    expect(textOf(mounted.container)).toContain('Path: Through problems');
    expect(textOf(mounted.container)).toContain('Lesson a-torreWhere you left off');
  });

  it('sorts the topics of a course with one path by what the pages show', async () => {
    const pages = [1, 2, 3].flatMap((n) => [clean('moved-keeps-sign', n), clean('term-not-multiplied', n)]);
    mounted = await mountScreen(LearnScreen, { screen: 'learn', depth: 1, domain: 'algebra' }, scriptedCommands({ list_page_markings: () => pages }));
    await settle();
    const sections = [...mounted.container.querySelectorAll('.lx-section')].map((section) => section.getAttribute('aria-label'));
    expect(sections.slice(0, 2)).toEqual(['You have already shown it on your pages', 'Now']);
    const now = mounted.container.querySelector('.lx-now-card')!.textContent;
    // With one path the card says what the topic builds on.
    expect(now).toContain('Builds on Equações: mudar termos de membro.');
    expect(now).toContain('Inequações: o sentido da desigualdade');
  });
});

describe('the ways into a rule', () => {
  it('keeps the idea closed until a page for the rule exists, and tags the attempt', async () => {
    const place = { screen: 'discover' as const, depth: 2, theme: 'inequacoes-o-sentido', lesson: 'trocar-o-sentido' };
    mounted = await mountScreen(DiscoverScreen, place, scriptedCommands({ list_page_markings: () => [] }), { desktop: true });
    await settle();
    expect(textOf(mounted.container)).toContain('It appears after you try.');
    const file = new File(['jpeg'], 'attempt.jpg', { type: 'image/jpeg' });
    await chooseFile(mounted.container.querySelectorAll<HTMLInputElement>('input[type=file]')[1], file);
    expect(mounted.taken).toEqual([{ file, source: 'chooser', takenFor: { lesson: { theme: 'inequacoes-o-sentido', lesson: 'trocar-o-sentido' } } }]);
    mounted.unmount();

    const tried = [{ notebookId: 'p', updatedAt: '2026-12-19T10:00:00Z', lesson: { theme: 'inequacoes-o-sentido', lesson: 'trocar-o-sentido' } }];
    mounted = await mountScreen(DiscoverScreen, place, scriptedCommands({ list_page_markings: () => tried }));
    await settle();
    expect(textOf(mounted.container)).not.toContain('It appears after you try.');
    buttonNamed(mounted.container, 'Now you · 3 exercises');
  });

  it.each([
    ['a rule with one after it', 'equacoes-mudar-de-membro', 'mudar-de-membro', true],
    ['the last rule of the path', 'inequacoes-o-sentido', 'trocar-o-sentido', false],
  ])('says %s was shown in another course, offering Skip ahead only when a rule follows', async (_name, theme, lesson, skip) => {
    const pages = [1, 2, 3].flatMap((n) => [clean('moved-keeps-sign', n), clean('sign-not-turned', n)]);
    mounted = await mountScreen(StepsScreen, { screen: 'steps', depth: 2, theme, lesson }, scriptedCommands({ list_page_markings: () => pages }));
    await settle();
    expect(mounted.container.querySelector('.lx-shown')?.textContent).toContain('You have already shown this rule in Pre-algebra.');
    expect(textOf(mounted.container).includes('Skip ahead')).toBe(skip);
  });
});

describe('the wide desk', () => {
  const Desk = () => <Learn place={useShell().place} />;

  it('sets the course column beside the topic the course is at, the topic marked', async () => {
    const pages = [1, 2, 3].flatMap((n) => [clean('moved-keeps-sign', n), clean('term-not-multiplied', n)]);
    mounted = await mountScreen(Desk, { screen: 'learn', depth: 0, domain: 'algebra' }, scriptedCommands({ list_page_markings: () => pages }), { wide: true });
    await settle();
    const column = mounted.container.querySelector('.lx-desk-column')!;
    const rows = [...column.querySelectorAll('.lx-topic-row')];
    expect(rows.map((row) => [row.querySelector('.lx-topic-title')?.textContent, row.getAttribute('aria-current')])).toEqual([
      ['Equações: mudar termos de membro', null],
      ['Inequações: o sentido da desigualdade', 'true'],
    ]);
    // The first topic's rule has a scene.
    expect(rows[0].querySelector('.lx-topic-scene')?.textContent).toBe('A balança');
    const pane = mounted.container.querySelector('.lx-desk-pane')!;
    expect(pane.querySelector('h1')?.textContent).toBe('Inequações: o sentido da desigualdade');
    expect(pane.textContent).toContain('How do you want to start?');

    await click(rows[0].querySelector<HTMLButtonElement>('.lx-topic-open')!);
    expect(mounted.place()).toMatchObject({ screen: 'theme', theme: 'equacoes-mudar-de-membro' });
    expect(mounted.container.querySelector('.lx-desk-pane')?.textContent).toContain('The rules of this topic');
    expect(mounted.container.querySelector('.lx-topic-row[aria-current] .lx-topic-title')?.textContent).toBe('Equações: mudar termos de membro');
    // The focus goes to the topic's heading, not to the course column's.
    expect(screenHeading(mounted.container)?.textContent).toBe('Equações: mudar termos de membro');
    expect(screenHeading(mounted.container)?.closest('.lx-desk-pane')).not.toBeNull();
  });
});

describe('the wide desk of a written path', () => {
  const Desk = () => <Learn place={useShell().place} />;

  it('lists the path lessons once, in the column', async () => {
    localStorage.setItem(KEYS.paths, JSON.stringify({ chosen: { geometria: 'pelos-problemas' }, asked: { geometria: true }, last: 'geometria', places: {} }));
    mounted = await mountScreen(Desk, { screen: 'learn', depth: 0, domain: 'geometria' }, scriptedCommands({ list_page_markings: () => [] }), { wide: true });
    await settle();
    const lessons = [...mounted.container.querySelectorAll('.lx-lesson-open')];
    expect(lessons.map((lesson) => lesson.textContent)).toEqual(['1Lesson a-torre']);
    expect(lessons[0].closest('.lx-desk-column')).not.toBeNull();
  });
});

describe("the side column's Learn", () => {
  it('lists the courses with their topics done out of all, and opens one in place of a learn screen', async () => {
    const pages = readPageSummaries([1, 2, 3].flatMap((n) => [clean('moved-keeps-sign', n), clean('term-not-multiplied', n)]));
    const Column = () => (
      <SideColumn arrangement="side" width={248} onWidth={() => {}} coarsePointer={false} pages={pages} notices={new NoticeStore()} onNotice={() => {}} onFold={() => {}} onUnfold={() => {}} />
    );
    mounted = await mountScreen(Column, { screen: 'learn', depth: 1, domain: 'algebra' }, scriptedCommands({ list_page_markings: () => [] }), { wide: true });
    await settle();
    const courses = [...mounted.container.querySelectorAll('.cx-side-course')].map((course) => course.textContent);
    expect(courses).toEqual(['Pre-algebra0/1', 'Algebra1/2', 'Geometry0/0']);
    expect(mounted.container.querySelector('[aria-current="page"] .cx-side-label')?.textContent).toBe('Learn');

    await click(buttonNamed(mounted.container, 'Learn'));
    expect(mounted.moves).toEqual([]);
    await click(mounted.container.querySelectorAll<HTMLButtonElement>('.cx-side-course')[2]);
    expect(mounted.moves).toEqual([{ to: { screen: 'learn', domain: 'geometria' }, replace: true }]);
  });
});
