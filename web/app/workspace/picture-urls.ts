// The addresses the map draws pictures from. Stored pictures are read once from the attachment
// store and shown through object URLs; the map asks synchronously, so a picture not yet read is
// drawn as its name and filled in when its bytes arrive. URLs of pictures the map no longer shows
// are released, and all of them when the document closes.

import type { StoredAttachment } from '../../persistence/index';

/** What the picture addresses need of the attachment store. */
export interface PictureSource {
  read(id: string): Promise<StoredAttachment | undefined>;
  /** Told of attachments written or removed by other windows; answers the unsubscribe. */
  subscribe(listener: (id: string) => void): () => void;
}

/** Object URLs of stored pictures for one open document, read on demand and released when unused. */
export class PictureUrls {
  private readonly urls = new Map<string, string>();
  /** Reads in flight, and ids found missing (another window may store them later). */
  private readonly pending = new Set<string>();
  private readonly missing = new Set<string>();
  private readonly unsubscribe: () => void;
  private disposed = false;

  /**
   * @param fixed addresses that need no store (the built-in examples' pictures)
   * @param onReady told when a picture's address becomes available or changes
   */
  constructor(
    private readonly source: PictureSource,
    private readonly fixed: (id: string) => string | undefined,
    private readonly onReady: (id: string, url: string) => void,
  ) {
    this.unsubscribe = source.subscribe((id) => {
      if (this.missing.delete(id) || this.urls.has(id)) this.load(id, true);
    });
  }

  /** The address to draw now, or undefined while the bytes are being read (or are not stored). */
  readonly url = (id: string): string | undefined => {
    const fixed = this.fixed(id);
    if (fixed !== undefined) return fixed;
    const url = this.urls.get(id);
    if (url === undefined && !this.missing.has(id)) this.load(id, false);
    return url;
  };

  /** Releases the addresses of pictures not in `shown`. */
  releaseExcept(shown: ReadonlySet<string>): void {
    for (const [id, url] of this.urls) {
      if (shown.has(id)) continue;
      URL.revokeObjectURL(url);
      this.urls.delete(id);
    }
    for (const id of this.missing) if (!shown.has(id)) this.missing.delete(id);
  }

  /** Releases every address and stops following the store. */
  dispose(): void {
    this.disposed = true;
    this.unsubscribe();
    for (const url of this.urls.values()) URL.revokeObjectURL(url);
    this.urls.clear();
  }

  private load(id: string, again: boolean): void {
    if (this.pending.has(id) && !again) return;
    this.pending.add(id);
    this.source.read(id).then(
      (stored) => {
        this.pending.delete(id);
        if (this.disposed) return;
        const old = this.urls.get(id);
        if (!stored) {
          if (old !== undefined) URL.revokeObjectURL(old);
          this.urls.delete(id);
          this.missing.add(id);
          return;
        }
        const url = URL.createObjectURL(new Blob([stored.bytes as Uint8Array<ArrayBuffer>], { type: stored.mimeType }));
        if (old !== undefined) URL.revokeObjectURL(old);
        this.urls.set(id, url);
        this.onReady(id, url);
      },
      () => {
        // A failed read is tried again the next time the picture is drawn.
        this.pending.delete(id);
      },
    );
  }
}
