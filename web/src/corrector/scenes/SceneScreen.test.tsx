// @vitest-environment jsdom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setLibraryForTests } from '../library/catalogue';
import { CommandFailure, scriptedCommands, type ScriptedCommands } from '../testing/scripted-commands';
import { def } from '../../content/scenes/balanca';
import type { DrawTarget, SceneState } from './model';
import { SceneScreen } from './SceneScreen';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let container: HTMLElement;

async function mount(commands: ScriptedCommands, signedIn = true, scene = 'a-balanca') {
  const onHome = vi.fn();
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  await act(async () => {
    root.render(<SceneScreen scene={scene} debug={false} signedIn={signedIn} invoke={commands.invoke} reducedMotion onBack={() => {}} onHome={onHome} onScene={() => {}} />);
  });
  for (let n = 0; n < 500 && !container.querySelector('[data-scene]'); n += 1) await act(async () => new Promise((r) => setTimeout(r, 20)));
  return onHome;
}

const press = async (selector: string) => {
  const button = container.querySelector<HTMLButtonElement>(selector);
  if (!button) throw new Error(`no ${selector}`);
  await act(async () => button.click());
};
const player = () => container.querySelector<HTMLElement>('[data-scene]')!;
const until = async (done: () => boolean) => {
  for (let n = 0; n < 500 && !done(); n += 1) await act(async () => new Promise((r) => setTimeout(r, 20)));
};
// A canvas context that accepts every call and draws nothing.
const blank = () => new Proxy({}, { get: () => () => {}, set: () => true }) as unknown as CanvasRenderingContext2D;

beforeEach(() => {
  setLibraryForTests('pt');
  // The window's media and drawing are not the test's: they stay quiet.
  vi.spyOn(HTMLMediaElement.prototype, 'pause').mockImplementation(() => {});
  vi.spyOn(HTMLMediaElement.prototype, 'play').mockImplementation(async () => {});
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockImplementation(() => null);
  URL.createObjectURL = vi.fn(() => 'blob:sound');
});
afterEach(() => {
  vi.restoreAllMocks();
  act(() => root.unmount());
  container.remove();
});

describe('the scene screen', () => {
  it('starts paused with reduced motion, moves by moment, and waits for the balls to be taken', async () => {
    await mount(scriptedCommands());
    expect(player().dataset.scenePlaying).toBe('false');
    expect(player().dataset.sceneMoment).toBe('1');
    await press('[data-scene-action="next"]');
    await press('[data-scene-action="next"]');
    expect(player().dataset.sceneMoment).toBe('3');
    expect(container.querySelector('[data-scene-interaction="tirar"]')).not.toBeNull();
    await press('[data-scene-action="takeLeft"]');
    expect(container.querySelector('[data-scene-feedback]')?.getAttribute('data-scene-feedback')).toBe('torta');
    await press('[data-scene-action="takeRight"]');
    for (let n = 1; n < 5; n += 1) {
      await press('[data-scene-action="takeLeft"]');
      await press('[data-scene-action="takeRight"]');
    }
    expect(container.querySelector('[data-scene-interaction]')).toBeNull();
    expect(container.querySelector('[data-scene-feedback]')?.getAttribute('data-scene-feedback')).toBe('bem');
    await press('[data-scene-action="continue"]');
    expect(player().dataset.sceneMoment).toBe('4');
  });

  it('answers a prepared question at once, with its note', async () => {
    await mount(scriptedCommands());
    await press('[data-scene-action="next"]');
    await press('[data-scene-action="ask-open"]');
    expect(container.querySelector('[data-scene-sheet]')?.textContent).toContain('What would you like to know about this moment?');
    await press('[data-scene-prepared="porque"]');
    expect(player().dataset.sceneAnswer).toBe('library');
    expect(container.querySelector('[data-scene-note]')?.textContent).toBe('I checked these measures before showing them to you');
  });

  it('offers the own question only when signed in, and asking by voice only where speech is recognised', async () => {
    await mount(scriptedCommands(), false);
    await press('[data-scene-action="ask-open"]');
    expect(container.querySelector('[data-scene-question]')).toBeNull();
    act(() => root.unmount());
    container.remove();
    await mount(scriptedCommands(), true);
    expect(container.querySelector('[data-scene-action="ask-voice"]')).toBeNull();
    const started = vi.fn();
    (globalThis as { webkitSpeechRecognition?: unknown }).webkitSpeechRecognition = class {
      lang = '';
      onresult: ((event: unknown) => void) | null = null;
      start = started;
      stop() {}
    };
    try {
      act(() => root.unmount());
      container.remove();
      await mount(scriptedCommands(), true);
      await press('[data-scene-action="ask-voice"]');
      expect(started).toHaveBeenCalled();
    } finally {
      delete (globalThis as { webkitSpeechRecognition?: unknown }).webkitSpeechRecognition;
    }
  });

  it('plays a composed answer that passed its checks, staged as it asks, and shows a refusal in its words', async () => {
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockImplementation((() => blank()) as never);
    const draw = vi.spyOn(def, 'draw');
    const composed = JSON.stringify({
      ask: 'Porquê?',
      moments: [
        {
          say: 'O prato esquerdo pesa {=esquerdo} bolas.',
          spot: ['prato-esquerdo'],
          hide: ['bola'],
          cut: 'lado-esquerdo',
          view: 'prato-esquerdo',
          claims: [{ kind: 'constant', measure: 'inclinacao' }],
        },
      ],
    });
    const commands = scriptedCommands({
      account_scene_ask: [{ ok: true, text: `Aqui está: ${composed}`, again: 'tok' }, new CommandFailure('rate_limited')],
      account_scene_say: { sounds: ['QQ=='], kind: 'audio/mpeg' },
    });
    await mount(commands);
    await press('[data-scene-action="next"]');
    await press('[data-scene-action="ask-open"]');
    const field = container.querySelector<HTMLInputElement>('[data-scene-question]')!;
    await act(async () => {
      const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
      setter.call(field, 'Quanto pesa o prato?');
      field.dispatchEvent(new Event('input', { bubbles: true }));
    });
    await press('[data-scene-action="ask"]');
    for (let n = 0; n < 500 && !player().dataset.sceneAnswer; n += 1) await act(async () => new Promise((r) => setTimeout(r, 20)));
    expect(player().dataset.sceneAnswer).toBe('composed');
    expect(container.querySelector('.sc-caption')?.textContent).toBe('O prato esquerdo pesa 11 bolas.');
    // The drawing is handed what the moment hides, its cut and the zoomed view.
    const [state, target] = draw.mock.calls.at(-1) as [SceneState, DrawTarget];
    expect(target).toMatchObject({ spots: ['prato-esquerdo'], hidden: ['bola'], cut: 'lado-esquerdo' });
    expect(target.view).toEqual(def.world!.views['prato-esquerdo'](state, target.layout));
    const whole = draw.mock.calls.find(([, before]) => before.view === null)![1];
    expect(target.scale).toBeGreaterThan(whole.scale);
    expect(commands.callsOf('account_scene_say')[0]).toMatchObject({ lines: ['O prato esquerdo pesa onze bolas.'], token: 'tok' });
    const now = commands.callsOf('account_scene_ask')[0].now as string;
    expect(now).toContain('"Quanto pesa o prato?"');
  });

  it.each([
    ['the clip cannot be fetched', new CommandFailure('not_found')],
    ['the clip is not audio bytes', { base64: '%%% not base64', type: 'audio/mpeg' }],
  ])('plays a moment silent, captioned, when %s', async (_name, clip) => {
    // A rejection left unhandled on the way fails the run.
    const commands = scriptedCommands({ voice_clip: clip });
    await mount(commands);
    await press('[data-scene-action="play"]');
    await until(() => player().dataset.sceneVoice === 'silent');
    expect(player().dataset.sceneVoice).toBe('silent');
    expect(commands.callsOf('voice_clip')[0]).toMatchObject({ file: 'eve/cenas/balanca-inicio.mp3' });
    expect(player().dataset.scenePlaying).toBe('true');
    expect(container.querySelector('.sc-caption')?.textContent).toBe('Uma balança fica direita quando os dois pratos pesam o mesmo.');
  });

  it('sends an unknown scene home', async () => {
    const onHome = await mount(scriptedCommands(), true, 'os-angulos-do-triangulo');
    expect(onHome).toHaveBeenCalled();
  });
});
