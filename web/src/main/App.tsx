import { AppShell } from "./AppShell";
import { SettingsScreen } from "./settings/SettingsScreen";
import { mainViews } from "./shared/shellContext";
import { GuidedTour } from "./tours/GuidedTour";
import { UpdatePrompt } from "./tours/UpdatePrompt";
import { SetupWizard } from "./wizard/SetupWizard";

mainViews.settings = SettingsScreen;
mainViews.wizard = SetupWizard;
mainViews.tour = GuidedTour;
mainViews.updatePrompt = UpdatePrompt;

/** The main window's interface, a script of its own that the page loads when it first needs it. */
export default function App() {
  return <AppShell />;
}
