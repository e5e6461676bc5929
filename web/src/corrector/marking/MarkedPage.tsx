// The marked page: heading, strip, exercise list and every line with its mark.
import type { ReactNode } from 'react';
import type { Marking } from './record';

export interface MarkedPageProps {
  notebookId: string;
  marking: Marking;
  // While the marks are revealed: how many lines (over all exercises, in
  // order) are shown so far. Null shows the whole page.
  revealed: number | null;
  // The photograph with its pins, drawn by the page host for a photographed page.
  photo?: ReactNode;
  // The page menu, drawn by the page host.
  menu?: ReactNode;
}

export function MarkedPage({ marking }: MarkedPageProps) {
  return <section className="cx-marked" data-lines={marking.exercises.length} />;
}
