// Questions in the student's own words about a lesson or one of its items:
// the lesson written out as text, the work and help on the item, the last
// exchanges, all in the record the service reads.
import words from '../../texts/corrector-words';
import type { Exchange, QuestionContext, WorkLine } from '../questions/context';
import { lessonAskContext } from '../questions/lesson-ask';
import type { LineVerdict, JudgedLine } from './line-judge';
import { earlierTitles, type LessonPlaceInPath } from './library';
import { isItemBlock, type ItemBlock, type Lesson, type LessonBlock, type Part } from './model';
import type { AskedQuestion, ItemGroup, ItemProgress } from './progress';

const plain = (parts: readonly Part[] | undefined) => (parts ?? []).map((part) => ('m' in part ? `$${part.m}$` : part.t)).join('');

function block_text(block: LessonBlock): string[] {
  switch (block.tipo) {
    case 'secao':
      return [`## ${String(block.texto ?? '')}`];
    case 'paragrafo':
      return [plain(block.partes as Part[])];
    case 'formula':
      return [`$$${String(block.latex ?? '')}$$`];
    case 'lista': {
      const items = Array.isArray(block.itens) ? (block.itens as Part[][]) : [];
      return [items.map((item, at) => `${block.numerada === true ? `${at + 1}.` : '-'} ${plain(item)}`).join('\n')];
    }
    case 'figura':
      return [`[Figura ${String(block.numero ?? '')}: ${plain(block.legenda as Part[])}]`];
    case 'doubter':
      return [`> ${plain(block.diz as Part[])}`, ...(Array.isArray(block.resposta) ? (block.resposta as LessonBlock[]).flatMap(block_text) : [])];
    default:
      return isItemBlock(block) ? [item_text(block)] : [];
  }
}

function item_text(item: ItemBlock): string {
  const w = words.lessonWords;
  const out = [`${item.tipo === 'problema' ? w.problem : w.exercise}${item.numero}`, ...item.enunciado.flatMap(block_text)];
  if (item.constroi) out.push(w.textBuild(item.constroi.variaveis, item.constroi.condicao));
  if (item.resposta !== undefined) out.push(`${w.textAnswer}${item.resposta}`);
  (item.pistas ?? []).forEach((hint, at) => out.push(`${w.textHint(at + 1)}${plain(hint)}`));
  if (item.resolucao.length > 0) {
    out.push(w.textWorking, ...item.resolucao.map((line) => `$${line.latex}$ — ${plain(line.porque)}`));
  }
  for (const asked of item.perguntas ?? []) out.push(`${w.textQuestion}${plain(asked.pergunta)}`, `${w.textReply}${plain(asked.resposta)}`);
  if ((item.discussao ?? []).length > 0) out.push(w.textDiscussion, ...(item.discussao ?? []).flatMap(block_text));
  return out.join('\n');
}

// Blocks (a statement) as plain text, with their formulas in "$".
export const blocksText = (blocks: readonly LessonBlock[]): string => blocks.flatMap(block_text).join('\n');

// The lesson as plain text with Markdown-like marks.
export function lessonText(lesson: Lesson): string {
  return [`# ${lesson.titulo}`, ...lesson.blocos.filter((block) => block.tipo !== 'titulo').flatMap(block_text)].join('\n\n');
}

const WORK_MARKS: Record<LineVerdict, string> = {
  given: 'dada',
  right: 'certa',
  repeated: 'certa',
  carried: 'vem',
  wrong: 'errada',
  unequal: 'lados',
  unread: 'nao-lida',
};

// The work on an item: the bet as a given line, then the answers typed or
// the lines of the sheet with their marks.
export function itemWork(item: ItemProgress, judged: readonly JudgedLine[], rightAnswers: (answer: string) => boolean): WorkLine[] {
  const out: WorkLine[] = [];
  if (typeof item.aposta === 'string') out.push({ linha: 0, marca: 'dada', diz: item.aposta });
  if (judged.length > 0) {
    judged.forEach((line, at) => out.push({ linha: at + 1, marca: WORK_MARKS[line.verdict], diz: line.text }));
  } else {
    (item.respostas ?? []).forEach((answer, at) => out.push({ linha: at + 1, marca: rightAnswers(answer) ? 'certa' : 'errada', diz: answer }));
  }
  return out;
}

const exchanges = (asked: readonly AskedQuestion[] | undefined): Exchange[] => (asked ?? []).map(({ pergunta, resposta }) => ({ pergunta, resposta }));

export interface ItemAsked {
  group: ItemGroup;
  item: ItemBlock;
  progress: ItemProgress;
  work: WorkLine[];
}

export function lessonQuestionContext(found: LessonPlaceInPath, about: ItemAsked | null, conversation: readonly AskedQuestion[], question: string): QuestionContext {
  const { path, lesson } = found;
  const courses = words.libraryWords.courseTitles as Record<string, string>;
  return lessonAskContext(
    {
      caminho: {
        curso: courses[path.curso] ?? path.curso,
        caminho: words.lessonWords.pathTitles[path.caminho] ?? path.caminho,
        livro: path.obra !== '' ? path.obra : path.livro,
        antes: earlierTitles(found),
      },
      licao: { id: found.key, titulo: lesson.titulo, texto: lessonText(lesson) },
      sobre:
        about === null
          ? { tipo: 'licao', numero: null, linha: null, feito: null }
          : { tipo: about.item.tipo, numero: about.item.numero, linha: null, feito: about.progress.estado },
      trabalho: about?.work ?? [],
      ajudas:
        about === null
          ? {}
          : {
              pistas: about.progress.pistas,
              de: about.item.pistas?.length ?? 0,
              passos_dados: about.progress.passos_dados,
              resolucao_aberta: about.progress.viu_resolucao === true,
              resolvido: about.progress.estado === 'resolvido',
            },
      conversa: exchanges(conversation),
    },
    question,
  );
}

export const lessonPlace = (key: string, numero?: string) => (numero === undefined ? `licao:${key}` : `licao:${key}#${numero}`);
