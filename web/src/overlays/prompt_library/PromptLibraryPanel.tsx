import { AppWindow, ClipboardPaste, Copy, Download, Pencil, Plus, X } from "lucide-react";
import { Fragment, type ReactNode, useEffect, useRef, useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import { ipc } from "../../runtime/ipc";
import { logError } from "../../runtime/log";
import { Button } from "../../widgets/Button";
import { ConfirmDialog } from "../../widgets/ConfirmDialog";
import { AppInput, TextArea } from "../../widgets/inputs";
import { Text } from "../../widgets/Text";
import { ToggleSwitch } from "../../widgets/ToggleSwitch";
import { Tooltip } from "../../widgets/Tooltip";
import { HotkeyEditorDialog, MouseTriggerEditorDialog, TriggerControl } from "../../widgets/trigger_editor";
import { saveRootTrigger, type TriggerSaveContext } from "../../widgets/trigger_editor/triggerSaves";
import { useOutsideClick } from "../../widgets/useOutsideClick";
import {
  type LibraryItem,
  type LibrarySection,
  type LibrarySource,
  librarySections,
  previewOf,
  runsAi,
  savedUserEntries,
} from "./libraryRules";
import "./promptLibrary.css";

export type LibraryCallback = (text: string, label: string, source: LibrarySource, id: string) => void;

export interface PromptLibraryPanelProps {
  onSelect: LibraryCallback;
  isOpen: boolean;
  onClose: () => void;
  variant?: "popover" | "overlay" | "modal" | "inline";
  onExecuteOverlay?: LibraryCallback;
  onExecuteCopy?: LibraryCallback;
  onExecutePasteClipboard?: LibraryCallback;
  onExecutePaste?: LibraryCallback;
  onEditingChange?: (editing: boolean) => void;
  overlayShowEditDelete?: boolean;
}

interface Form {
  id: string;
  label: string;
  text: string;
}

/** A question or a note from a trigger save: a conflict to confirm, or why the save failed. */
interface Notice {
  message: string;
  onConfirm?: () => void;
}

const backupName = () => `brindlewharf-backup-${new Date().toISOString().slice(0, 10)}.json`;

/** The user's, the actions', the quick and the connections' prompts, to pick, run, or (the user's) edit. */
export function PromptLibraryPanel(props: PromptLibraryPanelProps) {
  const { isOpen, onClose, variant = "popover", onEditingChange, overlayShowEditDelete = false } = props;
  const { state, t, updateSetting, refreshData } = useApp();
  const [form, setForm] = useState<Form | null>(null);
  const [deleting, setDeleting] = useState<string | null>(null);
  const [triggerEditor, setTriggerEditor] = useState<"hotkey" | "mouse" | null>(null);
  const [notice, setNotice] = useState<Notice | null>(null);
  const panel = useRef<HTMLDivElement>(null);

  const dialogOpen = deleting !== null || triggerEditor !== null || notice !== null;
  const editing = form !== null || dialogOpen;
  const reported = useRef<boolean | null>(null);
  useEffect(() => {
    if (reported.current === editing) return;
    reported.current = editing;
    onEditingChange?.(editing);
  }, [editing, onEditingChange]);

  useOutsideClick([panel], onClose, isOpen && variant !== "overlay" && !dialogOpen);
  if (!isOpen) return null;
  const settings = state.settings;
  const triggers: TriggerSaveContext = {
    t,
    updateSetting,
    refreshData,
    showAlert: (message) => setNotice({ message }),
    showConfirm: (message, onConfirm) => setNotice({ message, onConfirm }),
    close: () => setTriggerEditor(null),
  };

  const sections = librarySections(state.settings, state.promptLibrary, state.quickPrompts);
  const canEdit = variant !== "overlay" || overlayShowEditDelete;
  const showRuns = props.onExecuteCopy !== undefined && props.onExecutePaste !== undefined;

  const toggleSection = (section: LibrarySection, on: boolean) =>
    updateSetting({ [section.settingKey]: on })
      .then(() => refreshData())
      .catch(() => {});
  const sendUsers = async (entries: typeof state.promptLibrary, failure: string) => {
    try {
      await ipc.updatePromptLibrary(entries);
      await refreshData();
      return true;
    } catch (error) {
      logError(failure, error);
      return false;
    }
  };
  const save = async () => {
    if (!form) return;
    const entries = savedUserEntries(state.promptLibrary, form);
    if (entries && (await sendUsers(entries, "Failed to save user prompt"))) setForm(null);
  };
  const remove = async (id: string) => {
    setDeleting(null);
    const rest = state.promptLibrary.filter((entry) => entry.category === "user" && entry.id !== id);
    if ((await sendUsers(rest, "Failed to delete user prompt")) && form?.id === id) setForm(null);
  };
  const download = () =>
    ipc
      .exportDataBundle()
      .then((text) => (typeof text === "string" ? ipc.saveTextToFile(text, backupName()) : null))
      .catch(() => {});
  const startAdd = () => setForm({ id: crypto.randomUUID(), label: "", text: "" });

  const userSection = sections.find((section) => section.source === "user");
  const formView = form && (
    <div className="pl-form">
      <AppInput
        autoFocus
        value={form.label}
        placeholder={t("placeholder.pl_label")}
        aria-label={t("placeholder.pl_label")}
        onChange={(event) => setForm({ ...form, label: event.target.value })}
      />
      <TextArea
        rows={2}
        value={form.text}
        placeholder={t("placeholder.pl_text")}
        aria-label={t("placeholder.pl_text")}
        onChange={(event) => setForm({ ...form, text: event.target.value })}
      />
      <div className="pl-form__buttons">
        {state.promptLibrary.some((entry) => entry.category === "user" && entry.id === form.id) && (
          <Button variant="danger" onClick={() => setDeleting(form.id)}>
            {t("label.del")}
          </Button>
        )}
        <span className="pl-form__spacer" />
        <Button variant="secondary" onClick={() => setForm(null)}>
          {t("label.cancel_edit")}
        </Button>
        <Button onClick={() => void save()}>{t("label.done")}</Button>
      </div>
    </div>
  );

  const runButtons = (item: LibraryItem) => {
    const call = (callback: LibraryCallback | undefined) =>
      callback?.(item.text, item.label, item.source, item.id);
    const ai = runsAi(item, state.actions);
    const icon = (label: string, node: ReactNode, callback?: LibraryCallback) =>
      callback && (
        <Tooltip content={t(label)}>
          <Button variant="icon" aria-label={t(label)} onClick={() => call(callback)}>
            {node}
          </Button>
        </Tooltip>
      );
    return (
      <span className="pl-entry__runs">
        {icon("tooltip.execute_overlay", <AppWindow size={13} aria-hidden />, props.onExecuteOverlay)}
        {icon("tooltip.execute_clipboard", <Copy size={13} aria-hidden />, props.onExecuteCopy)}
        {icon(
          "tooltip.execute_paste_clipboard",
          <ClipboardPaste size={13} aria-hidden />,
          props.onExecutePasteClipboard,
        )}
        <Tooltip content={t(ai ? "tooltip.execute_paste" : "tooltip.paste_text")}>
          <Button variant="bar" className="pl-entry__paste" onClick={() => call(props.onExecutePaste)}>
            {t(ai ? "label.ai_paste" : "label.paste")}
          </Button>
        </Tooltip>
      </span>
    );
  };

  const entryView = (item: LibraryItem) => {
    if (form?.id === item.id) return <Fragment key={item.id}>{formView}</Fragment>;
    const pick = () => {
      props.onSelect(item.text, item.label, item.source, item.id);
      onClose();
    };
    return (
      <div key={item.id} className="pl-entry">
        <button type="button" className="pl-entry__pick" onClick={pick}>
          <Text variant="small" color="primary" className="pl-entry__label own-direction">
            {item.label}
          </Text>
          <Text variant="micro" color="muted" className="pl-entry__preview own-direction">
            {previewOf(item.text)}
          </Text>
        </button>
        {item.source === "user" && canEdit && (
          <Tooltip content={t("label.edit")}>
            <Button
              variant="icon"
              className="pl-entry__edit"
              aria-label={t("label.edit")}
              onClick={() => setForm({ id: item.id, label: item.label, text: item.text })}
            >
              <Pencil size={12} aria-hidden />
            </Button>
          </Tooltip>
        )}
        {showRuns && runButtons(item)}
      </div>
    );
  };

  const sectionView = (section: LibrarySection) => {
    const inTopBar = variant === "overlay" && section.source === "user";
    const adding = section.source === "user" && form && !section.items.some((item) => item.id === form.id);
    return (
      <section key={section.source} className="pl-section">
        {!inTopBar && (
          <div className="pl-section__head">
            <Text variant="nav" className="pl-section__title">
              {t(section.titleKey)}
            </Text>
            {section.source === "user" && section.on && (
              <Button variant="bar" onClick={startAdd}>
                <Plus size={12} aria-hidden /> {t("label.pl_add")}
              </Button>
            )}
            <ToggleSwitch
              checked={section.on}
              label={t(section.titleKey)}
              onChange={(on) => void toggleSection(section, on)}
            />
          </div>
        )}
        {section.on &&
          (section.items.length === 0 && !adding ? (
            <Text as="p" variant="micro" color="muted" className="pl-section__empty">
              {t("label.pl_empty")}
            </Text>
          ) : (
            section.items.map(entryView)
          ))}
        {adding && formView}
      </section>
    );
  };

  const body = (
    // biome-ignore lint/a11y/noStaticElementInteractions: only keeps the overlay page from seeing the panel's clicks
    <div
      ref={panel}
      className={`pl-panel pl-panel--${variant}`}
      onMouseDown={variant === "overlay" ? (event) => event.stopPropagation() : undefined}
    >
      {variant === "overlay" && userSection && (
        <div className="pl-topbar" data-drag-region="true">
          <Text variant="nav" className="pl-topbar__title">
            {t("label.pl_user_prompts")}
          </Text>
          <ToggleSwitch
            checked={userSection.on}
            label={t("label.pl_user_prompts")}
            onChange={(on) => void toggleSection(userSection, on)}
          />
          {userSection.on && (
            <Button variant="bar" onClick={startAdd}>
              <Plus size={12} aria-hidden /> {t("label.pl_add")}
            </Button>
          )}
          <span className="pl-form__spacer" />
          <Tooltip content={t("label.close")}>
            <Button variant="close" aria-label={t("label.close")} onClick={onClose}>
              <X size={14} aria-hidden />
            </Button>
          </Tooltip>
        </div>
      )}
      <div className="pl-panel__sections">{sections.map(sectionView)}</div>
      <div className="pl-footer">
        <Text variant="micro" color="muted" className="pl-footer__label">
          {t("label.pl_hotkey")}
        </Text>
        <TriggerControl
          hotkey={settings?.prompt_library_hotkey}
          doubleTap={settings?.prompt_library_hotkey_double_tap ?? false}
          mouseTrigger={settings?.prompt_library_mouse_trigger}
          onEditHotkey={() => setTriggerEditor("hotkey")}
          onEditMouse={() => setTriggerEditor("mouse")}
        />
        <span className="pl-form__spacer" />
        <Tooltip content={t("label.pl_download")}>
          <Button variant="icon" aria-label={t("label.pl_download")} onClick={() => void download()}>
            <Download size={13} aria-hidden />
          </Button>
        </Tooltip>
      </div>
      {variant === "popover" && <div className="pl-panel__spacer" />}
      <HotkeyEditorDialog
        open={triggerEditor === "hotkey"}
        hotkey={settings?.prompt_library_hotkey}
        doubleTap={settings?.prompt_library_hotkey_double_tap ?? false}
        onSave={(hotkey, doubleTap) =>
          void saveRootTrigger(triggers, "prompt_library", "direct_hotkey", hotkey, doubleTap)
        }
        onCancel={() => setTriggerEditor(null)}
      />
      <MouseTriggerEditorDialog
        open={triggerEditor === "mouse"}
        trigger={settings?.prompt_library_mouse_trigger}
        onSave={(trigger) => void saveRootTrigger(triggers, "prompt_library", "mouse_trigger", trigger)}
        onCancel={() => setTriggerEditor(null)}
      />
      <ConfirmDialog
        open={notice !== null}
        title={t("app.name")}
        message={notice?.message}
        alert={notice?.onConfirm === undefined}
        confirmLabel={t("label.ok")}
        cancelLabel={t("label.cancel")}
        onConfirm={() => {
          const confirmed = notice?.onConfirm;
          setNotice(null);
          confirmed?.();
        }}
        onCancel={() => setNotice(null)}
      />
      <ConfirmDialog
        open={deleting !== null}
        title={t("app.name")}
        message={t("confirm.delete_pl_entry")}
        confirmLabel={t("label.del")}
        cancelLabel={t("label.cancel")}
        onConfirm={() => deleting && void remove(deleting)}
        onCancel={() => setDeleting(null)}
      />
    </div>
  );

  if (variant !== "modal") return body;
  return (
    // biome-ignore lint/a11y/noStaticElementInteractions: the backdrop closes on a click; Escape and the close button do so too
    <div className="pl-backdrop" onMouseDown={(event) => event.target === event.currentTarget && onClose()}>
      {body}
    </div>
  );
}
