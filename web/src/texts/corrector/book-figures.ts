// Words of a book's figures (English base, European Portuguese).

type ShapeName = 'triangulo' | 'quadrado' | 'retangulo' | 'losango' | 'paralelogramo' | 'trapezio' | 'quadrilatero';

const joinAnd = (items: readonly string[], and: string) =>
  items.length <= 1 ? (items[0] ?? '') : `${items.slice(0, -1).join(', ')}${and}${items[items.length - 1]}`;

export const english = {
  // The frame of a figure block.
  howToRead: 'How to read:',
  listen: 'Listen',
  listenLabel: 'Listen to “How to read”',
  stopListening: 'Stop',
  ask: 'Ask about this figure',
  eyebrow: 'Figura',

  // Accessible sentences of the drawings without a title.
  graph: (x: string, y: string) => `Graph with the axes ${x} and ${y}.`,
  drawing: 'Geometric drawing.',
  relation: (objects: string[], images: string[]) => `Arrow diagram from ${joinAnd(objects, ' and ')} to ${joinAnd(images, ' and ')}.`,
  numberTriangle: 'Triangle of numbers.',
  barChart: 'Bar chart.',
  histogram: 'Histogram.',
  pieChart: (names: string[]) => `Pie chart: ${joinAnd(names, ' and ')}.`,
  dotPlot: 'Dot plot.',
  venn: (names: string[]) => `Venn diagram of ${joinAnd(names, ' and ')}.`,
  tree: (levels: number, branches: string[]) => `Tree diagram of ${levels} ${levels === 1 ? 'level' : 'levels'} with the branches ${joinAnd(branches, ' and ')}.`,

  // Tracing a path.
  stepRight: 'Step right',
  stepUp: 'Step up',
  rightLetter: 'R',
  upLetter: 'U',
  deleteLastStep: 'Delete the last step',
  startAgain: 'Start again',
  letters: 'Letters:',
  bits: ' · bits:',
  reached: (point: string) => ` · you reached ${point}: `,
  paths: ' paths.',
  missing: (right: number, up: number) => ` · still to go: ${right} right and ${up} up.`,

  // Choosing points.
  point: (name: string) => `Point ${name}`,
  itIs: 'It is a ',
  shapes: {
    triangulo: ['triangle', 'triangles'],
    quadrado: ['square', 'squares'],
    retangulo: ['rectangle', 'rectangles'],
    losango: ['rhombus', 'rhombuses'],
    paralelogramo: ['parallelogram', 'parallelograms'],
    trapezio: ['trapezium', 'trapeziums'],
    quadrilatero: ['quadrilateral', 'quadrilaterals'],
  } as Record<ShapeName, [string, string]>,
  inLine3: 'The three points are on one line: they make no triangle.',
  inLine4: 'Three of the points are on one line: they make no quadrilateral.',
  chooseMore: (n: number) => (n === 1 ? 'Choose one more point.' : `Choose ${n} more points.`),
  found: 'Already found:',
  groupCount: (count: number, group: string) => `${count} ${group}`,

  // Relations.
  arrowsCount: (n: number) => (n === 2 ? 'two arrows' : `${n} arrows`),
  notFunctionMany: (object: string, arrows: string) => `It is not a function: ${arrows} leave ${object}.`,
  notFunctionNone: (object: string) => `It is not a function: no arrow leaves ${object}.`,
  isFunction: 'It is a function: a single arrow leaves each object.',
  restoreArrows: "Restore the book's arrows",
  oneImage: (object: string, image: string) => `The image of ${object} is ${image}.`,
  images: (object: string, images: string[]) => `The images of ${object}: ${images.length === 0 ? 'no image' : joinAnd(images, ' and ')}.`,
  noImage: 'no image',

  // Tables and the number triangle.
  edgeEntry: (row: number, entry: number) => `Entry ${entry} of row ${row} is on the edge: `,
  innerEntry: (row: number, entry: number) => `, entry ${entry} of row ${row}: `,
  tapEntry: 'Tap an entry.',

  // Dot plots.
  noData: 'There are no data: tap above the line to add one.',
  highest: (value: string, count: number) => `The highest stack is at ${value}, with ${count} ${count === 1 ? 'dot' : 'dots'}.`,
  highestMany: (values: string[], count: number) => `The highest stacks, with ${count} ${count === 1 ? 'dot' : 'dots'} each, are at ${joinAnd(values, ' and ')}.`,
  dotsAt: (value: string, count: number) => `${value}: ${count} ${count === 1 ? 'dot' : 'dots'}`,
  restoreData: "Restore the book's data",
};

export const portuguese: Partial<typeof english> = {
  howToRead: 'Como ler:',
  listen: 'Ouvir',
  listenLabel: 'Ouvir o «Como ler»',
  stopListening: 'Parar',
  ask: 'Perguntar sobre esta figura',
  eyebrow: 'Figura',

  graph: (x, y) => `Gráfico com os eixos ${x} e ${y}.`,
  drawing: 'Desenho geométrico.',
  relation: (objects, images) => `Diagrama de setas de ${joinAnd(objects, ' e ')} para ${joinAnd(images, ' e ')}.`,
  numberTriangle: 'Triângulo de números.',
  barChart: 'Gráfico de barras.',
  histogram: 'Histograma.',
  pieChart: (names) => `Gráfico circular: ${joinAnd(names, ' e ')}.`,
  dotPlot: 'Diagrama de pontos.',
  venn: (names) => `Diagrama de Venn de ${joinAnd(names, ' e ')}.`,
  tree: (levels, branches) => `Diagrama em árvore de ${levels} ${levels === 1 ? 'nível' : 'níveis'} com os ramos ${joinAnd(branches, ' e ')}.`,

  stepRight: 'Passo para a direita',
  stepUp: 'Passo para cima',
  rightLetter: 'D',
  upLetter: 'C',
  deleteLastStep: 'Apagar o último passo',
  startAgain: 'Recomeçar',
  letters: 'Letras:',
  bits: ' · bits:',
  reached: (point) => ` · chegaste a ${point}: `,
  paths: ' caminhos.',
  missing: (right, up) => ` · faltam ${right} para a direita e ${up} para cima.`,

  point: (name) => `Ponto ${name}`,
  itIs: 'É um ',
  shapes: {
    triangulo: ['triângulo', 'triângulos'],
    quadrado: ['quadrado', 'quadrados'],
    retangulo: ['retângulo', 'retângulos'],
    losango: ['losango', 'losangos'],
    paralelogramo: ['paralelogramo', 'paralelogramos'],
    trapezio: ['trapézio', 'trapézios'],
    quadrilatero: ['quadrilátero', 'quadriláteros'],
  },
  inLine3: 'Os três pontos estão numa reta: não fazem um triângulo.',
  inLine4: 'Três dos pontos estão numa reta: não fazem um quadrilátero.',
  chooseMore: (n) => (n === 1 ? 'Escolhe mais um ponto.' : `Escolhe mais ${n} pontos.`),
  found: 'Já encontraste:',

  arrowsCount: (n) => (n === 2 ? 'duas setas' : `${n} setas`),
  notFunctionMany: (object, arrows) => `Não é uma função: de ${object} saem ${arrows}.`,
  notFunctionNone: (object) => `Não é uma função: de ${object} não sai nenhuma seta.`,
  isFunction: 'É uma função: de cada objeto sai uma só seta.',
  restoreArrows: 'Repor as setas do livro',
  oneImage: (object, image) => `A imagem de ${object} é ${image}.`,
  images: (object, images) => `As imagens de ${object}: ${images.length === 0 ? 'nenhuma imagem' : joinAnd(images, ' e ')}.`,
  noImage: 'nenhuma imagem',

  edgeEntry: (row, entry) => `A entrada ${entry} da linha ${row} está na borda: `,
  innerEntry: (row, entry) => `, a entrada ${entry} da linha ${row}: `,
  tapEntry: 'Toca numa entrada.',

  noData: 'Não há dados: toca por cima da reta para acrescentar um.',
  highest: (value, count) => `A pilha mais alta está em ${value}, com ${count} ${count === 1 ? 'ponto' : 'pontos'}.`,
  highestMany: (values, count) => `As pilhas mais altas, com ${count} ${count === 1 ? 'ponto' : 'pontos'} cada, estão em ${joinAnd(values, ' e ')}.`,
  dotsAt: (value, count) => `${value}: ${count} ${count === 1 ? 'ponto' : 'pontos'}`,
  restoreData: 'Repor os dados do livro',
};
