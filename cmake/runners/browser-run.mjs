// The browser half of wasi-run.sh --browser: runs a WASI command module in a
// real browser as a native program runs, with the same arguments, standard
// streams and exit status.
//
//   node browser-run.mjs --closed=LIST BROWSER STATE_DIR MODULE.wasm ARGS...
//
// BROWSER is chromium (chromium-headless-shell) or firefox (firefox-esr).
// One browser serves a whole test run: the first runner to find none in
// STATE_DIR starts a server that launches it on a page of its own, which
// takes each runner's job in a worker of its own and runs the module there
// (web/wasi-worker.js, served from the sources); the server and the browser
// leave once no job has come for a while. Each runner serves its module, and makes every write and
// read the module asks for on its own standard descriptors, answering with
// the result, so a full device, a closed stream or a broken pipe fails as
// it would natively. (The people's page has a test of its own,
// tests/cli/page_test.mjs.)

import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import tty from 'node:tty';
import { fileURLToPath } from 'node:url';

import { endBrowser, startBrowser } from './browser-launch.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const idleSeconds = 30;
const takeSeconds = 120;

function fail(why) {
    fs.writeSync(2, `browser-run: ${why}\n`);
    process.exit(125);
}

// ---- The server of a test run, with its browser

// What the server serves: its dispatching page, and the worker that runs a
// test's module, from the sources, so that a test needs nothing of the
// build but its module.
const sources = path.join(here, '..', '..', 'web');
function served(route) {
    const within = (folder, rest) => {
        const file = path.join(folder, path.normalize(`/${rest}`));
        return file.startsWith(folder + path.sep) ? file : null;
    };
    if (route === '/dispatch.html') {
        return path.join(here, 'browser-dispatch.html');
    }
    if (route === '/run/wasi-worker.js') {
        return path.join(sources, 'wasi-worker.js');
    }
    if (route.startsWith('/run/wasi/')) {
        return within(path.join(sources, 'node_modules', '@bjorn3', 'browser_wasi_shim', 'dist'), route.slice(10));
    }
    return null;
}

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.css': 'text/css' };

function daemon(browser, stateDir) {
    const waiting = []; // jobs not yet taken
    const polls = []; // the dispatching page's requests for the next job
    let last = Date.now();
    let child;
    const server = http.createServer((request, response) => {
        const url = new URL(request.url, 'http://localhost');
        if (url.pathname === '/submit' && request.method === 'POST') {
            let body = '';
            request.on('data', (d) => (body += d));
            request.on('end', () => {
                last = Date.now();
                const job = JSON.parse(body);
                const poll = polls.shift();
                if (poll) {
                    poll.end(JSON.stringify(job));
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
                response.end(JSON.stringify(job));
            } else {
                polls.push(response);
            }
            return;
        }
        if (url.pathname === '/ping') {
            response.end('find_minimum browser-run');
            return;
        }
        const file = served(url.pathname);
        if (!file) {
            response.writeHead(404).end();
            return;
        }
        fs.readFile(file, (error, data) => {
            if (error) {
                response.writeHead(404).end();
                return;
            }
            response.writeHead(200, { 'content-type': types[path.extname(file)] ?? 'application/octet-stream' });
            response.end(data);
        });
    });
    server.listen(0, '127.0.0.1', () => {
        const port = server.address().port;
        const profile = fs.mkdtempSync(path.join(stateDir, `${browser}-profile-`));
        const page = `http://127.0.0.1:${port}/dispatch.html`;
        child = startBrowser(browser, profile, page, { stdio: ['ignore', 'ignore', 'ignore'] });
        process.on('exit', () => endBrowser(child));
        for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
            process.on(signal, () => process.exit(1));
        }
        child.on('error', () => process.exit(1));
        child.on('exit', () => {
            fs.rmSync(path.join(stateDir, 'port'), { force: true });
            fs.rmSync(profile, { recursive: true, force: true });
            process.exit(0);
        });
        fs.writeFileSync(path.join(stateDir, 'port.new'), String(port));
        fs.renameSync(path.join(stateDir, 'port.new'), path.join(stateDir, 'port'));
    });
    // Leave once idle: no job waiting, none submitted for a while.
    setInterval(() => {
        if (waiting.length === 0 && Date.now() - last > idleSeconds * 1000) {
            fs.rmSync(path.join(stateDir, 'port'), { force: true });
            if (child) {
                endBrowser(child, 'SIGTERM');
            }
        }
    }, 1000);
}

// ---- A runner

function get(port, route) {
    return new Promise((resolve) => {
        const request = http.get({ host: '127.0.0.1', port, path: route, timeout: 2000 }, (response) => {
            let body = '';
            response.on('data', (d) => (body += d));
            response.on('end', () => resolve(body));
        });
        request.on('error', () => resolve(null));
        request.on('timeout', () => request.destroy());
    });
}

function post(port, route, body) {
    return new Promise((resolve, reject) => {
        const request = http.request({ host: '127.0.0.1', port, path: route, method: 'POST' }, (response) => {
            response.resume();
            response.on('end', resolve);
        });
        request.on('error', reject);
        request.end(body);
    });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The port of this test run's server, started by the first runner to need
// it: a lock folder, made atomically, says one is starting.
async function server(browser, stateDir) {
    fs.mkdirSync(stateDir, { recursive: true });
    const portFile = path.join(stateDir, 'port');
    const lock = path.join(stateDir, 'starting');
    for (let tries = 0; tries < 600; ++tries) {
        if (fs.existsSync(portFile)) {
            const port = Number(fs.readFileSync(portFile, 'utf8'));
            if ((await get(port, '/ping')) === 'find_minimum browser-run') {
                return port;
            }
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
            fs.rmSync(portFile, { force: true });
            const started = spawn(
                process.execPath,
                [fileURLToPath(import.meta.url), '--daemon', browser, stateDir],
                { detached: true, stdio: 'ignore' },
            );
            started.unref();
            for (let wait = 0; wait < 300 && !fs.existsSync(portFile); ++wait) {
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
    const local = http.createServer((request, response) => {
        const url = new URL(request.url, 'http://localhost');
        const chunks = [];
        request.on('data', (d) => chunks.push(d));
        request.on('end', () => {
            const body = Buffer.concat(chunks);
            // The worker's page is the server's, another origin than this one.
            response.setHeader('access-control-allow-origin', '*');
            if (url.pathname === '/job') {
                taken = true;
                response.end(JSON.stringify({ args, closed, kinds: kinds(closed) }));
            } else if (url.pathname === '/module') {
                response.end(moduleBytes);
            } else if (url.pathname === '/write') {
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
            } else if (url.pathname === '/read') {
                const size = Math.min(Number(url.searchParams.get('size')), 65536);
                const data = Buffer.alloc(size + 1);
                try {
                    const n = size > 0 ? fs.readSync(0, data, 1, size, null) : 0;
                    response.end(data.subarray(0, n + 1));
                } catch (error) {
                    response.end(Buffer.from([error.code === 'EBADF' ? 1 : 2]));
                }
            } else if (url.pathname === '/exit') {
                response.end('');
                settle({ code: Number(url.searchParams.get('code')) });
            } else if (url.pathname === '/failed') {
                response.end('');
                settle({ failure: body.toString() });
            } else {
                response.writeHead(404).end();
            }
        });
    });
    await new Promise((resolve) => local.listen(0, '127.0.0.1', resolve));
    const base = `http://127.0.0.1:${local.address().port}`;
    const port = await server(browser, stateDir);
    await post(port, '/submit', JSON.stringify({ kind: 'module', base }));
    const timer = setTimeout(() => {
        if (!taken) {
            fail(`the ${browser} server did not take the job within ${takeSeconds} s`);
        }
    }, takeSeconds * 1000);
    const result = await finished;
    clearTimeout(timer);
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
    const closed = closedOption
        .replace(/^--closed=/, '')
        .split(',')
        .filter(Boolean)
        .map(Number);
    const [browser, stateDir, ...command] = rest;
    if (!['chromium', 'firefox'].includes(browser) || command.length === 0) {
        fail('usage: browser-run.mjs --closed=LIST chromium|firefox STATE_DIR MODULE.wasm ARGS...');
    }
    runner(closed, browser, stateDir, command);
}
