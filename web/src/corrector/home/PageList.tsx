export function PageList() {
  return <section className="cx-screen" />;
}
