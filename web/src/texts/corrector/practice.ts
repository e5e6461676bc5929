// Words of the corrector's practice screens (English base, European Portuguese).
export const english = {};

export const portuguese: Partial<typeof english> = {};
