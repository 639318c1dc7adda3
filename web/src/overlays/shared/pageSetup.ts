import { useEffect } from "react";

/** Once per overlay page: no browser context menu, and the page's own background behind everything. */
export function useOverlayPageSetup({ allowContextMenu = false } = {}) {
  useEffect(() => {
    document.body.style.background = "rgb(var(--bg-rgb))";
    if (allowContextMenu) return;
    const suppress = (event: MouseEvent) => event.preventDefault();
    document.addEventListener("contextmenu", suppress);
    return () => document.removeEventListener("contextmenu", suppress);
  }, [allowContextMenu]);
}
