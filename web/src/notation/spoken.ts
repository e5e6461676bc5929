// A line of mathematics (LaTeX, or a typed line) as the words a screen
// reader speaks: a heading's name holds no markup, and a power, an index or
// a fraction is said as a reader says it ("x squared minus 5 x plus 6
// equals 0").

export interface SpokenWords {
  // Signs and commands, each by what is said for it.
  signs: Readonly<Record<string, string>>;
  squared: string;
  cubed: string;
  power: (exponent: string) => string;
  index: (index: string) => string;
  fraction: (top: string, bottom: string) => string;
  root: (radicand: string) => string;
  nthRoot: (degree: string, radicand: string) => string;
  // What separates the lines of a system or a definition.
  lineBreak: string;
}

// A part said over more than one word (an index n + 1) ends with a pause,
// so that what follows is not heard as part of it.
const closed = (said: string, ...parts: string[]) => (parts.some((part) => part.trim().includes(' ')) ? `${said},` : said);

// Commands whose argument is said as it stands (a word, a set's letter).
const AS_WRITTEN = new Set(['text', 'mathrm', 'textrm', 'textbf', 'mathbf', 'mathit', 'operatorname', 'mathbb', 'mathcal', 'overline', 'boldsymbol']);
// Commands that only set the look.
const SILENT = new Set(['left', 'right', 'displaystyle', 'limits', 'big', 'Big', 'bigl', 'bigr', 'Bigl', 'Bigr']);
const SPACES = new Set([',', ';', ':', '!', ' ', 'quad', 'qquad']);

class Reader {
  private at = 0;
  constructor(
    private readonly text: string,
    private readonly words: SpokenWords,
  ) {}

  private peek(): string | undefined {
    return this.text[this.at];
  }

  // A command's name after its backslash: letters, or one other sign.
  private command(): string {
    const start = this.at;
    while (this.at < this.text.length && /[A-Za-z]/.test(this.text[this.at])) this.at += 1;
    if (this.at === start && this.at < this.text.length) this.at += 1;
    return this.text.slice(start, this.at);
  }

  // A braced group, or the one sign or command that stands for it.
  private argument(): string {
    while (this.peek() === ' ') this.at += 1;
    const ch = this.peek();
    if (ch === undefined) return '';
    if (ch === '{') {
      this.at += 1;
      return this.until('}');
    }
    if (ch === '(') {
      // A typed exponent in brackets: x^(n+1).
      this.at += 1;
      return this.until(')');
    }
    if (ch === '\\') return this.item();
    // A typed exponent or index is its whole number or word.
    const start = this.at;
    const run = /[0-9]/.test(ch) ? /[0-9.]/ : /[A-Za-z]/;
    while (this.at < this.text.length && run.test(this.text[this.at])) this.at += 1;
    if (this.at === start) this.at += 1;
    return this.text.slice(start, this.at);
  }

  // What stands up to the closing sign, said.
  until(close: string | null): string {
    const parts: string[] = [];
    while (this.at < this.text.length) {
      if (close !== null && this.peek() === close) {
        this.at += 1;
        break;
      }
      parts.push(this.item());
    }
    return parts.join(' ');
  }

  private item(): string {
    const w = this.words;
    const ch = this.text[this.at];
    this.at += 1;
    if (ch === '{') return this.until('}');
    if (ch === '}' || ch === '&') return '';
    if (ch === '^') {
      const exponent = this.argument();
      if (exponent === '2') return w.squared;
      if (exponent === '3') return w.cubed;
      return closed(w.power(exponent), exponent);
    }
    if (ch === '_') {
      const index = this.argument();
      return closed(w.index(index), index);
    }
    if (ch !== '\\') {
      // A number, or a word, is said whole.
      const run = /[0-9]/.test(ch) ? /[0-9.]/ : /\p{L}/u.test(ch) ? /\p{L}/u : null;
      if (run === null) return w.signs[ch] ?? ch;
      const start = this.at - 1;
      while (this.at < this.text.length && run.test(this.text[this.at])) this.at += 1;
      return this.text.slice(start, this.at);
    }
    const name = this.command();
    if (name === '\\') return w.lineBreak;
    if (SPACES.has(name) || SILENT.has(name)) return '';
    if (name === 'begin' || name === 'end') {
      this.argument();
      return '';
    }
    if (AS_WRITTEN.has(name)) return this.argument();
    if (name === 'frac' || name === 'dfrac' || name === 'tfrac') {
      const top = this.argument();
      const bottom = this.argument();
      return closed(w.fraction(top, bottom), bottom);
    }
    if (name === 'sqrt') {
      if (this.peek() === '[') {
        this.at += 1;
        const degree = this.until(']');
        const radicand = this.argument();
        return closed(w.nthRoot(degree, radicand), radicand);
      }
      const radicand = this.argument();
      return closed(w.root(radicand), radicand);
    }
    return w.signs[name] ?? name;
  }
}

export function spokenLatex(latex: string, words: SpokenWords): string {
  // A product of a number and a letter is said as it is read: "5 x".
  const text = latex.replace(/(\d)\s*(?:\\cdot|\\times|\*|·)\s*(?=[A-Za-z(]|\\[A-Za-z])/g, '$1 ');
  const said = new Reader(text, words).until(null);
  return said
    .replace(/\s+/g, ' ')
    .replace(/\s+([,)])/g, '$1')
    .replace(/\(\s+/g, '(')
    .replace(/(\p{L}) \(/gu, '$1(')
    .replace(/(,\s*)+/g, ', ')
    .replace(/^[\s,]+|[\s,]+$/g, '');
}
