// Markdown with mathematics from outside the program (answers, guide titles
// and explanations). The renderer is the largest part of the companion's
// code, so it loads with the first text that needs it.
import { Suspense, lazy } from 'react';

const MarkdownMath = lazy(() => import('./MarkdownMath'));

export function MarkdownText({ text, className }: { text: string; className?: string }) {
  return (
    <Suspense fallback={<p className={className ? `md-math md-plain ${className}` : 'md-math md-plain'}>{text}</p>}>
      <MarkdownMath text={text} className={className} />
    </Suspense>
  );
}
