// Element and attribute lookups of the importers: names compare without regard to letter case or
// namespace prefix, so "xhtml:Body" is found as "body".

import type { XmlElement } from './parse-xml';

/** The lower-case name without its namespace prefix. */
export function localName(name: string): string {
  const colon = name.lastIndexOf(':');
  return (colon < 0 ? name : name.slice(colon + 1)).toLowerCase();
}

/** The child elements whose local name is `local` (lower case), in order. */
export function childrenNamed(element: XmlElement, local: string): XmlElement[] {
  return element.children.filter((child) => localName(child.name) === local);
}

/** The first child element whose local name is `local` (lower case). */
export function firstChildNamed(element: XmlElement, local: string): XmlElement | undefined {
  return element.children.find((child) => localName(child.name) === local);
}

/** The value of the first attribute whose local name is `local` (lower case). */
export function attributeNamed(element: XmlElement, local: string): string | undefined {
  for (const name in element.attrs) {
    if (localName(name) === local) return element.attrs[name];
  }
  return undefined;
}
