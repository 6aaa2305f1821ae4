// The browser half of wasi-run.sh --browser: runs a WASI command module in a
// real browser as a native program runs, with the same arguments, standard
// streams and exit status.
//
//   node browser-run.mjs --closed=LIST BROWSER STATE_DIR MODULE.wasm ARGS...
//
// BROWSER is chromium (chromium-headless-shell), firefox (firefox-esr) or
// webkit (WebKitGTK's MiniBrowser, under xvfb-run).
// One browser serves a whole test run: the first runner to find none in
// STATE_DIR starts a server that launches it on a page of its own, which
// takes each runner's job in a worker of its own and runs the module there
// (web/wasi-worker.js, served from the sources); the server and the browser
// leave once no job has been waiting or running for a while. Each runner
// serves its module, and makes every write and read the module asks for on
// its own standard descriptors, answering with the result, so a full
// device, a closed stream or a broken pipe fails as it would natively.
//
// No one but the run can steer it. The server's port and a secret are in
// STATE_DIR/server, readable by its owner alone (the folder is 0700, the
// file 0600); the server answers only requests that carry the secret, with
// its own Host, and gives its dispatching page, which has the secret
// written into it, once, to the browser it started. Each runner's own
// server answers only under a path of a secret token that the runner hands
// the page through the server, from the server's origin, and only for the
// job's own descriptors (0 to read, 1 and 2 to write) and its one exit. A
// browser that dies fails the tests in flight at once, saying so.

import { spawn } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import tty from 'node:tty';
import { fileURLToPath } from 'node:url';

import { endBrowser, startBrowser } from './browser-launch.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
// How long the server stays with nothing waiting or running; a test can
// make it shorter.
const idleSeconds = Number(process.env.FIND_MINIMUM_BROWSER_IDLE_SECONDS) || 30;
const takeSeconds = 120;
// A job whose runner never said it was done (a runner killed) stops
// counting as running after this long.
const jobSeconds = 900;

function fail(why) {
    fs.writeSync(2, `browser-run: ${why}\n`);
    process.exit(125);
}

const secretWord = (text) => typeof text === 'string' && /^[0-9a-f]{64}$/.test(text);

// What the server says of itself, or null where STATE_DIR has none, or one
// that is not the server's (a port out of range, a secret of another shape).
function readServer(stateDir) {
    try {
        const { port, secret } = JSON.parse(fs.readFileSync(path.join(stateDir, 'server'), 'utf8'));
        return Number.isInteger(port) && port > 0 && port < 65536 && secretWord(secret) ? { port, secret } : null;
    } catch {
        return null;
    }
}

// ---- The server of a test run, with its browser

// What the server serves to anyone: the worker that runs a test's module,
// from the sources, so that a test needs nothing of the build but its
// module. The dispatching page is served apart, once.
const sources = path.join(here, '..', '..', 'web');
function served(route) {
    const within = (folder, rest) => {
        const file = path.join(folder, path.normalize(`/${rest}`));
        return file.startsWith(folder + path.sep) ? file : null;
    };
    if (route === '/run/wasi-worker.js') {
        return path.join(sources, 'wasi-worker.js');
    }
    if (route.startsWith('/run/wasi/')) {
        return within(path.join(sources, 'node_modules', '@bjorn3', 'browser_wasi_shim', 'dist'), route.slice(10));
    }
    return null;
}

const types = { '.js': 'text/javascript', '.wasm': 'application/wasm' };

function daemon(browser, stateDir) {
    const secret = crypto.randomBytes(32).toString('hex');
    const waiting = []; // jobs not yet taken
    const polls = []; // the dispatching page's requests for the next job
    const running = new Map(); // job id -> when it stops counting
    let last = Date.now();
    let child = null;
    let leaving = false;
    let dispatched = false;
    let port = 0;
    const refuse = (response, status) => response.writeHead(status, { 'content-type': 'text/plain' }).end();
    const server = http.createServer((request, response) => {
        // A page of another site that a browser here is sent to cannot
        // reach this server under another name (DNS rebinding).
        if (request.headers.host !== `127.0.0.1:${port}`) {
            refuse(response, 403);
            return;
        }
        const url = new URL(request.url, 'http://localhost');
        const file = served(url.pathname);
        if (file) {
            fs.readFile(file, (error, data) => {
                if (error) {
                    refuse(response, 404);
                    return;
                }
                response.writeHead(200, { 'content-type': types[path.extname(file)] ?? 'application/octet-stream' });
                response.end(data);
            });
            return;
        }
        if (url.pathname === '/dispatch.html') {
            // Once, to the browser started for it: the page holds the secret.
            if (dispatched) {
                refuse(response, 403);
                return;
            }
            dispatched = true;
            // WebKitGTK 2.50's JavaScriptCore, given several modules at once
            // in one page's workers, at times runs one differently: the
            // margin tool's own run of a long search then parts from the
            // library's (it says so, status 3), in 2 to 6 of 18 runs from
            // (1e4, 0, 0) six at a time, and none of 36 one at a time. So
            // WebKit runs one module at a time.
            const page = fs
                .readFileSync(path.join(here, 'browser-dispatch.html'), 'utf8')
                .replace('RUN_SECRET', secret)
                .replace('ONE_AT_A_TIME', browser === 'webkit' ? 'true' : 'false');
            response.writeHead(200, { 'content-type': 'text/html', 'cache-control': 'no-store' }).end(page);
            return;
        }
        // The secret, and no page of another origin (a browser sends a
        // same-origin GET without an Origin).
        const origin = request.headers.origin;
        if (request.headers['x-run-secret'] !== secret || (origin !== undefined && origin !== `http://127.0.0.1:${port}`)) {
            refuse(response, 403);
            return;
        }
        last = Date.now();
        if (url.pathname === '/submit' && request.method === 'POST') {
            let body = '';
            request.on('data', (d) => (body += d));
            request.on('end', () => {
                let job;
                try {
                    job = JSON.parse(body);
                } catch {
                    refuse(response, 400);
                    return;
                }
                if (typeof job?.base !== 'string' || typeof job?.id !== 'string') {
                    refuse(response, 400);
                    return;
                }
                running.set(job.id, Date.now() + jobSeconds * 1000);
                const poll = polls.shift();
                if (poll) {
                    poll.end(JSON.stringify({ base: job.base }));
                } else {
                    waiting.push(job);
                }
                response.end('queued');
            });
            return;
        }
        if (url.pathname === '/next') {
            const job = waiting.shift();
            if (job) {
                response.end(JSON.stringify({ base: job.base }));
                return;
            }
            // A poll whose page went away is no page to hand a job to.
            polls.push(response);
            response.on('close', () => {
                const at = polls.indexOf(response);
                if (at >= 0) {
                    polls.splice(at, 1);
                }
            });
            return;
        }
        if (url.pathname === '/done' && request.method === 'POST') {
            running.delete(url.searchParams.get('job'));
            response.end('');
            return;
        }
        if (url.pathname === '/ping') {
            response.end('find_minimum browser-run');
            return;
        }
        refuse(response, 404);
    });
    const leave = (why) => {
        if (why) {
            fs.writeFileSync(path.join(stateDir, 'died'), why);
        }
        fs.rmSync(path.join(stateDir, 'server'), { force: true });
        process.exit(0);
    };
    server.listen(0, '127.0.0.1', () => {
        port = server.address().port;
        const profile = fs.mkdtempSync(path.join(stateDir, `${browser}-profile-`));
        child = startBrowser(browser, profile, `http://127.0.0.1:${port}/dispatch.html`, {
            stdio: ['ignore', 'ignore', 'ignore'],
        });
        process.on('exit', () => {
            endBrowser(child);
            fs.rmSync(profile, { recursive: true, force: true });
        });
        for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
            process.on(signal, () => leave(null));
        }
        child.on('error', (error) => leave(`${browser} could not be started: ${error.message}`));
        child.on('exit', (code, signal) =>
            leave(leaving ? null : `${browser} exited (${signal ? `signal ${signal}` : `status ${code}`}) during the run`),
        );
        fs.rmSync(path.join(stateDir, 'died'), { force: true });
        const partial = path.join(stateDir, 'server.new');
        fs.writeFileSync(partial, JSON.stringify({ port, secret }), { mode: 0o600 });
        fs.renameSync(partial, path.join(stateDir, 'server'));
    });
    // Leave once idle: no job waiting or running, none submitted for a while.
    setInterval(() => {
        const now = Date.now();
        for (const [id, until] of running) {
            if (until < now) {
                running.delete(id);
            }
        }
        if (waiting.length === 0 && running.size === 0 && now - last > idleSeconds * 1000 && child) {
            leaving = true;
            fs.rmSync(path.join(stateDir, 'server'), { force: true });
            endBrowser(child, 'SIGTERM');
        }
    }, 1000);
}

// ---- A runner

function request(port, route, { method = 'GET', body, secret } = {}) {
    return new Promise((resolve) => {
        const r = http.request(
            { host: '127.0.0.1', port, path: route, method, timeout: 2000, headers: secret ? { 'x-run-secret': secret } : {} },
            (response) => {
                let text = '';
                response.on('data', (d) => (text += d));
                response.on('end', () => resolve(response.statusCode === 200 ? text : null));
            },
        );
        r.on('error', () => resolve(null));
        r.on('timeout', () => r.destroy());
        r.end(body);
    });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// This test run's server, started by the first runner to need it: a lock
// folder, made atomically, says one is starting.
async function server(browser, stateDir) {
    fs.mkdirSync(stateDir, { recursive: true, mode: 0o700 });
    fs.chmodSync(stateDir, 0o700);
    const lock = path.join(stateDir, 'starting');
    for (let tries = 0; tries < 600; ++tries) {
        const known = readServer(stateDir);
        if (known && (await request(known.port, '/ping', { secret: known.secret })) === 'find_minimum browser-run') {
            return known;
        }
        let mine = false;
        try {
            fs.mkdirSync(lock);
            mine = true;
        } catch {
            // Another runner is starting it; a lock older than a minute is a
            // dead runner's.
            try {
                if (Date.now() - fs.statSync(lock).mtimeMs > 60000) {
                    fs.rmSync(lock, { recursive: true, force: true });
                }
            } catch {}
        }
        if (mine) {
            fs.rmSync(path.join(stateDir, 'server'), { force: true });
            // A server of the run's own, not of this test's: nothing of the
            // test's environment but what a browser needs.
            const environment = Object.fromEntries(
                ['PATH', 'HOME', 'TMPDIR', 'LANG', 'FIND_MINIMUM_BROWSER_IDLE_SECONDS']
                    .filter((name) => process.env[name] !== undefined)
                    .map((name) => [name, process.env[name]]),
            );
            const started = spawn(process.execPath, [fileURLToPath(import.meta.url), '--daemon', browser, stateDir], {
                detached: true,
                stdio: 'ignore',
                env: environment,
            });
            started.unref();
            for (let wait = 0; wait < 300 && !readServer(stateDir); ++wait) {
                await sleep(100);
            }
            fs.rmSync(lock, { recursive: true, force: true });
            continue;
        }
        await sleep(100);
    }
    fail(`no ${browser} server started in ${stateDir}`);
}

// POSIX's names of the errors a write or read can give, as the worker reads them.
function errnoName(error) {
    return ['EBADF', 'ENOSPC', 'EPIPE', 'EAGAIN'].includes(error.code) ? error.code : 'EIO';
}

// What each open standard descriptor is, so that the module's C library
// buffers and asks isatty() as it would natively: a terminal, a file, a
// pipe or socket, or another device (/dev/null, /dev/full).
function kinds(closed) {
    const kind = (fd) => {
        if (tty.isatty(fd)) {
            return 'terminal';
        }
        const stat = fs.fstatSync(fd);
        if (stat.isFile()) {
            return 'file';
        }
        return stat.isFIFO() || stat.isSocket() ? 'stream' : 'device';
    };
    return Object.fromEntries([0, 1, 2].filter((fd) => !closed.includes(fd)).map((fd) => [fd, kind(fd)]));
}

async function runner(closed, browser, stateDir, rest) {
    const file = rest[0];
    const args = [file, ...rest.slice(1)];
    const moduleBytes = fs.readFileSync(file);
    let settle;
    const finished = new Promise((resolve) => (settle = resolve));
    let taken = false;
    let done = false;
    const token = crypto.randomBytes(32).toString('hex');
    const id = crypto.randomBytes(8).toString('hex');
    const found = { port: 0 };
    const local = http.createServer((request, response) => {
        const url = new URL(request.url, 'http://localhost');
        const origin = `http://127.0.0.1:${found.port}`;
        const prefix = `/${token}/`;
        // The job's own page, from the server's origin, under the job's
        // token, by this server's own name: anything else is another's.
        if (
            !url.pathname.startsWith(prefix) ||
            request.headers.origin !== origin ||
            request.headers.host !== `127.0.0.1:${local.address().port}`
        ) {
            request.resume();
            response.writeHead(403).end();
            return;
        }
        const route = url.pathname.slice(prefix.length - 1);
        const chunks = [];
        request.on('data', (d) => chunks.push(d));
        request.on('end', () => {
            const body = Buffer.concat(chunks);
            response.setHeader('access-control-allow-origin', origin);
            if (done) {
                response.writeHead(410).end();
            } else if (route === '/job') {
                taken = true;
                response.end(JSON.stringify({ args, closed, kinds: kinds(closed) }));
            } else if (route === '/module') {
                response.end(moduleBytes);
            } else if (route === '/write' && ['1', '2'].includes(url.searchParams.get('fd'))) {
                const fd = Number(url.searchParams.get('fd'));
                try {
                    let written = 0;
                    while (written < body.length) {
                        written += fs.writeSync(fd, body, written, body.length - written);
                    }
                    response.end(`ok ${written}`);
                } catch (error) {
                    response.end(`errno ${errnoName(error)}`);
                }
            } else if (route === '/read' && url.searchParams.get('fd') === '0') {
                const size = Math.max(0, Math.min(Number(url.searchParams.get('size')) || 0, 65536));
                const data = Buffer.alloc(size + 1);
                try {
                    const n = size > 0 ? fs.readSync(0, data, 1, size, null) : 0;
                    response.end(data.subarray(0, n + 1));
                } catch (error) {
                    response.end(Buffer.from([error.code === 'EBADF' ? 1 : 2]));
                }
            } else if (route === '/exit' && /^(\d{1,3})$/.test(url.searchParams.get('code') ?? '')) {
                done = true;
                response.end('');
                settle({ code: Number(url.searchParams.get('code')) & 0xff });
            } else if (route === '/failed') {
                done = true;
                response.end('');
                settle({ failure: body.toString() });
            } else {
                response.writeHead(400).end();
            }
        });
    });
    await new Promise((resolve) => local.listen(0, '127.0.0.1', resolve));
    const base = `http://127.0.0.1:${local.address().port}/${token}`;
    const { port, secret } = await server(browser, stateDir);
    found.port = port;
    if ((await request(port, '/submit', { method: 'POST', body: JSON.stringify({ id, base }), secret })) === null) {
        fail(`the ${browser} server refused the job`);
    }
    const started = Date.now();
    // A browser that dies, or a server that leaves, fails the job now, not
    // at the test's timeout.
    const watch = setInterval(async () => {
        const died = path.join(stateDir, 'died');
        if (fs.existsSync(died)) {
            fail(fs.readFileSync(died, 'utf8'));
        }
        if (!taken && Date.now() - started > takeSeconds * 1000) {
            fail(`the ${browser} server did not take the job within ${takeSeconds} s`);
        }
        if ((await request(port, '/ping', { secret })) === null && !done) {
            fail(`the ${browser} server left while the job ran`);
        }
    }, 1000);
    const result = await finished;
    clearInterval(watch);
    await request(port, `/done?job=${id}`, { method: 'POST', secret });
    local.close();
    if (result.failure) {
        fail(`the module did not run in ${browser}: ${result.failure}`);
    }
    process.exit(result.code);
}

const [closedOption, ...rest] = process.argv.slice(2);
if (closedOption === '--daemon') {
    daemon(...rest);
} else {
    const closed = (closedOption ?? '')
        .replace(/^--closed=/, '')
        .split(',')
        .filter(Boolean)
        .map(Number);
    const [browser, stateDir, ...command] = rest;
    if (!['chromium', 'firefox', 'webkit'].includes(browser) || command.length === 0) {
        fail('usage: browser-run.mjs --closed=LIST chromium|firefox|webkit STATE_DIR MODULE.wasm ARGS...');
    }
    runner(closed, browser, stateDir, command);
}
