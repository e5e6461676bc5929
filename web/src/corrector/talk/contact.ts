// Where the team is reached outside the window. Settings of the build: the
// support address shown when a message cannot be sent, and the contact page
// of the product's site.
export const SUPPORT_ADDRESS = 'ajuda@kelvra.app';
export const CONTACT_PAGE = 'https://kelvra.app/contactos';
// The longest message the team takes.
export const MESSAGE_MAX_CHARACTERS = 2000;

// The version of this build, from the project's own version.
export const KELVRA_VERSION: string = __KELVRA_VERSION__;
