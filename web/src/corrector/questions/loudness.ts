// When a spoken question begins and ends, from the loudness of the
// microphone measured every 50 ms: speech begins above one threshold and
// ends after a pause below a lower one, or after a minute; a recording that
// hears no speech for a while starts afresh, and a sound too short to be
// speech is dropped.

export const MEASURE_EVERY_MS = 50;
// Samples the loudness is measured over.
export const MEASURED_SAMPLES = 1024;
export const SPEECH_BEGINS = 0.035;
export const SPEECH_ENDS = 0.018;
export const PAUSE_ENDS_SPEECH_MS = 1300;
export const LONGEST_SPEECH_MS = 60_000;
// While the tutor's own voice plays the microphone hears it: both
// thresholds are raised so that it is not taken for the student.
export const OWN_VOICE_FACTOR = 2.4;
export const RESTART_WITHOUT_SPEECH_MS = 2500;
export const SHORTEST_UTTERANCE_MS = 280;

// Root mean square of the samples.
export function loudnessOf(samples: ArrayLike<number>): number {
  if (samples.length === 0) return 0;
  let sum = 0;
  for (let i = 0; i < samples.length; i += 1) sum += samples[i] * samples[i];
  return Math.sqrt(sum / samples.length);
}

// What a measurement changed: speech began; an utterance ended and is kept;
// a sound too short was dropped; nothing began in time, so the recording
// starts again.
export type SpeechChange = 'began' | 'ended' | 'dropped' | 'restart' | null;

export class SpeechDetector {
  private waitingSince: number;
  private speechSince: number | null = null;
  private quietSince: number | null = null;

  constructor(
    startMs: number,
    // True while the tutor's own voice plays.
    private readonly ownVoicePlaying: () => boolean = () => false,
  ) {
    this.waitingSince = startMs;
  }

  get speaking(): boolean {
    return this.speechSince !== null;
  }

  measure(atMs: number, loudness: number): SpeechChange {
    const factor = this.ownVoicePlaying() ? OWN_VOICE_FACTOR : 1;
    if (this.speechSince === null) {
      if (loudness >= SPEECH_BEGINS * factor) {
        this.speechSince = atMs;
        this.quietSince = null;
        return 'began';
      }
      if (atMs - this.waitingSince >= RESTART_WITHOUT_SPEECH_MS) {
        this.waitingSince = atMs;
        return 'restart';
      }
      return null;
    }
    if (atMs - this.speechSince >= LONGEST_SPEECH_MS) return this.end(atMs, atMs);
    if (loudness >= SPEECH_ENDS * factor) {
      this.quietSince = null;
      return null;
    }
    this.quietSince ??= atMs;
    return atMs - this.quietSince >= PAUSE_ENDS_SPEECH_MS ? this.end(atMs, this.quietSince) : null;
  }

  private end(atMs: number, speechEndedAt: number): SpeechChange {
    const lasted = speechEndedAt - this.speechSince!;
    this.speechSince = null;
    this.quietSince = null;
    this.waitingSince = atMs;
    return lasted < SHORTEST_UTTERANCE_MS ? 'dropped' : 'ended';
  }
}
