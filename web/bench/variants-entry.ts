// Timings of a generated variant: each exercise of the sample lessons that
// names a variant family, varied at both levels and many indices, from the
// seed to the first attempt that passes. Bundled and run by
// bench/lessons_timings.mjs (see node-timings.mjs).
import pelosProblemas from '../src/content/lessons/pt/algebra-pelos-problemas.json';
import { lessonKey } from '../src/corrector/lessons/library';
import { isItemBlock, type ItemBlock, type LessonPath } from '../src/corrector/lessons/model';
import { generateVariant, VARIANT_LEVELS } from '../src/corrector/lessons/variants';
import { timings, type Percentiles } from './entry-timings';

const ROUNDS = 2000;
const WARM_ROUNDS = 200;

interface Varied {
  key: string;
  item: ItemBlock;
}

function varied_items(path: LessonPath): Varied[] {
  return Object.values(path.licoes).flatMap((lesson) =>
    lesson.blocos.filter(isItemBlock).filter((item) => item.parecido !== undefined).map((item) => ({ key: lessonKey(path, lesson.id), item })),
  );
}

export function run(): Record<string, Percentiles> {
  const items = varied_items(pelosProblemas as LessonPath);
  if (items.length === 0) throw new Error('no sample exercise names a variant family');
  // The round's exercise, level and index: every round another place.
  const at = (round: number) => {
    const { key, item } = items[round % items.length];
    return generateVariant(key, item, VARIANT_LEVELS[Math.floor(round / items.length) % VARIANT_LEVELS.length], round);
  };
  let missing = 0;
  for (let round = 0; round < WARM_ROUNDS; round += 1) if (at(round) === null) missing += 1;
  if (missing > 0) throw new Error(`${missing} of ${WARM_ROUNDS} places gave no variant`);
  return { [`variant generated, sample family (${items.length} exercise${items.length === 1 ? '' : 's'}, both levels)`]: timings((round) => void at(WARM_ROUNDS + round), ROUNDS) };
}
