import { describe, expect, it } from 'vitest';
import { NoderaError } from '../model/index';
import { classifyWriteFailure } from './write-failure';

const quotaDom = { name: 'QuotaExceededError', message: 'The operation failed', code: 0 };

describe('classifyWriteFailure', () => {
  it.each<[string, unknown, string]>([
    ['code QUOTA_EXCEEDED', new NoderaError('QUOTA_EXCEEDED', '超过上限'), 'quota'],
    ['quota error as details', new NoderaError('STORAGE_WRITE_FAILED', 'append failed', quotaDom), 'quota'],
    ['quota error as cause', new Error('write failed', { cause: { name: 'NS_ERROR_DOM_QUOTA_REACHED' } }), 'quota'],
    ['legacy numeric code 22', { name: 'Error', code: 22, message: 'x' }, 'quota'],
    ['message mentions quota', new Error('The QUOTA has been exceeded.'), 'quota'],
    ['the error itself', quotaDom, 'quota'],
    ['coded, integrity', new NoderaError('STORAGE_WRITE_FAILED', 'Integrity check failed'), 'corruption'],
    ['coded, InvalidState', new NoderaError('STORAGE_WRITE_FAILED', 'invalidstate: db closed'), 'corruption'],
    ['coded, 损坏', new NoderaError('STORAGE_WRITE_FAILED', '本机记录损坏'), 'corruption'],
    ['coded, checksum is not a hint for coded errors', new NoderaError('STORAGE_WRITE_FAILED', 'Checksum mismatch'), 'other'],
    ['plain, checksum', new Error('Checksum mismatch'), 'corruption'],
    ['plain, VersionError', new Error('VersionError while opening'), 'corruption'],
    ['plain, corrupt', 'database is corrupt', 'corruption'],
    ['coded, VersionError is not a hint for coded errors', new NoderaError('STORAGE_WRITE_FAILED', 'VersionError'), 'other'],
    ['anything else', new Error('disk I/O error'), 'other'],
    ['not an error at all', null, 'other'],
  ])('%s', (_name, error, kind) => {
    expect(classifyWriteFailure(error)).toBe(kind);
  });
});
