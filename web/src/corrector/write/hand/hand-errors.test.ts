import { describe, expect, it } from 'vitest';
import { english, portuguese } from '../../../texts/corrector/hand';
import { failureStopsPass, handFailureOf, handFailureText } from './hand-errors';

describe('read_hand failures', () => {
  it.each([
    [{ code: 'reading_paused', until: '2026-12-20T10:00:00Z' }, 'refused', true, 'Reading handwritten lines is stopped for now. Try later, or use the keyboard.', 'A leitura de linhas à mão está parada por agora. Tenta mais tarde, ou usa o teclado.'],
    [{ code: 'reading_signed_out' }, 'refused', true, 'Enter your account again for the lines to be read. The keyboard works without the reader.', 'Entra outra vez na tua conta para as linhas serem lidas. O teclado funciona sem leitor.'],
    [{ code: 'reading_version_retired' }, 'refused', true, 'This version of Kelvra no longer reads handwritten lines. Update the app; the keyboard works without the reader.', 'Esta versão da Kelvra já não lê linhas à mão. Atualiza a aplicação; o teclado funciona sem leitor.'],
    [{ code: 'hand_unreadable' }, 'unreadable', false, "I couldn't read this line. Write it again, or use the keyboard.", 'Não consegui ler esta linha. Escreve-a de novo, ou usa o teclado.'],
    [{ code: 'hand_provider_error' }, 'unreadable', false, "I couldn't read this line. Write it again, or use the keyboard.", 'Não consegui ler esta linha. Escreve-a de novo, ou usa o teclado.'],
    [{ code: 'response_limit' }, 'unreadable', false, "I couldn't read this line. Write it again, or use the keyboard.", 'Não consegui ler esta linha. Escreve-a de novo, ou usa o teclado.'],
    [{ code: 'hand_reader_unavailable' }, 'noReader', true, 'The handwriting reader is not connected on this computer yet. The keyboard works without it.', 'Falta ligar o leitor de linhas à mão neste computador. O teclado funciona sem ele.'],
    [{ code: 'timeout' }, 'offline', true, "I couldn't reach the reader. Check the network connection, or use the keyboard, which doesn't need it.", 'Não consegui chegar ao leitor. Vê a ligação à rede, ou usa o teclado, que não precisa dela.'],
    [new Error('bridge gone'), 'offline', true, "I couldn't reach the reader. Check the network connection, or use the keyboard, which doesn't need it.", 'Não consegui chegar ao leitor. Vê a ligação à rede, ou usa o teclado, que não precisa dela.'],
  ])('%o is %s', (failure, kind, stops, englishText, portugueseText) => {
    const classed = handFailureOf(failure);
    expect(classed.kind).toBe(kind);
    expect(failureStopsPass(classed)).toBe(stops);
    expect(handFailureText(classed, english, 'computer')).toBe(englishText);
    expect(handFailureText(classed, portuguese, 'computador')).toBe(portugueseText);
  });

  it('keeps the time a refusal lasts until', () => {
    expect(handFailureOf({ code: 'reading_paused', until: '2026-12-20T10:00:00Z' })).toEqual({
      kind: 'refused',
      code: 'reading_paused',
      until: '2026-12-20T10:00:00Z',
    });
    expect(handFailureOf({ code: 'reading_paused', until: 5 })).toMatchObject({ until: null });
  });
});
