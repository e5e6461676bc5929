// A long chapter for the reader's timings: three hundred pages of twenty
// blocks each, with the formulas, tables, described figures, asides and
// margin entries a real long chapter has, always the same.
import type { Block, BookRecord, ChapterRecord, FigureDescription, MarginEntry, WorkedExample } from '../src/corrector/library/model';

export const PAGES = 300;
export const BLOCKS_A_PAGE = 20;
export const FORMULAS_A_PAGE = 4;
// A table of ten rows (a header, its separator, eight rows) every twenty pages.
export const TABLE_EVERY = 20;
export const TABLE_ROWS = 10;
// A described figure every five pages.
export const FIGURE_EVERY = 5;
// An aside every third page (but on a table's), a worked example every tenth, one of them
// behind a try-it-first cover every fiftieth.
export const ASIDE_EVERY = 3;
export const EXAMPLE_EVERY = 10;
export const COVERED_EVERY = 50;

export const BOOK_ID = 'b99';
export const CHAPTER_FILE = 'longo';
const CHAPTER_ID = 'lx';

const ASIDE_KINDS = ['nota', 'analise', 'como-fazer', 'fonte', 'investiga', 'pergunta-e-resposta', 'ligacoes'] as const;

const FORMULAS = [
  (n: number) => `\\frac{${n}}{${n + 1}} + \\frac{1}{${n + 2}} = \\frac{${n * (n + 2) + n + 1}}{${(n + 1) * (n + 2)}}`,
  (n: number) => `x^2 - ${2 * n}x + ${n * n} = (x - ${n})^2`,
  (n: number) => `\\sqrt{${n * n}} = ${n} \\qquad ${n}^2 = ${n * n}`,
  (n: number) => `\\sum_{k=1}^{${n}} k = \\frac{${n}(${n} + 1)}{2} = ${(n * (n + 1)) / 2}`,
  (n: number) => `\\begin{aligned} ${n}x + ${n} &= ${3 * n} \\\\ x &= 2 \\end{aligned}`,
  (n: number) => `\\int_0^{${n}} t \\, dt = \\frac{${n * n}}{2}`,
];

const SENTENCES = [
  'Uma **igualdade** continua verdadeira quando se faz *a mesma coisa* aos dois lados, e é isso que torna a regra útil.',
  'Se $a = b$ então $a + c = b + c$ para qualquer número $c$, o que se verifica substituindo valores.',
  'Repara que o passo seguinte só junta os termos semelhantes; nada de novo entra na conta.',
  'O resultado confirma-se sempre substituindo a solução na equação de partida, como já fizemos antes.',
  'Quando os dois lados têm frações, multiplicar pelo denominador comum deixa só números inteiros.',
  'Uma tabela de valores ajuda a ver o que a expressão faz antes de a escrever de outra forma.',
  'Este artigo retoma o anterior e junta-lhe um caso que ainda não tínhamos visto: $x$ dos dois lados.',
  'Nem todas as equações têm solução; $x + 1 = x$ não é verdadeira para nenhum valor de $x$.',
];

function figureOf(n: number): FigureDescription {
  const a = (n % 4) + 1;
  const kinds: FigureDescription[] = [
    { paineis: [{ kind: 'grafico', campos: { janela: 'x de -4 a 4, y de -4 a 4', funcoes: `y = ${a}*x^2 - 2 | azul; sen(x) | laranja`, eixos: 'x, y' } }] },
    { paineis: [{ kind: 'desenho', campos: { pontos: `A(0, 0); B(${a + 2}, 0); C(0, 3)`, tracos: 'poligono ABC cheio azul; angulo BAC reto', titulo: 'Triângulo' } }] },
    { paineis: [{ kind: 'barras', campos: { barras: `segunda ${a}; terça ${a + 3}; quarta 2; quinta ${a + 1}`, titulo: 'Exercícios por dia' } }] },
    { paineis: [{ kind: 'tabela', campos: { linhas: '1; 1|1; 1|2|1; 1|3|3|1; 1|4|6|4|1', centrada: 'sim' } }] },
    { paineis: [{ kind: 'venn', campos: { conjuntos: 'A, B', regioes: `A ${a}; AB 2; B 3; fora 1`, sombra: 'AB' } }] },
    {
      paineis: [
        { kind: 'circular', campos: { setores: `autocarro ${a + 8}; a pé 9; carro 6`, titulo: 'Transporte' } },
        { kind: 'histograma', campos: { classes: '140–150 3; 150–160 8; 160–170 11; 170–180 5', eixos: 'altura (cm), alunos' } },
        { kind: 'diagrama-de-pontos', campos: { valores: '2 1; 3 4; 4 2; 5 1', de: '0', ate: '8', passo: '1' } },
      ],
    },
  ];
  return kinds[n % kinds.length];
}

export function long_chapter(): ChapterRecord {
  const blocos: Block[] = [];
  const margem: Record<string, MarginEntry> = {};
  const exemplos: WorkedExample[] = [];
  let formulas = 0;
  for (let p = 0; p < PAGES; p += 1) {
    const article = p + 1;
    let k = 0;
    const id = () => `${CHAPTER_ID}.${article}.${k++}`;
    const page: Block[] = [];
    const para = (texto = SENTENCES[(p + page.length) % SENTENCES.length]) => {
      const block: Block = { id: id(), tipo: 'para', texto, pagina: article };
      page.push(block);
      return block;
    };
    const formula = () => {
      page.push({ id: id(), tipo: 'formula', texto: FORMULAS[formulas % FORMULAS.length](article + (formulas % 7)), pagina: article });
      formulas += 1;
    };
    if (p === 0) page.push({ id: id(), tipo: 'title', texto: 'Capítulo LX. Equações e frações' });
    else if (p % 25 === 0) page.push({ id: id(), tipo: 'heading', texto: `Parte ${p / 25 + 1}` });
    else page.push({ id: id(), tipo: 'heading', texto: `${article}.` });
    const first = para();
    if (p % 2 === 0) margem[first.id] = { notas: [{ palavras: 'igualdade', texto: 'Uma igualdade diz que dois lados valem o mesmo.' }] };
    if (p % 4 === 1) margem[first.id] = { modos: { 'mais-curta': 'O que se faz a um lado faz-se ao outro.', porque: 'Porque a igualdade se conserva.' } };
    if (p % EXAMPLE_EVERY === 5) {
      const example: Block = { id: id(), tipo: 'example', texto: `Exemplo ${article}. Resolve $${article}x + ${article} = ${3 * article}$.`, pagina: article };
      page.push(example);
      const lines = [`${article}x + ${article} = ${3 * article}`, `${article}x = ${2 * article}`, 'x = 2'].map((texto, at) => {
        const line: Block = { id: id(), tipo: 'formula', texto, motor: texto.replace(/ /g, ''), pagina: article };
        page.push(line);
        formulas += 1;
        return { bloco: line.id, motor: line.motor!, ...(at === 0 ? { dada: true } : {}) };
      });
      exemplos.push({ bloco: example.id, linhas: lines, ate: lines[lines.length - 1].bloco });
      if (p % COVERED_EVERY === 5) margem[example.id] = { tenta: { de: lines[1].bloco, ate: lines[2].bloco } };
      para();
    } else {
      formula();
      para();
      formula();
      para();
      formula();
    }
    para();
    formula();
    if (p % FIGURE_EVERY === 2) {
      page.push({ id: id(), tipo: 'figure', texto: `Figura ${p / FIGURE_EVERY + 1}: o que este artigo desenha.`, pagina: article, figura: figureOf(p) });
    }
    if (p % ASIDE_EVERY === 0 && p % TABLE_EVERY !== 10) {
      const aparte = ASIDE_KINDS[(p / ASIDE_EVERY) % ASIDE_KINDS.length];
      if (aparte === 'pergunta-e-resposta') {
        page.push({ id: id(), tipo: 'para', texto: '**Posso dividir os dois lados por $x$?**', aparte, pagina: article });
        page.push({ id: id(), tipo: 'para', texto: 'Só se tiveres a certeza de que $x$ não é zero.', aparte, pagina: article });
      } else {
        page.push({ id: id(), tipo: 'subheading', texto: 'Nota sobre a escrita', aparte, pagina: article });
        page.push({ id: id(), tipo: 'para', texto: 'Um sinal de igual por linha: quem escreve várias igualdades seguidas perde o fio.', aparte, pagina: article });
      }
    }
    if (p % TABLE_EVERY === 10) {
      page.push({ id: id(), tipo: 'table', texto: '| x | 5x − 2 | 3x + 6 |', pagina: article });
      page.push({ id: id(), tipo: 'table', texto: '|:---|---:|---:|', pagina: article });
      for (let r = 0; r < TABLE_ROWS - 2; r += 1) page.push({ id: id(), tipo: 'table', texto: `| ${r} | ${5 * r - 2} | ${3 * r + 6} |`, pagina: article });
    }
    while (page.length < BLOCKS_A_PAGE - 1) para();
    // Every page ends on a paragraph, the last one on a note at its foot.
    if (p % 10 === 9) page.push({ id: id(), tipo: 'footnote', texto: 'Escreve-se também $p + 3 = 9$, donde $p = 6$.', pagina: article });
    else para();
    blocos.push(...page);
  }
  return { livro: BOOK_ID, ficheiro: CHAPTER_FILE, id: CHAPTER_ID, titulo: 'Equações e frações', blocos, margem, exemplos, referencias: [] };
}

export function long_book(): BookRecord {
  return {
    id: BOOK_ID,
    titulo: 'Álgebra longa',
    original: '',
    autores: ['Autor de amostra'],
    traducao: '',
    licenca: null,
    atribuicao: null,
    credito: null,
    vivo: null,
    capitulos: [
      { ficheiro: CHAPTER_FILE, id: CHAPTER_ID, numero: 'LX', titulo: 'Equações e frações', artigos: ['1', String(PAGES)], titulos: [], vivo: true, voz: false, margem: true },
    ],
  };
}

// What the chapter holds, to print beside the figures.
export function chapter_counts(chapter: ChapterRecord): Record<string, number> {
  const of = (tipo: string) => chapter.blocos.filter((block) => block.tipo === tipo).length;
  return {
    blocks: chapter.blocos.length,
    formulas: of('formula'),
    tableRows: of('table'),
    figures: chapter.blocos.filter((block) => block.figura !== undefined).length,
    asides: chapter.blocos.filter((block) => block.aparte !== undefined).length,
    margins: Object.keys(chapter.margem).length,
  };
}
