// The product service's fake for the walks: the program named by
// KELVRA_SERVICE_FAKE, started on loopback. It prints its origin and public
// key on one line and serves until its standard input closes. The walk reads
// the codes it mailed and the devices let go through its control endpoints.
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';

const FAKE = process.env.KELVRA_SERVICE_FAKE;
const START_TIMEOUT_MS = 30_000;

export class ServiceFake {
  static async start() {
    if (!FAKE) {
      console.error('Set KELVRA_SERVICE_FAKE to the kelvra_service_fake program.');
      process.exit(2);
    }
    const child = spawn(FAKE, [], { stdio: ['pipe', 'pipe', 'inherit'] });
    const line = await new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('The service fake printed nothing.')), START_TIMEOUT_MS);
      createInterface({ input: child.stdout }).once('line', (text) => {
        clearTimeout(timer);
        resolve(text);
      });
      child.once('exit', (code) => reject(new Error(`The service fake ended (${code}).`)));
    });
    const { origin, publicKey } = JSON.parse(line);
    return new ServiceFake(child, origin, publicKey);
  }

  constructor(child, origin, publicKey) {
    this.child = child;
    this.origin = origin;
    this.publicKey = publicKey;
  }

  // What the program needs to use this service.
  get environment() {
    return { KELVRA_SERVICE_URL: this.origin, KELVRA_SERVICE_PUBLIC_KEY: this.publicKey };
  }

  // The last code mailed to the address, or null.
  async code(to) {
    const answer = await fetch(`${this.origin}/fake/code?to=${encodeURIComponent(to)}`);
    return answer.ok ? (await answer.json()).code : null;
  }

  // The devices let go: [{account, accepted}].
  async gone() {
    return (await fetch(`${this.origin}/fake/gone`)).json();
  }

  // Moves the service's clock on, as if the student had waited.
  async advance(seconds) {
    const answer = await fetch(`${this.origin}/fake/advance?seconds=${seconds}`, { method: 'POST' });
    if (!answer.ok) throw new Error(`advance: ${answer.status}`);
  }

  // Whether the service is out of reach: every /v1/ request then finds no
  // service, as on a lost connection.
  async offline(on) {
    const answer = await fetch(`${this.origin}/fake/offline?on=${on ? 1 : 0}`, { method: 'POST' });
    if (!answer.ok) throw new Error(`offline: ${answer.status}`);
  }

  stop() {
    this.child.stdin.end();
  }
}
