// Words of the figure drawings (English base, European Portuguese).

export const english = {};

export const portuguese: Partial<typeof english> = {};
