// Words of the reader's page lines (English base, European Portuguese).

export const english = {};

export const portuguese: Partial<typeof english> = {};
