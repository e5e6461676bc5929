// The scenes' voice: recorded clips fetched when first needed and kept as
// object addresses while the interface runs, lines without a clip spoken by
// the service, and the silent sound that unlocks playback.
import type { Invoke } from '../../bridge/command-map';
import { bytesOfBase64 } from '../../notebook/pages/bytes';
import { readVoice } from '../../storage/disk';
import type { SceneClip, SceneLanguage, SceneVoices, SceneVoiceSet } from './model';
import { SayCache } from './speech';

const MEDIA_TYPE = 'audio/mpeg';

// The chosen voice's set in a language; a language with one set uses it.
export function voiceSet(voices: SceneVoices, language: SceneLanguage, voice: 'eve' | 'rex' = readVoice()): SceneVoiceSet {
  const sets = voices[language] ?? {};
  return sets[voice] ?? sets.eve ?? Object.values(sets)[0] ?? {};
}

const clips = new Map<string, Promise<string | null>>();

// A clip's object address, or null when it cannot be fetched: the moment is
// then silent, and the clip is asked again the next time.
export function clipUrl(invoke: Invoke, clip: Pick<SceneClip, 'ficheiro' | 'hash'>): Promise<string | null> {
  const kept = clips.get(clip.ficheiro);
  if (kept) return kept;
  // A refused call, a call that throws and bytes that are not base64 all
  // leave the clip missing.
  const fetch_clip = async (): Promise<string | null> => {
    try {
      const answer = await invoke('voice_clip', { file: clip.ficheiro, hash: clip.hash });
      return URL.createObjectURL(new Blob([bytesOfBase64(answer.base64)], { type: answer.type ?? MEDIA_TYPE }));
    } catch {
      return null;
    }
  };
  const fetched = fetch_clip();
  clips.set(clip.ficheiro, fetched);
  void fetched.then((url) => {
    if (url === null && clips.get(clip.ficheiro) === fetched) clips.delete(clip.ficheiro);
  });
  return fetched;
}

// Sounds of the service as object addresses.
export function soundUrl(base64: string, kind: string): string | null {
  try {
    return URL.createObjectURL(new Blob([bytesOfBase64(base64)], { type: kind }));
  } catch {
    return null;
  }
}

export const SILENT_BYTES = 1200;
const SILENT_RATE = 8000;

// 1,200 bytes of 8-bit mono silence at 8 kHz in a WAV container.
export function silentWav(): Uint8Array<ArrayBuffer> {
  const bytes = new Uint8Array(SILENT_BYTES);
  const view = new DataView(bytes.buffer);
  const ascii = (at: number, text: string) => [...text].forEach((c, n) => (bytes[at + n] = c.charCodeAt(0)));
  const data = SILENT_BYTES - 44;
  ascii(0, 'RIFF');
  view.setUint32(4, SILENT_BYTES - 8, true);
  ascii(8, 'WAVEfmt ');
  view.setUint32(16, 16, true);
  view.setUint16(20, 1, true);
  view.setUint16(22, 1, true);
  view.setUint32(24, SILENT_RATE, true);
  view.setUint32(28, SILENT_RATE, true);
  view.setUint16(32, 1, true);
  view.setUint16(34, 8, true);
  ascii(36, 'data');
  view.setUint32(40, data, true);
  bytes.fill(0x80, 44);
  return bytes;
}

let unlocked = false;

// Played once on the first press, so that later clips may play.
export function unlockAudio(audio: HTMLAudioElement): void {
  if (unlocked) return;
  unlocked = true;
  const url = URL.createObjectURL(new Blob([silentWav()], { type: 'audio/wav' }));
  audio.src = url;
  void audio.play()?.catch(() => {});
}

let heldSayCache: SayCache | null = null;
let sayInvoke: Invoke | null = null;

// The one cache of spoken groups for every player.
export function sayCache(invoke: Invoke): SayCache {
  if (heldSayCache === null || sayInvoke !== invoke) {
    sayInvoke = invoke;
    heldSayCache = new SayCache((args) => invoke('account_scene_say', args));
  }
  return heldSayCache;
}
