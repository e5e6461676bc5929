// A line field the page draws itself: the line typeset, with the page's own
// caret. A screen reader takes a text field's value from all the text inside
// it, and a typeset formula holds its text twice (its MathML and its drawn
// glyphs), so the drawing stands beside the element with the role, which
// holds the line's text alone and lies over the drawing to take the focus
// and the pointer: one value, on one line.
import type { HTMLAttributes, ReactNode, Ref } from 'react';
import './drawn-field.css';

export interface DrawnFieldProps extends Omit<HTMLAttributes<HTMLSpanElement>, 'children'> {
  // The line's text, the field's value.
  value: string;
  // The line as shown.
  drawn: ReactNode;
  boxClassName?: string;
  fieldRef?: Ref<HTMLSpanElement>;
}

export function DrawnField({ value, drawn, boxClassName = '', fieldRef, className = '', ...field }: DrawnFieldProps) {
  return (
    <span className={`cx-drawn-field ${boxClassName}`.trim()}>
      <span className="cx-drawn-field-shown" aria-hidden="true">
        {drawn}
      </span>
      <span ref={fieldRef} role="textbox" aria-multiline="false" tabIndex={0} {...field} className={`cx-drawn-field-value ${className}`.trim()}>
        {value !== '' && <span contentEditable={false}>{value}</span>}
      </span>
    </span>
  );
}
