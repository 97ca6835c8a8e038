// The titles a document starts with before the user names anything.

/** The title of a document nobody has named yet; the root topic's first title replaces it. */
export const UNTITLED_DOCUMENT = '未命名文档';

/** The title of the first sheet of a new document. */
export const FIRST_SHEET_TITLE = '图页 1';
