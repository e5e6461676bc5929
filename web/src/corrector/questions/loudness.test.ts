import { describe, expect, it } from 'vitest';
import {
  MEASURE_EVERY_MS,
  MEASURED_SAMPLES,
  OWN_VOICE_FACTOR,
  SPEECH_BEGINS,
  SPEECH_ENDS,
  SpeechDetector,
  loudnessOf,
  type SpeechChange,
} from './loudness';
import { PACKETS_KEPT, PACKET_SAMPLES, SpeechPackets } from './packets';

// A frame of samples whose loudness is `level`: a square wave of that height.
// Just over a threshold, since a root mean square is not exact.
const over = (threshold: number) => threshold * 1.001;
const frame = (level: number) => Float32Array.from({ length: MEASURED_SAMPLES }, (_, i) => (i % 2 === 0 ? level : -level));

// Feeds one frame every 50 ms, `ms` long at each level, and lists the changes with their times.
function run(levels: Array<[level: number, ms: number]>, ownVoice = false): Array<[number, SpeechChange]> {
  const detector = new SpeechDetector(0, () => ownVoice);
  const changes: Array<[number, SpeechChange]> = [];
  let at = 0;
  for (const [level, ms] of levels) {
    for (let t = 0; t < ms; t += MEASURE_EVERY_MS) {
      at += MEASURE_EVERY_MS;
      const change = detector.measure(at, loudnessOf(frame(level)));
      if (change !== null) changes.push([at, change]);
    }
  }
  return changes;
}

describe('the loudness of a spoken question', () => {
  it('measures the root mean square', () => {
    expect(loudnessOf(frame(0.5))).toBeCloseTo(0.5, 10);
    expect(loudnessOf([3, 4, 0, 0])).toBeCloseTo(2.5, 10);
    expect(loudnessOf([])).toBe(0);
  });

  it('begins at the start threshold and ends 1,300 ms under the end threshold', () => {
    expect(run([[SPEECH_BEGINS * 0.99, 2000]])).toEqual([]);
    expect(run([[over(SPEECH_BEGINS), 1000], [over(SPEECH_ENDS), 1400], [SPEECH_ENDS * 0.99, 1350]])).toEqual([
      [50, 'began'],
      [3750, 'ended'],
    ]);
  });

  it('raises both thresholds by 2.4 while the tutor’s own voice plays', () => {
    const loud = over(SPEECH_BEGINS * OWN_VOICE_FACTOR);
    expect(run([[SPEECH_BEGINS * 2, 2000]], true)).toEqual([]);
    // Between the plain end threshold and the raised one counts as quiet.
    expect(run([[loud, 500], [SPEECH_ENDS * 2, 1350]], true)).toEqual([
      [50, 'began'],
      [1850, 'ended'],
    ]);
  });

  it('drops an utterance shorter than 280 ms and keeps one of 300 ms', () => {
    expect(run([[0.1, 250], [0, 1400]])).toEqual([
      [50, 'began'],
      [1600, 'dropped'],
    ]);
    expect(run([[0.1, 300], [0, 1400]])).toEqual([
      [50, 'began'],
      [1650, 'ended'],
    ]);
  });

  it('restarts a recording in which no speech begins within 2.5 seconds', () => {
    expect(run([[0, 5000]])).toEqual([
      [2500, 'restart'],
      [5000, 'restart'],
    ]);
  });

  it('ends speech a minute after it began, however loud', () => {
    expect(run([[0.2, 61_000]]).slice(0, 2)).toEqual([
      [50, 'began'],
      [60_050, 'ended'],
    ]);
  });
});

describe('the speech as 16 kHz packets', () => {
  it('makes packets of 1,600 16-bit samples from 48 kHz, keeping the last three', () => {
    const packets = new SpeechPackets(48_000);
    const second = Float32Array.from({ length: 48_000 }, (_, i) => Math.sin((2 * Math.PI * 440 * i) / 48_000));
    const made = [...packets.push(second.subarray(0, 20_000)), ...packets.push(second.subarray(20_000))];
    expect(made).toHaveLength(10);
    expect(made.every((packet) => packet.length === PACKET_SAMPLES)).toBe(true);
    expect(packets.last).toEqual(made.slice(-PACKETS_KEPT));
    // Every third input sample, as 16-bit values.
    expect(made[0][0]).toBe(Math.round(second[2] * 32767));
    expect(made[4][123]).toBe(Math.round(second[(4 * PACKET_SAMPLES + 123) * 3 + 2] * 32767));
    expect(Math.max(...made.map((packet) => Math.max(...packet)))).toBeLessThanOrEqual(32767);
  });
});
