// Runs one WASI command module, in a worker, on @bjorn3/browser_wasi_shim:
// its arguments, its three standard streams and its exit status, with no
// preopened folders and no environment.
//
// Told {runner: BASE}, the module is a test's: the browser test runner at
// BASE (http://127.0.0.1:PORT) serves its arguments, which of its standard
// streams are closed, and the module; each write and read is a synchronous
// request to that runner, which makes it on the test's own descriptor and
// answers with its result, so a full device, a closed stream or a broken
// pipe fails the module's write as it would natively.
//
// Told {module: URL, args: [...]}, the module is the page's: what it writes
// is kept, and posted back with its exit status.

import { WASI, WASIProcExit, Fd, wasi } from './wasi/index.js';

// A standard stream whose writes and reads go to the functions given, of
// the kind its descriptor is. WASI has no terminals: wasi-libc's isatty()
// takes a character device that cannot seek for one, so every other kind
// can seek, and a pipe is a stream socket, as Node.js's WASI says.
const filetypes = {
    terminal: wasi.FILETYPE_CHARACTER_DEVICE,
    device: wasi.FILETYPE_CHARACTER_DEVICE,
    file: wasi.FILETYPE_REGULAR_FILE,
    stream: wasi.FILETYPE_SOCKET_STREAM,
};
class Stream extends Fd {
    constructor(write, read, kind) {
        super();
        this.write = write;
        this.read = read;
        this.kind = kind;
    }
    fd_fdstat_get() {
        const fdstat = new wasi.Fdstat(filetypes[this.kind], 0);
        const seek = this.kind === 'terminal' || this.kind === 'stream' ? 0 : wasi.RIGHTS_FD_SEEK | wasi.RIGHTS_FD_TELL;
        fdstat.fs_rights_base = BigInt(wasi.RIGHTS_FD_WRITE | wasi.RIGHTS_FD_READ | seek);
        return { ret: wasi.ERRNO_SUCCESS, fdstat };
    }
    fd_write(data) {
        return this.write(data);
    }
    fd_read(size) {
        return this.read(size);
    }
}

// The runner's answers name the error a descriptor gave, as POSIX names it.
const errnos = {
    EBADF: wasi.ERRNO_BADF,
    ENOSPC: wasi.ERRNO_NOSPC,
    EPIPE: wasi.ERRNO_PIPE,
    EIO: wasi.ERRNO_IO,
    EAGAIN: wasi.ERRNO_AGAIN,
};

function request(method, url, body, binary) {
    const xhr = new XMLHttpRequest();
    xhr.open(method, url, false);
    if (binary) {
        xhr.responseType = 'arraybuffer';
    }
    xhr.send(body ?? null);
    if (xhr.status !== 200) {
        throw new Error(`${method} ${url}: HTTP ${xhr.status}`);
    }
    return binary ? xhr.response : xhr.responseText;
}

function runnerStreams(base, closed, kinds) {
    const write = (fd) => (data) => {
        const answer = request('POST', `${base}/write?fd=${fd}`, data);
        const [word, value] = answer.split(' ');
        if (word === 'ok') {
            return { ret: wasi.ERRNO_SUCCESS, nwritten: Number(value) };
        }
        return { ret: errnos[value] ?? wasi.ERRNO_IO, nwritten: 0 };
    };
    const read = (size) => {
        const answer = new Uint8Array(request('POST', `${base}/read?fd=0&size=${size}`, null, true));
        // The first byte says how it went: 0 for data (the rest), else the
        // index of the error in the runner's list.
        if (answer.length > 0 && answer[0] !== 0) {
            return { ret: errnos[['', 'EBADF', 'EIO'][answer[0]]] ?? wasi.ERRNO_IO, data: new Uint8Array() };
        }
        return { ret: wasi.ERRNO_SUCCESS, data: answer.slice(1) };
    };
    const refuse = () => ({ ret: wasi.ERRNO_BADF, nwritten: 0, data: new Uint8Array() });
    return [0, 1, 2].map((fd) =>
        closed.includes(fd)
            ? undefined
            : new Stream(fd === 0 ? refuse : write(fd), fd === 0 ? read : refuse, kinds[fd]),
    );
}

function keptStreams(kept) {
    const none = () => ({ ret: wasi.ERRNO_SUCCESS, data: new Uint8Array() });
    const keep = (fd) => (data) => {
        kept[fd].push(new Uint8Array(data));
        return { ret: wasi.ERRNO_SUCCESS, nwritten: data.byteLength };
    };
    return [
        new Stream(() => ({ ret: wasi.ERRNO_BADF, nwritten: 0 }), none, 'device'),
        new Stream(keep(1), none, 'stream'),
        new Stream(keep(2), none, 'stream'),
    ];
}

// The module's exit status: its own, or 134 where it trapped (as an
// aborted process's), with the trap said on its standard error.
async function run(moduleBytes, args, fds, sayError) {
    const module = await WebAssembly.compile(moduleBytes);
    // The layer's own tracing is off: it would log every call to the console.
    const shim = new WASI(args, [], fds, { debug: false });
    const instance = await WebAssembly.instantiate(module, { wasi_snapshot_preview1: shim.wasiImport });
    try {
        return shim.start(instance);
    } catch (e) {
        if (e instanceof WASIProcExit) {
            return e.code;
        }
        sayError(`${e}\n`);
        return 134;
    }
}

self.onmessage = async (message) => {
    const order = message.data;
    if (order.runner) {
        const base = order.runner;
        let code = 1;
        try {
            const job = JSON.parse(request('GET', `${base}/job`));
            const bytes = request('GET', `${base}/module`, null, true);
            const fds = runnerStreams(base, job.closed, job.kinds);
            const sayError = (text) => {
                if (fds[2]) {
                    fds[2].fd_write(new TextEncoder().encode(text));
                }
            };
            code = await run(bytes, job.args, fds, sayError);
        } catch (e) {
            request('POST', `${base}/failed`, String(e));
            self.postMessage({ done: true });
            return;
        }
        request('POST', `${base}/exit?code=${code}`, '');
        self.postMessage({ done: true });
        return;
    }
    const kept = { 1: [], 2: [] };
    const bytes = await (await fetch(order.module)).arrayBuffer();
    const join = (chunks) => {
        const all = new Uint8Array(chunks.reduce((n, c) => n + c.length, 0));
        let at = 0;
        for (const c of chunks) {
            all.set(c, at);
            at += c.length;
        }
        return all;
    };
    const code = await run(bytes, order.args, keptStreams(kept), (text) => kept[2].push(new TextEncoder().encode(text)));
    self.postMessage({ done: true, code, stdout: join(kept[1]), stderr: join(kept[2]) });
};
