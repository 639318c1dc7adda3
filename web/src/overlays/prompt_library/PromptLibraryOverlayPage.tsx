import { useCallback, useEffect, useLayoutEffect, useRef } from "react";
import { useApp } from "../../runtime/AppProvider";
import { events } from "../../runtime/bridge";
import type { OverlayAppearance } from "../../runtime/events";
import { type ActionRequest, ipc } from "../../runtime/ipc";
import { logError } from "../../runtime/log";
import type { ExecutionMode } from "../../runtime/records";
import { applyOverlayAppearance } from "../shared/appearance";
import { useOverlayPageSetup } from "../shared/pageSetup";
import type { LibrarySource } from "./libraryRules";
import { PromptLibraryPanel } from "./PromptLibraryPanel";

/** The look of the show event, on the page's root; the list's boxes take its box colour. */
const applyAppearance = (root: HTMLElement, look: OverlayAppearance | null) =>
  look
    ? applyOverlayAppearance(look, {
        opacityTarget: root,
        boxColorVars: ["--surface-2", "--input-bg"],
        bgOpacityCoefficient: 1,
      })
    : Promise.resolve();

const label = "prompt-library-overlay";
const maxHeight = 700;
const remeasureMs = 50;

const hide = () => ipc.hidePlOverlay().catch((error) => logError("Failed to hide PL overlay", error));

/** What a click or run button does for an entry from each source, once the overlay has gone. */
async function act(
  mode: ExecutionMode | "pick",
  text: string,
  title: string,
  source: LibrarySource,
  id: string,
) {
  if (mode === "pick") return ipc.pasteText(text);
  if (source === "action") {
    const request: ActionRequest = { execution_mode: mode };
    return ipc.executeAction(id, request);
  }
  if (source === "quick") return ipc.executeQuickPrompt(text, title, mode, "include", null);
  if (mode === "overlay") return ipc.showResultOverlay(text, "cursor", 5);
  if (mode === "clipboard") return ipc.writeClipboard(text);
  await ipc.pasteText(text);
  if (mode === "paste_clipboard") await ipc.writeClipboard(text);
}

const failureOf: Record<ExecutionMode | "pick", string> = {
  pick: "PL overlay paste-text failed",
  overlay: "PL overlay execute-overlay failed",
  clipboard: "PL overlay execute-copy failed",
  paste_clipboard: "PL overlay execute-paste-clipboard failed",
  paste: "PL overlay execute-paste failed",
};

/** The prompt library in its own window at the cursor: it sizes the window to its list and hides to act. */
export function PromptLibraryOverlayPage() {
  useOverlayPageSetup({ allowContextMenu: true });
  const { state } = useApp();
  const root = useRef<HTMLDivElement>(null);
  const look = useRef<OverlayAppearance | null>(null);
  const lastHeight = useRef<number | null>(null);
  const focusable = useRef(false);

  const measure = useCallback(() => {
    const panel = root.current?.firstElementChild as HTMLElement | null;
    if (!panel) return;
    const height = Math.min(panel.scrollHeight, maxHeight);
    if (height === lastHeight.current) return;
    lastHeight.current = height;
    ipc.resizePlOverlay(height).catch(() => {});
  }, []);

  useEffect(() => {
    let stop: (() => void) | undefined;
    let gone = false;
    events
      .listen("pl-overlay-shown", (payload) => {
        look.current = payload ?? null;
        if (root.current) void applyAppearance(root.current, look.current);
        setTimeout(() => {
          lastHeight.current = null;
          measure();
        }, remeasureMs);
        events.emit("overlay-ready", { label }).catch(() => {});
      })
      .then((unlisten) => {
        if (gone) unlisten();
        else stop = unlisten;
      });
    return () => {
      gone = true;
      stop?.();
    };
  }, [measure]);

  useEffect(() => {
    if (state.status === "connected" && root.current) void applyAppearance(root.current, look.current);
  }, [state.status]);

  const initializing = state.status === "initializing";
  useLayoutEffect(() => {
    if (initializing || !root.current) return;
    let frame = 0;
    const later = () => {
      cancelAnimationFrame(frame);
      frame = requestAnimationFrame(measure);
    };
    later();
    const watcher = new MutationObserver(later);
    watcher.observe(root.current, { childList: true, subtree: true, characterData: true });
    return () => {
      watcher.disconnect();
      cancelAnimationFrame(frame);
    };
  }, [initializing, measure]);

  const onEditingChange = useCallback((editing: boolean) => {
    if (focusable.current === editing) return;
    focusable.current = editing;
    ipc.setPlOverlayFocusable(editing).catch(() => {});
  }, []);

  if (initializing) return null;
  const run =
    (mode: ExecutionMode | "pick") => (text: string, title: string, source: LibrarySource, id: string) =>
      void hide()
        .then(() => act(mode, text, title, source, id))
        .catch((error) => logError(failureOf[mode], error));

  return (
    <div ref={root} className="pl-overlay-root">
      <PromptLibraryPanel
        variant="overlay"
        isOpen
        onClose={() => void hide().then(() => ipc.restorePlForeground().catch(() => {}))}
        onSelect={run("pick")}
        onExecuteOverlay={run("overlay")}
        onExecuteCopy={run("clipboard")}
        onExecutePasteClipboard={run("paste_clipboard")}
        onExecutePaste={run("paste")}
        onEditingChange={onEditingChange}
        overlayShowEditDelete={state.settings?.prompt_library_overlay_show_edit_delete ?? true}
      />
    </div>
  );
}
