// The names of the variant families, which the content's `parecido` uses.
export const VARIANT_FAMILY_IDS = ['equacao-do-primeiro-grau'] as const;
export type VariantFamilyId = (typeof VARIANT_FAMILY_IDS)[number];
