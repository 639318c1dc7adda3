import { type ComponentType, lazy, Suspense } from "react";
import { AudioPreviewPage } from "./overlays/audio_preview/AudioPreviewPage";
import { ChatOverlayApp } from "./overlays/chat/ChatOverlayApp";
import { PasteTriggerOverlayPage } from "./overlays/pasteTrigger/PasteTriggerOverlayPage";
import { PromptLibraryOverlayPage } from "./overlays/prompt_library/PromptLibraryOverlayPage";
import { RecordingOverlayPage } from "./overlays/recording/RecordingOverlayPage";
import { ResultOverlayPage } from "./overlays/result/ResultOverlayPage";

/**
 * The overlay page of each window address. An overlay's page joins this table when it is built; until then
 * its window shows nothing.
 */
const overlayPages: Record<string, ComponentType | undefined> = {
  "#prompt-overlay": PromptLibraryOverlayPage,
  "#chat-overlay": ChatOverlayApp,
  "#result-overlay": ResultOverlayPage,
  "#recording-overlay": RecordingOverlayPage,
  "#paste-trigger-overlay": PasteTriggerOverlayPage,
  "#audio-preview": AudioPreviewPage,
};

export type Route = { kind: "overlay"; page: ComponentType | undefined } | { kind: "main" };

/** Compared exactly: any other address is the main window. */
export function routeFor(hash: string): Route {
  return Object.hasOwn(overlayPages, hash) ? { kind: "overlay", page: overlayPages[hash] } : { kind: "main" };
}

// The main window's interface is a script of its own, loaded the first time it is drawn.
const MainWindow = lazy(() => import("./main/App"));

export function Router({ route }: { route: Route }) {
  if (route.kind === "main")
    return (
      <Suspense fallback={null}>
        <MainWindow />
      </Suspense>
    );
  const Page = route.page;
  return Page ? <Page /> : null;
}
