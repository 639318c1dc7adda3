import { render } from "@testing-library/react";
import { AppShell } from "../main/AppShell";
import { AppProvider } from "../runtime/AppProvider";

/** The main window's page as the program shows it, on whatever the fake shell answers. */
export const renderMainWindow = () =>
  render(
    <AppProvider hash="">
      <AppShell />
    </AppProvider>,
  );
