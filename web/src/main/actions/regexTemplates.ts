import templates from "../../../../resources/actions/regex_templates.json";
import { ipc } from "../../runtime/ipc";
import type { StoredConnection } from "../../runtime/records";

export interface RegexTemplate {
  /** The locale key of its label; its description is the same key with "_desc". */
  label: string;
  pattern: string;
  replacement: string;
}

/** The ready-made patterns that the editor and the wizard offer, in the order they are listed. */
export const regexTemplates: RegexTemplate[] = templates;

/** Examples in the help panel, shown and never applied. An italic replacement is a text of the table. */
export const regexHelpExamples: {
  pattern: string;
  replacement: string;
  italic?: boolean;
  description: string;
}[] = [
  { pattern: "(\\r?\\n){3,}", replacement: "\\n\\n", description: "label.regex_help_ex_empty_lines" },
  {
    pattern: "\\s+$",
    replacement: "label.regex_help_empty",
    italic: true,
    description: "label.regex_help_ex_trailing_ws",
  },
  {
    pattern: "^\\s+",
    replacement: "label.regex_help_empty",
    italic: true,
    description: "label.regex_help_ex_leading_ws",
  },
  {
    pattern: "[ \\t]+",
    replacement: "label.regex_help_space",
    italic: true,
    description: "label.regex_help_ex_multi_spaces",
  },
  { pattern: "(?i)foo", replacement: "bar", description: "label.regex_help_ex_replace_case" },
  { pattern: "(\\w+)\\s(\\w+)", replacement: "$2 $1", description: "label.regex_help_ex_swap_words" },
];

/**
 * Opens a chat with the regex assistant on the user's chat connection (else the first that writes text). Answers
 * false when there is no such connection; a failure of the chat commands rejects.
 */
export async function openRegexAssistant(
  greeting: string,
  connections: StoredConnection[],
): Promise<boolean> {
  const settings = await ipc.getSettings();
  const connectionId =
    settings.chat_llm_connection_id ??
    connections.find((connection) => (connection.capabilities ?? []).includes("llm"))?.connection_id;
  if (!connectionId) return false;
  try {
    const existing = await ipc.getChatConversations();
    await Promise.all(
      existing
        .filter((entry) => entry.message_count === 0)
        .map((entry) => ipc.deleteChatConversation(entry.id)),
    );
  } catch {
    // Leftover empty chats only crowd the list; they do not stop a new one.
  }
  const conversation = await ipc.createChatConversation(connectionId, null, "regex_wizard");
  await ipc.showChatOverlay({ conversationId: conversation.id, autoMessage: greeting });
  return true;
}

// The editor (or wizard) that opened the assistant last is the one its suggestions go to.
let assistantOwner: string | null = null;
export const claimRegexAssistant = (owner: string) => {
  assistantOwner = owner;
};
export const ownsRegexAssistant = (owner: string) => assistantOwner === owner;
