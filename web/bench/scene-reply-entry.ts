// Timings of the checks a composed answer passes before the scene plays it:
// the service's reply read from its text and checked against "A balança"'s
// things, counts and measures, stopped at its second moment. One reply
// passes every check; the other fails most of them, as a reply sent back for
// another round does. Bundled and run by bench/beside_book_timings.mjs
// (see node-timings.mjs).
import { def } from '../src/content/scenes/balanca';
import { checkComposed, readReply, type CheckContext } from '../src/corrector/scenes/reply';
import { layoutOf } from '../src/corrector/scenes/timeline';
import { timings, type Percentiles } from './entry-timings';

const ROUNDS = 400;
const WARM_ROUNDS = 40;

const CONTEXT: CheckContext = {
  def,
  world: def.world!,
  texts: def.texts.pt!,
  language: 'pt',
  // The player's layout beside the text.
  layout: layoutOf(640, 400),
  state: { ...def.initial, aparece: 1 },
  seconds: (say) => Math.max(2.5, say.length / 15 + 1),
};

const level = { kind: 'constant', measure: 'inclinacao' };

// As the service writes it: a sentence, then the answer.
const reply = (moments: unknown[]) => `Aqui está a resposta: ${JSON.stringify({ ask: 'Quanto pesa cada prato?', moments })}`;

const SOUND = reply([
  { say: 'O prato esquerdo pesa {=esquerdo} bolas.', spot: ['prato-esquerdo'], claims: [level, { kind: 'equal', measure: 'esquerdo', other: 'direito' }] },
  { say: 'Junta bolas ao prato esquerdo.', spot: ['balanca'], move: { counts: { bolasE: 8 } }, claims: [{ kind: 'grows', measure: 'inclinacao' }, { kind: 'grows', measure: 'diferenca' }] },
  { say: 'Tira as bolas que juntaste.', move: { counts: { bolasE: 5 } }, claims: [{ kind: 'shrinks', measure: 'inclinacao' }, { kind: 'sign', measure: 'esquerdo', value: 1 }] },
]);

const REFUSED = reply([
  { say: 'O prato esquerdo pesa 11 bolas.', spot: ['prato-esquerdo', 'caixa'], claims: [level] },
  { say: 'O peso de o balança.', spot: ['mola'], move: { counts: { caixas: 7 } }, claims: [{ kind: 'grows', measure: 'massa' }] },
  { say: 'Tira bolas da esquerda. Fica torta.', move: { counts: { bolasE: 2 }, point: [40, 2] }, claims: [level] },
  { say: 'A balança fica direita.', claims: [{ kind: 'equal', measure: 'esquerdo', other: 'direito' }] },
]);

function readAndCheck(text: string): number {
  const read = readReply(text);
  if (read?.kind !== 'composed') throw new Error('the reply is not a composed answer');
  return checkComposed(read, CONTEXT).failures.length;
}

export function run(): Record<string, Percentiles> {
  // Timed only as the checks the player waits on: a sound reply that passes.
  const failed = readAndCheck(SOUND);
  if (failed > 0) throw new Error(`the sound reply fails ${failed} checks`);
  if (readAndCheck(REFUSED) === 0) throw new Error('the refused reply passes its checks');
  for (let round = 0; round < WARM_ROUNDS; round += 1) readAndCheck(round % 2 === 0 ? SOUND : REFUSED);
  return {
    'composed answer of three moments read and checked': timings(() => readAndCheck(SOUND), ROUNDS),
    'composed answer failing its checks read and checked': timings(() => readAndCheck(REFUSED), ROUNDS),
  };
}
