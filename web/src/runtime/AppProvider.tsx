import {
  createContext,
  type Dispatch,
  type ReactNode,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useReducer,
} from "react";
import { applyLanguage } from "./language";
import type { SettingsPatch, SettingsSchema } from "./records";
import { refreshData, refreshHistory, startSession, updateSetting } from "./session";
import { type AppState, initialState, lookup, reduce, type StoreAction } from "./store";

export interface AppContextValue {
  state: AppState;
  dispatch: Dispatch<StoreAction>;
  refreshData: () => Promise<void>;
  refreshHistory: () => Promise<void>;
  updateSetting: (patch: SettingsPatch) => Promise<SettingsSchema>;
}

const AppContext = createContext<AppContextValue | null>(null);

/** Holds this window's store and keeps it in step with the core while it is mounted. */
export function AppProvider({
  children,
  hash = window.location.hash,
}: {
  children: ReactNode;
  hash?: string;
}) {
  const [state, dispatch] = useReducer(reduce, initialState);

  useEffect(() => startSession(dispatch, hash).stop, [hash]);

  const language = state.settings?.app.language ?? "en";
  useEffect(() => applyLanguage(document.documentElement, language), [language]);

  const reloadData = useCallback(() => refreshData(dispatch), []);
  const reloadHistory = useCallback(() => refreshHistory(dispatch), []);
  const patchSettings = useCallback((patch: SettingsPatch) => updateSetting(dispatch, patch), []);
  const value = useMemo(
    () => ({
      state,
      dispatch,
      refreshData: reloadData,
      refreshHistory: reloadHistory,
      updateSetting: patchSettings,
    }),
    [state, reloadData, reloadHistory, patchSettings],
  );
  return <AppContext.Provider value={value}>{children}</AppContext.Provider>;
}

/** The store of this window, with `t`: a locale key's text, or the key itself where there is none. */
export function useApp(): AppContextValue & { t: (key: string) => string } {
  const context = useContext(AppContext);
  if (!context) throw new Error("useApp must be used within an AppProvider");
  const { uiText } = context.state;
  const t = useCallback((key: string) => lookup(uiText, key), [uiText]);
  return { ...context, t };
}
