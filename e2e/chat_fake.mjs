// A chat service for the end-to-end walks, on loopback at a port of the
// system's choosing: each request is answered with the next scripted answer,
// streamed as the service streams it, and every request body is kept.
import { createServer } from 'node:http';

export class ChatFake {
  constructor() {
    this.answers = [];
    this.bodies = [];
    this.open = new Set();
    this.server = createServer((request, response) => {
      let body = '';
      request.on('data', (piece) => (body += piece));
      request.on('end', () => {
        this.bodies.push(body);
        this.#answer(request, response);
      });
    });
  }

  listen() {
    return new Promise((resolve) => this.server.listen(0, '127.0.0.1', () => resolve(`http://127.0.0.1:${this.server.address().port}`)));
  }

  close() {
    for (const response of this.open) response.destroy();
    this.server.close();
  }

  // `pieces` of answer text sent `pauseMs` apart, then the finish reason
  // and the end marker; with `stall` the connection is held open after the
  // pieces until the program drops it.
  script(pieces, { finish = 'stop', pauseMs = 0, stall = false } = {}) {
    this.answers.push({ pieces, finish, pauseMs, stall });
  }

  async #answer(request, response) {
    const answer = this.answers.shift();
    if (!answer) {
      response.writeHead(500).end('no scripted answer');
      return;
    }
    response.writeHead(200, { 'Content-Type': 'text/event-stream', 'x-request-id': `fake-${this.bodies.length}` });
    this.open.add(response);
    response.on('close', () => this.open.delete(response));
    const event = (content, finish) =>
      `data: ${JSON.stringify({ choices: [{ index: 0, delta: { content }, finish_reason: finish }] })}\n\n`;
    for (const piece of answer.pieces) {
      if (response.destroyed) return;
      response.write(event(piece, null));
      if (answer.pauseMs > 0) await new Promise((resolve) => setTimeout(resolve, answer.pauseMs));
    }
    if (answer.stall) return;
    response.end(event('', answer.finish) + 'data: [DONE]\n\n');
  }
}

