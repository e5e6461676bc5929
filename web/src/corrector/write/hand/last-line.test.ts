import { describe, expect, it } from 'vitest';
import { english, portuguese } from '../../../texts/corrector/hand';
import { lastLineSentence, unfinishedSentence, type LastLine } from './last-line';

const line = (over: Partial<LastLine>): LastLine => ({
  number: 3,
  kind: 'right',
  reading: '2x=4',
  corrected: false,
  confidence: 1,
  note: null,
  hasExplanation: false,
  hasSteps: false,
  ...over,
});

describe('lastLineSentence', () => {
  it.each([
    ['right', 'Line 3 is right.', 'A linha 3 está certa.'],
    ['wrong', 'Line 3 is wrong.', 'A linha 3 está errada.'],
    ['carried', 'Line 3 is right, but it comes from the mistake.', 'A linha 3 está certa, mas vem do erro.'],
    ['given', 'Line 3 stays as the starting point.', 'A linha 3 fica como ponto de partida.'],
    ['open', "I didn't check line 3.", 'Não conferi a linha 3.'],
  ] as const)('says a %s line is so', (kind, englishText, portugueseText) => {
    expect(lastLineSentence(line({ kind }), english).verdict).toBe(englishText);
    expect(lastLineSentence(line({ kind }), portuguese).verdict).toBe(portugueseText);
  });

  it.each([
    ['a sure reading', { confidence: 0.999 }, ['I read', null, "That's not it"]],
    ['a doubtful reading', { confidence: 0.95 }, ['I read', "I'm not sure of what I read.", "That's not it"]],
    ['a reading without confidence', { confidence: null }, ['I read', null, "That's not it"]],
    ['a corrected reading', { corrected: true, confidence: 0.5 }, ['You corrected it to', null, 'Correct again']],
  ])('labels %s', (_, over, [readLabel, unsure, reread]) => {
    expect(lastLineSentence(line(over), english)).toMatchObject({ readLabel, reading: '2x=4', unsure, reread });
  });

  it('keeps the Portuguese labels apart', () => {
    expect(lastLineSentence(line({ confidence: 0.5 }), portuguese)).toMatchObject({
      readLabel: 'Li',
      unsure: 'Não tenho a certeza do que li.',
      reread: 'Não é isto',
    });
    expect(lastLineSentence(line({ corrected: true }), portuguese)).toMatchObject({ readLabel: 'Corrigiste para', reread: 'Corrigir de novo' });
  });

  it.each([
    [{ kind: 'wrong', hasExplanation: true, hasSteps: true }, 'explanation'],
    [{ kind: 'wrong', hasSteps: true }, 'step'],
    [{ kind: 'right', hasExplanation: true }, null],
    [{ kind: 'carried', hasSteps: true }, 'step'],
  ] as const)('%o leads to %s', (over, opens) => {
    expect(lastLineSentence(line(over), english).opens).toBe(opens);
  });
});

describe('unfinishedSentence', () => {
  it('shows the text read so far and asks to carry on', () => {
    const reading = { finished: false, text: '2x+', latex: '', confidence: null, lines: null };
    expect(unfinishedSentence(reading, english)).toEqual({ readLabel: 'I read', reading: '2x+', carryOn: 'Carry on with the line.' });
    expect(unfinishedSentence(reading, portuguese)).toEqual({ readLabel: 'Li', reading: '2x+', carryOn: 'Continua a linha.' });
  });
});
