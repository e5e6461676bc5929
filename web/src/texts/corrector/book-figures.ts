// Words of a book's figures (English base, European Portuguese).

export const english = {};

export const portuguese: Partial<typeof english> = {};
