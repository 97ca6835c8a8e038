// Which close announcements the page takes: each handshake's epoch is a decimal string, and only
// one newer than every epoch seen before starts a flush (a re-sent announcement does not).

const EPOCH = /^[1-9][0-9]{0,19}$/;

/** The announced epoch as an integer when it is well formed and newer than `last`, else null. */
export function newerCloseEpoch(text: unknown, last: bigint): bigint | null {
  if (typeof text !== 'string' || !EPOCH.test(text)) return null;
  const epoch = BigInt(text);
  return epoch > last ? epoch : null;
}
