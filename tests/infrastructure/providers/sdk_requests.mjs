// Records requests on loopback and compares ours with what the services' official SDKs send for the same call.
//
//   sdk_requests.mjs capture FILE   serves until standard input closes, then writes every request to FILE
//   sdk_requests.mjs compare FILE   makes each SDK call in CALLS, and compares it with the request in FILE
//                                   whose path begins with the call's name; prints the differences
//
// Each call goes to "/NAME" plus the service's own base path, so one server keeps the calls apart.
import { createHash } from "node:crypto";
import { readFileSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { isDeepStrictEqual } from "node:util";
import Anthropic from "@anthropic-ai/sdk";
import { ElevenLabsClient } from "@elevenlabs/elevenlabs-js";
import { GoogleGenAI } from "@google/genai";
import { Mistral } from "@mistralai/mistralai";
import OpenAI, { AzureOpenAI, toFile } from "openai";

const key = "key-1";
const pixel =
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";
const pixelUrl = `data:image/png;base64,${pixel}`;
/// A WAV header and a few samples: what the clients upload needs only to be the same bytes.
const wav = Buffer.concat([Buffer.from("RIFF$\0\0\0WAVEfmt "), Buffer.alloc(28, 1)]);
const wavBase64 = wav.toString("base64");

const openai = (base) => new OpenAI({ apiKey: key, baseURL: `${base}/v1`, maxRetries: 0 });
const eleven = (base) => new ElevenLabsClient({ apiKey: key, baseUrl: base, maxRetries: 0 });
const azure = (base, deployment) =>
  new AzureOpenAI({ apiKey: key, endpoint: base, apiVersion: "2024-10-21", deployment, maxRetries: 0 });
/// A chat turn in the OpenAI form that asks about the one-pixel image.
const describeThePixel = [
  { role: "system", content: "Be brief." },
  {
    role: "user",
    content: [
      { type: "text", text: "Describe this" },
      { type: "image_url", image_url: { url: pixelUrl } },
    ],
  },
];
const wavFile = () => toFile(wav, "audio.wav", { type: "audio/wav" });
const wavBlob = () => new File([wav], "audio.wav", { type: "audio/wav" });

/// The calls, by name; the C++ side makes the same ones with our clients.
const CALLS = {
  openai_chat_image: (base) =>
    openai(base).chat.completions.create({
      model: "gpt-5.2",
      messages: describeThePixel,
      max_completion_tokens: 99,
    }),
  openai_chat_audio: (base) =>
    openai(base).chat.completions.create({
      model: "gpt-audio-1.5",
      messages: [
        { role: "system", content: "Transcribe." },
        { role: "user", content: [{ type: "input_audio", input_audio: { data: wavBase64, format: "wav" } }] },
      ],
      max_completion_tokens: 99,
    }),
  openai_transcribe_list: async (base) =>
    openai(base).audio.transcriptions.create({
      file: await wavFile(),
      model: "gpt-transcribe",
      languages: ["de"],
    }),
  openai_transcribe_one: async (base) =>
    openai(base).audio.transcriptions.create({
      file: await wavFile(),
      model: "whisper-1",
      language: "de",
      prompt: "Names: Anaïs",
    }),
  azure_chat_image: (base) =>
    azure(base, "my-deployment").chat.completions.create({
      model: "my-deployment",
      messages: describeThePixel,
      max_completion_tokens: 99,
    }),
  azure_transcribe: async (base) =>
    azure(base, "my-whisper").audio.transcriptions.create({
      file: await wavFile(),
      model: "my-whisper",
      language: "de",
    }),
  anthropic_chat_image: (base) =>
    new Anthropic({ apiKey: key, baseURL: base, maxRetries: 0 }).messages.create({
      model: "claude-sonnet-4-6",
      max_tokens: 99,
      system: "Be brief.",
      messages: [
        {
          role: "user",
          content: [
            { type: "image", source: { type: "base64", media_type: "image/png", data: pixel } },
            { type: "text", text: "Describe this" },
          ],
        },
      ],
    }),
  gemini_chat_image: (base) =>
    new GoogleGenAI({
      apiKey: key,
      httpOptions: { baseUrl: base, apiVersion: "v1beta" },
    }).models.generateContent({
      model: "gemini-flash-latest",
      contents: [
        {
          role: "user",
          parts: [{ text: "Describe this" }, { inlineData: { mimeType: "image/png", data: pixel } }],
        },
      ],
      config: {
        systemInstruction: { parts: [{ text: "Be brief." }] },
        maxOutputTokens: 99,
        temperature: 0.7,
      },
    }),
  gemini_chat_audio: (base) =>
    new GoogleGenAI({
      apiKey: key,
      httpOptions: { baseUrl: base, apiVersion: "v1beta" },
    }).models.generateContent({
      model: "gemini-flash-lite-latest",
      contents: [{ role: "user", parts: [{ inlineData: { mimeType: "audio/wav", data: wavBase64 } }] }],
      config: {
        systemInstruction: { parts: [{ text: "Transcribe." }] },
        maxOutputTokens: 99,
        temperature: 0.7,
      },
    }),
  mistral_chat_image: (base) =>
    new Mistral({ apiKey: key, serverURL: base }).chat.complete({
      model: "mistral-medium-latest",
      messages: [
        { role: "system", content: "Be brief." },
        {
          role: "user",
          content: [
            { type: "text", text: "Describe this" },
            { type: "image_url", imageUrl: { url: pixelUrl } },
          ],
        },
      ],
      maxTokens: 99,
      temperature: 0.7,
    }),
  mistral_transcribe: (base) =>
    new Mistral({ apiKey: key, serverURL: base }).audio.transcriptions.complete({
      model: "voxtral-mini-transcribe-latest",
      file: wavBlob(),
      language: "de",
    }),
  eleven_speech: (base) =>
    eleven(base).textToSpeech.convert("voice 1", {
      text: "Read this aloud",
      modelId: "eleven_multilingual_v2",
      voiceSettings: { stability: 0.5, similarityBoost: 0.75 },
      languageCode: "de",
      seed: 7,
      outputFormat: "mp3_44100_128",
    }),
  eleven_sound: (base) =>
    eleven(base).textToSoundEffects.convert({
      text: "Rain on a tin roof",
      modelId: "eleven_text_to_sound_v2",
      durationSeconds: 2.5,
      promptInfluence: 0.3,
      loop: true,
      outputFormat: "mp3_44100_128",
    }),
  eleven_voice_change: (base) =>
    eleven(base).speechToSpeech.convert("voice 1", {
      audio: wavBlob(),
      modelId: "eleven_english_sts_v2",
      voiceSettings: JSON.stringify({ stability: 0.5, similarity_boost: 0.75 }),
      seed: 7,
      removeBackgroundNoise: true,
      outputFormat: "mp3_44100_128",
    }),
  eleven_isolation: (base) => eleven(base).audioIsolation.convert({ audio: wavBlob() }),
  eleven_transcribe: (base) =>
    eleven(base).speechToText.convert({
      file: wavBlob(),
      modelId: "scribe_v2",
      languageCode: "de",
      tagAudioEvents: false,
    }),
};

/// The smallest reply that each SDK takes without complaint; what it makes of it does not matter here.
function answer(path) {
  if (path.includes("/messages"))
    return {
      type: "message",
      role: "assistant",
      content: [{ type: "text", text: "ok" }],
      stop_reason: "end_turn",
    };
  if (path.includes(":generateContent"))
    return { candidates: [{ content: { role: "model", parts: [{ text: "ok" }] } }] };
  if (path.includes("transcriptions") || path.includes("speech-to-text")) return { text: "ok" };
  return { choices: [{ index: 0, finish_reason: "stop", message: { role: "assistant", content: "ok" } }] };
}

function serve(requests) {
  const server = createServer((request, response) => {
    const chunks = [];
    request.on("data", (chunk) => chunks.push(chunk));
    request.on("end", () => {
      requests.push({
        method: request.method,
        url: request.url,
        headers: request.headers,
        body: Buffer.concat(chunks).toString("base64"),
      });
      const audio = /text-to-speech|sound-generation|speech-to-speech|audio-isolation/.test(request.url);
      response.writeHead(200, { "content-type": audio ? "audio/mpeg" : "application/json" });
      response.end(audio ? "ID3" : JSON.stringify(answer(request.url)));
    });
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

const comparedHeaders = [
  "authorization",
  "api-key",
  "x-api-key",
  "x-goog-api-key",
  "xi-api-key",
  "anthropic-version",
];

/// Members that only spell out the service's default: Mistral's SDK sends them, the service needs none.
const spelledOutDefaults = { stream: false, diarize: "false" };

function withoutDefaults(body) {
  if (Array.isArray(body))
    return body.filter(
      ({ field, value }) => !(field in spelledOutDefaults && `${spelledOutDefaults[field]}` === value),
    );
  if (body && typeof body === "object")
    return Object.fromEntries(
      Object.entries(body).filter(
        ([name, value]) => !(name in spelledOutDefaults && spelledOutDefaults[name] === value),
      ),
    );
  return body;
}

/// What the service reads of a request: its route, its key, and its body as data rather than as bytes.
async function normalise(request) {
  const url = new URL(request.url, "http://host");
  const [, name, ...rest] = url.pathname.split("/");
  const headers = {};
  for (const header of comparedHeaders)
    if (request.headers[header]) headers[header] = request.headers[header];
  const type = (request.headers["content-type"] ?? "").split(";")[0].trim();
  const bytes = Buffer.from(request.body, "base64");
  let body = null;
  if (type === "application/json") body = JSON.parse(bytes.toString("utf8"));
  else if (type === "multipart/form-data") {
    const form = await new Response(bytes, {
      headers: { "content-type": request.headers["content-type"] },
    }).formData();
    body = [];
    for (const [field, value] of form.entries()) {
      if (typeof value === "string") body.push({ field, value });
      else {
        const digest = createHash("sha256")
          .update(Buffer.from(await value.arrayBuffer()))
          .digest("hex")
          .slice(0, 12);
        body.push({ field, file: value.name, type: value.type, digest });
      }
    }
    body.sort((a, b) => (a.field < b.field ? -1 : a.field > b.field ? 1 : 0));
  }
  const query = [...url.searchParams.entries()].sort();
  const record = {
    method: request.method,
    path: `/${rest.join("/")}`,
    query,
    headers,
    type,
    body: withoutDefaults(body),
  };
  return { name, record };
}

const [mode, file] = process.argv.slice(2);
const requests = [];
const server = await serve(requests);
const base = `http://127.0.0.1:${server.address().port}`;

if (mode === "capture") {
  process.stdout.write(`${JSON.stringify({ url: base })}\n`);
  process.stdin.resume();
  process.stdin.on("end", () => {
    writeFileSync(file, JSON.stringify(requests));
    server.close();
    process.exit(0);
  });
} else {
  for (const [name, call] of Object.entries(CALLS)) {
    try {
      const result = await call(`${base}/${name}`);
      // The audio calls answer a stream; reading it lets the request finish.
      if (result && typeof result.getReader === "function") for await (const _ of result);
    } catch (error) {
      console.log(`${name}: the SDK failed: ${error.message}`);
    }
  }
  server.close();
  const byName = async (list) => {
    const found = new Map();
    for (const request of list) {
      const { name, record } = await normalise(request);
      found.set(name, [...(found.get(name) ?? []), record]);
    }
    return found;
  };
  const theirs = await byName(requests);
  const ours = await byName(JSON.parse(readFileSync(file, "utf8")));
  let differences = 0;
  for (const name of Object.keys(CALLS)) {
    const [sdk, own] = [theirs.get(name) ?? [], ours.get(name) ?? []];
    if (sdk.length === 1 && own.length === 1 && isDeepStrictEqual(sdk[0], own[0])) continue;
    differences += 1;
    console.log(`${name}:\n  SDK:  ${JSON.stringify(sdk)}\n  ours: ${JSON.stringify(own)}`);
  }
  console.log(differences === 0 ? `all ${Object.keys(CALLS).length} calls match` : `${differences} differ`);
  process.exit(differences === 0 ? 0 : 1);
}
