import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { VoiceClip } from '../../library/model';
import { VoicePanel, VoiceStoppedBox } from './VoicePanel';
import { playChapter, setVoiceInvoke, stopVoice, type VoiceRecord } from './voice-reader';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const clip = (id: string): VoiceClip => ({ ficheiro: `eve/b28/${id}.mp3`, ms: 100_000, hash: '0123456789abcdef', marcas: [[0, 0]] });
const chapter: VoiceRecord = {
  ficheiro: '08',
  blocos: [
    { id: 'viii.12.1', tipo: 'para', texto: 'Uma. Duas.' },
    { id: 'viii.12.2', tipo: 'para', texto: 'Três.' },
  ],
  partes: { 'viii.12.1': [[0, 4], [5, 10]] },
  vozes: { eve: { 'viii.12.1': clip('viii.12.1'), 'viii.12.2': clip('viii.12.2') } },
};

let root: Root | null = null;
let container: HTMLElement;
async function render(node: React.ReactNode) {
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  await act(async () => root!.render(node));
}
const button = (name: string) => [...container.querySelectorAll('button')].find((b) => (b.getAttribute('aria-label') ?? b.textContent) === name);

afterEach(() => {
  act(() => root?.unmount());
  container.remove();
  stopVoice();
  setVoiceInvoke(null);
  vi.useRealTimers();
  localStorage.clear();
});

describe('the voice reader panel', () => {
  it('shows the chapter, the time left and the sentence, then the missing voice, open and folded', async () => {
    vi.useFakeTimers();
    const invoke = vi.fn(() => Promise.reject(new Error('voice_unavailable')));
    setVoiceInvoke(invoke as never);
    playChapter(chapter, 'b28');
    await render(<VoicePanel chapter={{ titulo: 'Equações' }} />);
    const panel = () => container.querySelector('[data-voice-panel]')!;
    expect(panel().getAttribute('data-voice-block')).toBe('viii.12.1');
    expect(panel().textContent).toContain('Equações · artigo 12');
    expect(panel().textContent).toContain('Voice: Eve · 3 minutes to the end of the chapter');
    expect(panel().textContent).toContain('Sentence 1 of 2');
    await act(() => vi.advanceTimersByTimeAsync(1500));
    expect(invoke).toHaveBeenCalledTimes(2);
    expect(container.querySelector('[role="alert"]')?.textContent).toBe("The voice didn't arrive. Check the connection and tap again.");
    await act(async () => button('Fold the reader away')!.click());
    expect(panel().getAttribute('data-voice-panel')).toBe('folded');
    expect(panel().textContent).toContain("The voice didn't arrive");
    expect(button('Open the reader')).toBeDefined();
  });
});

describe('the box where the voice stopped', () => {
  it('offers the sheet only when it can be opened, and keeps the switch on this device', async () => {
    const ways: string[] = [];
    await render(<VoiceStoppedBox blockId="viii.12.1" />);
    expect([...container.querySelectorAll('button')].map((b) => b.textContent)).toEqual(['Keep listening', 'Stop before each example']);
    await act(async () => button('Stop before each example')!.click());
    expect(localStorage.getItem('kelvra-livro-parar')).toBe('nao');
    expect(button('Stop before each example')!.getAttribute('aria-checked')).toBe('false');
    act(() => root?.unmount());
    container.remove();
    await render(<VoiceStoppedBox blockId="viii.12.1" onOpenSheet={(way) => ways.push(way)} />);
    await act(async () => button('Write by hand')!.click());
    expect(ways).toEqual(['hand']);
    expect(container.textContent).toContain('The voice stopped here');
  });
});
