// The lenses other than the graph: equivalent forms, roots, the geometry of
// completing the square, and the connections between them.
import { MathText } from '../../math/MathText';
import { polynomialViewsWords as words } from '../../texts/notebook-words';
import { Button } from '../../ui/button';
import type { Evaluation, MathResult, Root } from '../controller/view';
import { evaluationLatex, rationalLatex, rationalToNumber } from '../rational';
import { GraphView } from './GraphView';

export function graphCaption(result: MathResult): string {
  if (result.rootSet === 'all' || result.degree === null || result.degree === undefined) return words.captions.zero;
  if (result.degree === 0) return words.captions.constant;
  if (result.degree === 1) return words.captions.line;
  const crosses = result.roots.some((root) => root.imaginary === 0);
  if (crosses) return words.captions.quadratic;
  return result.domain === 'complex' && result.roots.length > 0 ? words.captions.complexBeyond : words.captions.noCrossings;
}

// The factored form arrives with every root in brackets, "x - (2)", so that
// it reads back one way. A root that is a single term is shown without
// them, its sign folded in: x - 2, x + i. A root made of two terms keeps them.
export function shownFactoredLatex(latex: string): string {
  return latex.replace(/x - \\left\(((?:(?!\\left|\\right| [+-] ).)+)\\right\)/g, (_, root: string) =>
    root.startsWith('-') ? `x + ${root.slice(1)}` : `x - ${root}`,
  );
}

export function FormsLens({ result }: { result: MathResult }) {
  const zero = result.rootSet === 'all';
  const forms: [string, string | null, string][] = [
    [words.formsExpanded, result.forms.expanded, ''],
    [words.formsCompleted, result.forms.completedSquare, words.definedForQuadratic],
    [words.formsFactored, result.forms.factored === null ? null : shownFactoredLatex(result.forms.factored), zero ? words.zeroPolynomialVanishes : words.noFactors],
  ];
  return (
    <div className="lens-forms">
      {forms.map(([title, form, fallback]) => (
        <section key={title} className="form-card">
          <p className="nb-eyebrow">{title}</p>
          {form ? <MathText text={`p(x) = ${form}`} display /> : <p className="muted">{fallback}</p>}
        </section>
      ))}
    </div>
  );
}

// Roots nearer than this in drawing units share one dot.
const ROOT_RESOLUTION = 1;
const ROOT_PLOT = { width: 560, height: 220, margin: 40 } as const;

interface RootDot {
  x: number;
  y: number;
  roots: Root[];
}

export function placeRoots(roots: Root[], complex: boolean) {
  const finiteRoots = roots.filter((root) => Number.isFinite(root.real ?? NaN) && Number.isFinite(root.imaginary ?? NaN));
  const largest = Math.max(2, ...finiteRoots.map((root) => Math.max(Math.abs(root.real ?? 0), Math.abs(root.imaginary ?? 0))));
  const halfWidth = ROOT_PLOT.width / 2 - ROOT_PLOT.margin;
  const halfHeight = ROOT_PLOT.height / 2 - ROOT_PLOT.margin / 2;
  const dots: RootDot[] = [];
  let crowded = false;
  for (const root of finiteRoots) {
    const x = ROOT_PLOT.width / 2 + ((root.real ?? 0) / largest) * halfWidth;
    const y = complex ? ROOT_PLOT.height / 2 - ((root.imaginary ?? 0) / largest) * halfHeight : ROOT_PLOT.height / 2;
    const near = dots.find((dot) => Math.hypot(dot.x - x, dot.y - y) < ROOT_RESOLUTION);
    if (near) {
      crowded = true;
      near.roots.push(root);
    } else {
      dots.push({ x, y, roots: [root] });
    }
  }
  return { dots, crowded, beyond: finiteRoots.length < roots.length, largest };
}

export function RootsLens({ result }: { result: MathResult }) {
  const complex = result.domain === 'complex';
  const { dots, crowded, beyond, largest } = placeRoots(result.roots, complex);
  const empty = result.rootSet === 'empty' || result.roots.length === 0;
  const title = complex ? words.rootsInComplexPlane : words.rootsOnRealLine;
  const mid = { x: ROOT_PLOT.width / 2, y: ROOT_PLOT.height / 2 };
  return (
    <div className="lens-roots">
      <p className="nb-eyebrow">{title}</p>
      {result.rootSet === 'all' ? (
        <p>{words.everyNumberIsRoot}</p>
      ) : (
        <>
          <svg
            viewBox={`0 0 ${ROOT_PLOT.width} ${complex ? ROOT_PLOT.height : 80}`}
            role="img"
            aria-label={title}
            className="roots-drawing"
          >
            {complex ? (
              <>
                <line x1={20} x2={ROOT_PLOT.width - 20} y1={mid.y} y2={mid.y} className="graph-axis" />
                <line x1={mid.x} x2={mid.x} y1={10} y2={ROOT_PLOT.height - 10} className="graph-axis" />
              </>
            ) : (
              <line x1={20} x2={ROOT_PLOT.width - 20} y1={40} y2={40} className="graph-axis" />
            )}
            <line x1={mid.x} x2={mid.x} y1={(complex ? mid.y : 40) - 5} y2={(complex ? mid.y : 40) + 5} className="graph-axis" />
            <text x={mid.x} y={(complex ? mid.y : 40) + 16} textAnchor="middle" className="graph-tick">
              0
            </text>
            <text x={ROOT_PLOT.width - 22} y={(complex ? mid.y : 40) + 16} textAnchor="end" className="graph-tick">
              {String(Number(largest.toPrecision(4)))}
            </text>
            {dots.map((dot, index) => (
              <g key={index} className="graph-feature graph-feature-root">
                <circle cx={dot.x} cy={complex ? dot.y : 40} r={6} />
                {dot.roots.length > 1 ? (
                  <text x={dot.x + 9} y={(complex ? dot.y : 40) - 9} className="graph-count">
                    {dot.roots.length}
                  </text>
                ) : null}
              </g>
            ))}
          </svg>
          {dots
            .filter((dot) => dot.roots.length > 1)
            .map((dot, index) => (
              <p key={index} className="graph-note">
                {words.rootsHere(dot.roots.length)}
                {dot.roots.map((root, k) => (
                  <span key={k}>
                    {k > 0 ? ', ' : null}
                    <MathText text={root.exact} />
                  </span>
                ))}
              </p>
            ))}
          {beyond ? <p className="graph-note">{words.rootsBeyondRange}</p> : null}
          {crowded ? <p className="graph-note">{words.rootsShareDot}</p> : null}
          {empty ? <p>{complex ? words.noComplexRoots : words.noRealRoots}</p> : null}
          <ul className="roots-list">
            {result.roots.map((root, index) => (
              <li key={index}>
                <MathText text={`x = ${root.exact}`} />
                {root.multiplicity > 1 ? <span className="muted"> {words.multiplicity(root.multiplicity)}</span> : null}
              </li>
            ))}
          </ul>
        </>
      )}
    </div>
  );
}

function Parabolas({ a, h, k }: { a: number; h: number; k: number }) {
  // Both parabolas in one frame of 10 units by 10, centred on the origin.
  const size = 220;
  const unit = size / 10;
  const at = (x: number, y: number) => `${(size / 2 + x * unit).toFixed(1)},${(size / 2 - y * unit).toFixed(1)}`;
  const points = (f: (x: number) => number) =>
    Array.from({ length: 81 }, (_, i) => -5 + i / 8)
      .map((x) => [x, f(x)] as const)
      .filter(([, y]) => Math.abs(y) <= 6)
      .map(([x, y]) => at(x, y))
      .join(' ');
  const clampUnit = (value: number) => Math.max(-4, Math.min(4, value));
  const ch = clampUnit(h);
  const ck = clampUnit(k);
  return (
    <svg viewBox={`0 0 ${size} ${size}`} className="geometry-drawing" aria-hidden="true">
      <line x1={0} x2={size} y1={size / 2} y2={size / 2} className="graph-axis" />
      <line x1={size / 2} x2={size / 2} y1={0} y2={size} className="graph-axis" />
      <polyline points={points((x) => x * x)} className="graph-curve graph-curve-ghost" fill="none" />
      <polyline points={points((x) => a * (x - ch) ** 2 + ck)} className="graph-curve" fill="none" />
      <circle cx={size / 2 + ch * unit} cy={size / 2 - ck * unit} r={4} className="graph-feature-vertex" />
    </svg>
  );
}

export function GeometryLens({ result, evaluation }: { result: MathResult; evaluation: Evaluation | null }) {
  if (result.degree === 2 && result.vertex) {
    const a = result.coefficients.a;
    const magnitude = a.numerator.startsWith('-') ? { ...a, numerator: a.numerator.slice(1) } : a;
    const negative = a.numerator.startsWith('-');
    return (
      <div className="lens-geometry">
        <Parabolas a={rationalToNumber(a)} h={rationalToNumber(result.vertex.x)} k={rationalToNumber(result.vertex.y)} />
        <dl className="geometry-values">
          <div>
            <dt className="nb-eyebrow">{words.scale}</dt>
            <dd>
              <MathText text={`a = ${rationalLatex(a)}`} />
            </dd>
          </div>
          <div>
            <dt className="nb-eyebrow">{words.horizontalCentre}</dt>
            <dd>
              <MathText text={`h = ${rationalLatex(result.vertex.x)}`} />
            </dd>
          </div>
          <div>
            <dt className="nb-eyebrow">{words.verticalTranslation}</dt>
            <dd>
              <MathText text={`k = ${rationalLatex(result.vertex.y)}`} />
            </dd>
          </div>
        </dl>
        <p>
          {words.scaleSentence}
          <MathText text={rationalLatex(magnitude)} />
          {negative ? words.reflectSentence : null}
          {words.translateHorizontally} <MathText text={rationalLatex(result.vertex.x)} /> {words.andVertically}{' '}
          <MathText text={rationalLatex(result.vertex.y)} />.
        </p>
      </div>
    );
  }
  const title =
    result.degree === 1 ? words.aLine : result.degree === 0 && result.rootSet !== 'all' ? words.aConstant : words.zeroEverywhere;
  return (
    <div className="lens-geometry">
      <p className="nb-eyebrow">{title}</p>
      <GraphView curves={[{ result, evaluation }]} mode="features" small />
    </div>
  );
}

export function ConnectionsLens({
  result,
  evaluation,
  onForms,
}: {
  result: MathResult;
  evaluation: Evaluation | null;
  onForms: () => void;
}) {
  const realRoots = result.roots.map((root) => root.exact);
  const nodes: [string, string][] = [
    [words.theExpression, `p(x) = ${result.forms.expanded}`],
    [words.theTurningPoint, result.vertex ? `\\left(${rationalLatex(result.vertex.x)}, ${rationalLatex(result.vertex.y)}\\right)` : ''],
    [words.theRoots, result.rootSet === 'all' ? '\\mathbb{R}' : realRoots.length > 0 ? realRoots.join(',\\;') : '\\varnothing'],
    [
      words.theEvaluation,
      evaluation ? evaluationLatex(evaluation) : '',
    ],
  ];
  return (
    <div className="lens-connections">
      <p className="nb-eyebrow">{words.relationships}</p>
      <svg viewBox="0 0 400 160" className="concept-map" aria-hidden="true">
        <line x1={200} y1={80} x2={70} y2={30} />
        <line x1={200} y1={80} x2={330} y2={30} />
        <line x1={200} y1={80} x2={70} y2={130} />
        <line x1={200} y1={80} x2={330} y2={130} />
        <circle cx={200} cy={80} r={22} />
        <text x={200} y={85} textAnchor="middle">
          p(x)
        </text>
        {[
          [70, 30, 'forms'],
          [330, 30, 'roots'],
          [70, 130, 'vertex'],
          [330, 130, 'p(x₀)'],
        ].map(([x, y, name]) => (
          <g key={String(name)}>
            <circle cx={Number(x)} cy={Number(y)} r={16} />
            <text x={Number(x)} y={Number(y) + 4} textAnchor="middle">
              {name}
            </text>
          </g>
        ))}
      </svg>
      <dl className="connections-list">
        {nodes
          .filter(([, latex]) => latex !== '')
          .map(([name, latex]) => (
            <div key={name}>
              <dt>{name}</dt>
              <dd>
                <MathText text={latex} />
              </dd>
            </div>
          ))}
      </dl>
      <Button variant="outline" size="sm" onClick={onForms}>
        {words.seeTheForms}
      </Button>
    </div>
  );
}
