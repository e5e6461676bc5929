// The theme's colour tokens hold the contrast every screen relies on, in both
// schemes, and no style sheet reaches for a token the theme never defines (an
// undefined token falls back to a fixed colour made for one scheme only).
import { describe, expect, it } from 'vitest';

// The sheets are read from the source tree as the build reads them (the test
// run hands style sheets over empty).
interface Files {
  readdir(folder: URL, options: { recursive: true }): Promise<string[]>;
  readFile(file: URL, encoding: 'utf8'): Promise<string>;
}
const NODE_FILES = 'node:fs/promises';
const SOURCE = new URL('../', import.meta.url);
const fs = (await import(/* @vite-ignore */ NODE_FILES)) as Files;
const files = await fs.readdir(SOURCE, { recursive: true });
async function texts(ending: string): Promise<Record<string, string>> {
  const chosen = files.filter((name) => name.endsWith(ending));
  return Object.fromEntries(await Promise.all(chosen.map(async (name) => [name, await fs.readFile(new URL(name, SOURCE), 'utf8')])));
}
const sheets = await texts('.css');
const scripts = await texts('.tsx');
const theme = sheets['styles/index.css'];

type Scheme = Record<string, string>;

function tokensOf(css: string, selector: string): Scheme {
  const at = css.indexOf(selector);
  if (at < 0) throw new Error(`no block ${selector}`);
  const open = css.indexOf('{', at);
  const body = css.slice(open + 1, css.indexOf('}', open));
  const tokens: Scheme = {};
  for (const [, name, value] of body.matchAll(/--([a-z0-9-]+):\s*(#[0-9a-f]{6})\b/gi)) tokens[name] = value.toLowerCase();
  return tokens;
}

const light = tokensOf(theme, ':root {');
const darkOwn = tokensOf(theme, ':root[data-color-mode="dark"]');
const schemes: [string, Scheme][] = [
  ['light', light],
  ['dark', { ...light, ...darkOwn }],
];

function luminance(hex: string): number {
  const [r, g, b] = [1, 3, 5].map((at) => {
    const channel = parseInt(hex.slice(at, at + 2), 16) / 255;
    return channel <= 0.04045 ? channel / 12.92 : ((channel + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

function contrast(a: string, b: string): number {
  const [high, low] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (high + 0.05) / (low + 0.05);
}

// A figure's named colours: each a stroke, an area fill and a text.
const FIGURE_COLOURS = ['verde', 'laranja', 'azul', 'vermelho', 'amarelo', 'preto', 'roxo', 'cinzento', 'rosa', 'ciano'];
// The grounds any text or mark may stand on.
const PAPERS = ['paper', 'surface', 'surface-soft', 'surface-green', 'surface-warm', 'surface-violet', 'hover'];
// Tokens written as text on any paper.
const TEXTS = [
  ...['ink', 'muted', 'green', 'ochre', 'blue', 'violet', 'mark-right', 'mark-wrong-ink', 'mark-open', 'mark-link', 'focus-ring'],
  ...['figure-ink', 'figure-axis', 'figure-quiet', ...FIGURE_COLOURS.map((name) => `figure-${name}-text`)],
];
// Tokens drawn as marks that carry meaning (dots, rails, strokes, rings,
// a figure's lines and axes).
const GRAPHICS = ['mark-wrong', 'mark-open-line', 'accent-fill', 'focus-ring', 'figure-line', ...FIGURE_COLOURS.map((name) => `figure-${name}`)];
// Grounds of their own, each with the texts written on it.
const OWN_GROUNDS: [string, string[]][] = [
  ['accent-fill', ['accent-ink']],
  ['mark-right-ground', ['ink', 'muted', 'mark-right']],
  ['mark-wrong-ground', ['ink', 'muted', 'mark-wrong-ink']],
  ['mark-open-ground', ['ink', 'muted', 'mark-open']],
  ['mark-link-ground', ['ink', 'muted', 'mark-link']],
  ['highlight', ['ink']],
  // A figure's label may sit on its own area.
  ...FIGURE_COLOURS.map((name): [string, string[]] => [`figure-${name}-fill`, [`figure-${name}-text`, 'figure-ink']]),
];

const TEXT_MINIMUM = 4.5;
const GRAPHIC_MINIMUM = 3;

describe('the theme', () => {
  it('defines every colour token for the dark scheme too', () => {
    const missing = Object.keys(light).filter((name) => !(name in darkOwn));
    expect(missing).toEqual([]);
  });

  it.each(schemes)('keeps every text and mark readable in the %s scheme', (_, scheme) => {
    const failures: string[] = [];
    const check = (fore: string, ground: string, minimum: number) => {
      const ratio = contrast(scheme[fore], scheme[ground]);
      if (!(ratio >= minimum)) failures.push(`--${fore} on --${ground}: ${ratio.toFixed(2)}`);
    };
    for (const ground of PAPERS) {
      for (const text of TEXTS) check(text, ground, TEXT_MINIMUM);
      for (const graphic of GRAPHICS) if (graphic !== ground) check(graphic, ground, GRAPHIC_MINIMUM);
    }
    for (const [ground, texts] of OWN_GROUNDS) for (const text of texts) check(text, ground, TEXT_MINIMUM);
    expect(failures).toEqual([]);
  });
});

// The colour token a style sheet's rule gives its glyphs.
function colourTokenOf(css: string, selector: string): string {
  const at = css.indexOf(`${selector} {`);
  if (at < 0) throw new Error(`no rule ${selector}`);
  const body = css.slice(at, css.indexOf('}', at));
  const found = /(?:^|[\s;{])color:\s*var\((--[a-z0-9-]+)\)/.exec(body);
  if (!found) throw new Error(`no colour in ${selector}`);
  return found[1].slice(2);
}

describe('the controls drawn beside a line', () => {
  // The rows a line may stand on: the papers, its mark's ground, lit.
  const ROW_GROUNDS = [...PAPERS, 'mark-right-ground', 'mark-wrong-ground', 'mark-open-ground', 'highlight'];
  it.each([['corrector/write/write.css', '.cx-line-remove']])('%s: %s stands at 3:1 on every row in the dark scheme', (file, selector) => {
    const dark = schemes[1][1];
    const token = colourTokenOf(sheets[file], `:root[data-color-mode='dark'] ${selector}`);
    const faint = ROW_GROUNDS.filter((ground) => !(contrast(dark[token], dark[ground]) >= GRAPHIC_MINIMUM));
    expect(faint).toEqual([]);
  });
});

// The colour token of a rule's outline; null when the outline is drawn in
// no token (its own colour, as `currentColor`).
function outlineTokenOf(css: string, selector: string): string | null {
  const at = css.indexOf(`${selector} {`);
  if (at < 0) throw new Error(`no rule ${selector}`);
  const body = css.slice(at, css.indexOf('}', at));
  const found = /outline:[^;]*var\((--[a-z0-9-]+)\)/.exec(body);
  return found ? found[1].slice(2) : null;
}

describe('the focus of the drawn fields', () => {
  // A drawn field's own glyphs are transparent, so its ring must be drawn
  // in a token of the theme, at 3:1 on every paper, light and dark.
  it.each([
    ['corrector/write/write.css', '.cx-typed-text[contenteditable]:focus-visible'],
    ['corrector/lines/lines.css', '.cx-lv-field-value:focus-visible'],
  ])('%s: %s shows at 3:1 in both schemes', (file, selector) => {
    const token = outlineTokenOf(sheets[file], selector);
    expect(token).not.toBeNull();
    const faint = schemes.flatMap(([name, scheme]) =>
      PAPERS.filter((ground) => !(contrast(scheme[token!], scheme[ground]) >= GRAPHIC_MINIMUM)).map((ground) => `${name} ${ground}`),
    );
    expect(faint).toEqual([]);
  });
});

// The smallest size a rule gives its targets, in pixels, one side at a time.
function leastSize(css: string, selector: string, side: 'width' | 'height'): number | null {
  const at = css.indexOf(`${selector} {`);
  if (at < 0) throw new Error(`no rule ${selector}`);
  const body = css.slice(at, css.indexOf('}', at));
  const found = new RegExp(`(?:^|[\\s;{])min-${side}:\\s*(\\d+)px`).exec(body);
  return found ? Number(found[1]) : null;
}

describe('the small targets', () => {
  // Controls drawn smaller than their text would make them: each is at
  // least 24 px a side, so that a pointer need not aim.
  it.each([
    ['corrector/write/write.css', '.cx-line-remove', ['width', 'height']],
    ['corrector/lessons/lessons.css', '.cx-lesson .cx-link', ['height']],
    ['frame/frame.css', '.breadcrumb-link', ['height']],
  ] as const)('%s: %s is at least 24 px', (file, selector, sides) => {
    for (const side of sides) expect(leastSize(sheets[file], selector, side), side).toBeGreaterThanOrEqual(24);
  });
});

describe('the style sheets', () => {
  it('use only tokens that are defined', () => {
    const defined = new Set<string>();
    for (const css of Object.values(sheets)) for (const [, name] of css.matchAll(/(--[a-z0-9-]+)\s*:/gi)) defined.add(name);
    // Custom properties that components set themselves, inline from a script.
    for (const source of Object.values(scripts)) for (const [, name] of source.matchAll(/['"](--[a-z0-9-]+)['"]/gi)) defined.add(name);
    const undefinedUses: string[] = [];
    for (const [file, css] of Object.entries(sheets)) {
      for (const [, name] of css.matchAll(/var\((--[a-z0-9-]+)/gi)) {
        if (!defined.has(name)) undefinedUses.push(`${file}: ${name}`);
      }
    }
    expect([...new Set(undefinedUses)]).toEqual([]);
  });
});
