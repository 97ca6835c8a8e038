// What the commands of the panels around the map do: the side panel's pages (note, topic
// properties, map style), the find bar, the sheets, and the window's print and settings.

import type { CommandRun, SidePanel } from './command-run-context';
import { primaryTopic } from './sheet-view-state';

/** The title a new sheet starts with; the user renames it on its tab. */
export const NEW_SHEET_TITLE = '新图页';

/** Opens a page of the side panel, ending title editing first; the note needs a selected topic. */
export function openPanel(panel: SidePanel): CommandRun {
  return (c) => {
    const topic = c.state.editingNodeId ?? primaryTopic(c.state);
    if (panel === 'note' && topic === null) return false;
    c.commitEditing();
    if (topic !== null && c.state.selection.length === 0) c.select([topic]);
    c.openPanel(panel);
    return true;
  };
}

/** Shows or hides the side panel. */
export const toggleSidebar: CommandRun = (c) => {
  c.togglePanel();
  return true;
};

/** A new sheet after the others, shown at once with its root selected. */
export const createSheet: CommandRun = (c) => {
  c.commitEditing();
  const result = c.session.createSheet(NEW_SHEET_TITLE);
  if (!result.ok) {
    c.say(result.message);
    return true;
  }
  c.say(null);
  c.openSheet(c.session.sheetId);
  c.select([c.session.sheet.rootNodeId]);
  return true;
};
