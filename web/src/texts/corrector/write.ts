// Words of the corrector's write screens (English base, European Portuguese).
export const english = {};

export const portuguese: Partial<typeof english> = {};
