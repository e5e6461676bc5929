// Words of the asides of a chapter (English base, European Portuguese).

export const english = {
  kinds: {
    nota: 'Note',
    analise: 'Analysis',
    'como-fazer': 'How to do it',
    'pergunta-e-resposta': 'Question',
    fonte: 'Source',
    investiga: 'Investigate',
  } as Record<string, string>,
  inKelvra: 'In Kelvra, about this',
};

export const portuguese: Partial<typeof english> = {
  kinds: {
    nota: 'Nota',
    analise: 'Análise',
    'como-fazer': 'Como fazer',
    'pergunta-e-resposta': 'Pergunta',
    fonte: 'Fonte',
    investiga: 'Investiga',
  },
  inKelvra: 'Na Kelvra, sobre isto',
};
