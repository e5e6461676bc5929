// The exploration's ink pad: strokes drawn with the pointer over the
// sample handwriting.
import { useRef, useState, type PointerEvent } from 'react';
import { appWords as words } from '../../texts/notebook-words';

// The built-in sample handwriting: x² + 2x + c, drawn as paths.
const SAMPLE_INK = [
  'M20 60 L44 92 M44 60 L20 92',
  'M50 52 q6 -10 12 0 q0 6 -12 14 h14',
  'M82 76 h20 M92 66 v20',
  'M118 62 q10 -8 14 2 q0 8 -14 20 h16 M140 60 L160 92 M160 60 L140 92',
  'M176 76 h20 M186 66 v20',
  'M226 66 q-12 -6 -16 8 q2 14 16 6',
];

export function InkPad({
  ink,
  sample,
  onStroke,
}: {
  ink: string[];
  sample: boolean;
  onStroke: (path: string) => void;
}) {
  const [drawing, setDrawing] = useState<string | null>(null);
  const svg = useRef<SVGSVGElement | null>(null);
  const point = (event: PointerEvent<SVGSVGElement>) => {
    const box = svg.current!.getBoundingClientRect();
    return `${Math.round(((event.clientX - box.left) / box.width) * 300)} ${Math.round(((event.clientY - box.top) / box.height) * 200)}`;
  };
  return (
    <svg
      ref={svg}
      viewBox="0 0 300 200"
      className="ink-pad"
      role="img"
      aria-label={words.inkPad}
      onPointerDown={(event) => {
        if (event.button !== 0) return;
        event.currentTarget.setPointerCapture?.(event.pointerId);
        setDrawing(`M${point(event)}`);
      }}
      onPointerMove={(event) => drawing && setDrawing(`${drawing} L${point(event)}`)}
      onPointerUp={() => {
        if (drawing) onStroke(drawing);
        setDrawing(null);
      }}
    >
      {sample ? SAMPLE_INK.map((path, index) => <path key={`s${index}`} d={path} className="ink-sample" />) : null}
      {ink.map((path, index) => (
        <path key={index} d={path} className="ink-stroke" />
      ))}
      {drawing ? <path d={drawing} className="ink-stroke" /> : null}
    </svg>
  );
}
