// Small writers for the topics' paragraphs: text and formula parts.
import type { Paragraph, ParagraphPart } from '../../corrector/learn/model';

export const t = (text: string): ParagraphPart => ({ text });
export const m = (math: string): ParagraphPart => ({ math });
export const p = (...parts: (ParagraphPart | string)[]): Paragraph => parts.map((part) => (typeof part === 'string' ? t(part) : part));
