// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import { COPY_CHUNK_BYTES, copyChunks } from './chunks';
import { sendCopyFile } from './receive';
import { copySizeText } from './sizes';
import { scriptedCommands } from '../testing/scripted-commands';

describe('copy sizes as the sheet shows them', () => {
  // The same sizes in each language: only the decimal mark changes.
  it.each([
    [0, '1 KB', '1 KB'],
    [400, '1 KB', '1 KB'],
    [999_999, '1000 KB', '1000 KB'],
    [1_000_000, '1.0 MB', '1,0 MB'],
    [1_250_000, '1.3 MB', '1,3 MB'],
    [9_949_999, '9.9 MB', '9,9 MB'],
    [9_960_000, '10 MB', '10 MB'],
    [12_600_000, '13 MB', '13 MB'],
  ])('%d bytes: %s in English, %s in Portuguese', (bytes, english, portuguese) => {
    expect([copySizeText(bytes, 'en-US'), copySizeText(bytes, 'en-GB'), copySizeText(bytes, 'pt-BR')]).toEqual([english, english, portuguese]);
  });
});

describe('sending a chosen copy', () => {
  it.each([
    [0, [{ offset: 0, length: 0 }]],
    [10, [{ offset: 0, length: 10 }]],
    [COPY_CHUNK_BYTES, [{ offset: 0, length: COPY_CHUNK_BYTES }]],
    [
      3 * COPY_CHUNK_BYTES + 1,
      [
        { offset: 0, length: COPY_CHUNK_BYTES },
        { offset: COPY_CHUNK_BYTES, length: COPY_CHUNK_BYTES },
        { offset: 2 * COPY_CHUNK_BYTES, length: COPY_CHUNK_BYTES },
        { offset: 3_145_728, length: 1 },
      ],
    ],
  ])('a file of %d bytes goes in these chunks', (size, chunks) => {
    expect(copyChunks(size)).toEqual(chunks);
  });

  it('sends each chunk as base64 at its offset with the id the first answer gave', async () => {
    const bytes = new Uint8Array(COPY_CHUNK_BYTES + 3).map((_, i) => i % 251);
    const commands = scriptedCommands({
      copy_receive: [
        { ok: true, id: 'r-1', received: COPY_CHUNK_BYTES },
        { ok: true, id: 'r-1', received: COPY_CHUNK_BYTES + 3 },
      ],
    });
    const percents = vi.fn();
    await expect(sendCopyFile(new Blob([bytes]), commands.invoke, percents)).resolves.toEqual({ id: 'r-1' });
    const sent = commands.callsOf('copy_receive');
    expect(sent.map(({ id, offset }) => ({ id, offset }))).toEqual([
      { id: '', offset: 0 },
      { id: 'r-1', offset: COPY_CHUNK_BYTES },
    ]);
    const decoded = sent.flatMap(({ bytes: text }) => [...atob(text as string)].map((c) => c.charCodeAt(0)));
    expect(decoded).toEqual([...bytes]);
    expect(percents.mock.calls.map(([p]) => p)).toEqual([99, 100]);
  });

  it('an empty file sends one empty chunk', async () => {
    const commands = scriptedCommands({ copy_receive: { ok: true, id: 'r-0', received: 0 } });
    await expect(sendCopyFile(new Blob([]), commands.invoke, () => {})).resolves.toEqual({ id: 'r-0' });
    expect(commands.callsOf('copy_receive')).toEqual([{ id: '', offset: 0, bytes: '' }]);
  });

  it.each([
    ['a refused offset stops the sending as an altered file', { ok: false, refused: 'offset', received: 0 }, { refused: 'broken' }],
    ['an answer without ok fails', { id: 'r-1' }, 'fails'],
    ['an answer without an id fails', { ok: true }, 'fails'],
  ])('%s', async (_name, answer, outcome) => {
    const commands = scriptedCommands({ copy_receive: answer });
    const sending = sendCopyFile(new Blob([new Uint8Array(COPY_CHUNK_BYTES + 1)]), commands.invoke, () => {});
    if (outcome === 'fails') await expect(sending).rejects.toThrow();
    else await expect(sending).resolves.toEqual(outcome);
    expect(commands.callsOf('copy_receive')).toHaveLength(1);
  });
});
