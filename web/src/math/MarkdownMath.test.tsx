import { afterEach, describe, expect, it, vi } from 'vitest';
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { renderToStaticMarkup } from 'react-dom/server';
import { setTransportForTesting, type BridgeTransport } from '../bridge';
import { MarkdownMath } from './MarkdownMath';
import { rewriteBracketMath } from './markdown-source';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

// The rendered answer as a detached DOM tree, for queries.
function rendered(text: string): HTMLElement {
  const holder = document.createElement('div');
  holder.innerHTML = renderToStaticMarkup(<MarkdownMath text={text} />);
  return holder;
}

// The LaTeX source of every typeset formula, split by kind.
function formulas(root: HTMLElement) {
  const source = (katex: Element) => katex.querySelector('annotation')?.textContent ?? '';
  const all = [...root.querySelectorAll('.katex')];
  return {
    inline: all.filter((katex) => !katex.closest('.katex-display')).map(source),
    display: all.filter((katex) => katex.closest('.katex-display')).map(source),
  };
}

// The block elements directly inside a container, as tag names, a display
// formula as "math".
function blocks(container: Element): string[] {
  return [...container.childNodes].flatMap((child) => {
    if (child instanceof Element) return [child.classList.contains('katex-display') ? 'math' : child.tagName.toLowerCase()];
    return child.textContent!.trim() === '' ? [] : ['text'];
  });
}

describe('links', () => {
  it.each([
    ['an in-page anchor', '[see](#a)', '#a'],
    ['an https address', '[site](https://example.com/a?b=1#c)', 'https://example.com/a?b=1#c'],
    ['an http address', '[site](http://example.com/)', 'http://example.com/'],
    ['a scheme in capitals', '[site](HTTPS://Example.com/x)', 'https://example.com/x'],
    ['a GitHub address literal', 'see www.example.com now', 'http://www.example.com/'],
    ['an autolink', '<https://example.com/p>', 'https://example.com/p'],
  ])('keeps %s', (_name, markdown, href) => {
    const links = [...rendered(markdown).querySelectorAll('a')];
    expect(links.map((link) => link.getAttribute('href'))).toEqual([href]);
  });

  it.each([
    ['a user name and password', '[bank](https://user:pass@example.com/)', 'bank'],
    ['a user name alone', '[bank](https://user@example.com/)', 'bank'],
    ['a password alone', '[bank](https://:pass@example.com/)', 'bank'],
    ['a file address', '[secrets](file:///etc/passwd)', 'secrets'],
    ['a script address', '[click](javascript:alert(1))', 'click'],
    ['a script address in capitals', '[click](JaVaScRiPt:alert(1))', 'click'],
    ['a data address', '[x](data:text/html,<b>x</b>)', 'x'],
    ['a mail address', '[write](mailto:a@example.com)', 'write'],
    ['a relative path', '[up](../notes)', 'up'],
    ['a scheme-relative address', '[far](//example.com/)', 'far'],
    ['an autolink with a password', '<https://u:p@example.com/>', 'https://u:p@example.com/'],
  ])('drops an address with %s and keeps its text', (_name, markdown, text) => {
    const root = rendered(markdown);
    expect(root.querySelector('a')).toBeNull();
    expect(root.textContent).toContain(text);
  });

  it('opens web addresses in a new context without a referrer', () => {
    const link = rendered('[site](https://example.com/)').querySelector('a')!;
    expect(link.getAttribute('target')).toBe('_blank');
    expect(link.getAttribute('rel')).toBe('noopener noreferrer');
  });

  it('keeps raw HTML as text', () => {
    const root = rendered('x<y and y>z <a href="javascript:alert(1)">go</a> <script>alert(1)</script>');
    expect(root.querySelector('a, script')).toBeNull();
    expect(root.textContent).toBe('x<y and y>z <a href="javascript:alert(1)">go</a> <script>alert(1)</script>');
  });
});

describe('following a link', () => {
  let root: Root | null = null;
  let container: HTMLElement | null = null;

  afterEach(() => {
    if (root) act(() => root!.unmount());
    container?.remove();
    root = null;
    container = null;
    setTransportForTesting();
    vi.restoreAllMocks();
  });

  async function mount(text: string): Promise<HTMLElement> {
    container = document.createElement('div');
    document.body.append(container);
    root = createRoot(container);
    await act(async () => root!.render(<MarkdownMath text={text} />));
    return container;
  }

  function shell(invoke: BridgeTransport['invoke']) {
    const transport = { invoke: vi.fn(invoke), listen: vi.fn(async () => () => {}) };
    setTransportForTesting(transport);
    return transport;
  }

  async function click(element: Element): Promise<MouseEvent> {
    const event = new MouseEvent('click', { bubbles: true, cancelable: true, button: 0 });
    await act(async () => {
      element.dispatchEvent(event);
    });
    return event;
  }

  it.each([
    ['a link', '[site](https://example.com/a)', 'site', 'https://example.com/a'],
    ['an image', '![plot](https://example.com/p.png)', '· Open image', 'https://example.com/p.png'],
  ])('opens %s through the desktop inside the shell', async (_name, markdown, label, url) => {
    const transport = shell(async () => null);
    const opened = vi.spyOn(window, 'open').mockImplementation(() => null);
    const page = await mount(markdown);
    const link = [...page.querySelectorAll('a')].find((a) => a.textContent === label)!;
    const event = await click(link);
    expect(event.defaultPrevented).toBe(true);
    expect(transport.invoke).toHaveBeenCalledWith('open_external_link', { args: { url } });
    expect(opened).not.toHaveBeenCalled();
    expect(page.querySelector('[role="alert"]')).toBeNull();
  });

  it('shows why the desktop could not open a link under the answer, until a later one opens', async () => {
    let failing = true;
    shell(async () => {
      if (failing) throw { code: 'link_refused', message: 'No program opens this address.' };
      return null;
    });
    const page = await mount('[site](https://example.com/) and more');
    await click(page.querySelector('a')!);
    const alert = page.querySelector('[role="alert"]');
    expect(alert?.textContent).toBe('No program opens this address.');
    expect(alert?.previousElementSibling?.textContent).toBe('site and more');

    failing = false;
    await click(page.querySelector('a')!);
    expect(page.querySelector('[role="alert"]')).toBeNull();
  });

  it('opens a new browser tab outside the shell', async () => {
    setTransportForTesting(null);
    const opened = vi.spyOn(window, 'open').mockImplementation(() => null);
    const page = await mount('[site](https://example.com/a)');
    const event = await click(page.querySelector('a')!);
    expect(event.defaultPrevented).toBe(true);
    expect(opened).toHaveBeenCalledWith('https://example.com/a', '_blank', 'noopener,noreferrer');
  });

  it('leaves an in-page anchor to the page', async () => {
    const transport = shell(async () => null);
    const opened = vi.spyOn(window, 'open').mockImplementation(() => null);
    const page = await mount('[below](#a)');
    const event = await click(page.querySelector('a')!);
    expect(event.defaultPrevented).toBe(false);
    expect(transport.invoke).not.toHaveBeenCalled();
    expect(opened).not.toHaveBeenCalled();
  });
});

describe('mathematics', () => {
  it.each([
    ['dollars', 'so $x^2$ grows', ['x^2'], []],
    ['parentheses', 'so \\(x^2\\) grows', ['x^2'], []],
    ['parentheses around emphasis marks', 'so \\(a * b * c\\) and \\(a_1 + b_1\\)', ['a * b * c', 'a_1 + b_1'], []],
    ['parentheses around dollars', 'costs \\(\\$5\\) and \\(\\text{$x$ and $$y$$}\\)', ['\\$5', '\\text{$x$ and $$y$$}'], []],
    ['parentheses around a dollar, alone in a paragraph', '\\(\\$5\\)', ['\\$5'], []],
    ['double dollars within a line', 'so $$x$$ grows', ['x'], []],
    ['double dollars alone in a paragraph', 'so\n\n$$x^2$$\n\ngrows', [], ['x^2']],
    ['a dollar block', '$$\n\\frac{1}{2}\n$$', [], ['\\frac{1}{2}']],
    ['brackets', 'so \\[x = 1\\] grows', [], ['x = 1']],
    ['brackets over several lines', '\\[\n\\begin{aligned}a &= b \\\\[2pt]\nc &= d\\end{aligned}\n\\]', [], ['\\begin{aligned}a &= b \\\\[2pt]\nc &= d\\end{aligned}']],
    ['two bracket pairs on one line', 'a \\[x\\] b \\[y\\] c', [], ['x', 'y']],
    ['brackets in a table cell, which cannot hold a block', '| a |\n|---|\n| \\[x\\] |', ['x'], []],
  ])('typesets %s', (_name, markdown, inline, display) => {
    expect(formulas(rendered(markdown))).toEqual({ inline, display });
  });

  it.each([
    ['parentheses across a line end', 'so \\(x\ny\\) grows', 'so (x\ny) grows'],
    ['an escaped backslash before a parenthesis', 'so \\\\(x\\\\) grows', 'so \\(x\\) grows'],
    ['an unclosed bracket', 'so \\[x grows', 'so [x grows'],
    ['brackets across a blank line', 'so \\[x\n\ny\\] grows', 'so [xy] grows'],
    ['empty parentheses', 'call f\\(\\)', 'call f()'],
  ])('leaves %s as text', (_name, markdown, text) => {
    const root = rendered(markdown);
    expect(root.querySelector('.katex')).toBeNull();
    expect(root.textContent!.replace(/\n/g, '')).toBe(text.replace(/\n/g, ''));
  });

  it.each([
    ['a code span', 'use `\\(x\\)` or `\\[y\\]`', ['\\(x\\)', '\\[y\\]']],
    ['a code span of two backticks', 'use ``a ` \\(x\\)`` here', ['a ` \\(x\\)']],
    ['a code span across a line end', 'use `\\(x\nand\\)` here', ['\\(x and\\)']],
    ['a fenced block', '```\n\\[y\\] and \\(z\\)\n```', ['\\[y\\] and \\(z\\)\n']],
    ['a tilde fence', '~~~tex\n\\(z\\)\n~~~', ['\\(z\\)\n']],
    ['a fence inside a longer fence', '````\n```\n\\(z\\)\n```\n````', ['```\n\\(z\\)\n```\n']],
    ['a fenced block in a quote', '> ```\n> \\(z\\)\n> ```', ['\\(z\\)\n']],
    ['an unclosed fence', '```\n\\(z\\)', ['\\(z\\)\n']],
  ])('leaves delimiters inside %s alone', (_name, markdown, codes) => {
    const root = rendered(markdown);
    expect(root.querySelector('.katex')).toBeNull();
    expect([...root.querySelectorAll('code')].map((code) => code.textContent)).toEqual(codes);
  });

  it('typesets delimiters after a code span and after a closed fence', () => {
    const root = rendered('`\\(a\\)` then \\(b\\)\n\n```\n\\(c\\)\n```\n\nand \\[d\\]');
    expect(formulas(root)).toEqual({ inline: ['b'], display: ['d'] });
  });

  const whole = (root: HTMLElement) => root.querySelector('.md-math')!;
  const quote = (root: HTMLElement) => root.querySelector('blockquote')!;
  const firstItem = (root: HTMLElement) => root.querySelector('li')!;
  it.each([
    ['a paragraph', 'so \\[x\\] grows.', whole, ['p', 'math', 'p'], 0],
    ['a quote', '> so \\[x\\] grows.\n> more', quote, ['p', 'math', 'p'], 0],
    ['a quote, over lines', '> so\n> \\[\n> x\n> \\]\n> more', quote, ['p', 'math', 'p'], 0],
    ['a list item', '1. so \\[x\\] grows.\n2. next', firstItem, ['text', 'math', 'text'], 2],
    ['an item of a loose list', '1. so \\[x\\] grows.\n\n2. next', firstItem, ['p', 'math', 'p'], 2],
    ['a list item it opens', '- \\[x\\]\n- next', firstItem, ['math'], 2],
    ['a nested list item', '- a\n  - so \\[x\\] grows\n- next', (root: HTMLElement) => root.querySelector('li li')!, ['text', 'math', 'text'], 3],
  ])('splits %s around a bracket display, inside its container', (_name, markdown, container, expected, items) => {
    const root = rendered(markdown);
    expect(blocks(container(root))).toEqual(expected);
    expect(root.querySelectorAll('li').length).toBe(items);
    expect(formulas(root).display).toEqual(['x']);
  });

  it('keeps the text either side of a bracket display', () => {
    const root = rendered('Hence \\[x = 1\\] so we stop.');
    expect([...root.querySelectorAll('p')].map((p) => p.textContent)).toEqual(['Hence', 'so we stop.']);
  });

  // Searching the rest of the answer again for every unmatched opener takes
  // seconds on these texts; one pass takes milliseconds. The pass is timed
  // against a pass of the same machine over the same text that does a little
  // work for every character, so a busy machine slows both alike; each time is
  // the least of a few readings, so that a busy machine's pauses fall out.
  it.each([
    ['brackets', 'a \\[ '],
    ['parentheses', 'a \\( '],
    ['backtick runs after a formula', null],
  ])('reads an answer full of unmatched %s quickly', (_name, unit) => {
    const text =
      unit ?? '\\(x\\) ' + Array.from({ length: 600 }, (_, k) => '`'.repeat(k + 1)).join(' ');
    const long = unit ? unit.repeat(40000) : text;
    const fastest = (work: () => unknown) => {
      let best = Infinity;
      for (let reading = 0; reading < 3; ++reading) {
        const started = performance.now();
        work();
        best = Math.min(best, performance.now() - started);
      }
      return best;
    };
    const everyCharacter = fastest(() => long.replace(/[^]/g, (character) => character));
    const rewriting = fastest(() => rewriteBracketMath(long));
    expect(rewriting).toBeLessThan(25 * everyCharacter + 5);
    const rewritten = rewriteBracketMath(long);
    expect(rewritten.length).toBe(unit ? long.length : long.length - 2);
  });

  it.each([
    ['dollars', (latex: string) => `so $${latex}$ grows`, 'code'],
    ['parentheses', (latex: string) => `so \\(${latex}\\) grows`, 'code'],
    ['a dollar block', (latex: string) => `$$\n${latex}\n$$`, 'pre > code'],
    ['brackets', (latex: string) => `\\[${latex}\\]`, 'pre > code'],
  ])('shows mathematics in %s longer than 8192 characters as code', (_name, write, selector) => {
    const fits = 'x'.repeat(8191) + 'é';
    const typeset = formulas(rendered(write(fits)));
    expect([...typeset.inline, ...typeset.display]).toEqual([fits]);

    const root = rendered(write(fits + 'y'));
    expect(root.querySelector('.katex')).toBeNull();
    expect(root.querySelector(selector)?.textContent?.trim()).toBe(fits + 'y');
  });

  it.each([
    ['a link command', '$\\href{javascript:alert(1)}{x}$'],
    ['a URL command', '$\\url{https://example.com}$'],
    ['an HTML class command', '$\\htmlClass{x}{y}$'],
    ['an HTML data command', '$\\htmlData{foo=bar}{y}$'],
  ])('trusts no %s', (_name, markdown) => {
    const root = rendered(markdown);
    expect(root.querySelector('a')).toBeNull();
    expect(root.querySelector('[data-foo], .x')).toBeNull();
    expect(root.querySelector('.katex')).not.toBeNull();
  });

  it.each([
    ['a macro that expands without end', '$\\def\\loop{\\loop}\\loop$'],
    ['a macro that expands more than a thousand times', `$\\def\\a{xx}\\def\\b{\\a\\a\\a\\a\\a\\a\\a\\a\\a\\a\\a}${'\\b'.repeat(100)}$`],
    ['an unclosed group', '$x^{2$'],
    ['a dollar inside the formula', '\\(a$b\\)'],
  ])('shows %s as an error without failing the answer', (_name, markdown) => {
    const root = rendered(`before ${markdown} after`);
    expect(root.querySelector('.katex-error')).not.toBeNull();
    expect(root.textContent).toMatch(/^before .* after$/);
  });

  it('marks an unknown command in red and typesets the rest', () => {
    const root = rendered('$\\nosuchcommand{x} + y$');
    expect(root.querySelector('.katex-html [style*="color:#cc0000"]')?.textContent).toBe('\\nosuchcommand');
    expect(root.querySelector('.katex-error')).toBeNull();
  });

  it('limits sizes to 20em', () => {
    const html = rendered('$\\rule{100em}{1em}$').querySelector('.katex-html')!.innerHTML;
    expect(html).toContain('20em');
    expect(html).not.toContain('100em');
  });
});

describe('images, tables and focus', () => {
  it.each([
    ['with alt text and a web address', '![a plot](https://example.com/p.png)', 'a plot', true],
    ['without alt text', '![](https://example.com/p.png)', 'Image', true],
    ['at a file address', '![a plot](file:///home/p.png)', 'a plot', false],
    ['at a relative address', '![](p.png)', 'Image', false],
    ['at an address with a password', '![x](https://u:p@example.com/p.png)', 'x', false],
    ['inside a link', '[![a plot](https://example.com/p.png)](https://example.com/)', 'a plot', false],
  ])('shows an image %s as text, never loading it', (_name, markdown, alt, opens) => {
    const root = rendered(markdown);
    expect(root.querySelector('img')).toBeNull();
    const image = root.querySelector('.md-image')!;
    expect(image.querySelector('.md-image-alt')?.textContent).toBe(alt);
    const open = [...root.querySelectorAll('a')].filter((a) => a.textContent === '· Open image');
    expect(open.length).toBe(opens ? 1 : 0);
    if (opens) expect(image.textContent).toBe(`${alt} · Open image`);
  });

  it('puts a table in a focusable region labelled "Table"', () => {
    const root = rendered('| n | n² |\n|---|---|\n| 2 | $4$ |');
    const region = root.querySelector('[role="region"]')!;
    expect(region.getAttribute('aria-label')).toBe('Table');
    expect(region.getAttribute('tabindex')).toBe('0');
    expect(region.querySelector('table td:last-child .katex')).not.toBeNull();
  });

  it('lets display formulas and code blocks take focus, not inline formulas', () => {
    const root = rendered('$a$\n\n$$\nb\n$$\n\n```\nc\n```');
    const focusable = [...root.querySelectorAll('[tabindex="0"]')];
    expect(focusable.map((element) => (element.classList.contains('katex-display') ? 'math' : element.tagName))).toEqual(['math', 'PRE']);
  });

  it('gives footnotes of different answers different ids', () => {
    const holder = document.createElement('div');
    holder.innerHTML = renderToStaticMarkup(
      <>
        <MarkdownMath text={'a[^1]\n\n[^1]: one'} />
        <MarkdownMath text={'b[^1]\n\n[^1]: two'} />
      </>,
    );
    const notes = [...holder.querySelectorAll('li[id]')].map((li) => li.id);
    expect(new Set(notes).size).toBe(2);
    for (const ref of holder.querySelectorAll('sup a')) {
      expect(notes).toContain(ref.getAttribute('href')!.slice(1));
    }
  });
});
