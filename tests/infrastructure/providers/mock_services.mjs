// Starts the independent mock AI service and the mock token server on loopback, prints their addresses as one
// JSON line, and runs until its standard input closes. The arguments are the token server's key and
// certificate files: it speaks only HTTPS, as token servers must.
import { LLMock } from "@copilotkit/aimock";
import { OAuth2Server } from "oauth2-mock-server";

const mock = new LLMock({ port: 0, host: "127.0.0.1" });
mock.onMessage("Say hello", { content: "Hello from the mock" });
mock.onTranscription({ transcription: { text: "Transcribed by the mock" } });
mock.onElevenLabsTTS("Read this aloud", { audio: Buffer.from("RIFF-mock-audio").toString("base64") });
await mock.start();

const [keyFile, certificateFile] = process.argv.slice(2);
const tokens = new OAuth2Server(keyFile, certificateFile);
await tokens.issuer.keys.generate("RS256");
// As Microsoft Entra does: client credentials without a scope get no token.
tokens.service.on("beforeResponse", (response, request) => {
  if (request.body?.grant_type === "client_credentials" && !request.body.scope) {
    response.statusCode = 400;
    response.body = {
      error: "invalid_request",
      error_description: "AADSTS90014: The required field 'scope' is missing.",
    };
  }
});
await tokens.start(0, "127.0.0.1");

process.stdout.write(`${JSON.stringify({ ai: mock.url, token: `${tokens.issuer.url}/token` })}\n`);
process.stdin.resume();
process.stdin.on("end", async () => {
  await Promise.allSettled([mock.stop(), tokens.stop()]);
  process.exit(0);
});
