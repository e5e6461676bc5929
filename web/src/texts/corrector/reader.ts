// Words of the reader, its panels and its voice (English base, European Portuguese).

export const english = {};

export const portuguese: Partial<typeof english> = {};
