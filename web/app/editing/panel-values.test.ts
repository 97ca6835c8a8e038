import { describe, expect, it } from 'vitest';
import { documentOf } from '../../test-fixtures/editing-documents';
import { LINK_REFUSED, withLink } from './link-controls';
import { themeWithBackground } from './map-style-panel';
import { restyle } from './style-controls';

const SHEET = documentOf('r: a b').sheets[0]!;
const STYLED = { ...SHEET, nodes: SHEET.nodes.map((n) => (n.id === 'a' ? { ...n, style: { color: '#112233' } } : n)) };

describe('values typed into the panels go through the model rules before any command', () => {
  it.each<[string, string | undefined, unknown]>([
    ['a six-digit colour is set on every selected topic', '#ff0000', [{ id: 'a', style: { color: '#112233', backgroundColor: '#ff0000' } }, { id: 'b', style: { backgroundColor: '#ff0000' } }]],
    ['short and alpha forms are the model’s too', '#abc', [{ id: 'a', style: { color: '#112233', backgroundColor: '#abc' } }, { id: 'b', style: { backgroundColor: '#abc' } }]],
    ['a reset removes the field, and an emptied style goes', undefined, [{ id: 'a', style: { color: '#112233' } }, { id: 'b', style: null }]],
  ])('%s', (_name, value, styles) => {
    expect(restyle(STYLED, ['a', 'b'], 'backgroundColor', value)).toEqual({ ok: true, styles });
  });

  it.each(['#12', '#abcd', 'red', '#ff00001', ''])('refuses the colour %j with the model’s message', (value) => {
    expect(restyle(STYLED, ['a', 'b'], 'backgroundColor', value)).toEqual({ ok: false, message: 'backgroundColor 必须是 #RGB、#RRGGBB 或 #RRGGBBAA' });
  });

  it.each<[string, string, unknown]>([
    ['a bare host gets https', 'example.com/docs', { ok: true, links: [{ href: 'https://example.com/docs' }] }],
    ['mail addresses are kept', 'mailto:team@example.com', { ok: true, links: [{ href: 'mailto:team@example.com' }] }],
    ['a script address is refused', 'javascript:alert(1)', { ok: false, message: LINK_REFUSED }],
    ['a file address is refused', 'file:///etc/passwd', { ok: false, message: LINK_REFUSED }],
  ])('links: %s', (_name, href, expected) => {
    expect(withLink([], 0, href, '')).toEqual(expected);
  });

  it('replaces a link in place with its label', () => {
    const links = [{ href: 'https://a.example/' }, { href: 'https://b.example/' }];
    expect(withLink(links, 1, 'https://c.example/', ' 丙 ')).toEqual({ ok: true, links: [links[0], { href: 'https://c.example/', label: '丙' }] });
  });

  it('changes the map background keeping the theme, and refuses a colour outside the theme rule', () => {
    const theme = { id: 'lecture', tokens: { 'node.surface': '#ffffff' } };
    expect(themeWithBackground(theme, '#102030')).toEqual({ ok: true, theme: { id: 'lecture', tokens: { 'node.surface': '#ffffff', 'canvas.background': '#102030' } } });
    expect(themeWithBackground(null, '#102030')).toEqual({ ok: true, theme: { id: 'custom', tokens: { 'canvas.background': '#102030' } } });
    expect(themeWithBackground(theme, '#abc').ok).toBe(false);
  });
});
