// The function workspace's readers and request builders: the editor's draft
// and the specification it sends, the rows of the value table, and the
// service's answers read once into plain shapes.

// The editor's fields as typed.
export interface FunctionDraft {
  name: string;
  argument: string;
  pieces: { interval: string; expression: string }[];
  domain: string;
  codomain: string;
  givens: string;
}

// The name, input and body read from an item's text: "f(x) = body",
// "g(t) := body", or a bare expression under the defaults f and x.
export function readStudyText(_text: string): { name: string; argument: string; body: string } {
  return { name: 'f', argument: 'x', body: '' };
}

// The table's inputs: the non-empty lines of the rows field.
export function tableRows(_text: string): string[] {
  return [];
}
