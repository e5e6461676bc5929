// Words of the figure drawings (English base, European Portuguese).

export const english = {
  balance: (left: string, right: string) => `A balance with ${left} on the left pan and ${right} on the right pan.`,
  object: (name: string) => `Object ${name}`,
  image: (name: string) => `Image ${name}`,
  column: (value: string) => `Column ${value}`,
};

export const portuguese: Partial<typeof english> = {
  balance: (left, right) => `Uma balança com ${left} no prato da esquerda e ${right} no prato da direita.`,
  object: (name) => `Objeto ${name}`,
  image: (name) => `Imagem ${name}`,
  column: (value) => `Coluna ${value}`,
};
