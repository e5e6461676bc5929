// An article's answer, blocks and steps as the window shows them; the help
// screen shows all of it, a screen's help only the steps listed for it. Its
// texts are marked text (formulas between dollars, bold, italic): nothing
// of the content is taken as HTML.
import { MarkedTextView } from '../../math/MathText';
import words from '../../texts/corrector-words';
import type { HelpArticle, HelpBlock, MeasureRow, Step } from './article';
import { helpDrawing, pictureUrl } from './help-content';
import './help.css';

function Picture({ id, alt }: { id: string; alt: string }) {
  const light = pictureUrl(id, false);
  const dark = pictureUrl(id, true);
  if (light === null) return null;
  // Both are drawn; the appearance in use hides the other.
  return (
    <span className="cx-help-picture">
      <img className="cx-help-light" src={light} alt={alt} />
      {dark !== light && dark !== null ? <img className="cx-help-dark" src={dark} alt={alt} /> : null}
    </span>
  );
}

function Drawing({ id, label, right }: { id: string; label: string; right: boolean }) {
  const drawing = helpDrawing(id);
  return (
    <figure className={right ? 'cx-help-drawing cx-help-right' : 'cx-help-drawing cx-help-wrong'}>
      <figcaption>{label}</figcaption>
      <div className="cx-help-sheet">
        {(drawing?.linhas ?? []).map((line, at) => (
          <p key={at}>
            <MarkedTextView text={line} />
          </p>
        ))}
      </div>
    </figure>
  );
}

function MeasureRowView({ row }: { row: MeasureRow }) {
  switch (row.kind) {
    case 'barra':
      return (
        <div className="cx-help-bar">
          <span className="cx-help-bar-label">{row.label}</span>
          <span className="cx-help-bar-track" role="meter" aria-label={row.label} aria-valuemin={0} aria-valuemax={100} aria-valuenow={row.percent}>
            <span className="cx-help-bar-fill" style={{ width: `${row.percent}%` }} />
          </span>
          <span className="cx-help-bar-under">{row.under}</span>
        </div>
      );
    case 'conta':
      return (
        <p className="cx-help-count">
          <span>{row.label}</span> <strong>{row.value}</strong>
        </p>
      );
    case 'fichas':
      return (
        <p className="cx-help-chips">
          {row.chips.map((chip, at) => (
            <span key={at} className="cx-chip">
              <strong>{chip.value}</strong> {chip.label}
            </span>
          ))}
        </p>
      );
    default:
      return (
        <p>
          <MarkedTextView text={row.text} />
        </p>
      );
  }
}

export function StepsView({ steps }: { steps: readonly Step[] }) {
  return (
    <ol className="cx-help-steps">
      {steps.map((step) => (
        <li key={step.number} value={step.number}>
          <MarkedTextView text={step.text} />
          {step.picture ? <Picture id={step.picture.id} alt={step.picture.alt} /> : null}
        </li>
      ))}
    </ol>
  );
}

function BlockView({ block }: { block: HelpBlock }) {
  const w = words.helpWords;
  switch (block.kind) {
    case 'paragraph':
      return (
        <p>
          <MarkedTextView text={block.text} />
        </p>
      );
    case 'steps':
      return <StepsView steps={block.steps} />;
    case 'exemplo':
    case 'nota':
      return (
        <aside className={`cx-help-${block.kind}`}>
          <p className="cx-help-block-title">
            <MarkedTextView text={block.title || w.example} />
          </p>
          {block.paragraphs.map((text, at) => (
            <p key={at}>
              <MarkedTextView text={text} />
            </p>
          ))}
        </aside>
      );
    case 'par':
      return (
        <section className="cx-help-pair">
          <p className="cx-help-block-title">
            <MarkedTextView text={block.title} />
          </p>
          <div className="cx-help-pair-drawings">
            <Drawing id={block.assim} label={w.likeThis} right />
            <Drawing id={block.assimNao} label={w.notLikeThis} right={false} />
          </div>
        </section>
      );
    case 'medida':
      return (
        <section className="cx-help-measure">
          {block.title ? (
            <p className="cx-help-block-title">
              <MarkedTextView text={block.title} />
            </p>
          ) : null}
          {block.rows.map((row, at) => (
            <MeasureRowView key={at} row={row} />
          ))}
        </section>
      );
  }
}

export function ArticleBody({ article }: { article: HelpArticle }) {
  return (
    <div className="cx-help-body">
      <p className="cx-help-answer">
        <MarkedTextView text={article.answer} />
      </p>
      {article.blocks.map((block, at) => (
        <BlockView key={at} block={block} />
      ))}
    </div>
  );
}

// The steps an article lists for a screen, or (null) all of its steps.
export function stepsFor(article: HelpArticle, wanted: readonly number[] | null): Step[] {
  return article.blocks.flatMap((block) =>
    block.kind === 'steps' ? block.steps.filter((step) => wanted === null || wanted.includes(step.number)) : [],
  );
}
