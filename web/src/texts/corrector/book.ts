// Words of the book screen (English base, European Portuguese).

export const english = {};

export const portuguese: Partial<typeof english> = {};
