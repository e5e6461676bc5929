// The first frame that shows what `drawn()` and then `ready()` look for is
// timed where it has been painted: a task queued from that frame runs once
// the frame is drawn. `drawn()` is asked as the page changes and must not
// need the layout; `ready()` is asked at the start of a frame, where the
// frame lays the page out anyway.
export function timePaint(drawn: () => boolean, ready: () => boolean, painted: (at: number) => void): void {
  let done = false;
  const frame = () => {
    if (done) return;
    if (drawn() && ready()) {
      done = true;
      setTimeout(() => painted(performance.now()), 0);
      return;
    }
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
}
