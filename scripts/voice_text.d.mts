// The types of voice_text.mjs, for the front end's tests and build.

export function sentence_spans(text: string): [number, number][];

export function plain_text(text: string, math?: (inside: string) => string): string;

export function spoken_math(latex: string): string;

export function spoken_sentence(text: string, span: [number, number]): string;
