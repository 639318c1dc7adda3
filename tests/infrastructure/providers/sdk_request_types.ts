// The request bodies of the official SDKs, by which the bodies that our clients send are checked.
import type { MessageCreateParamsNonStreaming } from "@anthropic-ai/sdk/resources/messages";
import type { Content, GenerationConfig } from "@google/genai";
import type { ChatCompletionCreateParamsNonStreaming } from "openai/resources/chat/completions";

export type ChatCompletionsRequest = ChatCompletionCreateParamsNonStreaming;
export type MessagesRequest = MessageCreateParamsNonStreaming;

/// The REST body of generateContent, made of the SDK's own wire types.
export interface GenerateContentRequest {
  contents: Content[];
  systemInstruction?: Content;
  generationConfig?: GenerationConfig;
}
