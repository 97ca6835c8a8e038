// A browser-database connection opened on first use and shared by every later call. When another
// context upgrades or deletes the database, the connection closes itself so as not to block it,
// and the next call opens a new one.

import { storageFailure } from './storage-error';

/** How to open one database and what to say when that fails. */
export interface ConnectionOptions {
  name: string;
  version: number;
  /** Brings an older (or new) database to `version`. */
  upgrade(db: IDBDatabase, transaction: IDBTransaction): void;
  /** When set, the database is never created or upgraded, and this is the refusal. */
  readOnlyRefusal?: string;
  messages: { missing: string; openFailed: string; blocked: string };
}

function openDatabase(options: ConnectionOptions): Promise<IDBDatabase> {
  const factory = (globalThis as { indexedDB?: IDBFactory }).indexedDB;
  if (!factory) return Promise.reject(storageFailure(options.messages.missing));
  const { readOnlyRefusal } = options;
  return new Promise((resolve, reject) => {
    let settled = false;
    const fail = (message: string, details?: unknown) => {
      if (settled) return;
      settled = true;
      reject(storageFailure(message, details));
    };
    let request: IDBOpenDBRequest;
    try {
      // A read-only open takes whatever version exists, so that it never triggers an upgrade.
      request = readOnlyRefusal === undefined ? factory.open(options.name, options.version) : factory.open(options.name);
    } catch (error) {
      fail(options.messages.openFailed, error instanceof Error ? error.message : undefined);
      return;
    }
    request.onupgradeneeded = () => {
      const transaction = request.transaction!;
      if (readOnlyRefusal !== undefined) {
        fail(readOnlyRefusal);
        transaction.abort();
        return;
      }
      options.upgrade(request.result, transaction);
    };
    request.onblocked = () => fail(options.messages.blocked);
    request.onsuccess = () => {
      const db = request.result;
      // A connection that arrives after the caller was told the open failed is closed at once.
      if (settled) {
        db.close();
        return;
      }
      if (readOnlyRefusal !== undefined && db.version < options.version) {
        db.close();
        fail(readOnlyRefusal);
        return;
      }
      settled = true;
      resolve(db);
    };
    request.onerror = () => fail(options.messages.openFailed, request.error?.message);
  });
}

/** One lazily opened connection, shared by the calls of a store. */
export class SharedConnection {
  private current: Promise<IDBDatabase> | undefined;

  constructor(private readonly options: ConnectionOptions) {}

  /** The open connection, opening it when there is none. */
  get(): Promise<IDBDatabase> {
    if (this.current) return this.current;
    const opening: Promise<IDBDatabase> = openDatabase(this.options).then((db) => {
      const forget = () => {
        if (this.current === opening) this.current = undefined;
      };
      db.onversionchange = () => {
        db.close();
        forget();
      };
      db.onclose = forget;
      return db;
    });
    opening.catch(() => {
      if (this.current === opening) this.current = undefined;
    });
    this.current = opening;
    return opening;
  }

  /** Closes the connection; the next `get` opens a new one. */
  close(): void {
    const current = this.current;
    this.current = undefined;
    current?.then(
      (db) => db.close(),
      () => undefined,
    );
  }
}
