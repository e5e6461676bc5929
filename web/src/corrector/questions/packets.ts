// Speech as the live sessions take it: 16-bit signed samples at 16,000 Hz,
// in packets of 1,600 samples (100 ms), the last three kept.

export const PACKET_RATE = 16_000;
export const PACKET_SAMPLES = 1600;
export const PACKETS_KEPT = 3;

export class SpeechPackets {
  private readonly step: number;
  // Where the next output sample falls, in input samples from `previous`.
  private position: number;
  private previous = 0;
  private filling = new Int16Array(PACKET_SAMPLES);
  private filled = 0;
  private readonly kept: Int16Array[] = [];

  constructor(inputRate: number) {
    this.step = inputRate / PACKET_RATE;
    this.position = this.step;
  }

  // Takes samples at the input rate; answers the packets they completed.
  push(samples: ArrayLike<number>): Int16Array[] {
    const done: Int16Array[] = [];
    // Input sample i sits at i + 1 past `previous`, the last one of the call before.
    while (this.position <= samples.length) {
      const at = this.position;
      const below = Math.floor(at);
      const left = below === 0 ? this.previous : samples[below - 1];
      const right = below >= samples.length ? left : samples[below];
      const value = left + (right - left) * (at - below);
      this.filling[this.filled] = Math.round(Math.max(-1, Math.min(1, value)) * 32767);
      this.filled += 1;
      if (this.filled === PACKET_SAMPLES) {
        done.push(this.filling);
        this.kept.push(this.filling);
        if (this.kept.length > PACKETS_KEPT) this.kept.shift();
        this.filling = new Int16Array(PACKET_SAMPLES);
        this.filled = 0;
      }
      this.position += this.step;
    }
    if (samples.length > 0) this.previous = samples[samples.length - 1];
    this.position -= samples.length;
    return done;
  }

  get last(): readonly Int16Array[] {
    return this.kept;
  }
}
