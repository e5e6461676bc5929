import { afterEach, describe, expect, it } from 'vitest';
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { Markup } from './markup';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | null = null;
afterEach(() => act(() => root?.unmount()));

function draw(text: string, highlight?: [number, number]) {
  const container = document.createElement('div');
  root = createRoot(container);
  act(() => root!.render(<Markup text={text} highlight={highlight} />));
  return container;
}

describe('Markup', () => {
  it('makes elements of the markup, never HTML of the text', () => {
    const container = draw('<b>x</b> **bold** *it* $x^2$');
    expect(container.querySelector('b')).toBeNull();
    expect(container.textContent?.startsWith('<b>x</b> ')).toBe(true);
    expect(container.querySelector('strong')?.textContent).toBe('bold');
    expect(container.querySelector('em')?.textContent).toBe('it');
    expect(container.querySelector('.katex')).not.toBeNull();
  });

  it('marks the sentence of a span given in source offsets', () => {
    const text = 'Custa \\$3. Depois **vem** $x$. Fim.';
    const second = [text.indexOf('Depois'), text.indexOf(' Fim')] as [number, number];
    const marks = [...draw(text, second).querySelectorAll('mark')];
    expect(marks.map((mark) => (mark.querySelector('.katex') ? '$' : mark.textContent)).join('')).toBe('Depois vem $.');
    const first = draw(text, [0, text.indexOf(' Depois')]);
    expect(first.querySelector('mark')?.textContent).toBe('Custa $3.');
  });
});
