// The types of lame_header.mjs, for the front end's build, which imports it.

export interface LameHeader {
  frames: number;
  sampleRate: number;
  samplesPerFrame: number;
  delay: number;
  padding: number;
  ms: number;
}

export function lame_header(bytes: Uint8Array): LameHeader | null;

export function playable_ms(bytes: Uint8Array): number | null;
