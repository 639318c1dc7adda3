import { ipc } from "../../runtime/ipc";
import type { ChatAttachment } from "../../runtime/records";

export const maxPendingAttachments = 5;

type Translate = (key: string) => string;

/**
 * What one message sends of its attachments: the first picture as bare Base64, and one part per text file
 * and per recording, the recordings transcribed in order.
 */
export async function attachmentArguments(
  attachments: ChatAttachment[],
  t: Translate,
  sttConnectionId: string | null,
): Promise<{ image: string | null; attachedText: string | null }> {
  const picture = attachments.find((attachment) => attachment.image_base64)?.image_base64 ?? null;
  const image = picture?.startsWith("data:") ? picture.slice(picture.indexOf(",") + 1) : picture;
  const parts = attachments
    .filter((attachment) => attachment.content_text)
    .map(
      (attachment) =>
        `[${t("chat.attached_file_label")}: ${attachment.display_name}]\n\n${attachment.content_text}`,
    );
  for (const attachment of attachments) {
    if (!attachment.audio_base64) continue;
    try {
      const transcript = await ipc.transcribeChatAudio(attachment.audio_base64, null, sttConnectionId);
      if (transcript)
        parts.push(`[${t("chat.transcribed_audio_label")}: ${attachment.display_name}]\n\n${transcript}`);
    } catch (error) {
      parts.push(`[${t("chat.transcription_failed_label")}: ${attachment.display_name}] ${String(error)}`);
    }
  }
  return { image, attachedText: parts.length ? parts.join("\n\n") : null };
}

/** Each path made ready in turn; one that cannot be goes to `failed` with the reason, and the others go on. */
export async function prepareFiles(
  paths: string[],
  failed: (path: string, error: unknown) => void,
): Promise<ChatAttachment[]> {
  const prepared: ChatAttachment[] = [];
  for (const path of paths) {
    try {
      prepared.push(await ipc.prepareChatAttachment(path));
    } catch (error) {
      failed(path, error);
    }
  }
  return prepared;
}

/** The name of a file at the end of its path, on either system. */
export const fileName = (path: string) => path.split(/[\\/]/).pop() || path;

/** The first picture among what is pasted, if any: ahead of it, text is pasted as usual. */
export function pastedImage(items: DataTransferItemList): File | null {
  for (const item of Array.from(items)) if (item.type.startsWith("image/")) return item.getAsFile();
  return null;
}

export function readAsDataUrl(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error);
    reader.readAsDataURL(file);
  });
}
