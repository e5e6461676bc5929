// Speaking a question: the microphone, with echo cancellation, noise
// suppression and automatic gain, recorded by the platform's media recorder
// while the loudness says someone speaks. Each utterance is handed on as one
// recording; the speech also goes out as 16 kHz packets for live sessions.
import { MEASURED_SAMPLES, MEASURE_EVERY_MS, SpeechDetector, loudnessOf } from './loudness';
import { SpeechPackets } from './packets';

// Tried in this order; the first the platform records is used.
export const RECORDING_KINDS = ['audio/webm;codecs=opus', 'audio/webm', 'audio/mp4', 'audio/ogg;codecs=opus'] as const;
const PACKET_BUFFER = 4096;

export function recordingKind(supports: (kind: string) => boolean = defaultSupports): string | null {
  return RECORDING_KINDS.find((kind) => supports(kind)) ?? null;
}

function defaultSupports(kind: string): boolean {
  const recorder = (globalThis as { MediaRecorder?: { isTypeSupported?: (kind: string) => boolean } }).MediaRecorder;
  return typeof recorder?.isTypeSupported === 'function' && recorder.isTypeSupported(kind);
}

export const canRecord = () => recordingKind() !== null && typeof navigator?.mediaDevices?.getUserMedia === 'function';

export interface RecorderEvents {
  onSpeechBegan?(): void;
  // One utterance, whole, as the recorder wrote it.
  onUtterance(audio: Blob, kind: string): void;
  onPacket?(packet: Int16Array): void;
  // The speech stopped: kept when it was an utterance, not when too short.
  onSpeechEnded?(kept: boolean): void;
  // The microphone went away while recording.
  onLost?(): void;
  // True while the tutor's own voice plays.
  ownVoicePlaying?(): boolean;
  // Keeps listening after each utterance (a live session) instead of ending.
  continuous?: boolean;
}

export interface Recording {
  // Ends the recording; what was said so far is handed on when it was
  // speech, and the answer says whether it was.
  finish(): boolean;
  // Ends it and drops what was heard.
  cancel(): void;
  packets: SpeechPackets;
}

export async function startRecording(events: RecorderEvents, now: () => number = () => performance.now()): Promise<Recording> {
  const kind = recordingKind();
  if (kind === null) throw new Error('no recording kind');
  const stream = await navigator.mediaDevices.getUserMedia({
    audio: { echoCancellation: true, noiseSuppression: true, autoGainControl: true },
  });
  const audio = new AudioContext();
  const source = audio.createMediaStreamSource(stream);
  const analyser = audio.createAnalyser();
  analyser.fftSize = MEASURED_SAMPLES;
  source.connect(analyser);
  const packets = new SpeechPackets(audio.sampleRate);
  const detector = new SpeechDetector(now(), events.ownVoicePlaying);
  // The packets follow the speech: samples reach them only while it lasts.
  const tap = audio.createScriptProcessor(PACKET_BUFFER, 1, 1);
  tap.onaudioprocess = (event) => {
    if (!detector.speaking) return;
    for (const packet of packets.push(event.inputBuffer.getChannelData(0))) events.onPacket?.(packet);
  };
  source.connect(tap);
  tap.connect(audio.destination);

  // Each recording knows whether what it holds is handed on when it stops.
  let recorder: { media: MediaRecorder; keep: boolean } | null = null;
  const record = () => {
    const chunks: Blob[] = [];
    const next = { media: new MediaRecorder(stream, { mimeType: kind }), keep: false };
    next.media.ondataavailable = (event) => event.data.size > 0 && chunks.push(event.data);
    next.media.onstop = () => {
      if (next.keep) events.onUtterance(new Blob(chunks, { type: kind }), kind);
    };
    next.media.start();
    recorder = next;
  };
  const stopRecorder = (kept: boolean) => {
    if (!recorder) return;
    recorder.keep = kept;
    if (recorder.media.state !== 'inactive') recorder.media.stop();
    recorder = null;
  };

  const samples = new Float32Array(MEASURED_SAMPLES);
  let ended = false;
  const end = (kept: boolean) => {
    if (ended) return;
    ended = true;
    clearInterval(timer);
    stopRecorder(kept);
    for (const track of stream.getTracks()) track.stop();
    tap.disconnect();
    void audio.close();
  };
  const timer = setInterval(() => {
    analyser.getFloatTimeDomainData(samples);
    const change = detector.measure(now(), loudnessOf(samples));
    if (change === 'began') events.onSpeechBegan?.();
    else if (change === 'ended' && !events.continuous) {
      events.onSpeechEnded?.(true);
      end(true);
    } else if (change === 'ended' || change === 'restart' || change === 'dropped') {
      if (change !== 'restart') events.onSpeechEnded?.(change === 'ended');
      stopRecorder(change === 'ended');
      record();
    }
  }, MEASURE_EVERY_MS);
  // Only a caller that says what to do when the microphone goes is told.
  for (const track of events.onLost ? stream.getAudioTracks() : []) {
    track.addEventListener('ended', () => {
      if (ended) return;
      end(false);
      events.onLost?.();
    });
  }
  record();
  const finish = () => {
    const kept = detector.speaking;
    end(kept);
    return kept;
  };
  return { finish, cancel: () => end(false), packets };
}

// The recording as the service takes it: base64 of its bytes (the data
// address's own encoding, without its head).
export function base64Of(audio: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result).replace(/^data:[^,]*,/, ''));
    reader.onerror = () => reject(reader.error);
    reader.readAsDataURL(audio);
  });
}
