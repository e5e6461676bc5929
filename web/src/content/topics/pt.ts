// The topics of the Portuguese edition: the algebra path "na-pratica" as a
// sample, two topics where the second builds on the first. Written for this
// version.
import type { Topic } from '../../corrector/learn/model';
import { m, p } from './parts';

const topics: Topic[] = [
  {
    id: 'equacoes-mudar-de-membro',
    domain: 'algebra',
    title: 'Equações: mudar termos de membro',
    within: 'as equações do 1.º grau',
    rests: null,
    needs: 'inequacoes-o-sentido',
    path: 'na-pratica',
    lessons: [
      {
        id: 'mudar-de-membro',
        slip: 'moved-keeps-sign',
        exercises: ['sample-moved-keeps-sign-1', 'sample-moved-keeps-sign-2', 'sample-moved-keeps-sign-3'],
        discover: {
          problem: [p('A Rita e o Tiago resolveram a mesma equação e chegaram a linhas diferentes.')],
          lines: [
            { label: 'Rita', line: '3x + 5 = 20', gives: '3x = 25' },
            { label: 'Tiago', line: '3x + 5 = 20', gives: '3x = 15' },
          ],
          ask: p('Quem tem razão? Experimenta o valor de ', m('x'), ' que cada um obtém na equação de partida.'),
          hint: p('Numa balança em equilíbrio, o que tiras de um prato tens de tirar do outro.'),
          idea: [
            p('Tirar ', m('5'), ' aos dois membros mantém a igualdade: ', m('3x + 5 - 5 = 20 - 5'), '.'),
            p('Por isso um termo que passa para o outro membro chega lá com o sinal trocado.'),
          ],
          solution: p('O Tiago: ', m('3x = 15'), ', logo ', m('x = 5'), ', e ', m('3 \\cdot 5 + 5 = 20'), '.'),
        },
        steps: {
          title: 'Um termo muda de membro com o sinal trocado',
          rule: 'moved-keeps-sign',
          idea: [
            p('Uma balança com três sacos iguais e cinco pesos de um lado, e vinte pesos do outro, fica equilibrada.'),
            p('Tira cinco pesos de cada prato: continua equilibrada, e ficam só os sacos de um lado.'),
            { line: '3x + 5 = 20' },
          ],
          example: [
            { line: '5² + x² = (x + 1)²', did: p('O teorema de Pitágoras no triângulo.') },
            { line: '25 + x² = x² + 2x + 1', did: p('Desenvolve-se o quadrado.') },
            { line: '25 - 1 = 2x', did: p('O ', m('x^2'), ' sai dos dois membros; o ', m('1'), ' passa com o sinal trocado.') },
            { line: 'x = 12', did: p('Divide-se por ', m('2'), '.') },
          ],
          check: ['5² + 12² = 13²', '25 + 144 = 169'],
          triangle: {
            vertices: ['A', 'B', 'C'],
            right: 'C',
            angle: { name: 'α', at: 'A' },
            sides: { opposite: '5', adjacent: 'x', hypotenuse: 'x + 1' },
          },
          scene: 'a-balanca',
        },
      },
      {
        id: 'desfazer-parenteses',
        slip: 'term-not-multiplied',
        exercises: ['sample-term-not-multiplied-1', 'sample-term-not-multiplied-2', 'sample-term-not-multiplied-3'],
        // The first edition of this rule had two exercises.
        formerly: ['sample-term-not-multiplied-1', 'sample-term-not-multiplied-2'],
        discover: {
          problem: [p('Três amigos compram cada um um caderno e uma caneta de 4 €. Pagam 27 € ao todo.')],
          lines: [
            { label: 'Ana', line: '3(x + 4) = 27', gives: '3x + 4 = 27' },
            { label: 'Rui', line: '3(x + 4) = 27', gives: '3x + 12 = 27' },
          ],
          ask: p('Qual das duas linhas diz o mesmo que a primeira? Quanto custa um caderno?'),
          hint: p('Três vezes um caderno e uma caneta são três cadernos e três canetas.'),
          idea: [p('O número de fora multiplica cada termo de dentro: ', m('3(x + 4) = 3x + 12'), '.')],
          solution: p('O Rui: ', m('3x = 15'), ', e um caderno custa ', m('5'), ' €.'),
        },
        steps: {
          title: 'O fator multiplica todos os termos do parêntese',
          rule: 'term-not-multiplied',
          idea: [p('Três sacos, cada um com um caderno e uma caneta, levam três cadernos e três canetas.'), { line: '3(x + 4) = 3x + 12' }],
          example: [
            { line: '2(3x - 1) = 4x + 10', did: p('O enunciado.') },
            { line: '6x - 2 = 4x + 10', did: p('O ', m('2'), ' multiplica os dois termos.') },
            { line: '6x - 4x = 10 + 2', did: p('Os termos mudam de membro com o sinal trocado.') },
            { line: 'x = 6', did: p('Reduz-se e divide-se por ', m('2'), '.') },
          ],
          check: ['2(3 · 6 - 1) = 34', '4 · 6 + 10 = 34'],
        },
      },
    ],
  },
  {
    id: 'inequacoes-o-sentido',
    domain: 'algebra',
    title: 'Inequações: o sentido da desigualdade',
    within: 'as inequações do 1.º grau',
    rests: 'equacoes-mudar-de-membro',
    needs: null,
    path: 'na-pratica',
    lessons: [
      {
        id: 'trocar-o-sentido',
        slip: 'sign-not-turned',
        exercises: ['sample-sign-not-turned-1', 'sample-sign-not-turned-2', 'sample-sign-not-turned-3'],
        discover: {
          problem: [p('Sabes que ', m('2 < 5'), '. Multiplica os dois lados por ', m('-1'), '.')],
          lines: [
            { label: 'Marta', line: '2 < 5', gives: '-2 < -5' },
            { label: 'Hugo', line: '2 < 5', gives: '-2 > -5' },
          ],
          ask: p('Qual das linhas é verdadeira? Marca os números na reta para ver.'),
          hint: p('Na reta, quem está mais à direita é maior.'),
          idea: [p('Multiplicar ou dividir por um número negativo espelha a reta: a desigualdade troca de sentido.')],
          solution: p('O Hugo: ', m('-2 > -5'), '.'),
        },
        steps: {
          title: 'Dividir por um negativo troca o sentido',
          rule: 'sign-not-turned',
          idea: [p('Quem deve mais está pior: ', m('-5'), ' está abaixo de ', m('-2'), ', embora ', m('5'), ' esteja acima de ', m('2'), '.')],
          example: [
            { line: '5 - 3x ≤ 11', did: p('O enunciado.') },
            { line: '-3x ≤ 6', did: p('O ', m('5'), ' passa com o sinal trocado.') },
            { line: 'x ≥ -2', did: p('Divide-se por ', m('-3'), ' e troca-se o sentido.') },
          ],
          check: ['5 - 3 · (-2) = 11'],
        },
      },
    ],
  },
];

export default topics;
