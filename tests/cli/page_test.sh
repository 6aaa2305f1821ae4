#!/usr/bin/env bash
# Opens the people's page (web/index.html) in this configuration's browser
# and checks what it shows, as the browser rendered it: the line, exactly,
# in the document and as laid out; its bytes made visible, every space kept;
# the program's exit status and the verdict; the one-file check's summary
# and exit status.
#
#   page_test.sh EXPECTED_OUTPUT RUNNER...
#
# RUNNER is the configuration's browser runner (cmake/runners/wasi-run.sh --browser
# ...), which with --page prints the texts of the page's elements as JSON.
set -u

expected=$1
shift

shown=$("$@" --page) || { echo "FAIL: the page could not be opened (exit status $?)" >&2; exit 1; }
node - "$expected" "$shown" <<'EOF'
const fs = require('node:fs');
const [expectedFile, shownJson] = process.argv.slice(2);
const known = fs.readFileSync(expectedFile, 'latin1');
const shown = JSON.parse(shownJson);
const visible = [...known].map((c) => ({ '\n': '[LF (0a)]', '\r': '[CR (0d)]' })[c] ?? c).join('');
const failures = [];
const expect = (what, actual, wanted) => {
    if (!(typeof wanted === 'function' ? wanted(actual) : actual === wanted)) {
        failures.push(`${what}: shows ${JSON.stringify(actual)}, wanted ${typeof wanted === 'function' ? wanted : JSON.stringify(wanted)}`);
    }
};
expect('the page', shown.done, 'yes');
expect('the line', shown.line, known);
expect('the line as laid out', shown.lineRendered, known);
expect('its bytes as laid out', shown.bytes, `${known.length} bytes: ${visible}`);
expect("the program's exit status", shown.lineStatus, '0');
expect('the verdict', shown.verdict, 'This is the known answer, byte for byte.');
expect("the check's summary", shown.check, (text) => /^find_minimum_check: .*, 0 disagree\n$/.test(text ?? ''));
expect("the check's exit status", shown.checkStatus, '0');
if (failures.length > 0) {
    console.error(failures.map((f) => `FAIL: ${f}`).join('\n'));
    process.exit(1);
}
EOF
