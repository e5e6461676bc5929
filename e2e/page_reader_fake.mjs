// A page-reading service for the end-to-end walks, on loopback at a port of
// the system's choosing. Each `POST` is answered by the answer scripted for
// its path (for `/v3/text`, as Mathpix answers it: the text in Mathpix
// Markdown, a confidence, one entry of `line_data` per line with its corners
// in pixels; for `/v3/strokes`, one handwritten row's LaTeX); a path without
// one is answered 404. Every request is kept with its headers and body, and
// an answer can be held back until released.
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

export const TEXT_PATH = '/v3/text';
// Where one handwritten row's strokes are sent, beside the page path.
export const STROKES_PATH = '/v3/strokes';

// The answer for one row of strokes read as `latex`.
export function strokesAnswer(latex, requestId) {
  return { request_id: requestId, latex_styled: latex, text: `\\( ${latex} \\)`, confidence: 0.96, confidence_rate: 0.96, is_handwritten: true };
}

// The answer for strokes in which no mathematics was found.
export function noContentAnswer(requestId) {
  return { request_id: requestId, error: 'No content found', error_info: { id: 'strokes_no_content', message: 'No content found' } };
}
// The handwriting recognition service's batch path; it answers LaTeX text.
export const RECOGNITION_PATH = '/api/v4.0/iink/batch';

// An answer that is not JSON: the body as given, with its media type.
export class PlainAnswer {
  constructor(text, contentType = 'application/x-latex') {
    this.text = text;
    this.contentType = contentType;
  }
}

export class PageReaderFake {
  // `answers` maps a request path to a function of (the number of requests
  // that path has had, this one included; the request's parsed body) that
  // returns the JSON answer.
  constructor(answers = {}) {
    this.answers = new Map(Object.entries(answers));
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

  // Answers the path's later requests with `answer` in place of its earlier one.
  script(path, answer) {
    this.answers.set(path, answer);
  }

  // The requests sent to one path, oldest first.
  requestsTo(path) {
    return this.requests.filter((request) => request.path === path);
  }

  // The parsed bodies of the requests sent to one path, oldest first.
  bodies(path) {
    return this.requestsTo(path).map((request) => parsedBody(request.body));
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
    const answer = request.method === 'POST' ? this.answers.get(request.url) : undefined;
    if (!answer) {
      response.writeHead(404, { 'Content-Type': 'application/json' }).end(JSON.stringify({ error: 'Not found', error_info: { id: 'not_found' } }));
      return;
    }
    if (this.held) await this.held.promise;
    const answered = answer(this.requestsTo(request.url).length, parsedBody(body));
    if (answered instanceof PlainAnswer) {
      response.writeHead(200, { 'Content-Type': answered.contentType }).end(answered.text);
      return;
    }
    const headers = { 'Content-Type': 'application/json' };
    if (answered.request_id) headers['x-request-id'] = answered.request_id;
    response.writeHead(200, headers).end(JSON.stringify(answered));
  }
}

function parsedBody(text) {
  try {
    return JSON.parse(text);
  } catch {
    return text;
  }
}
