// The browser test runner (cmake/runners/browser-run.mjs) tried as another
// local process would try it: it cannot be steered by anyone but its run,
// and it leaves nothing behind.
//
//   node browser_runner_test.mjs chromium|firefox|webkit PROGRAM SLOW_MODULE ARGS...
//
// PROGRAM is the program's module (its line and status 0); SLOW_MODULE ARGS
// a module that runs for longer than the second of idle time this test
// gives the runner's server. Each case says what it shows.

import { spawn } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const [browser, program, ...slow] = process.argv.slice(2);
const runnerScript = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'cmake', 'runners', 'browser-run.mjs');
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), `runner-test-${browser}-`));
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const failures = [];
const expect = (what, actual, wanted) => {
    if (actual !== wanted) {
        failures.push(`${what}: ${JSON.stringify(actual)}, wanted ${JSON.stringify(wanted)}`);
    }
};
const children = [];
process.on('exit', () => {
    for (const child of children) {
        try {
            process.kill(-child.pid, 'SIGKILL');
        } catch {}
    }
    fs.rmSync(scratch, { recursive: true, force: true });
});

// A request as any local process can make it: the status, and the body.
function ask(port, route, { method = 'GET', headers = {}, body } = {}) {
    return new Promise((resolve) => {
        const r = http.request({ host: '127.0.0.1', port, path: route, method, headers, timeout: 5000 }, (response) => {
            let text = '';
            response.on('data', (d) => (text += d));
            response.on('end', () => resolve({ status: response.statusCode, text }));
        });
        r.on('error', (error) => resolve({ status: error.code, text: '' }));
        r.on('timeout', () => r.destroy());
        r.end(body);
    });
}

// Runs a runner; resolves with its status and what it wrote.
function runner(stateDir, module, args = [], env = {}) {
    const child = spawn(process.execPath, [runnerScript, '--closed=', browser, stateDir, module, ...args], {
        stdio: ['ignore', 'pipe', 'pipe'],
        env: { ...process.env, ...env },
        detached: true,
    });
    children.push(child);
    let out = '';
    let err = '';
    child.stdout.on('data', (d) => (out += d));
    child.stderr.on('data', (d) => (err += d));
    const exited = new Promise((resolve) => child.on('exit', (code) => resolve({ code, out, err })));
    return { child, exited };
}

const alive = (pid) => {
    try {
        process.kill(pid, 0);
        return true;
    } catch {
        return false;
    }
};

// The daemon of a state folder, and its browser's process group.
function daemonPid(stateDir) {
    for (const entry of fs.readdirSync('/proc')) {
        try {
            const command = fs.readFileSync(`/proc/${entry}/cmdline`, 'utf8').split('\0');
            if (command.includes('--daemon') && command.includes(stateDir)) {
                return Number(entry);
            }
        } catch {}
    }
    return null;
}
function childrenOf(pid) {
    return fs
        .readdirSync('/proc')
        .filter((entry) => /^\d+$/.test(entry))
        .filter((entry) => {
            try {
                return fs.readFileSync(`/proc/${entry}/stat`, 'utf8').split(') ')[1].split(' ')[1] === String(pid);
            } catch {
                return false;
            }
        })
        .map(Number);
}
const groupAlive = (pgid) => {
    try {
        process.kill(-pgid, 0);
        return true;
    } catch {
        return false;
    }
};

// ---- The run's server refuses whoever lacks its secret, and bad requests
// do not bring it down; its state is its owner's alone; idle, with a job
// running longer than the idle time, it stays; then it leaves, with its
// browser.
{
    const stateDir = path.join(scratch, 'state');
    const env = { FIND_MINIMUM_BROWSER_IDLE_SECONDS: '1' };
    // A server file that is none (a port out of range) is no server: the
    // runner starts one.
    // Made open to all here, so that the modes checked below are the runner's
    // and the server's own doing.
    fs.mkdirSync(stateDir);
    fs.chmodSync(stateDir, 0o755);
    fs.writeFileSync(path.join(stateDir, 'server'), JSON.stringify({ port: 99999, secret: '0'.repeat(64) }));
    fs.chmodSync(path.join(stateDir, 'server'), 0o644);
    const first = await runner(stateDir, program, [], env).exited;
    expect("the program's status", first.code, 0);
    const server = JSON.parse(fs.readFileSync(path.join(stateDir, 'server'), 'utf8'));
    expect("the state folder's mode", fs.statSync(stateDir).mode & 0o777, 0o700);
    expect("the server file's mode", fs.statSync(path.join(stateDir, 'server')).mode & 0o777, 0o600);
    const own = { 'x-run-secret': server.secret };
    expect('ping without the secret', (await ask(server.port, '/ping')).status, 403);
    expect('a job submitted without the secret', (await ask(server.port, '/submit', { method: 'POST', body: '{"id":"x","base":"http://127.0.0.1:1/x"}' })).status, 403);
    expect('a job taken without the secret', (await ask(server.port, '/next')).status, 403);
    expect('the dispatching page, a second time', (await ask(server.port, '/dispatch.html')).status, 403);
    expect('the secret from another origin', (await ask(server.port, '/ping', { headers: { ...own, origin: 'http://example.com' } })).status, 403);
    expect('the secret under another name', (await ask(server.port, '/ping', { headers: { ...own, host: 'localhost' } })).status, 403);
    expect('a job that is not JSON', (await ask(server.port, '/submit', { method: 'POST', headers: own, body: 'not json' })).status, 400);
    expect('the server after it', (await ask(server.port, '/ping', { headers: own })).text, 'find_minimum browser-run');

    const pid = daemonPid(stateDir);
    const browserGroups = pid ? childrenOf(pid) : [];
    // xvfb-run's folder, which it removes only where it is not killed, is
    // named after its browser's profile: the folders of other runs beside
    // this one (another configuration's WebKit tests) are not this run's.
    const ownProfiles = fs.readdirSync(stateDir).filter((name) => name.includes('-profile-'));
    expect('its profile, while it runs', ownProfiles.length > 0, true);
    const xvfbFolders = () =>
        fs.readdirSync('/tmp').filter((name) => ownProfiles.some((p) => name.startsWith(`find_minimum-xvfb-${p}-`)));
    const long = await runner(stateDir, slow[0], slow.slice(1)).exited;
    expect('a job longer than the idle time', long.code, 0);
    for (let i = 0; i < 100 && (alive(pid) || browserGroups.some(groupAlive)); ++i) {
        await sleep(100);
    }
    expect('the server, idle', alive(pid), false);
    expect('its browser, after it', browserGroups.length > 0 && !browserGroups.some(groupAlive), true);
    const profiles = fs.readdirSync(stateDir).filter((name) => name.includes('-profile-'));
    expect('its profile, after it', profiles.join(' '), '');
    expect("xvfb-run's folders, after it", xvfbFolders().join(' '), '');
}

// ---- A job's own server answers only its page: the job's token, the run
// server's origin, its own name, its own descriptors; no one else can write
// its streams or post its exit. Its run's server is played here, so that
// the job waits for as long as this takes.
{
    const stateDir = path.join(scratch, 'played');
    fs.mkdirSync(stateDir, { mode: 0o700 });
    const secret = crypto.randomBytes(32).toString('hex');
    let submitted = null;
    const played = http.createServer((request, response) => {
        let body = '';
        request.on('data', (d) => (body += d));
        request.on('end', () => {
            if (request.headers['x-run-secret'] !== secret) {
                response.writeHead(403).end();
            } else if (request.url === '/submit') {
                submitted = JSON.parse(body);
                response.end('queued');
            } else {
                response.end('find_minimum browser-run');
            }
        });
    });
    await new Promise((resolve) => played.listen(0, '127.0.0.1', resolve));
    const origin = `http://127.0.0.1:${played.address().port}`;
    fs.writeFileSync(path.join(stateDir, 'server'), JSON.stringify({ port: played.address().port, secret }), { mode: 0o600 });
    const job = runner(stateDir, program);
    for (let i = 0; i < 100 && !submitted; ++i) {
        await sleep(50);
    }
    const base = new URL(submitted.base);
    const port = Number(base.port);
    const token = base.pathname;
    const as = (headers) => ({ headers: { host: `127.0.0.1:${port}`, ...headers } });
    expect('the job without its token', (await ask(port, '/job', as({ origin }))).status, 403);
    expect('the job under another token', (await ask(port, `/${'0'.repeat(64)}/job`, as({ origin }))).status, 403);
    expect('the job without an origin', (await ask(port, `${token}/job`, as({}))).status, 403);
    expect('the job from another origin', (await ask(port, `${token}/job`, as({ origin: 'http://127.0.0.1:1' }))).status, 403);
    expect('a write to its stdout without its token', (await ask(port, '/write?fd=1', { method: 'POST', body: 'FORGED', ...as({ origin }) })).status, 403);
    expect('its exit posted without its token', (await ask(port, '/exit?code=0', { method: 'POST', ...as({ origin }) })).status, 403);
    expect('a write to another descriptor', (await ask(port, `${token}/write?fd=5`, { method: 'POST', body: 'x', ...as({ origin }) })).status, 400);
    expect('a read of another descriptor', (await ask(port, `${token}/read?fd=3&size=10`, as({ origin }))).status, 400);
    // As its page: its exit, once.
    expect('its exit, from its page', (await ask(port, `${token}/exit?code=3`, { method: 'POST', ...as({ origin }) })).status, 200);
    const ended = await job.exited;
    expect("the job's status", ended.code, 3);
    expect("the job's stdout", ended.out, '');

    // A browser that dies fails the job in flight at once, saying so.
    submitted = null;
    const orphan = runner(stateDir, program);
    for (let i = 0; i < 100 && !submitted; ++i) {
        await sleep(50);
    }
    fs.writeFileSync(path.join(stateDir, 'died'), `${browser} exited (signal SIGKILL) during the run`);
    const failed = await orphan.exited;
    expect("a job whose browser died", [failed.code, failed.err.trim()].join(' '), `125 browser-run: ${browser} exited (signal SIGKILL) during the run`);
    played.close();
}

// ---- The run's server, when its browser dies, says so for the runners.
{
    const stateDir = path.join(scratch, 'dying');
    const env = { FIND_MINIMUM_BROWSER_IDLE_SECONDS: '30' };
    const first = await runner(stateDir, program, [], env).exited;
    expect("the program's status before its browser died", first.code, 0);
    const pid = daemonPid(stateDir);
    for (const group of pid ? childrenOf(pid) : []) {
        process.kill(-group, 'SIGKILL');
    }
    for (let i = 0; i < 100 && alive(pid); ++i) {
        await sleep(100);
    }
    expect('the server after its browser died', alive(pid), false);
    expect('what it says', fs.existsSync(path.join(stateDir, 'died')) && /exited/.test(fs.readFileSync(path.join(stateDir, 'died'), 'utf8')), true);
}

if (failures.length > 0) {
    console.error(failures.map((f) => `FAIL: ${f}`).join('\n'));
    process.exit(1);
}
console.log(`ok: the ${browser} runner refuses every other process, survives bad requests, outlives no test and leaves nothing behind`);
process.exit(0);
