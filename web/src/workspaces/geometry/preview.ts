// The previews of one drag: every frame raises the generation and cancels
// the preview still running, so at most one is in flight; an answer is
// taken only when it belongs to the newest generation, whatever order the
// answers arrive in. Releasing ends the gesture: later answers are dropped.

export interface PreviewCalls {
  // Sends `preview_geometry_inputs` with the generation and request id.
  preview: (requestId: string, generation: number, values: Record<string, string>) => Promise<unknown>;
  // Sends `cancel_math_operation` for a running preview.
  cancel: (requestId: string) => Promise<unknown>;
  newId: () => string;
}

export interface PreviewListener {
  // The answer of the newest frame.
  onPreview: (answer: unknown, generation: number) => void;
  // A failure of the newest frame (a canceled older one is never reported).
  onFailure: (failure: unknown, generation: number) => void;
}

export class PreviewSession {
  private generation = 0;
  private running: string | null = null;
  private ended = false;

  constructor(
    private readonly calls: PreviewCalls,
    private readonly listener: PreviewListener,
    // The generation the gesture starts from (the stored view's, so that a
    // new gesture never reuses an older number).
    start = 0,
  ) {
    this.generation = start;
  }

  get currentGeneration(): number {
    return this.generation;
  }

  get inFlight(): string | null {
    return this.running;
  }

  // One frame of the drag with the values it would store.
  frame(values: Record<string, string>): number {
    if (this.ended) return this.generation;
    this.stopRunning();
    this.generation += 1;
    const generation = this.generation;
    const requestId = this.calls.newId();
    this.running = requestId;
    this.calls.preview(requestId, generation, values).then(
      (answer) => this.settle(requestId, generation, () => this.listener.onPreview(answer, generation)),
      (failure) => this.settle(requestId, generation, () => this.listener.onFailure(failure, generation)),
    );
    return generation;
  }

  // The gesture ends (released, or the workspace left): the running preview
  // is canceled and no later answer is taken.
  end(): void {
    this.stopRunning();
    this.ended = true;
    this.generation += 1;
  }

  private stopRunning(): void {
    const running = this.running;
    this.running = null;
    if (running) void this.calls.cancel(running).catch(() => {});
  }

  private settle(requestId: string, generation: number, take: () => void): void {
    if (this.running === requestId) this.running = null;
    if (!this.ended && generation === this.generation) take();
  }
}
