// Inline markup of the figures' texts.
import type { ReactNode } from 'react';
import { BookFormula } from '../../math/MathText';

// Inline markup of a caption: $…$ formulas, **bold**, *italic*, and a
// backslash making punctuation literal. Built as elements, never as HTML.
export function InlineText({ text }: { text: string }) {
  const nodes: ReactNode[] = [];
  let plain = '';
  let bold = false;
  let italic = false;
  const flush = () => {
    if (plain === '') return;
    let node: ReactNode = plain;
    if (italic) node = <em key={`i${nodes.length}`}>{node}</em>;
    if (bold) node = <strong key={`b${nodes.length}`}>{node}</strong>;
    nodes.push(<span key={nodes.length}>{node}</span>);
    plain = '';
  };
  for (let i = 0; i < text.length; i += 1) {
    const ch = text[i];
    if (ch === '\\' && i + 1 < text.length && /[!-/:-@[-`{-~]/.test(text[i + 1])) {
      plain += text[i + 1];
      i += 1;
    } else if (ch === '$') {
      flush();
      const end = text.indexOf('$', i + 1);
      const latex = end < 0 ? text.slice(i + 1) : text.slice(i + 1, end);
      nodes.push(<BookFormula key={nodes.length} latex={latex} />);
      i = end < 0 ? text.length : end;
    } else if (text.startsWith('**', i)) {
      flush();
      bold = !bold;
      i += 1;
    } else if (ch === '*') {
      flush();
      italic = !italic;
    } else plain += ch;
  }
  flush();
  return <>{nodes}</>;
}
