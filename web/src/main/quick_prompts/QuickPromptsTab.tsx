import { useEffect, useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import { ipc } from "../../runtime/ipc";
import { logError } from "../../runtime/log";
import type { QuickPrompt, QuickPromptAction } from "../../runtime/records";
import { Button } from "../../widgets/Button";
import { CardExpandBar, CardMoveButtons, CardTabs } from "../../widgets/CardControls";
import { FormField } from "../../widgets/FormField";
import { AppInput, CompactSelect } from "../../widgets/inputs";
import { ToggleSwitch } from "../../widgets/ToggleSwitch";
import { PromptBlock } from "../actions/PromptBlock";
import type { DialogServices } from "../shared/MainTriggerControl";
import { SubTabBar } from "../shared/SubTabBar";
import {
  type ContentType,
  contentTypePatch,
  contentTypes,
  movedQuickPrompts,
  newQuickPrompt,
} from "./quickPromptRules";
import { useQuickPromptList } from "./useQuickPromptList";

const runs: QuickPromptAction[] = ["fill", "execute_copy", "execute_paste"];
const cardTabs = ["behavior", "content"] as const;
type CardTab = (typeof cardTabs)[number];
const interactive = "input, button, select, textarea";

/** The quick prompts by content type; every change sends the whole list. */
export function QuickPromptsTab({ dialogs }: { dialogs: DialogServices }) {
  const { state, t, refreshData } = useApp();
  const [category, setCategory] = useState<ContentType>("text_general");
  const [expanded, setExpanded] = useState<string | null>(null);
  const [cardTab, setCardTab] = useState<CardTab>("behavior");
  const [scrollTo, setScrollTo] = useState<string | null>(null);
  const prompts = state.quickPrompts;
  const shown = prompts.filter((prompt) => prompt.for_content_type === category);

  useEffect(() => {
    if (!scrollTo) return;
    const timer = setTimeout(() => {
      document
        .querySelector(`[data-prompt-id="${scrollTo}"]`)
        ?.scrollIntoView?.({ behavior: "smooth", block: "end" });
      setScrollTo(null);
    }, 50);
    return () => clearTimeout(timer);
  }, [scrollTo]);

  const list = useQuickPromptList(() => dialogs.showAlert(t("error.save_qp_failed")));
  const saveList = list.save;
  const change = (id: string, patch: Partial<QuickPrompt>) =>
    saveList(list.current().map((prompt) => (prompt.id === id ? { ...prompt, ...patch } : prompt)));

  const expand = (id: string | null) => {
    setExpanded(id);
    setCardTab("behavior");
  };
  const add = async () => {
    const prompt = newQuickPrompt(category, t);
    if (await saveList([...list.current(), prompt])) {
      expand(prompt.id);
      setScrollTo(prompt.id);
    }
  };
  const restore = () =>
    dialogs.showConfirm(t("confirm.restore_default_quick_prompts"), () => {
      ipc
        .restoreDefaultQuickPrompts()
        .then(() => refreshData())
        .catch((error) => {
          logError("Failed to restore quick prompts", error);
          dialogs.showAlert(t("error.restore_defaults_failed"));
        });
    });

  return (
    <div className="quick-prompts-tab">
      <div className="pane-header" data-tour-id="settings-qp-overview">
        <h3 className="ty-heading">{t("label.quick_prompts_section")}</h3>
        <div className="pane-header__buttons">
          <Button variant="secondary" onClick={restore}>
            {t("label.restore_defaults")}
          </Button>
          <Button onClick={() => void add()}>{t("label.add_quick_prompt")}</Button>
        </div>
      </div>
      <div data-tour-id="settings-qp-categories">
        <SubTabBar
          horizontal
          tabs={contentTypes.map((key) => ({ key, labelKey: `label.qp_category_${key}` }))}
          activeTab={category}
          onTabChange={(key) => {
            setCategory(key);
            expand(null);
          }}
        />
      </div>
      {shown.length === 0 ? (
        <p className="ty-small pane-empty">{t("label.no_quick_prompts")}</p>
      ) : (
        <ul className="action-list">
          {shown.map((prompt, index) => (
            <QuickPromptCard
              key={prompt.id}
              prompt={prompt}
              first={index === 0}
              last={index === shown.length - 1}
              open={expanded === prompt.id}
              tab={cardTab}
              onTab={setCardTab}
              onToggle={() => expand(expanded === prompt.id ? null : prompt.id)}
              onMove={(offset) => {
                const moved = movedQuickPrompts(list.current(), prompt.id, offset);
                if (moved) void saveList(moved);
              }}
              onChange={(patch) => void change(prompt.id, patch)}
              onTypeChange={async (type) => {
                if (await change(prompt.id, contentTypePatch(prompt, type, t))) {
                  setCategory(type);
                  setScrollTo(prompt.id);
                }
              }}
              onDelete={() =>
                dialogs.showConfirm(t("confirm.delete_action"), () => {
                  if (expanded === prompt.id) expand(null);
                  void saveList(list.current().filter((entry) => entry.id !== prompt.id));
                })
              }
            />
          ))}
        </ul>
      )}
    </div>
  );
}

interface CardProps {
  prompt: QuickPrompt;
  first: boolean;
  last: boolean;
  open: boolean;
  tab: CardTab;
  onTab: (tab: CardTab) => void;
  onToggle: () => void;
  onMove: (offset: -1 | 1) => void;
  onChange: (patch: Partial<QuickPrompt>) => void;
  onTypeChange: (type: ContentType) => void;
  onDelete: () => void;
}

function QuickPromptCard({
  prompt,
  first,
  last,
  open,
  tab,
  onTab,
  onToggle,
  onMove,
  onChange,
  onTypeChange,
  onDelete,
}: CardProps) {
  const { t } = useApp();
  const [label, setLabel] = useState(prompt.label);
  const [description, setDescription] = useState(prompt.description);
  useEffect(() => setLabel(prompt.label), [prompt.label]);
  useEffect(() => setDescription(prompt.description), [prompt.description]);
  const leaveOnEnter = (event: React.KeyboardEvent<HTMLInputElement>) =>
    event.key === "Enter" && event.currentTarget.blur();
  const runSelect = (key: "left_action" | "right_action", labelKey: string, fallback: QuickPromptAction) => (
    <div className="editor-row">
      <FormField label={t(labelKey)} labelVariant="small">
        <CompactSelect
          aria-label={t(labelKey)}
          value={prompt[key] ?? fallback}
          onChange={(event) => onChange({ [key]: event.target.value as QuickPromptAction })}
        >
          {runs.map((run) => (
            <option key={run} value={run}>
              {t(`label.qp_action_${run}`)}
            </option>
          ))}
        </CompactSelect>
      </FormField>
    </div>
  );
  return (
    <li className={`editor-card${open ? " is-expanded" : ""}`} data-prompt-id={prompt.id}>
      {/* biome-ignore lint/a11y/noStaticElementInteractions lint/a11y/useKeyWithClickEvents: the expand bar below is the keyboard's way in */}
      <div
        className="editor-card__header"
        onClick={(event) => {
          if (!(event.target as HTMLElement).closest(interactive)) onToggle();
        }}
      >
        <div className="editor-card__titles">
          {open ? (
            <div className="editor-card__fields">
              <AppInput
                variant="body"
                aria-label={t("placeholder.quick_prompt_label")}
                placeholder={t("placeholder.quick_prompt_label")}
                value={label}
                onChange={(event) => setLabel(event.target.value)}
                onKeyDown={leaveOnEnter}
                onBlur={() => {
                  const trimmed = label.trim();
                  if (trimmed && trimmed !== prompt.label) onChange({ label: trimmed });
                  else setLabel(prompt.label);
                }}
              />
              <AppInput
                aria-label={t("placeholder.quick_prompt_description")}
                placeholder={t("placeholder.quick_prompt_description")}
                value={description}
                onChange={(event) => setDescription(event.target.value)}
                onKeyDown={leaveOnEnter}
                onBlur={() =>
                  description.trim() !== prompt.description && onChange({ description: description.trim() })
                }
              />
            </div>
          ) : (
            <>
              <div className={`ty-body editor-card__name${prompt.enabled ? "" : " is-off"}`}>
                {prompt.label}
              </div>
              {prompt.description && <div className="ty-small editor-card__desc">{prompt.description}</div>}
            </>
          )}
        </div>
        <CardMoveButtons first={first} last={last} onMove={onMove} />
      </div>
      <CardExpandBar block="editor-card" open={open} onToggle={onToggle} />
      {open && (
        <div className="editor-card__body">
          <CardTabs tabs={cardTabs} shown={tab} onChange={onTab} />
          {tab === "behavior" ? (
            <div className="editor-section">
              <div className="editor-row">
                <FormField label={t("label.enabled")} labelVariant="small">
                  <ToggleSwitch
                    checked={prompt.enabled === true}
                    onChange={(enabled) => onChange({ enabled })}
                    label={t("label.enabled")}
                  />
                </FormField>
              </div>
              <div className="editor-row">
                <FormField label={t("label.qp_content_type")} labelVariant="small">
                  <CompactSelect
                    aria-label={t("label.qp_content_type")}
                    value={prompt.for_content_type}
                    onChange={(event) => onTypeChange(event.target.value as ContentType)}
                  >
                    {(["image", "text_language", "text_general", "audio"] as const).map((type) => (
                      <option key={type} value={type}>
                        {t(`label.qp_category_${type}`)}
                      </option>
                    ))}
                  </CompactSelect>
                </FormField>
              </div>
              <div>
                <Button variant="danger" onClick={onDelete}>
                  {t("label.delete_quick_prompt")}
                </Button>
              </div>
            </div>
          ) : (
            <div className="editor-section">
              <PromptBlock
                label={t("label.prompt")}
                placeholder={t("placeholder.quick_prompt_text")}
                rows={3}
                value={prompt.prompt_text}
                onSave={(prompt_text) => onChange({ prompt_text })}
              />
              {runSelect("left_action", "label.qp_left_action", "fill")}
              {runSelect("right_action", "label.qp_right_action", "execute_copy")}
            </div>
          )}
        </div>
      )}
    </li>
  );
}
