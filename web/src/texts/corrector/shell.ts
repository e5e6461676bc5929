// Words of the corrector's shell screens (English base, European Portuguese).
export const english = {};

export const portuguese: Partial<typeof english> = {};
