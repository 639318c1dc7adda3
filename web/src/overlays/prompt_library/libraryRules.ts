import type {
  ActionDefinition,
  PromptLibraryEntry,
  QuickPrompt,
  SettingsSchema,
} from "../../runtime/records";

export type LibrarySource = "user" | "action" | "quick" | "connection";

export interface LibraryItem {
  id: string;
  label: string;
  text: string;
  source: LibrarySource;
}

export interface LibrarySection {
  source: LibrarySource;
  titleKey: string;
  settingKey: keyof SettingsSchema &
    (
      | "prompt_library_show_user_prompts"
      | "prompt_library_show_action_prompts"
      | "prompt_library_show_quick_prompts"
      | "prompt_library_show_connection_prompts"
    );
  on: boolean;
  items: LibraryItem[];
}

const baseSections = [
  {
    source: "user",
    titleKey: "label.pl_user_prompts",
    settingKey: "prompt_library_show_user_prompts",
    on: true,
  },
  {
    source: "action",
    titleKey: "label.pl_action_prompts",
    settingKey: "prompt_library_show_action_prompts",
    on: true,
  },
  {
    source: "quick",
    titleKey: "label.pl_quick_prompts",
    settingKey: "prompt_library_show_quick_prompts",
    on: false,
  },
  {
    source: "connection",
    titleKey: "label.pl_connection_prompts",
    settingKey: "prompt_library_show_connection_prompts",
    on: false,
  },
] as const;

const previewLength = 80;

/** One line of an entry's text: the first 80 characters, and "..." when there are more. */
export function previewOf(text: string): string {
  const chars = Array.from(text.replace(/\s+/g, " "));
  return chars.length > previewLength ? `${chars.slice(0, previewLength).join("")}...` : chars.join("");
}

/** The four sections, the switched-on ones first, each keeping its place among its equals. */
export function librarySections(
  settings: SettingsSchema | null,
  entries: PromptLibraryEntry[],
  quickPrompts: QuickPrompt[],
): LibrarySection[] {
  const itemsOf = (source: LibrarySource): LibraryItem[] => {
    if (source === "quick")
      return quickPrompts
        .filter((prompt) => prompt.enabled)
        .map((prompt) => ({ id: prompt.id, label: prompt.label, text: prompt.prompt_text, source }));
    return entries
      .filter((entry) => entry.category === source)
      .map((entry) => ({ id: entry.id, label: entry.label, text: entry.prompt_text, source }));
  };
  const sections = baseSections.map((section) => ({
    ...section,
    on: settings?.[section.settingKey] ?? section.on,
    items: itemsOf(section.source),
  }));
  return [...sections.filter((s) => s.on), ...sections.filter((s) => !s.on)];
}

/** The paste button of an AI run reads "AI paste"; a plain paste of the text reads "Paste". */
export function runsAi(item: LibraryItem, actions: ActionDefinition[]): boolean {
  if (item.source === "quick") return true;
  return item.source === "action" && actions.find((action) => action.id === item.id)?.mode === "ai_transform";
}

/** The user entries after saving the form: the entry with that id changed, or a new one at the end. */
export function savedUserEntries(
  entries: PromptLibraryEntry[],
  form: { id: string; label: string; text: string },
): PromptLibraryEntry[] | null {
  const label = form.label.trim();
  const text = form.text.trim();
  if (!label || !text) return null;
  const users = entries.filter((entry) => entry.category === "user");
  if (users.some((entry) => entry.id === form.id))
    return users.map((entry) => (entry.id === form.id ? { ...entry, label, prompt_text: text } : entry));
  return [
    ...users,
    { id: form.id, category: "user", label, prompt_text: text, is_default: false, metadata: {} },
  ];
}
