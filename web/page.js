// Runs the program's module and the one-file check's in workers, and shows
// what each wrote and its exit status. When both are done, the body says so
// (data-done="yes"), for whoever reads the page.

function run(module) {
    return new Promise((resolve, reject) => {
        const worker = new Worker('wasi-worker.js', { type: 'module' });
        worker.onmessage = (e) => {
            worker.terminate();
            resolve(e.data);
        };
        worker.onerror = (e) => {
            worker.terminate();
            reject(new Error(e.message));
        };
        worker.postMessage({ module, args: [module] });
    });
}

// Each byte as itself, but a line feed, a carriage return and any other
// control character as its name and code.
function visible(bytes) {
    const names = { 0x0a: 'LF (0a)', 0x0d: 'CR (0d)', 0x09: 'TAB (09)' };
    let out = '';
    for (const b of bytes) {
        out += b >= 0x20 && b < 0x7f ? String.fromCharCode(b) : `[${names[b] ?? b.toString(16).padStart(2, '0')}]`;
    }
    return out;
}

const show = (id, text) => (document.getElementById(id).textContent = text);
const decode = (bytes) => new TextDecoder().decode(bytes);
const same = (a, b) => a.length === b.length && a.every((byte, i) => byte === b[i]);

show('engine', navigator.userAgent);
try {
    // The line every machine prints, as the tests know it.
    const known = new Uint8Array(await (await fetch('known_answer')).arrayBuffer());
    const program = await run('find_minimum.wasm');
    const line = decode(program.stdout);
    show('line', line);
    show('bytes', `${program.stdout.length} bytes: ${visible(program.stdout)}`);
    show('line-status', String(program.code));
    const right = program.code === 0 && same(program.stdout, known);
    const verdict = document.getElementById('verdict');
    verdict.textContent = right ? 'This is the known answer, byte for byte.' : 'This is not the known answer.';
    verdict.className = right ? 'good' : 'bad';

    const check = await run('find_minimum_check.wasm');
    show('check', decode(check.stdout) + decode(check.stderr));
    show('check-status', String(check.code));
} catch (e) {
    show('verdict', `It could not run: ${e.message}`);
}
document.body.dataset.done = 'yes';
