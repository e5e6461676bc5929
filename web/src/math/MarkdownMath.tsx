// The tutor's answers: Markdown with GitHub's extensions and mathematics.
// The text comes from outside the program, so raw HTML stays text, KaTeX
// trusts no command, links go only to web addresses and in-page anchors, and
// images are never loaded.
import {
  createContext,
  useCallback,
  useContext,
  useId,
  useMemo,
  useState,
  type MouseEvent,
  type ReactNode,
} from 'react';
import Markdown, { type Components, type Options, type UrlTransform } from 'react-markdown';
import remarkGfm from 'remark-gfm';
import remarkMath from 'remark-math';
import rehypeKatex from 'rehype-katex';
import type { KatexOptions } from 'katex';
import type { Element, ElementContent, Root as HastRoot } from 'hast';
import type { Root as MdastRoot, Paragraph, RootContent } from 'mdast';
import type { VFile } from 'vfile';
import 'katex/dist/katex.min.css';
import './math.css';
import { invokeCommand, inShell } from '../bridge';
import { errorText } from '../texts/errors';
import { MAX_MATH_CHARACTERS, linkAddress, rewriteBracketMath, webAddress } from './markdown-source';

export const IMAGE_WORD = 'Image';
export const OPEN_IMAGE_WORDS = '· Open image';
export const TABLE_LABEL = 'Table';

const KATEX_OPTIONS: KatexOptions = {
  trust: false,
  throwOnError: false,
  strict: 'ignore',
  maxExpand: 1000,
  maxSize: 20,
};

const MATH_CLASSES = ['language-math', 'math-inline', 'math-display'];

function classesOf(element: Element): string[] {
  const value = element.properties.className;
  return Array.isArray(value) ? value.map(String) : [];
}

function textLength(node: Element | ElementContent): number {
  if (node.type === 'text') return [...node.value].length;
  if (node.type === 'element') return node.children.reduce((sum, child) => sum + textLength(child), 0);
  return 0;
}

function visitElements(node: HastRoot | Element, visit: (element: Element) => void): void {
  for (const child of node.children) {
    if (child.type !== 'element') continue;
    visit(child);
    visitElements(child, visit);
  }
}

// A formula too long to typeset keeps its source as code.
function rehypeLongMathAsCode() {
  return (tree: HastRoot) => {
    visitElements(tree, (element) => {
      if (element.tagName !== 'code') return;
      const classes = classesOf(element);
      if (!classes.some((name) => MATH_CLASSES.includes(name))) return;
      if (textLength(element) <= MAX_MATH_CHARACTERS) return;
      element.properties.className = classes.filter((name) => !MATH_CLASSES.includes(name));
    });
  };
}

// Display formulas scroll sideways when wide, so the keyboard can reach them.
function rehypeFocusableDisplays() {
  return (tree: HastRoot) => {
    visitElements(tree, (element) => {
      if (classesOf(element).includes('katex-display')) element.properties.tabIndex = 0;
    });
  };
}

// A paragraph holding nothing but one "$$…$$" formula shows it as a display.
function remarkLoneDoubleDollar() {
  return (tree: MdastRoot, file: VFile) => {
    const source = String(file.value);
    const visit = (parent: { children: RootContent[] }) => {
      parent.children.forEach((child, index) => {
        if (child.type === 'paragraph') {
          const display = loneDisplay(child, source);
          if (display) parent.children[index] = display;
          return;
        }
        if ('children' in child && child.type !== 'table') visit(child as { children: RootContent[] });
      });
    };
    visit(tree);
  };
}

function loneDisplay(paragraph: Paragraph, source: string): RootContent | null {
  if (paragraph.children.length !== 1) return null;
  const only = paragraph.children[0];
  if (only.type !== 'inlineMath') return null;
  const start = only.position?.start.offset;
  if (start === undefined || !/^\$\$(?!\$)/.test(source.slice(start))) return null;
  // Built the way the math parser builds a "$$" block.
  const code: Element = {
    type: 'element',
    tagName: 'code',
    properties: { className: ['language-math', 'math-display'] },
    children: [{ type: 'text', value: only.value }],
  };
  return { type: 'math', value: only.value, position: paragraph.position, data: { hName: 'pre', hChildren: [code] } };
}

const urlTransform: UrlTransform = (url, key, node) => {
  if (node.tagName === 'img') return key === 'src' ? webAddress(url) : null;
  if (node.tagName === 'a' && key === 'href') return linkAddress(url);
  return null;
};

const REMARK_PLUGINS: Options['remarkPlugins'] = [remarkGfm, remarkMath, remarkLoneDoubleDollar];
const REHYPE_PLUGINS: Options['rehypePlugins'] = [
  rehypeLongMathAsCode,
  [rehypeKatex, KATEX_OPTIONS],
  rehypeFocusableDisplays,
];

// Opens a web address: through the desktop's own link opening inside the
// application's shell, in a new browser tab elsewhere.
type OpenLink = (url: string) => void;

const OpenLinkContext = createContext<OpenLink>(() => {});
// True inside a link, where an image's "Open image" cannot be a second link.
const InLinkContext = createContext(false);

function followHandler(open: OpenLink, url: string) {
  return (event: MouseEvent<HTMLAnchorElement>) => {
    if (event.type === 'auxclick' && event.button !== 1) return;
    event.preventDefault();
    open(url);
  };
}

function WebLink({ href, children, className }: { href: string; children: ReactNode; className?: string }) {
  const open = useContext(OpenLinkContext);
  const follow = followHandler(open, href);
  return (
    <a href={href} className={className} target="_blank" rel="noopener noreferrer" onClick={follow} onAuxClick={follow}>
      {children}
    </a>
  );
}

const components: Components = {
  a({ href, children }) {
    if (!href) return <>{children}</>;
    const link = href.startsWith('#') ? <a href={href}>{children}</a> : <WebLink href={href}>{children}</WebLink>;
    return <InLinkContext.Provider value={true}>{link}</InLinkContext.Provider>;
  },
  img: function Image({ src, alt }) {
    const inLink = useContext(InLinkContext);
    return (
      <span className="md-image">
        <span className="md-image-alt">{alt || IMAGE_WORD}</span>
        {src && !inLink ? (
          <>
            {' '}
            <WebLink href={src} className="md-image-open">
              {OPEN_IMAGE_WORDS}
            </WebLink>
          </>
        ) : null}
      </span>
    );
  },
  table({ children }) {
    return (
      <div className="md-table" role="region" aria-label={TABLE_LABEL} tabIndex={0}>
        <table>{children}</table>
      </div>
    );
  },
  pre({ children }) {
    return <pre tabIndex={0}>{children}</pre>;
  },
};

export interface MarkdownMathProps {
  text: string;
  className?: string;
}

export function MarkdownMath({ text, className }: MarkdownMathProps) {
  // Footnote and anchor ids stay unique when several answers share a page.
  const id = useId().replace(/:/g, '');
  const remarkRehypeOptions = useMemo(() => ({ clobberPrefix: `md${id}-` }), [id]);
  const source = useMemo(() => rewriteBracketMath(text), [text]);
  const [failure, setFailure] = useState<string | null>(null);

  const open = useCallback<OpenLink>((url) => {
    if (!inShell()) {
      window.open(url, '_blank', 'noopener,noreferrer');
      return;
    }
    setFailure(null);
    invokeCommand('open_external_link', { url }).catch((error: unknown) => setFailure(errorText(error)));
  }, []);

  return (
    <div className={className ? `md-math ${className}` : 'md-math'}>
      <OpenLinkContext.Provider value={open}>
        <Markdown
          remarkPlugins={REMARK_PLUGINS}
          rehypePlugins={REHYPE_PLUGINS}
          remarkRehypeOptions={remarkRehypeOptions}
          urlTransform={urlTransform}
          components={components}
        >
          {source}
        </Markdown>
      </OpenLinkContext.Provider>
      {failure !== null ? (
        <p className="md-link-failure" role="alert">
          {failure}
        </p>
      ) : null}
    </div>
  );
}

export default MarkdownMath;
