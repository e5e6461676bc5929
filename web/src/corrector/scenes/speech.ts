// Lines without a recorded clip (composed answers, feedback) are spoken by
// the service: one request per group of lines, the last groups kept, and the
// speaking pace learnt from what was heard, to time the captions.

export const SAY_CACHE_GROUPS = 8;
export const PACE_START = 15;
export const PACE_RANGE: [number, number] = [9, 22];
// Only a line this long, heard this long, teaches the pace.
const PACE_LINE_CHARACTERS = 24;
const PACE_LINE_SECONDS = 0.9;

export function nextPace(pace: number, characters: number, seconds: number): number {
  if (characters < PACE_LINE_CHARACTERS || seconds <= PACE_LINE_SECONDS) return pace;
  const next = 0.6 * pace + 0.4 * (characters / seconds);
  return Math.min(PACE_RANGE[1], Math.max(PACE_RANGE[0], next));
}

export interface SayAnswer {
  ok?: boolean;
  sounds?: unknown;
  kind?: string;
}

export interface Spoken {
  sounds: string[];
  kind: string;
}

export type SayCall = (args: { lines: string[]; voice: string; token: string }) => Promise<SayAnswer>;

// The last groups asked, by their text: a group asked again is not sent again.
export class SayCache {
  private readonly groups = new Map<string, Promise<Spoken | null>>();

  constructor(private readonly call: SayCall) {}

  say(lines: string[], voice: string, token: string): Promise<Spoken | null> {
    const key = JSON.stringify([voice, lines]);
    const kept = this.groups.get(key);
    if (kept) {
      this.groups.delete(key);
      this.groups.set(key, kept);
      return kept;
    }
    const asked = this.call({ lines, voice, token }).then(
      (answer) => {
        // A count that differs from the lines is no voice at all.
        const sounds = answer.sounds;
        if (!Array.isArray(sounds) || sounds.length !== lines.length || !sounds.every((sound) => typeof sound === 'string')) return null;
        return { sounds: sounds as string[], kind: typeof answer.kind === 'string' && answer.kind !== '' ? answer.kind : 'audio/mpeg' };
      },
      () => null,
    );
    this.groups.set(key, asked);
    asked.then((spoken) => {
      if (spoken === null && this.groups.get(key) === asked) this.groups.delete(key);
    });
    while (this.groups.size > SAY_CACHE_GROUPS) this.groups.delete(this.groups.keys().next().value as string);
    return asked;
  }
}
