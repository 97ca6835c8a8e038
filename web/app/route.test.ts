import { describe, expect, it } from 'vitest';
import { routeFromSearch } from './route';

describe('routeFromSearch', () => {
  it.each([
    ['', { kind: 'application', documentId: null }],
    ['?doc=sample-overview', { kind: 'application', documentId: 'sample-overview' }],
    ['?doc=', { kind: 'application', documentId: null }],
    ['?window=settings', { kind: 'settings', section: 'general' }],
    ['?window=settings&section=storage', { kind: 'settings', section: 'storage' }],
    ['?window=settings&section=Storage', { kind: 'settings', section: 'general' }],
    ['?window=settings&section=%20updates%20', { kind: 'settings', section: 'updates' }],
    ['?stage=presenter&doc=d1', { kind: 'presenter', documentId: 'd1' }],
    ['?stage=presenter', { kind: 'application', documentId: null }],
    ['?stage=audience&publication=p1', { kind: 'audience', publicationId: 'p1' }],
    ['?stage=remote&publication=p1&token=t', { kind: 'remote', publicationId: 'p1', token: 't' }],
    ['?stage=remote&publication=p1', { kind: 'application', documentId: null }],
  ])('%s', (search, route) => {
    expect(routeFromSearch(search)).toEqual(route);
  });
});
