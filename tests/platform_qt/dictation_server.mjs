// A dictation service on loopback that checks the signed handshake as the real one does: the arguments are
// the API key and secret it accepts. It answers with the number of audio bytes it received, and prints its
// address as one JSON line.
import { createHmac } from "node:crypto";
import { createServer } from "node:http";
import { WebSocketServer } from "ws";

const [apiKey, apiSecret] = process.argv.slice(2);
const server = createServer();
const sockets = new WebSocketServer({ noServer: true });

function signed(request) {
  const url = new URL(request.url, "http://placeholder");
  const date = url.searchParams.get("date") ?? "";
  const host = url.searchParams.get("host") ?? "";
  const authorization = Buffer.from(url.searchParams.get("authorization") ?? "", "base64").toString();
  const signature = createHmac("sha256", apiSecret)
    .update(`host: ${host}\ndate: ${date}\nGET ${url.pathname} HTTP/1.1`)
    .digest("base64");
  const expected = `api_key="${apiKey}", algorithm="hmac-sha256", headers="host date request-line", signature="${signature}"`;
  const fresh = Math.abs(Date.now() - Date.parse(date)) < 300_000;
  return host === request.headers.host && authorization === expected && fresh;
}

server.on("upgrade", (request, socket, head) => {
  if (!signed(request)) {
    socket.end("HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\n\r\n");
    return;
  }
  sockets.handleUpgrade(request, socket, head, (ws) => {
    let bytes = 0;
    let appId = "";
    ws.on("message", (text) => {
      const frame = JSON.parse(text.toString());
      if (frame.common) appId = frame.common.app_id;
      const chunk = Buffer.from(frame.data.audio, "base64");
      if (chunk.length > 1280 || frame.data.format !== "audio/L16;rate=16000") {
        ws.send(JSON.stringify({ code: 10160, message: "bad frame" }));
        return;
      }
      bytes += chunk.length;
      if (frame.data.status !== 2) return;
      if (appId === "spent-app") {
        ws.send(JSON.stringify({ code: 11201, message: "licc limit" }));
        return;
      }
      if (appId !== "app-1") {
        ws.send(JSON.stringify({ code: 10105, message: "illegal access" }));
        return;
      }
      const words = ["received ", String(bytes), " bytes"].map((w) => ({ cw: [{ w }] }));
      ws.send(JSON.stringify({ code: 0, data: { status: 1, result: { ws: words.slice(0, 2) } } }));
      ws.send(JSON.stringify({ code: 0, data: { status: 2, result: { ws: words.slice(2) } } }));
    });
  });
});

server.listen(0, "127.0.0.1", () => {
  process.stdout.write(`${JSON.stringify({ url: `http://127.0.0.1:${server.address().port}/v2/iat` })}\n`);
});
process.stdin.resume();
process.stdin.on("end", () => process.exit(0));
