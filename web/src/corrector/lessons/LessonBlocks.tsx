// The blocks of a lesson in order: each block as itself, the problems and
// exercises as their cards.
import { BlockView } from './BlockView';
import { ItemCard } from './ItemCard';
import { useLesson } from './lesson-context';
import { isItemBlock, type LessonBlock } from './model';

export function LessonBlocks({ blocks }: { blocks: readonly LessonBlock[] }) {
  const { voice } = useLesson();
  const ids = new Map(voice.sentences.filter((one) => one.kind === 'read' && one.block >= 0 && one.id.includes('.s')).map((one) => [one.block, one.id]));
  return (
    <>
      {blocks.map((block, at) => (
        isItemBlock(block) ? <ItemCard key={at} item={block} index={at} /> : <BlockView key={at} block={block} sentenceId={ids.get(at) ?? null} />
      ))}
    </>
  );
}
