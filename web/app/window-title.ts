const PRODUCT_TITLE = '青藤思维图';

/** "<document title> — 青藤思维图", or the product name alone when there is no title. */
export function windowTitle(documentTitle: string | null | undefined): string {
  const trimmed = (documentTitle ?? '').trim();
  return trimmed ? `${trimmed} — ${PRODUCT_TITLE}` : PRODUCT_TITLE;
}
