// The camera of the capture dialog: one stream at a time, its failures as
// the sentences the dialog shows, and a frame taken as a JPEG file.
import { useSourcePagesWords as words } from '../../texts/notebook-words';
import { cameraFileName } from './imports';

// JPEG quality of a captured frame.
export const CAPTURE_QUALITY = 0.95;

export interface CameraDevice {
  id: string;
  label: string;
}

function failureName(failure: unknown): string {
  return typeof failure === 'object' && failure !== null && typeof (failure as { name?: unknown }).name === 'string'
    ? (failure as { name: string }).name
    : '';
}

// A refusal of the student or of the system is "declined"; anything else
// (no camera, no media devices, a busy device) means no camera here.
export function cameraStartFailure(failure: unknown): string {
  const name = failureName(failure);
  return name === 'NotAllowedError' || name === 'SecurityError' ? words.cameraDeclined : words.cameraUnavailable;
}

export function cameraConstraints(deviceId: string | null): MediaStreamConstraints {
  return {
    video: deviceId ? { deviceId: { exact: deviceId } } : { facingMode: { ideal: 'environment' } },
    audio: false,
  };
}

const release = (stream: MediaStream | null) => stream?.getTracks().forEach((track) => track.stop());

export class Camera {
  stream: MediaStream | null = null;
  failure: string | null = null;
  devices: CameraDevice[] = [];
  deviceId: string | null = null;
  // Raised by every start and stop: a stream that arrives for an older
  // start is released at once.
  private generation = 0;

  constructor(
    private readonly media: () => MediaDevices | undefined,
    private readonly onChange: () => void,
  ) {}

  async start(deviceId: string | null = this.deviceId): Promise<void> {
    const generation = ++this.generation;
    release(this.stream);
    this.stream = null;
    this.failure = null;
    this.deviceId = deviceId;
    this.onChange();
    const media = this.media();
    if (!media || typeof media.getUserMedia !== 'function') return this.fail(generation, words.cameraUnavailable);
    let stream: MediaStream;
    try {
      stream = await media.getUserMedia(cameraConstraints(deviceId));
    } catch (failure) {
      return this.fail(generation, cameraStartFailure(failure));
    }
    if (generation !== this.generation) {
      release(stream);
      return;
    }
    this.stream = stream;
    for (const track of stream.getVideoTracks()) {
      track.addEventListener('ended', () => {
        if (this.stream === stream) this.fail(this.generation, words.cameraDisconnected);
      });
    }
    this.onChange();
    try {
      const listed = await media.enumerateDevices();
      if (generation !== this.generation) return;
      this.devices = listed
        .filter((device) => device.kind === 'videoinput')
        .map((device, at) => ({ id: device.deviceId, label: device.label || words.cameraNumber(at + 1) }));
      this.onChange();
    } catch {
      // Without the list the default camera stays the only choice.
    }
  }

  // Shows the stream in the preview; a preview that will not play stops
  // the camera.
  async attach(video: HTMLVideoElement): Promise<void> {
    const stream = this.stream;
    if (!stream) return;
    try {
      video.srcObject = stream;
      await video.play();
    } catch {
      if (this.stream === stream) this.fail(this.generation, words.cameraPreviewStopped);
    }
  }

  stop(): void {
    this.generation += 1;
    release(this.stream);
    this.stream = null;
    this.onChange();
  }

  private fail(generation: number, sentence: string): void {
    if (generation !== this.generation) return;
    release(this.stream);
    this.stream = null;
    this.failure = sentence;
    this.onChange();
  }
}

// The current video frame at its full size as a JPEG file.
export async function captureFrame(video: HTMLVideoElement, at: Date): Promise<File> {
  const canvas = document.createElement('canvas');
  canvas.width = video.videoWidth;
  canvas.height = video.videoHeight;
  const context = canvas.width > 0 && canvas.height > 0 ? canvas.getContext('2d') : null;
  if (!context) throw words.frameNotCaptured;
  context.drawImage(video, 0, 0, canvas.width, canvas.height);
  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, 'image/jpeg', CAPTURE_QUALITY));
  if (!blob) throw words.frameNotCaptured;
  return new File([blob], cameraFileName(at), { type: 'image/jpeg' });
}
