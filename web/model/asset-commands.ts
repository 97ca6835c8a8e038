// Attaching files to topics. Assets are content-addressed: one entry per distinct file.

import type { CommandContext } from './command-context';
import { success } from './command-context';
import { checkAsset } from './command-checks';
import type { CommandOf, CommandOutcome } from './command-types';
import { fail, isFailure } from './command-types';
import { copyAsset } from './kernel-state';

/** Applies `asset.attach`: attaches a file to a topic, adding the asset record once. */
export function attachAsset(ctx: CommandContext, command: CommandOf<'asset.attach'>): CommandOutcome {
  const found = ctx.node(command.sheetId, command.nodeId);
  if (isFailure(found)) return found;
  const checked = checkAsset(command.asset);
  if (!checked.ok) return fail('COMMAND_REJECTED', checked.message);
  const asset = checked.value;
  const existing = ctx.state.assets.find((a) => a.id === asset.id);
  if (existing && (existing.sha256 !== asset.sha256 || existing.path !== asset.path)) {
    return fail('COMMAND_REJECTED', '同一资源 ID 的内容摘要不一致');
  }
  if (!existing) ctx.tx.set(ctx.state, 'assets', [...ctx.state.assets, copyAsset(asset)]);
  const { node } = found;
  const assetIds = node.assetIds ?? [];
  if (!assetIds.includes(asset.id)) ctx.updateNode(node, { assetIds: [...assetIds, asset.id] });
  return success([node.id], node.id);
}

/** Applies `asset.detach`: removes a file from a topic. */
export function detachAsset(ctx: CommandContext, command: CommandOf<'asset.detach'>): CommandOutcome {
  const found = ctx.node(command.sheetId, command.nodeId);
  if (isFailure(found)) return found;
  const { node } = found;
  if (!node.assetIds?.includes(command.assetId)) return fail('COMMAND_REJECTED', '节点没有这个附件');
  const remaining = node.assetIds.filter((id) => id !== command.assetId);
  ctx.updateNode(node, { assetIds: remaining.length > 0 ? remaining : undefined });
  let stillUsed = false;
  for (const other of ctx.state.sheets.values()) {
    for (const n of other.nodes.values()) {
      if (n.assetIds?.includes(command.assetId)) {
        stillUsed = true;
        break;
      }
    }
    if (stillUsed) break;
  }
  if (!stillUsed) {
    ctx.tx.set(
      ctx.state,
      'assets',
      ctx.state.assets.filter((a) => a.id !== command.assetId),
    );
  }
  return success([node.id], node.id);
}
