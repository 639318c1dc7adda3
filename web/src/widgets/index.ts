export { Button, type ButtonProps, type ButtonVariant } from "./Button";
export { ConfirmDialog } from "./ConfirmDialog";
export { FormField } from "./FormField";
export { AppInput, CompactSelect, TextArea } from "./inputs";
export { Modal, type ModalVariant } from "./Modal";
export { Text, type TextColor, type TextGradient, type TextVariant } from "./Text";
export { ToggleSwitch } from "./ToggleSwitch";
export { Tooltip } from "./Tooltip";
export { useOutsideClick } from "./useOutsideClick";
