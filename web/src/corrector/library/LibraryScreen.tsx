// Placeholder until the screen is built.
export default function LibraryScreen() {
  return <div className="cx-screen" />;
}
