// Words of the reading diary (English base, European Portuguese).

export const english = {};

export const portuguese: Partial<typeof english> = {};
