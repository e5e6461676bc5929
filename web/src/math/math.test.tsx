import { describe, expect, it } from 'vitest';
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import {
  AnswerTextView,
  DraftMath,
  InlineMath,
  MarkedTextView,
  MathText,
  NotationProvider,
  SegmentsText,
  answerToPlain,
  cutMarkedText,
  draftLatex,
  readAnswerText,
  readMarkedText,
  rewriteMacros,
  slashRaisedFractions,
} from './MathText';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

// The markup a formula component leaves in the page.
function html(element: JSX.Element): string {
  const holder = document.createElement('div');
  const root = createRoot(holder);
  act(() => root.render(element));
  const markup = holder.innerHTML;
  act(() => root.unmount());
  return markup;
}

describe('formulas and their fallbacks', () => {
  it.each([
    ['x+1=2\ny=3', '\\begin{aligned}x+1=2\\\\y=3\\end{aligned}'],
    ['a\r\nb', '\\begin{aligned}a\\\\b\\end{aligned}'],
    ['  \\begin{cases}x\\\\y\\end{cases}', '  \\begin{cases}x\\\\y\\end{cases}'],
  ])('a draft %j is typeset as %j', (text, latex) => {
    expect(draftLatex(text)).toBe(latex);
    expect(html(<DraftMath text={text} />)).toContain('class="katex"');
  });

  it('shows a draft that cannot be typeset as its raw text, never as markup', () => {
    const out = html(<DraftMath text={'\\frac{1}{<b>'} />);
    expect(out).toBe('<pre class="nb-draft-fallback">\\frac{1}{&lt;b&gt;</pre>');
  });

  it("shows KaTeX's own error rendering for an unknown command", () => {
    const out = html(<MathText text="\unknowncommand x" className="extra" />);
    expect(out).toMatch(/^<span class="notebook-math extra">/);
    expect(out).toContain('color:#cc0000');
  });

  it('shows an inline formula that fails as plain text in the notation of the screen', () => {
    const failing = html(<InlineMath latex="\frac{1}{" />);
    expect(failing).toBe('<span class="cx-plain">frac(1)(</span>');
    const typed = html(
      <NotationProvider notation="en">
        <InlineMath text="sen x" />
      </NotationProvider>,
    );
    expect(typed).toContain('sin');
    expect(typed).not.toContain('sen');
  });

  // The program writes its formulas in the source notation; a screen that
  // names a row shows them in it, whichever component sets them.
  it.each([
    [null, ['mdc', '2{,}5'], ['gcd']],
    ['pt', ['mdc', '2{,}5'], ['gcd']],
    ['en', ['gcd', '2.5'], ['mdc', '{,}']],
    ['en-GB', ['gcd', '2.5'], ['mdc', '{,}']],
  ])('a formula of the program on a screen in the notation %s', (notation, shown, absent) => {
    const latex = '\\operatorname{mdc}\\left(12, 18\\right) = 2{,}5';
    for (const element of [<MathText key="m" text={latex} />, <SegmentsText key="s" parts={[{ math: latex }]} />]) {
      const out = html(notation === null ? element : <NotationProvider notation={notation}>{element}</NotationProvider>);
      for (const text of shown) expect(out).toContain(text);
      for (const text of absent) expect(out).not.toContain(text);
    }
  });

  it('rewrites the program macros only where they are allowed', () => {
    expect(rewriteMacros('\\blank + \\blanking + \\hl{x} + \\errada{y}', ['blank', 'hl', 'errada'])).toBe(
      '\\htmlClass{nl-blank}{\\,?\\,} + \\blanking + \\htmlClass{nl-hl}{x} + \\htmlClass{lv-errada}{y}',
    );
    expect(rewriteMacros('\\hl{x}', ['errada'])).toBe('\\hl{x}');
  });
});

describe('a raised fraction on the line', () => {
  it.each([
    ['{y}^{\\frac{2}{3}} \\ge 9', '{y}^{2/3} \\ge 9'],
    ['{x}^{-\\frac{1}{2}}', '{x}^{-1/2}'],
    // A part of more than one number or letter keeps its brackets.
    ['{e}^{\\frac{x + 1}{2}}', '{e}^{(x + 1)/2}'],
    // A fraction that is not the whole power, or not raised, stays stacked.
    ['{x}^{\\frac{1}{2} + 1}', '{x}^{\\frac{1}{2} + 1}'],
    ['\\frac{2}{3}x', '\\frac{2}{3}x'],
  ])('%s is written %s', (latex, slashed) => {
    expect(slashRaisedFractions(latex)).toBe(slashed);
  });
});

describe('marked text', () => {
  it('reads escapes, formulas, bold and italic with their positions', () => {
    expect(readMarkedText('\\$5 and \\*')).toEqual([
      { kind: 'text', text: '$5 and *', bold: false, italic: false, start: 0, end: 10, positions: [1, 2, 3, 4, 5, 6, 7, 9] },
    ]);
    const pieces = readMarkedText('**a** $x$ *b*');
    expect(pieces.map((p) => (p.kind === 'math' ? ['math', p.latex, p.start, p.end] : [p.text, p.bold, p.italic]))).toEqual([
      ['a', true, false],
      [' ', false, false],
      ['math', 'x', 6, 9],
      [' ', false, false],
      ['b', false, true],
    ]);
  });

  it('cuts pieces at offsets inside them', () => {
    const cut = cutMarkedText(readMarkedText('abcdef $x$'), [2, 4, 8]);
    expect(cut.map((p) => (p.kind === 'text' ? p.text : `$${p.latex}$`))).toEqual(['ab', 'cd', 'ef ', '$x$']);
  });

  it('keeps punctuation with the formula before it', () => {
    const out = html(<MarkedTextView text="Work out $x^2$, then **stop**." />);
    expect(out).toMatch(/<span class="lv-junto"><span class="lv-tex">.*<\/span>,<\/span> then <strong>stop<\/strong>\.$/);
    const segments = html(<SegmentsText parts={[{ text: 'So ' }, { math: 'x' }, { text: ') then' }]} />);
    expect(segments).toMatch(/<span class="cx-held"><span class="notebook-math cx-math">.*<\/span>\)<\/span> then$/);
  });
});

describe('answer text', () => {
  it('splits paragraphs and formulas', () => {
    expect(readAnswerText('$$x$$ and $y$\n  \nnext\n\n\n')).toEqual([
      [
        { kind: 'display', latex: 'x' },
        { kind: 'text', text: ' and ' },
        { kind: 'inline', latex: 'y' },
      ],
      [{ kind: 'text', text: 'next' }],
    ]);
    expect(html(<AnswerTextView text={'$\\errada{2}$\n\nok'} />)).toContain('lv-errada');
  });

  it('flattens for speech', () => {
    expect(answerToPlain('[line 2] The step $\\errada{\\frac{1}{2}} - x$ is   wrong.')).toBe('The step (1)/(2) − x is wrong.');
  });
});
