// Remembers the last message ids seen on a broadcast channel, so that a repeated announcement is
// handled once.

/** A bounded memory of message ids; the oldest is forgotten first. */
export class RecentMessageIds {
  private readonly ids = new Set<string>();

  constructor(private readonly capacity: number) {}

  /** Records the id; answers whether it had been seen already. */
  seen(id: string): boolean {
    if (this.ids.has(id)) return true;
    this.ids.add(id);
    if (this.ids.size > this.capacity) {
      const [oldest] = this.ids;
      this.ids.delete(oldest!);
    }
    return false;
  }
}
