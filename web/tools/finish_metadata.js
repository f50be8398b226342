// Completes functions.json as custom-functions-metadata writes it from the
// script's JSDoc with the flags it has no tag for: error values reach the
// functions as cells (allowErrorForDataTypeAny), as the desktop add-ins
// receive them, and so do data types' values (allowCustomDataForDataTypeAny),
// which the functions refuse with a message rather than Excel with none.
// Usage: node finish_metadata.js GENERATED.json OUT.json
'use strict';
const fs = require('fs');

const [generated, out] = process.argv.slice(2);
const metadata = JSON.parse(fs.readFileSync(generated, 'utf8'));
const ids = metadata.functions.map((f) => f.id).sort().join(' ');
if (ids !== 'BLENDED DISTANCE QUORVEL') {
  console.error(`functions.json holds ${ids || 'no functions'}, not Blended, distance and Quorvel`);
  process.exit(1);
}
const finished = Object.assign({ allowErrorForDataTypeAny: true, allowCustomDataForDataTypeAny: true }, metadata);
finished.allowErrorForDataTypeAny = true;
finished.allowCustomDataForDataTypeAny = true;
fs.writeFileSync(out, JSON.stringify(finished, null, 2) + '\n');
