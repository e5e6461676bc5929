// Reads the playable length of an MP3 file written by lame, from the Xing or
// Info frame at its start and the LAME extension inside it: the number of
// audio frames times the samples per frame, less the encoder's delay and
// padding, over the sample rate. That is what a gapless decoder plays, and
// what the voice clips' `ms` record. The sample voice generator writes it
// and the content check of the front end's build holds the clips to it.

// [MPEG version bits] → sample rates of the three rate indices.
const SAMPLE_RATES = {
  3: [44_100, 48_000, 32_000], // MPEG 1
  2: [22_050, 24_000, 16_000], // MPEG 2
  0: [11_025, 12_000, 8_000], // MPEG 2.5
};
const LAYER_III = 1;
const XING_FLAG_FRAMES = 0x1;
const XING_FLAG_BYTES = 0x2;
const XING_FLAG_TOC = 0x4;
const XING_FLAG_QUALITY = 0x8;
const TOC_BYTES = 100;
// From the start of the LAME extension to its 12-bit delay and padding:
// encoder name (9), revision (1), low pass (1), replay gain (8), flags (1),
// bit rate (1).
const LAME_DELAY_OFFSET = 21;

const text = (bytes, at, length) => String.fromCharCode(...bytes.subarray(at, at + length));
const word = (bytes, at) => ((bytes[at] << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3]) >>> 0;

// Where the audio begins: after an ID3v2 tag when there is one.
function audioStart(bytes) {
  if (bytes.length < 10 || text(bytes, 0, 3) !== 'ID3') return 0;
  const size = ((bytes[6] & 0x7f) << 21) | ((bytes[7] & 0x7f) << 14) | ((bytes[8] & 0x7f) << 7) | (bytes[9] & 0x7f);
  const footer = bytes[5] & 0x10 ? 10 : 0;
  return 10 + size + footer;
}

/**
 * The first frame's Xing or Info header with the LAME extension, or null
 * when the file has none (or is not a layer III stream).
 * @param {Uint8Array} bytes
 * @returns {{ frames: number, sampleRate: number, samplesPerFrame: number, delay: number, padding: number, ms: number } | null}
 */
export function lame_header(bytes) {
  const at = audioStart(bytes);
  if (at + 4 > bytes.length || bytes[at] !== 0xff || (bytes[at + 1] & 0xe0) !== 0xe0) return null;
  const version = (bytes[at + 1] >> 3) & 0x3;
  const layer = (bytes[at + 1] >> 1) & 0x3;
  const rates = SAMPLE_RATES[version];
  const rateIndex = (bytes[at + 2] >> 2) & 0x3;
  if (!rates || layer !== LAYER_III || rateIndex === 3) return null;
  const mono = ((bytes[at + 3] >> 6) & 0x3) === 3;
  const mpeg1 = version === 3;
  const sideInfo = mpeg1 ? (mono ? 17 : 32) : mono ? 9 : 17;
  let tag = at + 4 + sideInfo;
  if (tag + 8 > bytes.length) return null;
  const name = text(bytes, tag, 4);
  if (name !== 'Xing' && name !== 'Info') return null;
  const flags = word(bytes, tag + 4);
  tag += 8;
  if (!(flags & XING_FLAG_FRAMES)) return null;
  const frames = word(bytes, tag);
  tag += 4;
  if (flags & XING_FLAG_BYTES) tag += 4;
  if (flags & XING_FLAG_TOC) tag += TOC_BYTES;
  if (flags & XING_FLAG_QUALITY) tag += 4;
  if (tag + LAME_DELAY_OFFSET + 3 > bytes.length || text(bytes, tag, 4) !== 'LAME') return null;
  const d = tag + LAME_DELAY_OFFSET;
  const delay = (bytes[d] << 4) | (bytes[d + 1] >> 4);
  const padding = ((bytes[d + 1] & 0x0f) << 8) | bytes[d + 2];
  const sampleRate = rates[rateIndex];
  const samplesPerFrame = mpeg1 ? 1152 : 576;
  const samples = frames * samplesPerFrame - delay - padding;
  if (samples < 0) return null;
  return { frames, sampleRate, samplesPerFrame, delay, padding, ms: Math.round((samples * 1000) / sampleRate) };
}

/**
 * The playable length in milliseconds, or null without a LAME header.
 * @param {Uint8Array} bytes
 * @returns {number | null}
 */
export function playable_ms(bytes) {
  return lame_header(bytes)?.ms ?? null;
}
