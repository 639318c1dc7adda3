import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { AppProvider } from "../../../runtime/AppProvider";
import { windowEvents } from "../../../runtime/bridge";
import type { CustomApiConfig, CustomApiStep, CustomApiStepDebug } from "../../../runtime/records";
import { answerStart, type FakeShell, installFakeShell } from "../../../test/fakeShell";
import { CustomApiEditor } from "./CustomApiEditor";
import {
  authFor,
  importFormat,
  moved,
  newStep,
  shownAuthName,
  shownAuthType,
  shownBodyType,
  testVariableObject,
  withBodyType,
  withPartAdded,
  withStepAdded,
} from "./customApiRules";

const step = newStep("Step {0}", 0);
const config: CustomApiConfig = { version: 1, variables: [], steps: [step], result_from: "steps.0.text" };

describe("custom API editing rules", () => {
  it.each([
    ["none", "", null, "none", ""],
    ["bearer", "", { auth_type: "bearer", credential: "k" }, "bearer", ""],
    [
      "api_key_header",
      "",
      { auth_type: { api_key_header: { header_name: "X-API-Key" } }, credential: "k" },
      "api_key_header",
      "X-API-Key",
    ],
    [
      "api_key_query",
      "",
      { auth_type: { api_key_query: { param_name: "api_key" } }, credential: "k" },
      "api_key_query",
      "api_key",
    ],
    [
      "api_key_query",
      "token",
      { auth_type: { api_key_query: { param_name: "token" } }, credential: "k" },
      "api_key_query",
      "token",
    ],
  ] as const)(
    "stores authentication %s (name %j) and shows it back",
    (type, name, stored, shown, shownName) => {
      const auth = authFor(type, "k", name);
      expect(auth).toEqual(stored);
      expect(shownAuthType(auth)).toBe(shown);
      expect(shownAuthName(auth)).toBe(shownName);
    },
  );

  it("shows a body type by what it contains and keeps an unknown one until another is chosen", () => {
    expect(
      [null, "", "application/json; charset=utf-8", "multipart/form-data; b=1", "text/xml"].map(
        shownBodyType,
      ),
    ).toEqual([
      "application/json",
      "application/json",
      "application/json",
      "multipart/form-data",
      "text/plain",
    ]);
    const xml = { ...step, body_content_type: "text/xml" };
    expect(xml.body_content_type).toBe("text/xml");
    const multipart = withBodyType(xml, "multipart/form-data");
    expect(multipart.multipart_parts).toEqual([]);
    const back = withBodyType(withPartAdded(multipart), "application/json");
    expect(back).not.toHaveProperty("multipart_parts");
    expect(back.body_content_type).toBe("application/json");
  });

  it("holds the step and part limits and moves only within the list", () => {
    const full = { ...config, steps: Array.from({ length: 10 }, () => step) };
    expect(withStepAdded(full, "Step {0}")).toBe(full);
    expect(withStepAdded(config, "Step {0}").steps[1]?.name).toBe("Step 2");
    let parts: CustomApiStep = withBodyType(step, "multipart/form-data");
    for (let i = 0; i < 25; ++i) parts = withPartAdded(parts);
    expect(parts.multipart_parts).toHaveLength(20);
    expect(moved(["a", "b", "c"], 0, -1)).toEqual(["a", "b", "c"]);
    expect(moved(["a", "b", "c"], 2, 1)).toEqual(["a", "b", "c"]);
    expect(moved(["a", "b", "c"], 1, -1)).toEqual(["b", "a", "c"]);
  });

  it("sends trimmed test variable names with untrimmed values, blank names left out", () => {
    expect(
      testVariableObject([
        { key: " text ", value: " hi " },
        { key: "  ", value: "lost" },
        { key: "text", value: "later" },
        { key: "n", value: "" },
      ]),
    ).toEqual({ text: "later", n: "" });
  });

  it("reads only a .json file as JSON", () => {
    expect(["a.json", "A.JSON", "a.yml", "a.yaml", "config", "a.json.txt"].map(importFormat)).toEqual([
      "json",
      "json",
      "yaml",
      "yaml",
      "yaml",
      "yaml",
    ]);
  });
});

describe("the custom API editor", () => {
  let shell: FakeShell;
  let latest: CustomApiConfig;
  const errors: unknown[] = [];
  let stop = () => {};

  function Host() {
    const [edited, setEdited] = useState(config);
    latest = edited;
    return <CustomApiEditor config={edited} onChange={setEdited} />;
  }

  beforeEach(() => {
    shell = installFakeShell();
    answerStart(shell);
    errors.length = 0;
    stop = windowEvents.listen("action-error", (payload) => errors.push(payload));
  });
  afterEach(() => stop());

  const show = async () => {
    render(
      <AppProvider hash="">
        <Host />
      </AppProvider>,
    );
    await screen.findByText("customApi.addStep");
  };

  it("adds a step, and the only step cannot be removed nor moved", async () => {
    await show();
    for (const name of ["label.delete", "tooltip.move_up", "tooltip.move_down"])
      expect(screen.getByLabelText(name, { selector: ".capi-step__header button" })).toHaveProperty(
        "disabled",
        true,
      );
    fireEvent.click(screen.getByText("customApi.addStep"));
    expect(latest.steps).toHaveLength(2);
    expect(latest.steps[1]).toMatchObject({
      method: "POST",
      headers: [{ key: "Content-Type", value: "application/json" }],
    });
    expect(config.steps).toHaveLength(1);
  });

  it("runs a debug pass with the typed variables and shows what each step extracted", async () => {
    const answer: CustomApiStepDebug = {
      step_index: 0,
      step_name: "Step 1",
      skipped: false,
      request_url: "http://127.0.0.1/x",
      request_method: "POST",
      request_headers: [],
      request_body: null,
      response_status: 200,
      response_headers: [],
      response_body_preview: '{"id":"j1"}',
      extracted_variables: [{ key: "job", value: "j1" }],
      duration_ms: 12,
      error: null,
      loop_iterations: null,
    };
    shell.answer("debug_custom_api_config", [answer]);
    await show();
    fireEvent.click(screen.getByText("customApi.debug.addVar"));
    fireEvent.change(screen.getByPlaceholderText("placeholder.custom_api_variable_name"), {
      target: { value: " text " },
    });
    fireEvent.change(screen.getAllByPlaceholderText("placeholder.custom_api_value").at(-1) as HTMLElement, {
      target: { value: "hello" },
    });
    fireEvent.click(screen.getByText("customApi.debug.run"));
    expect(await screen.findByText("job = j1")).toBeTruthy();
    expect(screen.getByText("customApi.debug.ok")).toBeTruthy();
    expect(shell.callsOf("debug_custom_api_config")[0]?.args.testVariables).toEqual({ text: "hello" });
  });

  it("reports a failed debug run, and a failed import in the editor with the core's reason", async () => {
    shell.refuse("debug_custom_api_config", "boom");
    const reason =
      "YAML parse error: steps[0].headers: invalid type: map, expected a sequence at line 8 column 12";
    shell.refuse("import_custom_api_config", reason);
    await show();
    fireEvent.click(screen.getByText("customApi.debug.run"));
    await waitFor(() => expect(errors).toEqual([{ message: "error.custom_api_debug_failed" }]));
    expect(screen.getByText("customApi.debug.run")).toHaveProperty("disabled", false);
    const file = new File(["steps: ["], "broken.yml");
    Object.defineProperty(file, "text", { value: async () => "steps: [" });
    await act(async () => {
      fireEvent.change(screen.getByTestId("capi-import-file"), { target: { files: [file] } });
    });
    const alert = await screen.findByRole("alert");
    expect(alert.textContent).toContain("error.custom_api_import_failed");
    expect(alert.textContent).toContain(reason);
    expect(errors).toHaveLength(1);
    expect(shell.callsOf("import_custom_api_config")[0]?.args.format).toBe("yaml");
    expect(latest).toBe(config);
  });

  it("replaces the configuration from the gallery only once confirmed", async () => {
    const template: CustomApiConfig = { ...config, result_from: "steps.0.answer" };
    shell.answer("fetch_template_gallery", [
      {
        id: "t",
        name: "Echo",
        description: "d",
        author: "me",
        tags: ["demo"],
        url: "https://example.org/t.yaml",
      },
    ]);
    shell.answer("fetch_template", template);
    await show();
    fireEvent.click(screen.getByText("customApi.gallery.browse"));
    fireEvent.click(await screen.findByText("customApi.gallery.use"));
    fireEvent.click(await screen.findByText("label.cancel"));
    expect(latest).toBe(config);
    expect(screen.getByText("Echo")).toBeTruthy();
    fireEvent.click(screen.getByText("customApi.gallery.use"));
    fireEvent.click(await screen.findByText("label.ok"));
    await waitFor(() => expect(latest).toEqual(template));
    expect(shell.callsOf("fetch_template")[0]?.args.url).toBe("https://example.org/t.yaml");
    expect(screen.queryByText("Echo")).toBeNull();
  });
});
