// The line under a form that says why the service refused it.
// `id` lets the field it is about be described by it.
export function RefusalNote({ text, id }: { text: string | null; id?: string }) {
  return text ? (
    <p className="cx-account-refusal" role="alert" id={id}>
      {text}
    </p>
  ) : null;
}
