// Page images read from the store in pieces and shown from a local address.
export interface PageImage {
  // A local address for an <img>; null while reading, after a failure, or
  // when the type is not one a page may show.
  url: string | null;
  // The image was left out of the copy the page came from.
  leftOut: boolean;
  failed: boolean;
}

export function usePageImage(_notebookId: string, _assetId: string | null, _mime?: string, _leftOut?: boolean): PageImage {
  return { url: null, leftOut: false, failed: false };
}
