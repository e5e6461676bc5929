import { describe, expect, it } from 'vitest';
import { VoiceQueue, type VoiceAudio } from './voice-queue';

// A player whose parts end when the test says so.
function heldPlayer() {
  const played: string[] = [];
  const ends: Array<(failure?: Error) => void> = [];
  return {
    played,
    end: (failure?: Error) => ends.shift()?.(failure),
    stop: () => ends.splice(0).forEach((end) => end()),
    play: (audio: VoiceAudio) =>
      new Promise<void>((resolve, reject) => {
        played.push(audio.audio);
        ends.push((failure) => (failure ? reject(failure) : resolve()));
      }),
  };
}

const tick = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

describe('the voice queue', () => {
  it('fetches the next part while one plays, and skips a part that failed', async () => {
    const player = heldPlayer();
    const fetched: number[] = [];
    const speaking: boolean[] = [];
    const queue = new VoiceQueue({
      player,
      onSpeaking: (on) => speaking.push(on),
      fetchPart: async (part) => {
        fetched.push(part);
        if (part === 1) throw new Error('no voice');
        return part === 2 ? null : { audio: `a${part}`, kind: 'audio/mpeg' };
      },
    });
    const done = queue.speak(4);
    await tick();
    expect(player.played).toEqual(['a0']);
    // Part 1 is asked for while part 0 still plays.
    expect(fetched).toEqual([0, 1]);
    player.end();
    await tick();
    // Parts 1 (failed) and 2 (no audio) are skipped; 3 plays.
    expect(fetched).toEqual([0, 1, 2, 3]);
    expect(player.played).toEqual(['a0', 'a3']);
    player.end(new Error('cannot play'));
    await done;
    expect(speaking).toEqual([true, false]);
  });

  it('stops at once when a new turn speaks, fetching nothing more for the old one', async () => {
    const player = heldPlayer();
    const fetched: string[] = [];
    let turn = 'old';
    const queue = new VoiceQueue({
      player,
      fetchPart: async (part) => {
        fetched.push(`${turn}${part}`);
        return { audio: `${turn}${part}`, kind: 'audio/mpeg' };
      },
    });
    const first = queue.speak(3);
    await tick();
    turn = 'new';
    const second = queue.speak(1);
    await first;
    await tick();
    expect(player.played).toEqual(['old0', 'new0']);
    expect(fetched).toEqual(['old0', 'old1', 'new0']);
    player.end();
    await second;
    expect(queue.speaking).toBe(false);
  });
});
