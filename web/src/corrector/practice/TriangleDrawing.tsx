// A right triangle as an exercise gives it: the right angle marked, the
// named angle at its vertex and each side labelled with its length or letter.
import type { SampleTriangle } from '../content/practice-sample';

const WIDTH = 260;
const HEIGHT = 180;

export function TriangleDrawing({ triangle, label }: { triangle: SampleTriangle; label: string }) {
  const { vertices, right, angle, sides } = triangle;
  // The right angle bottom left, the named angle bottom right, the third
  // vertex on top: the adjacent side runs along the bottom.
  const third = vertices.find((v) => v !== right && v !== angle.at) ?? '';
  const at = { [right]: [40, 150], [angle.at]: [230, 150], [third]: [40, 30] } as Record<string, [number, number]>;
  const [rx, ry] = at[right];
  const [ax, ay] = at[angle.at];
  const [tx, ty] = at[third];
  const corner = 14;
  return (
    <svg className="cx-triangle" viewBox={`0 0 ${WIDTH} ${HEIGHT}`} role="img" aria-label={label}>
      <polygon points={`${rx},${ry} ${ax},${ay} ${tx},${ty}`} className="cx-triangle-sides" />
      <polyline points={`${rx},${ry - corner} ${rx + corner},${ry - corner} ${rx + corner},${ry}`} className="cx-triangle-corner" />
      <path d={`M ${ax - 30} ${ay} A 30 30 0 0 1 ${ax - 25} ${ay - 17}`} className="cx-triangle-angle" />
      <text x={ax - 48} y={ay - 6} className="cx-triangle-angle-name">{angle.name}</text>
      <text x={rx - 16} y={ry + 16}>{right}</text>
      <text x={ax + 6} y={ay + 16}>{angle.at}</text>
      <text x={tx - 16} y={ty - 4}>{third}</text>
      <text x={(rx + ax) / 2} y={ry + 20} textAnchor="middle" className="cx-triangle-side">{sides.adjacent}</text>
      <text x={rx - 10} y={(ry + ty) / 2} textAnchor="end" className="cx-triangle-side">{sides.opposite}</text>
      <text x={(ax + tx) / 2 + 10} y={(ay + ty) / 2 - 6} className="cx-triangle-side">{sides.hypotenuse}</text>
    </svg>
  );
}
