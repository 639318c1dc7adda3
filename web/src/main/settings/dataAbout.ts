import { ipc } from "../../runtime/ipc";

/** The about dialog's legal links: the label's key, and the key of the address that it opens. */
export const aboutLinks = [
  ["about.impressum_label", "about.impressum_url"],
  ["about.privacy_label", "about.privacy_url"],
  ["about.terms_label", "about.terms_url"],
  ["about.website_label", "about.legal_url"],
] as const;

/** A missing text comes back from the lookup in square brackets, and is no address to open. */
function isOpenableAddress(address: string): boolean {
  return address !== "" && !address.startsWith("[");
}

export function openAboutAddress(address: string): void {
  if (isOpenableAddress(address)) ipc.openUrl(address).catch(() => {});
}
