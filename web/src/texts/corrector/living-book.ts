// Words of what the product adds to a book: requests, reaches, notes, ribbons, try-it-first (English base, European Portuguese).

export const english = {};

export const portuguese: Partial<typeof english> = {};
