// Checks request bodies against the official SDKs' request types. The argument is a JSON file of
// [{"type": type name, "body": body}]; prints one line per body that fails, and exits 1 if any does.
import { readFileSync } from "node:fs";
import Ajv from "ajv";
import { createGenerator } from "ts-json-schema-generator";

const cases = JSON.parse(readFileSync(process.argv[2], "utf8"));
const generator = createGenerator({
  path: new URL("./sdk_request_types.ts", import.meta.url).pathname,
  skipTypeCheck: true,
  expose: "export",
  topRef: false,
});
const ajv = new Ajv({ allErrors: true, strict: false });
let failed = false;
for (const { type, body } of cases) {
  const validate = ajv.compile(generator.createSchema(type));
  if (!validate(body)) {
    failed = true;
    console.log(`${type}: ${ajv.errorsText(validate.errors)}`);
  }
}
console.log(failed ? "invalid" : "valid");
process.exit(failed ? 1 : 0);
