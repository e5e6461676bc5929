// One page's screens: loading it, reading a photograph, revealing and showing
// the marks, the unread reasons, the page menu and deletion.
export interface PageHostProps {
  notebookId: string;
}

export function PageHost(_props: PageHostProps) {
  return <section className="cx-page-host" />;
}
