// Runs the Khronos glTF validator over the bundle files given; prints each error and exits 1 when
// any file has one.
const fs = require('fs');
const validator = require('gltf-validator');

(async () => {
  let failed = 0;
  for (const file of process.argv.slice(2)) {
    const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)), {maxIssues: 50});
    const errors = report.issues.messages.filter((m) => m.severity === 0);
    if (errors.length === 0) continue;
    failed++;
    console.log(`${file}: ${errors.length} error(s)`);
    for (const e of errors) console.log(`  ${e.code} at ${e.pointer}: ${e.message}`);
  }
  console.log(`validated ${process.argv.length - 2} bundle(s), ${failed} with errors`);
  process.exit(failed ? 1 : 0);
})().catch((e) => {
  console.log(`the validator failed: ${e}`);
  process.exit(2);
});
