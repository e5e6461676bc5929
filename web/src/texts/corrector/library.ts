// Words of the library screen (English base, European Portuguese).

export const english = {};

export const portuguese: Partial<typeof english> = {};
