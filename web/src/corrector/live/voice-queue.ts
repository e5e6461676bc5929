// Kelvra's spoken parts, played in order: the next part is fetched while one
// plays, a part that cannot be fetched or played is skipped, and a new turn
// or the student speaking stops it all.
import { bytesOfBase64 } from '../../notebook/pages/bytes';

// One fetched part, ready to play.
export interface VoiceAudio {
  audio: string;
  kind: string;
}

export interface VoicePlayer {
  // Resolves when the part has played (or was stopped); rejects when it cannot play.
  play(audio: VoiceAudio): Promise<void>;
  stop(): void;
}

export interface VoiceQueueOptions {
  // The part's audio, or null when it could not be had.
  fetchPart(part: number): Promise<VoiceAudio | null>;
  player: VoicePlayer;
  onSpeaking?(speaking: boolean): void;
}

export class VoiceQueue {
  // Each call of speak owns one run; stop and a later speak end it.
  private run = 0;
  private speakingNow = false;

  constructor(private readonly options: VoiceQueueOptions) {}

  get speaking(): boolean {
    return this.speakingNow;
  }

  // Plays parts 0 to parts - 1; resolves when they are done or stopped.
  async speak(parts: number): Promise<void> {
    this.stop();
    const run = this.run;
    const fetch = (part: number) => this.options.fetchPart(part).catch(() => null);
    let next: Promise<VoiceAudio | null> | null = parts > 0 ? fetch(0) : null;
    for (let part = 0; part < parts && next !== null; part += 1) {
      const audio = await next;
      if (run !== this.run) return;
      next = part + 1 < parts ? fetch(part + 1) : null;
      if (audio === null) continue;
      this.setSpeaking(true);
      try {
        await this.options.player.play(audio);
      } catch {
        // A part that does not play is skipped like one that did not come.
      }
      if (run !== this.run) return;
    }
    this.setSpeaking(false);
  }

  stop(): void {
    this.run += 1;
    this.options.player.stop();
    this.setSpeaking(false);
  }

  private setSpeaking(on: boolean): void {
    if (this.speakingNow === on) return;
    this.speakingNow = on;
    this.options.onSpeaking?.(on);
  }
}

// The page's own audio element, playing each part from a blob address.
export function browserVoicePlayer(): VoicePlayer {
  let current: { element: HTMLAudioElement; address: string; done: (failure?: unknown) => void } | null = null;
  // Ends the part on show: played out or stopped resolve, a failure rejects.
  const release = (failure?: unknown) => {
    if (!current) return;
    const { element, address, done } = current;
    current = null;
    element.pause();
    URL.revokeObjectURL(address);
    done(failure);
  };
  return {
    play(voice) {
      release();
      return new Promise<void>((resolve, reject) => {
        const address = URL.createObjectURL(new Blob([bytesOfBase64(voice.audio)], { type: voice.kind }));
        const element = new Audio(address);
        current = { element, address, done: (failure) => (failure === undefined ? resolve() : reject(failure)) };
        element.onended = () => release();
        element.onerror = () => release(new Error('the part did not play'));
        element.play().catch((failure: unknown) => release(failure ?? new Error('the part did not play')));
      });
    },
    stop: () => release(),
  };
}
