// A photographed page with one pin per group of lines and a ring around each
// wrong line; also the whole-photograph viewer of the `photo` place.
import type { Box, MarkKind } from './record';

export interface PinLine {
  box: Box | null;
  kind: MarkKind;
  // The number shown for the line (drawn lines of one row share it).
  number: number;
}

export interface PageImageRef {
  notebookId: string;
  assetId: string;
  // Known from the page's preview; sniffed from the bytes otherwise.
  mime?: string;
  width: number;
  height: number;
  // The image was left out of the copy the page came from.
  leftOut?: boolean;
}

export interface PhotoWithMarksProps {
  image: PageImageRef | null;
  lines: readonly PinLine[];
  // While revealing: the index (into `lines`) of the line being revealed;
  // lines before it are shown, lines after it wait. Null shows everything.
  revealing: number | null;
  compact?: boolean;
  onOpen?: () => void;
}

export function PhotoWithMarks(_props: PhotoWithMarksProps) {
  return <figure className="cx-photo" />;
}

export interface PhotoViewerProps {
  image: PageImageRef;
  lines: readonly PinLine[];
  onClose: () => void;
}

export function PhotoViewer(_props: PhotoViewerProps) {
  return <div className="cx-photo-viewer" />;
}
