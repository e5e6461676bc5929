// Words of the corrector's pages screens (English base, European Portuguese).
export const english = {};

export const portuguese: Partial<typeof english> = {};
