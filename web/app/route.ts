// Which page an address shows. The same index.html serves every window; its query decides.

export type SettingsSectionName = 'general' | 'shortcuts' | 'account' | 'storage' | 'updates';

export type PageRoute =
  | { kind: 'settings'; section: SettingsSectionName }
  | { kind: 'presenter'; documentId: string }
  | { kind: 'audience'; publicationId: string }
  | { kind: 'remote'; publicationId: string; token: string }
  | { kind: 'application'; documentId: string | null };

const SECTIONS: readonly SettingsSectionName[] = ['general', 'shortcuts', 'account', 'storage', 'updates'];

export function settingsSectionFrom(value: string | null | undefined): SettingsSectionName {
  const trimmed = (value ?? '').trim();
  return (SECTIONS as readonly string[]).includes(trimmed) ? (trimmed as SettingsSectionName) : 'general';
}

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
