// Which page an address shows. The same index.html serves every window; its query decides.

import { SETTINGS_SECTIONS, type SettingsSection } from '../host/index';

/** The page an address shows, with what it names. */
export type PageRoute =
  | { kind: 'settings'; section: SettingsSection }
  | { kind: 'presenter'; documentId: string }
  | { kind: 'audience'; publicationId: string }
  | { kind: 'remote'; publicationId: string; token: string }
  | { kind: 'application'; documentId: string | null };

/** The settings section named by an address; anything unknown opens the general section. */
export function settingsSectionFrom(value: string | null | undefined): SettingsSection {
  const trimmed = (value ?? '').trim();
  return (SETTINGS_SECTIONS as readonly string[]).includes(trimmed) ? (trimmed as SettingsSection) : 'general';
}

/** The page the query of an address shows; the application page when it names no other. */
export function routeFromSearch(search: string): PageRoute {
  const query = new URLSearchParams(search);
  if (query.get('window') === 'settings') return { kind: 'settings', section: settingsSectionFrom(query.get('section')) };
  const stage = query.get('stage');
  const documentId = query.get('doc');
  const publicationId = query.get('publication');
  if (stage === 'presenter' && documentId) return { kind: 'presenter', documentId };
  if (stage === 'audience' && publicationId) return { kind: 'audience', publicationId };
  const token = query.get('token');
  if (stage === 'remote' && publicationId && token) return { kind: 'remote', publicationId, token };
  return { kind: 'application', documentId: documentId && documentId.length > 0 ? documentId : null };
}
