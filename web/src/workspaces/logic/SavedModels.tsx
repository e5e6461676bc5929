// The saved models of the notebook, page by page.
export function SavedModels() {
  return null;
}
