import { ipc } from "../../runtime/ipc";
import type { ChatAttachment } from "../../runtime/records";

/** What one message sends of its attachments: the first picture, and every text under its file's name. */
export function attachmentArguments(attachments: ChatAttachment[]): {
  image: string | null;
  attachedText: string | null;
} {
  const image = attachments.find((attachment) => attachment.image_base64)?.image_base64 ?? null;
  const texts = attachments
    .filter((attachment) => attachment.content_text)
    .map((attachment) => `[${attachment.display_name}]\n${attachment.content_text}`);
  return { image, attachedText: texts.length ? texts.join("\n\n") : null };
}

/** Each path made ready; a file that cannot be is left out and its error handed to `onError`. */
export async function prepareFiles(
  paths: string[],
  onError: (message: string) => void,
): Promise<ChatAttachment[]> {
  const prepared: ChatAttachment[] = [];
  for (const path of paths) {
    try {
      prepared.push(await ipc.prepareChatAttachment(path));
    } catch (error) {
      onError(String(error));
    }
  }
  return prepared;
}

/** The clipboard as attachments: its text, its picture or its copied files. */
export async function clipboardAttachments(
  label: string,
  onError: (message: string) => void,
): Promise<ChatAttachment[]> {
  const clipboard = await ipc.getClipboardForChat();
  if (clipboard.content_type === "text" && clipboard.text)
    return [{ attachment_type: "text", display_name: label, content_text: clipboard.text }];
  if (clipboard.content_type === "image" && clipboard.image_base64)
    return [{ attachment_type: "image", display_name: label, image_base64: clipboard.image_base64 }];
  if (clipboard.content_type === "files" && clipboard.file_paths)
    return prepareFiles(clipboard.file_paths, onError);
  return [];
}
