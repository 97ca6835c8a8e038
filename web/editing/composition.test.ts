import { describe, expect, it } from 'vitest';
import { IDLE, stepComposition, structureCommandAllowed } from './composition';

describe('composition', () => {
  it('starts title editing from a selected topic and commits the final text', () => {
    const start = stepComposition(IDLE, { type: 'compositionstart', view: 'outline', nodeId: 'n1' }, false);
    expect(start.startEditing).toBe(true);
    expect(structureCommandAllowed(start.state, { keyCode: 13 })).toBe(false);
    const update = stepComposition(start.state, { type: 'compositionupdate', text: 'zhong' }, true);
    expect(update.state).toEqual({ phase: 'composing', view: 'outline', nodeId: 'n1', text: 'zhong' });
    expect(stepComposition(update.state, { type: 'compositionend', text: '中' }, true)).toEqual({
      state: IDLE,
      commitText: '中',
      nodeId: 'n1',
    });
    expect(stepComposition(update.state, { type: 'compositionend' }, true).commitText).toBe('zhong');
  });

  it('does not restart editing, ignores updates and ends while idle', () => {
    expect(stepComposition(IDLE, { type: 'compositionstart', view: 'mindmap', nodeId: 'n' }, true).startEditing).toBeUndefined();
    expect(stepComposition(IDLE, { type: 'compositionupdate', text: 'x' }, true)).toEqual({ state: IDLE });
    expect(stepComposition(IDLE, { type: 'compositionend', text: 'x' }, true)).toEqual({ state: IDLE });
  });

  it('refuses structure commands for composing events even while idle', () => {
    expect(structureCommandAllowed(IDLE, { keyCode: 229 })).toBe(false);
    expect(structureCommandAllowed(IDLE, { isComposing: true })).toBe(false);
    expect(structureCommandAllowed(IDLE, { keyCode: 9 })).toBe(true);
  });
});
