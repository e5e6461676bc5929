// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { headingText, titleFromHeading } from './screen-title';

describe('the window title', () => {
  it('names the screen by its heading, a formula by its readable form only', () => {
    const heading = document.createElement('h1');
    heading.innerHTML =
      'Why <span class="katex"><span class="katex-mathml"><math><mi>x</mi><mo>=</mo><mn>3</mn><annotation>x = 3</annotation></math></span>' +
      '<span class="katex-html" aria-hidden="true">x=3</span></span>\n is lost';
    expect(headingText(heading)).toBe('Why x=3 is lost');
    titleFromHeading(headingText(heading));
    expect(document.title).toBe('Why x=3 is lost — Kelvra');
    titleFromHeading('');
    expect(document.title).toBe('Kelvra');
  });
});
