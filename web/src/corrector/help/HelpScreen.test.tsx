import { afterEach, describe, expect, it, vi } from 'vitest';
import { act } from 'react';
import { HelpScreen, UNFOUND_AFTER_MS } from './HelpScreen';
import { buttonNamed, click, mountScreen, textOf, type MountedScreen } from '../testing/mount-screen';
import { scriptedCommands } from '../testing/scripted-commands';
import type { Destination, Place } from '../place';

let mounted: MountedScreen | null = null;

afterEach(() => {
  mounted?.unmount();
  mounted = null;
  vi.useRealTimers();
});

async function open(place: Destination = { screen: 'help' }) {
  const commands = scriptedCommands({ account_help_count: null });
  mounted = await mountScreen(HelpScreen, { ...place, depth: 1 } as Place, commands);
  return { commands, screen: mounted };
}

async function search(text: string) {
  const input = mounted!.container.querySelector<HTMLInputElement>('input[type=search]')!;
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(input, text);
  await act(async () => input.dispatchEvent(new Event('input', { bubbles: true })));
}

const status = () => mounted!.container.querySelector('[role=status]')?.textContent ?? null;

describe('the help', () => {
  it('goes from the index, marked as a sample, to a subject and an article, counting the article opened', async () => {
    const { commands, screen } = await open();
    expect(textOf(screen.container)).toContain('A sample of the help');
    expect(textOf(screen.container)).toContain('Most asked');
    expect(textOf(screen.container)).toContain('Getting started · 3 questions');
    await click(buttonNamed(screen.container, 'Getting started'));
    expect(textOf(screen.container)).toContain('3 questions, in the order they usually come up.');
    await click(buttonNamed(screen.container, 'How do I enter my account?'));
    expect(screen.place()).toMatchObject({ screen: 'help', subject: 'comecar', article: 'entrar-com-o-email' });
    expect(screen.container.querySelectorAll('.cx-help-steps li')).toHaveLength(4);
    expect(screen.container.querySelector('.cx-help-picture img')?.getAttribute('alt')).toBe('An envelope with a six-digit code');
    expect(commands.callsOf('account_help_count')).toEqual([{ event: 'help', article: 'entrar-com-o-email', door: 'ajuda' }]);
  });

  it.each([
    ['Yes', 'helped', 'Thank you.'],
    ['No', 'unhelped', 'Write what was missing'],
  ])('"%s" to "Did this help?" counts %s', async (answer, event, then) => {
    const { commands, screen } = await open({ screen: 'help', subject: 'comecar', article: 'ajuda-sem-rede' });
    await click(buttonNamed(screen.container, answer));
    expect(commands.callsOf('account_help_count').at(-1)).toEqual({ event, article: 'ajuda-sem-rede', door: 'ajuda' });
    expect(textOf(screen.container)).toContain(then);
    if (answer === 'No') {
      await click(buttonNamed(screen.container, then));
      expect(screen.place()).toMatchObject({ screen: 'talk', from: 'Does the help work without a network?' });
    }
  });

  it('shows a pair of drawings and a measure with their labels, typeset', async () => {
    const { screen } = await open({ screen: 'help', subject: 'trazer-o-teu-trabalho', article: 'uma-conta-por-linha' });
    expect([...screen.container.querySelectorAll('.cx-help-drawing figcaption')].map((c) => c.textContent)).toEqual(['Like this', 'Not like this']);
    expect(screen.container.querySelectorAll('.cx-help-drawing .katex').length).toBe(4);
    await click(buttonNamed(screen.container, 'How do I photograph a page well?'));
    expect([...screen.container.querySelectorAll('[role=meter]')].map((m) => m.getAttribute('aria-valuenow'))).toEqual(['90', '60']);
  });

  it('searches from the index: one answer, nothing for a word, and nothing at all for "é"', async () => {
    vi.useFakeTimers();
    const { commands, screen } = await open();
    await search('é');
    expect(screen.place()).toMatchObject({ screen: 'help', query: 'é' });
    expect(status()).toBeNull();
    await act(async () => vi.advanceTimersByTime(UNFOUND_AFTER_MS * 2));
    expect(commands.callsOf('account_help_count')).toEqual([]);

    await search('spam');
    expect(status()).toBe('1 answer for “spam”');
    expect(screen.container.querySelector('.cx-help-snippet')?.textContent).toBe("If you don't see it, look in Junk or Spam.");
    await search('PASSWORD');
    expect(status()).toBe('1 answer for “PASSWORD”');
    await search('  a   PAGE ');
    // Compared without case or repeated spaces.
    expect(status()).toBe('1 answer for “a   PAGE”');
    expect([...mounted!.container.querySelectorAll('.cx-help-results .cx-help-question')].map((b) => b.textContent)).toEqual([
      'How do I photograph a page well?',
    ]);

    await search('zebra');
    expect(status()).toBe('Nothing for “zebra”');
    await act(async () => vi.advanceTimersByTime(UNFOUND_AFTER_MS - 1));
    expect(commands.callsOf('account_help_count')).toEqual([]);
    await act(async () => vi.advanceTimersByTime(1));
    expect(commands.callsOf('account_help_count')).toEqual([{ event: 'unfound', words: 'zebra', door: 'ajuda' }]);
    // The search is one step of the history: the keystrokes after the first replace it.
    expect(screen.moves.map((move) => move.replace ?? false)).toEqual([false, true, true, true, true]);
  });
});
