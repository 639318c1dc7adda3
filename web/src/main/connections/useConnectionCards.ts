import { useApp } from "../../runtime/AppProvider";
import { ipc } from "../../runtime/ipc";
import { logError } from "../../runtime/log";
import type { Capability, StoredConnection } from "../../runtime/records";
import { isFirstForCapability } from "./connectionRules";

/** What a connection's card does by itself, without opening it: move in the list, and be made a default. */
export function useConnectionCards() {
  const { state, refreshData } = useApp();
  const { connections } = state;

  const reorderByOffset = async (id: string, offset: -1 | 1) => {
    const order = connections.map((connection) => connection.connection_id);
    const index = order.indexOf(id);
    const target = index + offset;
    if (index < 0 || target < 0 || target >= order.length) return;
    const moved = order[index] as string;
    order[index] = order[target] as string;
    order[target] = moved;
    await ipc.reorderConnections(order);
    await refreshData();
  };

  const onCardDefaultToggle = async (connection: StoredConnection, capability: Capability) => {
    const wasDefault = connection.default_for.includes(capability);
    if (wasDefault && isFirstForCapability(connections, connection.connection_id, capability)) return;
    try {
      await ipc.setRoutingDefault(capability, wasDefault ? null : connection.connection_id);
      await refreshData();
    } catch (error) {
      logError("Failed to update default", error);
    }
  };

  return { reorderByOffset, onCardDefaultToggle };
}
