// The record a question in the student's own words is sent with from a
// lesson or a book: the path, the lesson (or chapter), what it is about,
// the work and help there, the last exchanges and the question.
import type { Invoke } from '../../bridge';
import { isRecord } from '../../notebook/service-values';
import { questionContext, type ContextParts, type QuestionContext } from './context';

export type AskOutcome = { ok: true; resposta: string; pedido: number | null } | { ok: false; refused: string };

// The context as the service reads it; a figure's texts ride on `sobre`.
export function lessonAskContext(parts: ContextParts & { figura?: unknown }, question: string): QuestionContext {
  const context = questionContext(parts, question);
  return parts.figura === undefined ? context : { ...context, sobre: { ...context.sobre, figura: parts.figura } as QuestionContext['sobre'] };
}

// Sends the question; a failed call counts as no connection.
export async function lessonAsk(invoke: Invoke, contexto: QuestionContext, lugar: string): Promise<AskOutcome> {
  let answer: unknown;
  try {
    answer = await invoke('account_lesson_ask', { contexto, lugar });
  } catch {
    return { ok: false, refused: 'offline' };
  }
  const fields = isRecord(answer) ? answer : {};
  if (fields.ok === true && typeof fields.resposta === 'string') {
    return { ok: true, resposta: fields.resposta, pedido: typeof fields.request === 'number' ? fields.request : null };
  }
  return { ok: false, refused: typeof fields.refused === 'string' ? fields.refused : '' };
}
