// Words of the corrector's pages screens (English base, European Portuguese).
export const english = {
  images: {
    leftOut: 'This page came from a copy without the photographs.',
    viewerHint: (phone: boolean): string =>
      phone ? 'Spread two fingers to look closer. Tap twice to go back.' : 'Double-click to look closer, and again to go back.',
    closeViewer: 'Close the photograph',
    photograph: 'The photograph of your page',
    openViewer: 'See the whole photograph',
  },
};

export const portuguese: Partial<typeof english> = {
  images: {
    leftOut: 'Esta página veio de uma cópia sem as fotografias.',
    viewerHint: (phone: boolean): string =>
      phone
        ? 'Afasta dois dedos para ver mais de perto. Toca duas vezes para voltar.'
        : 'Faz duplo clique para ver mais de perto, e outra vez para voltar.',
    closeViewer: 'Fechar a fotografia',
    photograph: 'A fotografia da tua página',
    openViewer: 'Ver a fotografia inteira',
  },
};
