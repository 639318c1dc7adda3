import { act, fireEvent, render } from "@testing-library/react";
import { createElement, memo } from "react";
import { describe, expect, it, vi } from "vitest";
import { AppProvider } from "../../runtime/AppProvider";
import { answerStart, type FakeShell, installFakeShell } from "../../test/fakeShell";
import { attachmentArguments } from "./attachments";
import { ChatOverlayApp } from "./ChatOverlayApp";
import { regexSuggestion, renderMarkdown } from "./markdown";

const bubbles = vi.hoisted(() => ({ renders: 0 }));
vi.mock("./MessageBubble", async (importOriginal) => {
  const original = await importOriginal<typeof import("./MessageBubble")>();
  const Counted = memo((props: Parameters<typeof original.MessageBubble>[0]) => {
    bubbles.renders += 1;
    return createElement(original.MessageBubble, props);
  });
  return { ...original, MessageBubble: Counted };
});

describe("a reply's Markdown", () => {
  it("renders tables and code blocks", () => {
    const html = renderMarkdown("| a | b |\n|---|---|\n| 1 | 2 |\n\n```js\nlet x = 1;\n```");
    expect(html).toContain("<table>");
    expect(html).toContain("<td>2</td>");
    expect(html).toMatch(/<pre><code[^>]*>let x = 1;/);
  });

  it("runs nothing and loads nothing", () => {
    const html = renderMarkdown(
      [
        "<script>window.ran = 1</script>",
        '<img src="https://tracker.example/pixel.png" onerror="window.ran = 2">',
        '<a href="javascript:window.ran = 3">click</a>',
        '<div onclick="window.ran = 4">box</div>',
        '<form action="https://evil.example"><input name="q"><button>go</button></form>',
        "![remote](https://tracker.example/a.png)",
      ].join("\n\n"),
    );
    for (const fragment of [
      "<script",
      "onerror",
      "onclick",
      "javascript:",
      "<form",
      "<input",
      "<img",
      "tracker",
    ])
      expect(html).not.toContain(fragment);
    expect(renderMarkdown("![inline](data:image/png;base64,AAAA)")).toContain(
      'src="data:image/png;base64,AAAA"',
    );
  });

  it("finds the regex assistant's pattern, with an empty replacement when none is given", () => {
    expect(regexSuggestion("**Pattern:**\n```\n\\d+\n```\n**Replacement:**\n```\n#$0\n```")).toEqual({
      pattern: "\\d+",
      replacement: "#$0",
    });
    expect(regexSuggestion("**Pattern:** ```\n^\\s*$\n```")).toEqual({ pattern: "^\\s*$", replacement: "" });
    expect(regexSuggestion("no block")).toBeNull();
  });
});

describe("a message's attachments", () => {
  it("send the first picture bare, and each file and recording as a part of the attached text", async () => {
    const shell = installFakeShell("chat-overlay");
    shell.answer("transcribe_chat_audio", () => {
      throw "no speech service";
    });
    const sent = await attachmentArguments(
      [
        { attachment_type: "image", display_name: "a.png", image_base64: "data:image/png;base64,AAAA" },
        { attachment_type: "image", display_name: "b.png", image_base64: "data:image/png;base64,BBBB" },
        { attachment_type: "text", display_name: "notes.md", content_text: "# notes" },
        { attachment_type: "audio", display_name: "memo.wav", audio_base64: "UklGRg==" },
      ],
      (key) => key,
      "stt",
    );
    expect(sent.image).toBe("AAAA");
    expect(sent.attachedText).toBe(
      "[chat.attached_file_label: notes.md]\n\n# notes\n\n[chat.transcription_failed_label: memo.wav] no speech service",
    );
    expect(shell.callsOf("transcribe_chat_audio")[0]?.args).toEqual({
      audioBase64: "UklGRg==",
      language: null,
      sttConnectionId: "stt",
    });
  });
});

const llm = { connection_id: "c1", display_name: "Work", capabilities: ["llm"] };

function conversation(count: number, id = "conv") {
  return {
    id,
    title: "",
    connection_id: "c1",
    system_prompt: null,
    messages: Array.from({ length: count }, (_, index) => ({
      role: index % 2 ? "assistant" : "user",
      content: index % 2 ? `**reply** ${index} in ${id}` : `question ${index}`,
      timestamp: 1_800_000_000 + index,
      token_usage: null,
    })),
    created_at: "",
    updated_at: "",
  };
}

async function openChat(count: number, extra: Record<string, unknown> = {}) {
  const shell: FakeShell = installFakeShell("chat-overlay");
  answerStart(shell);
  shell.answer("get_connections", [llm]);
  shell.answer("get_chat_conversations", [{ id: "conv", title: "", message_count: count }]);
  shell.answer("get_chat_conversation", conversation(count));
  for (const command of [
    "update_chat_conversation_meta",
    "cancel_chat_overlay_timer",
    "open_url",
    "write_clipboard",
  ])
    shell.answer(command, null);
  const view = render(
    <AppProvider hash="#chat-overlay">
      <ChatOverlayApp />
    </AppProvider>,
  );
  await act(async () => {});
  const started = performance.now();
  await act(async () => {
    shell.fire("chat-overlay-show", { select_conversation_id: "conv", ...extra });
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
  return { shell, view, openedIn: performance.now() - started };
}

describe("the chat overlay", () => {
  it("sends a message and shows the reply, and shows a failure without losing what was shown", async () => {
    const { shell, view } = await openChat(2);
    shell.answer("send_chat_message", () => ({
      role: "assistant",
      content: "| x |\n|---|\n| y |",
      timestamp: 1,
    }));
    const input = view.container.querySelector("textarea") as HTMLTextAreaElement;
    await act(async () => {
      fireEvent.change(input, { target: { value: "Another" } });
      fireEvent.keyDown(input, { key: "Enter" });
      await new Promise((resolve) => setTimeout(resolve, 0));
    });
    expect(shell.callsOf("send_chat_message")[0]?.args).toEqual({
      conversationId: "conv",
      content: "Another",
      imageBase64: null,
      attachedText: null,
    });
    expect(view.container.querySelector(".chat-assistant:last-of-type table")).not.toBeNull();

    shell.refuse("send_chat_message", "Invalid API key");
    await act(async () => {
      fireEvent.change(input, { target: { value: "Again" } });
      fireEvent.keyDown(input, { key: "Enter" });
      await new Promise((resolve) => setTimeout(resolve, 0));
    });
    const shown = Array.from(view.container.querySelectorAll(".chat-message")).map(
      (node) => node.textContent,
    );
    expect(shown.at(-2)).toContain("Again");
    expect(shown.at(-1)).toContain("Invalid API key");
    expect(view.container.querySelectorAll(".chat-message")).toHaveLength(6);
  });

  it("titles a new conversation with the first forty characters of its first message", async () => {
    const { shell, view } = await openChat(0);
    shell.answer("send_chat_message", { role: "assistant", content: "ok", timestamp: 1 });
    const input = view.container.querySelector("textarea") as HTMLTextAreaElement;
    await act(async () => {
      fireEvent.change(input, { target: { value: `${"a".repeat(39)}😀 and the rest` } });
      fireEvent.keyDown(input, { key: "Enter" });
      await new Promise((resolve) => setTimeout(resolve, 0));
    });
    expect(shell.callsOf("update_chat_conversation_meta")[0]?.args).toMatchObject({
      id: "conv",
      title: `${"a".repeat(39)}😀`,
    });
  });

  it("opens a link of a reply in the system's browser and never in the window", async () => {
    const { shell, view } = await openChat(0);
    shell.answer("send_chat_message", {
      role: "assistant",
      content: "[docs](https://example.com/docs)",
      timestamp: 1,
    });
    const input = view.container.querySelector("textarea") as HTMLTextAreaElement;
    await act(async () => {
      fireEvent.change(input, { target: { value: "link?" } });
      fireEvent.keyDown(input, { key: "Enter" });
      await new Promise((resolve) => setTimeout(resolve, 0));
    });
    const link = view.container.querySelector(".chat-markdown a") as HTMLAnchorElement;
    const click = new MouseEvent("click", { bubbles: true, cancelable: true });
    link.dispatchEvent(click);
    expect(click.defaultPrevented).toBe(true);
    expect(shell.callsOf("open_url")[0]?.args).toEqual({ url: "https://example.com/docs" });
    expect(shell.callsOf("write_clipboard")).toHaveLength(0);

    // A click beside the link copies the reply as it came, Markdown and all.
    await act(async () => {
      fireEvent.click(view.container.querySelector(".chat-assistant .chat-bubble") as Element);
    });
    expect(shell.callsOf("write_clipboard")[0]?.args).toEqual({ text: "[docs](https://example.com/docs)" });
  });

  it("continues a result without its input, labels the result, and stops the timer once the user types", async () => {
    const { shell, view } = await openChat(2, {
      result_chat_mode: true,
      duration_secs: 75,
      action_label: "Summarize",
    });
    expect(view.container.querySelector(".chat-result-header .chat-remaining")?.textContent).toBe("01:15");
    const shown = Array.from(view.container.querySelectorAll(".chat-message"));
    expect(shown).toHaveLength(1);
    expect(shown[0]?.textContent).toContain("reply");
    expect(shown[0]?.textContent).toContain(" · Summarize");
    expect(view.container.querySelector(".chat-sidebar")).toBeNull();

    await act(async () => {
      fireEvent.keyDown(view.container.querySelector("textarea") as Element, { key: "a" });
    });
    expect(shell.callsOf("cancel_chat_overlay_timer")).toHaveLength(1);
    expect(view.container.querySelector(".chat-remaining")).toBeNull();
  });

  it("keeps a result chat's timer running through the focus it takes and the message it sends itself", async () => {
    const { shell, view } = await openChat(2, {
      result_chat_mode: true,
      duration_secs: 75,
      auto_message: "Go on",
    });
    shell.answer("send_chat_message", { role: "assistant", content: "more", timestamp: 1 });
    const field = view.container.querySelector("textarea") as HTMLTextAreaElement;
    // The page had the keyboard already: the field's focus on show is no interaction of the user's.
    await act(async () => {
      field.blur();
      field.focus();
      await new Promise((resolve) => setTimeout(resolve, 0));
    });
    expect(document.activeElement).toBe(field);
    expect(shell.callsOf("cancel_chat_overlay_timer")).toHaveLength(0);
    expect(view.container.querySelector(".chat-remaining")?.textContent).toBe("01:15");

    await act(async () => {
      fireEvent.pointerDown(field);
    });
    expect(shell.callsOf("cancel_chat_overlay_timer")).toHaveLength(1);
  });

  it("deletes a conversation at the second click of its ×, and a fresh one takes the place of the last", async () => {
    const { shell, view } = await openChat(2);
    shell.answer("delete_chat_conversation", "deleted");
    shell.answer("create_chat_conversation", { ...conversation(0, "fresh") });
    const remove = () =>
      act(async () => {
        fireEvent.click(view.container.querySelector(".chat-tab-delete") as Element);
        await new Promise((resolve) => setTimeout(resolve, 0));
      });
    await remove();
    expect(shell.callsOf("delete_chat_conversation")).toHaveLength(0);
    expect(view.container.querySelector(".chat-tab-delete")?.getAttribute("title")).toBe(
      "chat.delete_confirm",
    );

    shell.answer("get_chat_conversations", []);
    await remove();
    expect(shell.callsOf("delete_chat_conversation")[0]?.args).toEqual({ id: "conv" });
    expect(shell.callsOf("create_chat_conversation")[0]?.args).toMatchObject({ connectionId: "c1" });
    expect(view.container.querySelectorAll(".chat-message")).toHaveLength(0);
  });

  it("asks the main window to record, and puts the words it hears after the typed ones", async () => {
    const { shell, view } = await openChat(0, { default_stt_connection_id: "stt" });
    const emitted = vi.spyOn(window.shell, "emit");
    const input = view.container.querySelector("textarea") as HTMLTextAreaElement;
    await act(async () => {
      fireEvent.change(input, { target: { value: "hello" } });
    });
    input.setSelectionRange(5, 5);
    await act(async () => {
      fireEvent.click(view.container.querySelector(".chat-voice") as Element);
    });
    expect(emitted).toHaveBeenCalledWith("chat-voice-start", { language: "", stt_connection_id: "stt" });
    await act(async () => {
      shell.fire("chat-voice-result", { text: "world" });
    });
    expect(input.value).toBe("hello world");
    await act(async () => {
      shell.fire("chat-voice-result", { error: "chat.error_mic_access" });
    });
    expect(view.container.querySelector(".chat-error")?.textContent).toContain("chat.error_mic_access");
  });

  it("changes the open conversation's connection and prompt from the settings panel", async () => {
    const { shell, view } = await openChat(2);
    const toggle = view.getByLabelText("chat.settings");
    await act(async () => fireEvent.click(toggle));
    const select = view.getByLabelText("chat.connection_label") as HTMLSelectElement;
    const prompt = view.getByLabelText("chat.system_prompt_label") as HTMLTextAreaElement;
    expect(select.value).toBe("c1");
    expect(prompt.value).toBe("");
    await act(async () => {
      fireEvent.change(prompt, { target: { value: "Answer in French." } });
      fireEvent.click(view.getByText("label.save"));
      await new Promise((resolve) => setTimeout(resolve, 0));
    });
    expect(shell.callsOf("update_chat_conversation_meta").at(-1)?.args).toEqual({
      id: "conv",
      title: null,
      systemPrompt: "Answer in French.",
      connectionId: "c1",
    });
    // Saved again from the service, with the panel still open.
    expect(shell.callsOf("get_chat_conversation")).toHaveLength(2);
    expect(view.queryByLabelText("chat.system_prompt_label")).not.toBeNull();
    await act(async () => fireEvent.click(toggle));
    expect(view.queryByLabelText("chat.system_prompt_label")).toBeNull();
    expect(document.activeElement).toBe(view.container.querySelector("textarea"));
  });

  it("starts an empty conversation from a suggestion and takes pasted pictures as attachments", async () => {
    const { shell, view } = await openChat(0);
    shell.answer("send_chat_message", { role: "assistant", content: "ok", timestamp: 1 });
    const input = view.container.querySelector("textarea") as HTMLTextAreaElement;
    await act(async () => fireEvent.change(input, { target: { value: "typed" } }));
    await act(async () => fireEvent.click(view.getByText("chat.suggestion_2")));
    expect(input.value).toBe("chat.suggestion_2_value");

    const picture = (name: string) =>
      new File([new Uint8Array([137, 80, 78, 71])], name, { type: "image/png" });
    const paste = async (items: { type: string; getAsFile: () => File | null }[]) => {
      const event = new Event("paste", { bubbles: true, cancelable: true });
      Object.assign(event, { clipboardData: { items } });
      await act(async () => {
        input.dispatchEvent(event);
        await new Promise((resolve) => setTimeout(resolve, 20));
      });
      return event.defaultPrevented;
    };
    // Text alone pastes as usual; a picture among the items is taken instead of the text.
    expect(await paste([{ type: "text/plain", getAsFile: () => null }])).toBe(false);
    const text = { type: "text/plain", getAsFile: () => null };
    expect(await paste([text, { type: "image/png", getAsFile: () => picture("") }])).toBe(true);
    for (const name of ["2.png", "3.png", "4.png", "5.png", "6.png"])
      await paste([{ type: "image/png", getAsFile: () => picture(name) }]);
    const cards = Array.from(view.container.querySelectorAll(".chat-pending-name")).map(
      (node) => node.textContent,
    );
    expect(cards).toEqual(["chat.pasted_image", "2.png", "3.png", "4.png", "5.png"]);

    await act(async () => {
      fireEvent.keyDown(input, { key: "Enter" });
      await new Promise((resolve) => setTimeout(resolve, 0));
    });
    expect(shell.callsOf("send_chat_message")[0]?.args).toMatchObject({
      content: "chat.suggestion_2_value",
      imageBase64: "iVBORw==",
    });
    expect(view.container.querySelector(".chat-pending")).toBeNull();
    expect(view.container.querySelectorAll(".chat-user .chat-thumb")).toHaveLength(5);
  });

  it("opens 500 messages quickly and typing draws none of them again", async () => {
    const { shell, view, openedIn } = await openChat(500);
    // A second long conversation, so that one busy moment of the machine does not decide.
    shell.answer("get_chat_conversation", conversation(500, "other"));
    const started = performance.now();
    await act(async () => {
      shell.fire("chat-overlay-show", { select_conversation_id: "other" });
      await new Promise((resolve) => setTimeout(resolve, 0));
    });
    console.info(
      `500 messages opened in ${Math.round(openedIn)} ms, then ${Math.round(performance.now() - started)} ms`,
    );
    // The figure is read off the line above on a quiet machine; the bound only catches a drawing that grows
    // out of hand, since the test shares the machine with every other lane.
    expect(Math.min(openedIn, performance.now() - started)).toBeLessThan(5000);
    expect(view.container.querySelectorAll(".chat-message")).toHaveLength(500);

    const before = bubbles.renders;
    const input = view.container.querySelector("textarea") as HTMLTextAreaElement;
    for (const text of ["h", "he", "hel", "hell", "hello"])
      await act(async () => {
        fireEvent.change(input, { target: { value: text } });
      });
    expect(bubbles.renders).toBe(before);
  });
});
