// The sentence ids of a lesson, which key its voice: built from the lesson's
// short number, they name the title, the sections, the readable blocks and
// the parts of every problem and exercise. Both the lesson screen and the
// sample voice recorder read a lesson through this one module, so the clips
// recorded are the ones the screen asks for.

// Blocks read aloud in the lesson's own run of text.
const READABLE = new Set(['paragrafo', 'formula', 'lista', 'doubter']);
const ITEM_PREFIX = { problema: 'pr', exercicio: 'ex' };
const MARKUP_PUNCTUATION = /[\\*$]/g;

// The two digits a lesson id starts with ("01-os-inteiros" → "01").
export function lessonShortNumber(id) {
  return /^\d{2}/.exec(id)?.[0] ?? '';
}

// A run of parts as marked text: formulas between dollars, emphasis between
// stars, the marks' own characters escaped in plain text.
export function partsMarkup(parts) {
  if (!Array.isArray(parts)) return '';
  return parts
    .map((part) => {
      if (part && typeof part.m === 'string') return `$${part.m}$`;
      const text = part && typeof part.t === 'string' ? part.t.replace(MARKUP_PUNCTUATION, (c) => `\\${c}`) : '';
      return part && part.em === true && text.trim() !== '' ? `*${text}*` : text;
    })
    .join('');
}

// What a readable block says, as marked text.
export function blockMarkup(block) {
  switch (block?.tipo) {
    case 'secao':
      return typeof block.texto === 'string' ? block.texto.replace(MARKUP_PUNCTUATION, (c) => `\\${c}`) : '';
    case 'paragrafo':
      return partsMarkup(block.partes);
    case 'formula':
      return typeof block.latex === 'string' ? `$${block.latex}$` : '';
    case 'lista':
      return (Array.isArray(block.itens) ? block.itens : []).map(partsMarkup).join(' ');
    case 'doubter':
      return partsMarkup(block.diz);
    default:
      return '';
  }
}

const list = (value) => (Array.isArray(value) ? value : []);

// Every sentence id of a lesson in the order of the lesson, each with what
// it belongs to:
//   kind "read"   the lesson's run: title, sections, readable blocks and
//                 statement blocks (`stop` on the last statement of an item)
//   kind "solution" | "discussion" | "hint" | "answer"   an item's parts,
//                 read only when asked
// `block` is the index of the lesson block it is (or is inside), `at` the
// index within the item's list, `text` the marked text (empty when nothing
// in it is read).
export function lessonSentences(lesson) {
  const n = lessonShortNumber(lesson.id);
  const out = [{ id: `${n}.titulo`, kind: 'read', block: -1, at: 0, text: lesson.titulo ?? '' }];
  let section = 0;
  let within = 0;
  list(lesson.blocos).forEach((block, index) => {
    if (block.tipo === 'secao') {
      section += 1;
      within = 0;
      out.push({ id: `${n}.s${section}`, kind: 'read', block: index, at: 0, text: blockMarkup(block) });
    } else if (READABLE.has(block.tipo)) {
      within += 1;
      out.push({ id: `${n}.s${section}.${within}`, kind: 'read', block: index, at: 0, text: blockMarkup(block) });
    } else if (ITEM_PREFIX[block.tipo] !== undefined) {
      const prefix = `${n}.${ITEM_PREFIX[block.tipo]}-${String(block.numero ?? '').toLowerCase()}`;
      const statement = list(block.enunciado).map((inner, at) => ({
        id: `${prefix}.e${at + 1}`,
        kind: 'read',
        block: index,
        at,
        text: blockMarkup(inner),
      }));
      const spoken = statement.filter((one) => one.text !== '');
      if (spoken.length > 0) spoken[spoken.length - 1].stop = true;
      out.push(...statement);
      list(block.resolucao).forEach((line, at) =>
        out.push({ id: `${prefix}.r${at + 1}`, kind: 'solution', block: index, at, text: `${partsMarkup(line.porque)} $${line.latex ?? ''}$`.trim() }),
      );
      list(block.discussao).forEach((inner, at) => out.push({ id: `${prefix}.d${at + 1}`, kind: 'discussion', block: index, at, text: blockMarkup(inner) }));
      list(block.pistas).forEach((hint, at) => out.push({ id: `${prefix}.p${at + 1}`, kind: 'hint', block: index, at, text: partsMarkup(hint) }));
      list(block.perguntas).forEach((asked, at) => out.push({ id: `${prefix}.q${at + 1}`, kind: 'answer', block: index, at, text: partsMarkup(asked.resposta) }));
    }
  });
  return out;
}

// The prefix of an item's sentence ids ("01.pr-1.1a1").
export function itemPrefix(lesson, block) {
  return `${lessonShortNumber(lesson.id)}.${ITEM_PREFIX[block.tipo] ?? 'ex'}-${String(block.numero ?? '').toLowerCase()}`;
}
