// Words of the asides of a chapter (English base, European Portuguese).

export const english = {};

export const portuguese: Partial<typeof english> = {};
