// The LaTeX of a formula block as it is typeset: a trailing axiom label goes
// (the axiom's number is shown from the block's `axioma`), and a formula of
// several parts side by side becomes one displayed part each.

export interface FormulaParts {
  parts: string[];
  axiomLabelRemoved: boolean;
}

const AXIOM_LABEL = /\s*(?:\\qquad\s*)?\\text\s*\{\s*\[Axioma\s*\d+\s*\]?\s*\}\s*$/;
const PART_SEPARATOR = /\\qquad(?![A-Za-z])/;

// Braces open and close in order, the escaped ones not counting.
function balanced(latex: string): boolean {
  let depth = 0;
  for (let i = 0; i < latex.length; i += 1) {
    const char = latex[i];
    if (char === '\\') i += 1;
    else if (char === '{') depth += 1;
    else if (char === '}' && --depth < 0) return false;
  }
  return depth === 0;
}

export function formulaParts(latex: string): FormulaParts {
  const label = AXIOM_LABEL.exec(latex);
  const body = label ? latex.slice(0, label.index) : latex;
  const whole = { parts: [body.trim()], axiomLabelRemoved: label !== null };
  if (body.includes('\\begin')) return whole;
  const parts = body.split(PART_SEPARATOR).map((part) => part.trim()).filter((part) => part !== '');
  if (parts.length < 2 || !parts.every(balanced)) return whole;
  return { parts, axiomLabelRemoved: label !== null };
}
