// What a pointer does on the writing surface, and the hint that says when
// the writing is read.
import type { HandWords } from '../../../texts/corrector/hand';

export type PointerAction = 'draw' | 'erase' | 'pan';

// The barrel eraser of a pen reports this button.
const PEN_ERASER_BUTTON = 32;

// Once a pen has touched the surface a resting palm or finger must not draw,
// so touch pans from then on. The pen's eraser erases whatever tool is chosen.
export function pointerAction(
  pointer: { pointerType: string; buttons: number },
  tool: 'pen' | 'eraser',
  penSeen: boolean,
): PointerAction {
  if (pointer.pointerType === 'touch' && penSeen) return 'pan';
  if (pointer.pointerType === 'pen' && (pointer.buttons & PEN_ERASER_BUTTON) !== 0) return 'erase';
  return tool === 'eraser' ? 'erase' : 'draw';
}

export function restHint(words: HandWords, { penSeen, phone }: { penSeen: boolean; phone: boolean }): string {
  if (penSeen) return words.readWhenPenLifted;
  return phone ? words.readWhenFingerLifted : words.readWhenStopped;
}
