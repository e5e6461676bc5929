// The English texts of the topics, by topic and rule: the slips, exercises,
// drawings and checks are the Portuguese edition's. Written for this version.
import type { TopicTexts } from '../../corrector/learn/model';
import { m, p } from './parts';

const texts: Record<string, TopicTexts> = {
  'equacoes-mudar-de-membro': {
    title: 'Equations: moving terms across',
    within: 'first-degree equations',
    rules: {
      'mudar-de-membro': {
        discover: {
          problem: [p('Rita and Tom solved the same equation and reached different lines.')],
          lines: [
            { label: 'Rita', line: '3x + 5 = 20', gives: '3x = 25' },
            { label: 'Tom', line: '3x + 5 = 20', gives: '3x = 15' },
          ],
          ask: p('Who is right? Try the value of ', m('x'), ' each one finds in the first equation.'),
          hint: p('On a balanced scale, what you take from one pan you must take from the other.'),
          idea: [
            p('Taking ', m('5'), ' from both sides keeps them equal: ', m('3x + 5 - 5 = 20 - 5'), '.'),
            p('So a term that crosses to the other side arrives there with its sign changed.'),
          ],
          solution: p('Tom: ', m('3x = 15'), ', so ', m('x = 5'), ', and ', m('3 \\cdot 5 + 5 = 20'), '.'),
        },
        steps: {
          title: 'A term crosses to the other side with its sign changed',
          idea: [
            p('A scale with three equal bags and five weights on one pan and twenty weights on the other is balanced.'),
            p('Take five weights off each pan: it stays balanced, and only the bags are left on one side.'),
            { line: '3x + 5 = 20' },
          ],
          did: [
            p('Pythagoras in the triangle.'),
            p('The square is expanded.'),
            p(m('x^2'), ' leaves both sides; the ', m('1'), ' crosses with its sign changed.'),
            p('Divide by ', m('2'), '.'),
          ],
        },
      },
      'desfazer-parenteses': {
        discover: {
          problem: [p('Three friends each buy a notebook and a pen costing 4. They pay 27 in all.')],
          lines: [
            { label: 'Ann', line: '3(x + 4) = 27', gives: '3x + 4 = 27' },
            { label: 'Rob', line: '3(x + 4) = 27', gives: '3x + 12 = 27' },
          ],
          ask: p('Which of the two lines says the same as the first? How much is a notebook?'),
          hint: p('Three times a notebook and a pen is three notebooks and three pens.'),
          idea: [p('The number outside multiplies every term inside: ', m('3(x + 4) = 3x + 12'), '.')],
          solution: p('Rob: ', m('3x = 15'), ', and a notebook costs ', m('5'), '.'),
        },
        steps: {
          title: 'The factor multiplies every term in the brackets',
          idea: [p('Three bags, each with a notebook and a pen, hold three notebooks and three pens.'), { line: '3(x + 4) = 3x + 12' }],
          did: [
            p('The statement.'),
            p('The ', m('2'), ' multiplies both terms.'),
            p('The terms cross with their signs changed.'),
            p('Collect and divide by ', m('2'), '.'),
          ],
        },
      },
    },
  },
  'inequacoes-o-sentido': {
    title: 'Inequalities: which way the sign points',
    within: 'first-degree inequalities',
    rules: {
      'trocar-o-sentido': {
        discover: {
          problem: [p('You know that ', m('2 < 5'), '. Multiply both sides by ', m('-1'), '.')],
          lines: [
            { label: 'Mary', line: '2 < 5', gives: '-2 < -5' },
            { label: 'Hugh', line: '2 < 5', gives: '-2 > -5' },
          ],
          ask: p('Which line is true? Mark the numbers on the number line to see.'),
          hint: p('On the number line, the one further right is larger.'),
          idea: [p('Multiplying or dividing by a negative number mirrors the line: the inequality turns round.')],
          solution: p('Hugh: ', m('-2 > -5'), '.'),
        },
        steps: {
          title: 'Dividing by a negative turns the sign round',
          idea: [p('Owing more is worse: ', m('-5'), ' lies below ', m('-2'), ', though ', m('5'), ' lies above ', m('2'), '.')],
          did: [p('The statement.'), p('The ', m('5'), ' crosses with its sign changed.'), p('Divide by ', m('-3'), ' and turn the sign round.')],
        },
      },
    },
  },
};

export default texts;
