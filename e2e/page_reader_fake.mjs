// A page-reading service for the end-to-end walks, on loopback at a port of
// the system's choosing: `POST /v3/text` is answered as Mathpix answers it
// (the text in Mathpix Markdown, a confidence, one entry of `line_data` per
// line with its corners in pixels), every request is counted and its
// headers and body kept, and an answer can be held back until released.
import { createServer } from 'node:http';

const WIDTH = 1200;
const HEIGHT = 900;

// The answer for lines of mathematics written one under another.
export function mathLinesAnswer(lines, requestId) {
  const line_data = lines.map((line, at) => {
    const top = 120 + at * 140;
    return {
      type: 'math',
      cnt: [
        [100, top],
        [700, top],
        [700, top + 90],
        [100, top + 90],
      ],
      included: true,
      is_printed: false,
      is_handwritten: true,
      text: `\\( ${line} \\)`,
      confidence: 0.99,
      confidence_rate: 0.99,
    };
  });
  return {
    request_id: requestId,
    text: lines.map((line) => `\\( ${line} \\)`).join('\n'),
    confidence: 0.99,
    confidence_rate: 0.99,
    is_printed: false,
    is_handwritten: true,
    image_width: WIDTH,
    image_height: HEIGHT,
    auto_rotate_confidence: 0,
    auto_rotate_degrees: 0,
    line_data,
    version: 'RSK-M100',
  };
}

export class PageReaderFake {
  constructor(answer) {
    this.answer = answer;
    this.requests = [];
    this.held = null;
    this.server = createServer((request, response) => {
      let body = '';
      request.on('data', (chunk) => (body += chunk));
      request.on('end', () => void this.#respond(request, response, body));
    });
  }

  listen() {
    return new Promise((resolve) => this.server.listen(0, '127.0.0.1', () => resolve(`http://127.0.0.1:${this.server.address().port}`)));
  }

  close() {
    this.held?.resolve();
    this.server.close();
  }

  // The next answers wait until the returned function is called.
  hold() {
    let resolve;
    const promise = new Promise((done) => (resolve = done));
    this.held = { promise, resolve };
    return () => {
      this.held = null;
      resolve();
    };
  }

  async #respond(request, response, body) {
    this.requests.push({ method: request.method, path: request.url, headers: request.headers, body });
    if (request.method !== 'POST' || request.url !== '/v3/text') {
      response.writeHead(404, { 'Content-Type': 'application/json' }).end(JSON.stringify({ error: 'Not found', error_info: { id: 'not_found' } }));
      return;
    }
    if (this.held) await this.held.promise;
    const answer = this.answer(this.requests.length);
    response.writeHead(200, { 'Content-Type': 'application/json', 'x-request-id': answer.request_id }).end(JSON.stringify(answer));
  }
}
