// The line under a form that says why the service refused it.
export function RefusalNote({ text }: { text: string | null }) {
  return text ? (
    <p className="cx-account-refusal" role="alert">
      {text}
    </p>
  ) : null;
}
