// The earlier versions of a proof, each with the check made of it.
export function ProofVersions() {
  return null;
}
