// Commands on the document as a whole: its title, its map style and its AI data.

import type { CommandContext } from './command-context';
import { success, textError } from './command-context';
import { AI_DATA_MESSAGE, checkTheme } from './command-checks';
import type { CommandOf, CommandOutcome } from './command-types';
import { fail } from './command-types';
import { AI_EXTENSION } from './extension-keys';
import { cloneJson, isJsonData } from './json-data';
import { copyTheme } from './kernel-state';

/** Applies `document.rename`: replaces the document's title. */
export function renameDocument(ctx: CommandContext, command: CommandOf<'document.rename'>): CommandOutcome {
  const error = textError(command.title, 'title');
  if (error) return error;
  ctx.tx.set(ctx.state, 'title', command.title);
  return success([]);
}

/** Applies `document.setTheme`: sets or removes the document's map style. */
export function setTheme(ctx: CommandContext, command: CommandOf<'document.setTheme'>): CommandOutcome {
  if (command.theme === null) {
    ctx.tx.set(ctx.state, 'theme', undefined);
    return success([]);
  }
  const checked = checkTheme(command.theme);
  if (!checked.ok) return fail('COMMAND_REJECTED', checked.message);
  ctx.tx.set(ctx.state, 'theme', copyTheme(checked.value));
  return success([]);
}

/** Applies `document.setAIData`: sets or removes the AI data of the document. */
export function setDocumentAIData(ctx: CommandContext, command: CommandOf<'document.setAIData'>): CommandOutcome {
  if (command.data !== null && !isJsonData(command.data)) return fail('COMMAND_REJECTED', AI_DATA_MESSAGE);
  ctx.setDocumentExtension(AI_EXTENSION, command.data === null ? undefined : cloneJson(command.data));
  return success([]);
}
