// How the live screen's window is shared: on a phone, the one side shown;
// wide, the share of the width her side takes, moved with the divider by
// pointer or keys and kept on this device.
import { useRef, useState, type KeyboardEvent, type PointerEvent } from 'react';
import { KEYS, LIVE_SHARE, readLivePhone, readLiveShare, writeLocalValue } from '../../storage/disk';
import type { DeskLayout } from './desk';

// One press of an arrow key moves the divider by this share of the width.
export const SHARE_KEY_STEP = 0.02;

export function useWindowShare() {
  const [phoneSide, setPhoneSide] = useState<DeskLayout>(readLivePhone);
  const [share, setShare] = useState(readLiveShare);
  const choosePhoneSide = (layout: DeskLayout) => {
    setPhoneSide(layout);
    writeLocalValue(KEYS.livePhone, layout);
  };
  const holder = useRef<HTMLDivElement>(null);
  const dragging = useRef(false);
  const shareAt = (clientX: number) => {
    const box = holder.current?.getBoundingClientRect();
    if (!box || box.width <= 0) return share;
    return Math.min(LIVE_SHARE.max, Math.max(LIVE_SHARE.min, (box.right - clientX) / box.width));
  };
  const onDividerDown = (event: PointerEvent<HTMLDivElement>) => {
    dragging.current = true;
    event.currentTarget.setPointerCapture?.(event.pointerId);
  };
  const onDividerMove = (event: PointerEvent<HTMLDivElement>) => {
    if (dragging.current) setShare(shareAt(event.clientX));
  };
  const keepShare = (next: number) => {
    const bounded = Math.min(LIVE_SHARE.max, Math.max(LIVE_SHARE.min, next));
    setShare(bounded);
    writeLocalValue(KEYS.liveShare, String(bounded));
  };
  // The divider stands between the desk (left) and her side (right): moving
  // it left gives her more of the window.
  const onDividerKey = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key === 'ArrowLeft') keepShare(share + SHARE_KEY_STEP);
    else if (event.key === 'ArrowRight') keepShare(share - SHARE_KEY_STEP);
    else if (event.key === 'Home') keepShare(LIVE_SHARE.max);
    else if (event.key === 'End') keepShare(LIVE_SHARE.min);
    else return;
    event.preventDefault();
  };
  const onDividerUp = (event: PointerEvent<HTMLDivElement>) => {
    if (!dragging.current) return;
    dragging.current = false;
    keepShare(shareAt(event.clientX));
  };
  return { phoneSide, choosePhoneSide, share, holder, onDividerDown, onDividerMove, onDividerKey, onDividerUp };
}
