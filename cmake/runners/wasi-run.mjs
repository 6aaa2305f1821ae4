// The Node.js half of wasi-run.sh, which says which standard streams the
// parent closed: --closed=LIST, then the module and its arguments.
import { openSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { WASI } from 'node:wasi';

const [closedOption, file, ...args] = process.argv.slice(2);
const closed = new Set(closedOption.replace(/^--closed=/, '').split(',').filter(Boolean).map(Number));

// A closed stream is given to the module as a descriptor open the wrong way
// round (standard output read-only), so that using it fails with EBADF, as
// it does natively on a closed descriptor.
const stream = (fd) => (closed.has(fd) ? openSync('/dev/null', fd === 0 ? 'w' : 'r') : fd);

const wasi = new WASI({
    version: 'preview1',
    args: [file, ...args],
    env: {},
    stdin: stream(0),
    stdout: stream(1),
    stderr: stream(2),
    returnOnExit: true,
});
const module = await WebAssembly.compile(await readFile(file));
const instance = await WebAssembly.instantiate(module, wasi.getImportObject());
process.exitCode = wasi.start(instance);
