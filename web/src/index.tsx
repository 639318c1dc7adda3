import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./widgets/styles/index.css";
import { Router, routeFor } from "./router";
import { AppProvider } from "./runtime/AppProvider";
import { ErrorFallback } from "./runtime/ErrorFallback";

const route = routeFor(window.location.hash);
// The main window is transparent around its own rounded pane.
if (route.kind === "main") document.body.style.background = "transparent";

const root = document.getElementById("root");
if (root)
  createRoot(root).render(
    <StrictMode>
      <ErrorFallback>
        <AppProvider>
          <Router route={route} />
        </AppProvider>
      </ErrorFallback>
    </StrictMode>,
  );
