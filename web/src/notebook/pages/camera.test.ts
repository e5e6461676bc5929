import { describe, expect, it, vi } from 'vitest';
import { deferred } from '../testing/promises';
import { Camera, cameraConstraints } from './camera';

// A stream of one video track that can be ended by hand.
function fakeStream() {
  const ended: (() => void)[] = [];
  const track = { stop: vi.fn(), addEventListener: (_: string, listener: () => void) => ended.push(listener) };
  const stream = { getTracks: () => [track], getVideoTracks: () => [track] } as unknown as MediaStream;
  return { stream, track, end: () => ended.forEach((listener) => listener()) };
}

function fakeMedia(getUserMedia: (constraints: MediaStreamConstraints) => Promise<MediaStream>, devices: Partial<MediaDeviceInfo>[] = []) {
  return { getUserMedia: vi.fn(getUserMedia), enumerateDevices: async () => devices } as unknown as MediaDevices;
}

const video = (play: () => Promise<void>) => ({ play, srcObject: null }) as unknown as HTMLVideoElement;

describe('the camera', () => {
  it.each([
    ['no media devices', undefined, null, 'Camera access is unavailable here. Upload an image from your files.'],
    ['a refusal', fakeMedia(() => Promise.reject(new DOMException('no', 'NotAllowedError'))), null, 'Camera access was declined. Enable it in system settings or upload a page.'],
    ['no camera', fakeMedia(() => Promise.reject(new DOMException('none', 'NotFoundError'))), null, 'Camera access is unavailable here. Upload an image from your files.'],
    ['an ended track', null, 'end', 'The camera disconnected. Reconnect it or upload an image.'],
    ['a preview that will not play', null, 'play', 'The camera preview stopped. Open the camera again or upload an image.'],
  ] as const)('turns %s into its sentence and releases the stream', async (_, given, then, sentence) => {
    const live = fakeStream();
    const media = given === null ? fakeMedia(async () => live.stream) : given;
    const camera = new Camera(() => media, () => {});
    await camera.start();
    if (then === 'end') live.end();
    if (then === 'play') await camera.attach(video(() => Promise.reject(new Error('stopped'))));
    expect([camera.failure, camera.stream]).toEqual([sentence, null]);
    if (then) expect(live.track.stop).toHaveBeenCalled();
  });

  it('asks for the rear camera without audio, or exactly the chosen device', () => {
    expect(cameraConstraints(null)).toEqual({ video: { facingMode: { ideal: 'environment' } }, audio: false });
    expect(cameraConstraints('cam-2')).toEqual({ video: { deviceId: { exact: 'cam-2' } }, audio: false });
  });

  it('lets a newer start release the stream an older one brings, and lists the cameras', async () => {
    const older = fakeStream();
    const newer = fakeStream();
    const first = deferred<MediaStream>();
    const answers = [first.promise, Promise.resolve(newer.stream)];
    const devices = [
      { kind: 'videoinput', deviceId: 'front', label: 'Front' },
      { kind: 'audioinput', deviceId: 'mic', label: 'Mic' },
      { kind: 'videoinput', deviceId: 'back', label: '' },
    ] as MediaDeviceInfo[];
    const camera = new Camera(() => fakeMedia(() => answers.shift()!, devices), () => {});
    const starting = camera.start();
    await camera.start('back');
    first.resolve(older.stream);
    await starting;
    expect(older.track.stop).toHaveBeenCalled();
    expect(camera.stream).toBe(newer.stream);
    expect(camera.devices).toEqual([{ id: 'front', label: 'Front' }, { id: 'back', label: 'Camera 2' }]);
    camera.stop();
    expect([camera.stream, newer.track.stop.mock.calls.length]).toEqual([null, 1]);
  });
});
