import { useEffect, useRef, useState } from "react";
import { useApp } from "../../runtime/AppProvider";
import { ipc } from "../../runtime/ipc";
import { logError } from "../../runtime/log";
import type { OpacityMode, SettingsSchema } from "../../runtime/records";
import { Button } from "../../widgets/Button";
import { Tooltip } from "../../widgets/Tooltip";
import { ToggleRow, useSettingWriters } from "../shared/controls";
import { SubTabBar } from "../shared/SubTabBar";
import {
  type AppearanceSection,
  applyToAllPatch,
  type ColorSlot,
  clearedColorsPatch,
  colorPatch,
  colorToPosition,
  fallbackColor,
  type Look,
  lookOf,
  lookPatch,
  parsedHex,
  positionToColor,
  resetPatch,
  shownTransparency,
  transparencyMax,
} from "./appearanceRules";
import "./AppearanceTab.css";

const sections: AppearanceSection[] = ["main", "chat", "pl", "result", "recording"];
const slotLabels: Record<ColorSlot, string> = {
  bg: "label.background_color",
  text: "label.text_color",
  box: "label.box_color",
  g1: "label.gradient_color_1",
  g2: "label.gradient_color_2",
};

/** Scale, transparency and colours of the main window and of each overlay. */
export function AppearanceTab({ settings }: { settings: SettingsSchema }) {
  const { t } = useApp();
  const { patch, patchApp } = useSettingWriters();
  const [section, setSection] = useState<AppearanceSection>("main");
  const look = lookOf(settings, section);
  const main = lookOf(settings, "main");
  const isMain = section === "main";
  const inherits = !isMain && ["bg", "text", "box"].every((slot) => !look.colors[slot as ColorSlot]);

  const reset = async () => {
    try {
      await patch(resetPatch(settings, await ipc.getSettingsDefaults()));
    } catch (error) {
      logError("reset_appearance", error);
    }
  };

  return (
    <div className="appearance-tab" data-tour-id="settings-appearance">
      <SubTabBar
        horizontal
        tabs={sections.map((key) => ({ key, labelKey: `label.popup_section_${key}` }))}
        activeTab={section}
        onTabChange={setSection}
      />
      <div className="settings-panel">
        {!isMain && (
          <h4 className="ty-body appearance-tab__heading">{t(`label.popup_section_${section}`)}</h4>
        )}
        <ScaleSlider
          key={`scale-${section}`}
          scale={look.scale}
          onCommit={(scale) => void patch(lookPatch(settings, section, { scale }))}
        />
        <TransparencyControl
          look={look}
          tooltips={!isMain}
          onOpacity={(value) =>
            patch(
              lookPatch(
                settings,
                section,
                look.mode === "full" ? { opacityFull: value } : { opacity: value },
              ),
            )
          }
          onMode={(mode) => void patch(lookPatch(settings, section, { mode }))}
        />
        <ColorPicker
          key={`colors-${section}`}
          slots={isMain ? ["bg", "text", "box", "g1", "g2"] : ["bg", "text", "box"]}
          colorOf={(slot) => look.colors[slot] || main.colors[slot] || null}
          onChoose={(slot, color) => void patch(colorPatch(settings, section, slot, color))}
        />
        {!isMain &&
          (inherits ? (
            <p className="ty-small settings-row__note">{t("label.popup_colors_inherited")}</p>
          ) : (
            <div>
              <Button variant="secondary" onClick={() => void patch(clearedColorsPatch(section))}>
                {t("label.popup_colors_reset")}
              </Button>
            </div>
          ))}
        {section === "pl" && (
          <ToggleRow
            label={t("label.pl_overlay_show_edit_delete")}
            hint={t("label.pl_overlay_show_edit_delete_desc")}
            checked={settings.prompt_library_overlay_show_edit_delete ?? true}
            onChange={(on) => void patch({ prompt_library_overlay_show_edit_delete: on })}
          />
        )}
        <div>
          <Button variant="secondary" onClick={() => void patch(applyToAllPatch(settings, section))}>
            {t("label.appearance_apply_to_all")}
          </Button>
        </div>
        {isMain && (
          <ToggleRow
            label={t("label.auto_resize")}
            hint={t("label.auto_resize_desc")}
            checked={settings.app.auto_resize ?? true}
            onChange={(on) => void patchApp("auto_resize", on)}
          />
        )}
        <Button className="appearance-tab__reset" onClick={() => void reset()}>
          {t("label.reset_appearance")}
        </Button>
      </div>
    </div>
  );
}

/** The scale in percent; it is saved once the pointer or the arrow key lets go after a change. */
function ScaleSlider({ scale, onCommit }: { scale: number; onCommit: (scale: number) => void }) {
  const { t } = useApp();
  const [dragged, setDragged] = useState<number | null>(null);
  const shown = dragged ?? Math.round(scale * 100);
  const commit = () => {
    if (dragged !== null && dragged / 100 !== scale) onCommit(dragged / 100);
    setDragged(null);
  };
  return (
    <div className="settings-row appearance-slider">
      <label className="ty-body" htmlFor="appearance-scale">
        {t("label.popup_scale")}
      </label>
      <input
        id="appearance-scale"
        type="range"
        min={100}
        max={300}
        step={10}
        value={shown}
        onChange={(event) => setDragged(Number(event.target.value))}
        onPointerUp={commit}
        onKeyUp={(event) => event.key.startsWith("Arrow") && commit()}
      />
      <span className="ty-small appearance-slider__value">{shown}%</span>
    </div>
  );
}

function TransparencyControl({
  look,
  tooltips,
  onOpacity,
  onMode,
}: {
  look: Look;
  tooltips: boolean;
  onOpacity: (opacity: number) => Promise<unknown>;
  onMode: (mode: OpacityMode) => void;
}) {
  const { t } = useApp();
  // A step taken while the one before is still on its way starts from that one, not from the stored value.
  const [pending, setPending] = useState<number | null>(null);
  const sent = useRef(0);
  const shown = pending ?? shownTransparency(look);
  const change = (value: number) => {
    setPending(value);
    const mine = ++sent.current;
    void onOpacity(1 - value / 100).finally(() => mine === sent.current && setPending(null));
  };
  const modes: { mode: OpacityMode; label: string; tip: string }[] = [
    { mode: "background", label: "label.opacity_mode_bg", tip: "label.opacity_mode_bg_tooltip" },
    { mode: "full", label: "label.opacity_mode_full", tip: "label.opacity_mode_full_tooltip" },
  ];
  return (
    <div className="settings-row">
      <div className="appearance-slider">
        <label className="ty-body" htmlFor="appearance-transparency">
          {t("label.popup_transparency")}
        </label>
        <input
          id="appearance-transparency"
          type="range"
          min={0}
          max={transparencyMax(look.mode)}
          step={5}
          value={shown}
          onChange={(event) => change(Number(event.target.value))}
        />
        <span className="ty-small appearance-slider__value">{shown}%</span>
      </div>
      <div className="mode-toggle">
        {modes.map(({ mode, label, tip }) => {
          const button = (
            <Button
              key={mode}
              variant="segment"
              active={look.mode === mode}
              onClick={() => look.mode !== mode && onMode(mode)}
            >
              {t(label)}
            </Button>
          );
          return tooltips ? (
            <Tooltip key={mode} content={t(tip)}>
              {button}
            </Tooltip>
          ) : (
            button
          );
        })}
      </div>
    </div>
  );
}

function ColorPicker({
  slots,
  colorOf,
  onChoose,
}: {
  slots: ColorSlot[];
  colorOf: (slot: ColorSlot) => string | null;
  onChoose: (slot: ColorSlot, color: string) => void;
}) {
  const { t } = useApp();
  const [slot, setSlot] = useState<ColorSlot>("bg");
  const [hover, setHover] = useState<string | null>(null);
  const [editing, setEditing] = useState(false);
  const [typed, setTyped] = useState("");
  const field = useRef<HTMLInputElement>(null);
  // Escape closes the field; the blur that follows must not apply it.
  const cancelled = useRef(false);
  const stored = colorOf(slot);
  const shown = (hover ?? stored ?? fallbackColor).toUpperCase();
  useEffect(() => {
    if (editing) field.current?.focus();
  }, [editing]);

  const apply = (text: string) => {
    const color = parsedHex(text);
    if (color) onChoose(slot, color);
  };
  const closeField = (applyIt: boolean) => {
    if (applyIt && !cancelled.current) apply(typed);
    cancelled.current = !applyIt;
    setEditing(false);
  };
  return (
    <div className="settings-row color-picker">
      <span className="ty-body">{t("label.popup_colors")}</span>
      <div className="mode-toggle">
        {slots.map((key) => (
          <Button
            key={key}
            variant="segment"
            active={key === slot}
            onClick={() => {
              setSlot(key);
              setHover(null);
              setEditing(false);
            }}
          >
            {t(slotLabels[key])}
          </Button>
        ))}
      </div>
      <div className="color-picker__row">
        <input
          type="color"
          className="color-picker__swatch"
          aria-label={t(slotLabels[slot])}
          value={(stored ?? fallbackColor).toLowerCase()}
          onChange={(event) => onChoose(slot, event.target.value.toLowerCase())}
        />
        {editing ? (
          <input
            ref={field}
            className="inline-input ty-mono color-picker__hex"
            aria-label={t(slotLabels[slot])}
            maxLength={7}
            value={typed}
            onChange={(event) => setTyped(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === "Enter") closeField(true);
              if (event.key === "Escape") {
                event.stopPropagation();
                closeField(false);
              }
            }}
            onBlur={() => editing && closeField(true)}
          />
        ) : (
          <button
            type="button"
            className="color-picker__hex-text ty-mono"
            onClick={() => {
              cancelled.current = false;
              setTyped(shown);
              setEditing(true);
            }}
          >
            {shown}
          </button>
        )}
        <input
          type="range"
          className="color-picker__spectrum"
          aria-label={`${t(slotLabels[slot])} ${t("label.popup_colors")}`}
          min={0}
          max={1000}
          step={1}
          value={colorToPosition(stored)}
          style={{ "--thumb-color": stored ?? fallbackColor } as React.CSSProperties}
          onChange={(event) => onChoose(slot, positionToColor(Number(event.target.value)))}
          onMouseMove={(event) => {
            if (event.buttons) return;
            const box = event.currentTarget.getBoundingClientRect();
            const x = Math.min(Math.max(event.clientX - box.left, 0), box.width);
            setHover(positionToColor(Math.round((x / box.width) * 1000)));
          }}
          onMouseLeave={() => setHover(null)}
        />
      </div>
    </div>
  );
}
