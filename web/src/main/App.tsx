import { AppShell } from "./AppShell";

/** The main window's interface, a script of its own that the page loads when it first needs it. */
export default function App() {
  return <AppShell />;
}
