// Two small pictures used by the sample documents, with their content hashes.

/** A sample picture: its asset id (the content hash), file name, size and data address. */
export interface SamplePicture {
  id: string;
  name: string;
  sizeBytes: number;
  dataUrl: string;
}

/** The pictures the samples show. */
export const SAMPLE_PICTURES: readonly SamplePicture[] = [
  {
    id: 'sha256:8d93dc5f15a222c8545ff13d3e7f277fcfdeb3d316198e9def8f5fff6752007f',
    name: '山丘.png',
    sizeBytes: 273,
    dataUrl:
      'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAEAAAABACAIAAAAlC+aJAAAA2ElEQVR42u3Xuw3CQBBF0VcjOQ2Qu0IS2nAHWwKBJYTwer8wnhFXmgLuifatHmsKfQIAAAAAAAAAAEjpfttfDEA2vZ0h5/VVA4Df15cNAAAAAPC/AB4ythBrlA8NAABBAZflmr0AgKP0YYa81fca5LC+yyCH6V0Gua1vNHgHVA1yXl81yH992aAQ9QWDxt4/+/ojg4bfcPv6bKpmdoh9/T5Vk1vKvv4jVfN70L7+PVVf2bT29a9UzQ/as+q308wOOTe9DigzPNQ3AZwfAAAAAAAAAAAAgMD3BMuCz0bgd3jxAAAAAElFTkSuQmCC',
  },
  {
    id: 'sha256:01c9c191dcd3e9e215cfcc3480d7917fa92ca3ef093a24b54305d4b50cc33b76',
    name: '网格.png',
    sizeBytes: 165,
    dataUrl:
      'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAEAAAABACAIAAAAlC+aJAAAAbElEQVR42u3XoQ0AIAxFQTZjAzZiXwyGCVigqBoIlyArOPXyS+0tfGPN8N12XwAAAAAAUoBXPnq6BwAAAADIAZQYAAAAwB5QYgAAAAB7QIkBAAAA7AElBgAAALAHlBgAAADAHlBiAAAAgG8AG7s1icPmIPuoAAAAAElFTkSuQmCC',
  },
];

/** The data address of a sample picture by asset id, or undefined for any other asset. */
export function samplePictureUrl(assetId: string): string | undefined {
  return SAMPLE_PICTURES.find((p) => p.id === assetId)?.dataUrl;
}
