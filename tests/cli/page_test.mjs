// Opens the people's page (web/, as the build assembled it) in a real
// browser, as a visitor would, at 1280 and 375 pixels wide, and checks what
// it shows, read from the rendered document: the explanation and its links,
// the line beside the known answer, its bytes, the verdict, the engine's
// name, the check's summary, the path drawn with the right number of
// points, a start entered through the form giving the predicted line of
// every format, bad input's one sentence, a refused far start, no
// horizontal overflow, the page opened from a file, and no console message.
// A screenshot at each width is saved for people to look at.
//
//   node page_test.mjs chromium|firefox|webkit PAGE_DIR EXPECTED_OUTPUT PREDICTIONS SHOTS_DIR
//
// The browser is driven over its own control channel, with no driver
// package: Chromium's DevTools protocol on a pipe, Firefox's Marionette on
// a loopback port, WebKit's WebDriver (Debian's webkit2gtk-driver, which
// starts MiniBrowser) on another. It runs in a process group of its own,
// which is ended on every way out, so nothing is left running. The page is
// served from a loopback server under a path that only this run knows.

import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { endBrowser, miniBrowser, startBrowser } from '../../cmake/runners/browser-launch.mjs';

const [browser, pageDir, expectedFile, predictionsFile, shotsDir] = process.argv.slice(2);
if (!['chromium', 'firefox', 'webkit'].includes(browser) || !shotsDir) {
    console.error('usage: node page_test.mjs chromium|firefox|webkit PAGE_DIR EXPECTED_OUTPUT PREDICTIONS SHOTS_DIR');
    process.exit(2);
}
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const failures = [];
function expect(what, actual, wanted) {
    const ok = typeof wanted === 'function' ? wanted(actual) : actual === wanted;
    if (!ok) {
        failures.push(`${what}: shows ${JSON.stringify(actual)}, wanted ${typeof wanted === 'function' ? wanted : JSON.stringify(wanted)}`);
    }
}

// ---- What the page must show, from the sources, not from the page

const known = fs.readFileSync(expectedFile, 'latin1');
const knownBox = known.replace(/\n\r$/, '');
const visibleBytes = `${known.length} bytes: ${[...known].map((c) => ({ ' ': '·', '\n': '[LF (0a)]', '\r': '[CR (0d)]' })[c] ?? c).join('')}`;
// A row of the predictions table whose formats print different lines: its
// start, and the numbers each format's line shows.
function predictedRow(marker) {
    const text = fs.readFileSync(predictionsFile, 'utf8');
    const at = text.indexOf(`// ${marker}`);
    if (at < 0) {
        throw new Error(`no row "${marker}" in ${predictionsFile}`);
    }
    const lines = text.slice(at).split('\n');
    const start = lines[1].match(/^\{([^,]+), ([^,]+), ([^,]+),/).slice(1, 4);
    const numbers = lines.slice(2, 6).map((l) => l.match(/"([^"]*)"\},?$/)[1]);
    return { start, numbers };
}
const differing = predictedRow('binary64 prints z = 0.00017709, the others 0.00017708');

// ---- The page's server: the page's folder, under a secret prefix

const secret = crypto.randomBytes(16).toString('hex');
// WebKit's console messages reach neither its output nor its WebDriver: in
// WebKit the page is served with this first in its head, which records
// them, and the errors no code caught, for the test to read. Messages of
// the page's workers are not among them, nor those of the page opened from
// a file, which this server does not serve.
const consoleRecorder = `<script>(() => {
    const seen = [];
    window.pageTestConsole = seen;
    for (const level of ['log', 'info', 'warn', 'error', 'debug']) {
        const original = console[level].bind(console);
        console[level] = (...parts) => { seen.push(level + ': ' + parts.map(String).join(' ')); original(...parts); };
    }
    addEventListener('error', (e) => seen.push('error: ' + (e.message || 'a resource did not load: ' + (e.target?.src ?? e.target?.href))), true);
    addEventListener('unhandledrejection', (e) => seen.push('unhandled rejection: ' + e.reason));
})();</script>`;
const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm', '.svg': 'image/svg+xml', '.md': 'text/plain; charset=utf-8' };
const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://localhost');
    const prefix = `/${secret}/`;
    if (!url.pathname.startsWith(prefix)) {
        response.writeHead(404).end();
        return;
    }
    const rest = url.pathname.slice(prefix.length);
    if (rest === 'frame.html') {
        // The page at a width of the test's choosing, in a frame of that
        // width: a headless Firefox window is never narrower than 500
        // pixels, and a frame is a viewport of its own.
        const width = Number(url.searchParams.get('width'));
        response.writeHead(200, { 'content-type': 'text/html' }).end(
            `<!doctype html><meta charset="utf-8"><style>body { margin: 0 } iframe { border: 0; display: block }</style>` +
                `<iframe id="page" src="index.html" style="width: ${width}px; height: 900px"></iframe>`,
        );
        return;
    }
    const file = path.join(pageDir, path.normalize(`/${rest || 'index.html'}`));
    fs.readFile(file, (error, data) => {
        if (error) {
            response.writeHead(404).end();
            return;
        }
        const page = browser === 'webkit' && path.basename(file) === 'index.html' ? Buffer.from(data.toString('utf8').replace('<head>', `<head>\n${consoleRecorder}`)) : data;
        response.writeHead(200, { 'content-type': types[path.extname(file)] ?? 'text/plain' }).end(page);
    });
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const base = `http://127.0.0.1:${server.address().port}/${secret}`;

// ---- The browser, in a process group of its own

const profiles = fs.mkdtempSync(path.join(os.tmpdir(), `page-test-${browser}-`));
let profile = null;
let child = null;
const consoleLines = [];
function endThisBrowser() {
    if (child) {
        endBrowser(child);
        child = null;
    }
}
process.on('exit', () => {
    endThisBrowser();
    fs.rmSync(profiles, { recursive: true, force: true });
});
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
    process.on(signal, () => process.exit(1));
}
function watchOutput(stream, isConsole) {
    let rest = '';
    stream.on('data', (chunk) => {
        rest += chunk;
        const lines = rest.split('\n');
        rest = lines.pop();
        consoleLines.push(...lines.filter(isConsole));
    });
}

// Chromium's DevTools protocol over --remote-debugging-pipe: JSON messages
// ended by a NUL byte, written to its descriptor 3 and read from its 4.
async function startChromium(window) {
    child = startBrowser(browser, profile, 'about:blank', {
        flags: ['--allow-file-access-from-files', '--enable-logging=stderr', '--v=0', '--remote-debugging-pipe'],
        stdio: ['ignore', 'pipe', 'pipe', 'pipe', 'pipe'],
    });
    watchOutput(child.stderr, (l) => l.includes(':CONSOLE'));
    child.stdout.resume();
    let id = 0;
    const pending = new Map();
    let buffer = '';
    child.stdio[4].on('data', (chunk) => {
        buffer += chunk;
        let end;
        while ((end = buffer.indexOf('\0')) >= 0) {
            const message = JSON.parse(buffer.slice(0, end));
            buffer = buffer.slice(end + 1);
            if (message.id && pending.has(message.id)) {
                pending.get(message.id)(message);
                pending.delete(message.id);
            }
        }
    });
    const send = (method, params = {}, sessionId) =>
        new Promise((resolve, reject) => {
            const message = { id: ++id, method, params, ...(sessionId ? { sessionId } : {}) };
            pending.set(message.id, (m) => (m.error ? reject(new Error(`${method}: ${m.error.message}`)) : resolve(m.result)));
            child.stdio[3].write(`${JSON.stringify(message)}\0`);
        });
    const { targetInfos } = await send('Target.getTargets');
    const target = targetInfos.find((t) => t.type === 'page');
    const { sessionId } = await send('Target.attachToTarget', { targetId: target.targetId, flatten: true });
    const page = (method, params) => send(method, params, sessionId);
    await page('Emulation.setDeviceMetricsOverride', { width: window, height: 900, deviceScaleFactor: 1, mobile: false });
    return {
        async open(url) {
            await page('Page.navigate', { url });
        },
        async evaluate(source) {
            const { result, exceptionDetails } = await page('Runtime.evaluate', {
                expression: `(${source})()`,
                awaitPromise: true,
                returnByValue: true,
            });
            if (exceptionDetails) {
                throw new Error(exceptionDetails.exception?.description ?? exceptionDetails.text);
            }
            return result.value;
        },
        async screenshot(file) {
            const { data } = await page('Page.captureScreenshot', { format: 'png', captureBeyondViewport: true });
            fs.writeFileSync(file, Buffer.from(data, 'base64'));
        },
    };
}

// The console messages in Firefox's output: a block starts "console.LEVEL: "
// and runs on over the lines that follow it. A block whose stack is all
// resource:// and chrome:// frames is the browser's own code, logging as
// automation makes it (Nimbus fails to reach its servers here, as it
// should), not the page's.
function firefoxConsole(lines) {
    const blocks = [];
    for (const line of lines) {
        if (/^console\.\w+: /.test(line)) {
            blocks.push([line]);
        } else if (blocks.length > 0 && /^\s|^\w*@/.test(line)) {
            blocks[blocks.length - 1].push(line);
        }
    }
    const ownFrames = (block) => {
        const frames = block.filter((l) => /@\S+:\d+:\d+$/.test(l));
        return frames.length > 0 && frames.every((l) => /@(resource|chrome):\/\//.test(l));
    };
    return blocks.filter((b) => !ownFrames(b)).map((b) => b.join('\n'));
}

// Firefox's Marionette, on the loopback port it names in the profile:
// messages "LENGTH:JSON", commands [0, id, name, parameters] and answers
// [1, id, error, result].
async function startFirefox(window) {
    child = startBrowser(browser, profile, 'about:blank', {
        flags: ['--marionette'],
        firefoxPrefs: [
            ['marionette.port', 0],
            ['devtools.console.stdout.content', true],
            // The browser's own messages are not the page's.
            ['devtools.console.stdout.chrome', false],
        ],
        stdio: ['ignore', 'pipe', 'pipe'],
        env: { ...process.env, MOZ_HEADLESS_WIDTH: String(window), MOZ_HEADLESS_HEIGHT: '900' },
    });
    watchOutput(child.stdout, () => true);
    child.stderr.resume();
    const portFile = path.join(profile, 'MarionetteActivePort');
    for (let i = 0; i < 300 && !fs.existsSync(portFile); ++i) {
        await sleep(100);
    }
    const port = Number(fs.readFileSync(portFile, 'utf8'));
    const socket = net.connect(port, '127.0.0.1');
    let buffer = Buffer.alloc(0);
    const messages = [];
    let wake = null;
    socket.on('data', (chunk) => {
        buffer = Buffer.concat([buffer, chunk]);
        for (;;) {
            const colon = buffer.indexOf(':');
            if (colon < 0) {
                break;
            }
            const length = Number(buffer.subarray(0, colon).toString());
            if (buffer.length < colon + 1 + length) {
                break;
            }
            messages.push(JSON.parse(buffer.subarray(colon + 1, colon + 1 + length).toString()));
            buffer = buffer.subarray(colon + 1 + length);
        }
        wake?.();
    });
    const next = async () => {
        while (messages.length === 0) {
            await new Promise((resolve) => (wake = resolve));
        }
        return messages.shift();
    };
    await next(); // the server's greeting
    let id = 0;
    const send = async (name, parameters = {}) => {
        const message = JSON.stringify([0, ++id, name, parameters]);
        socket.write(`${Buffer.byteLength(message)}:${message}`);
        for (;;) {
            const [, answerId, error, result] = await next();
            if (answerId === id) {
                if (error) {
                    throw new Error(`${name}: ${error.message ?? JSON.stringify(error)}`);
                }
                return result;
            }
        }
    };
    await send('WebDriver:NewSession', { capabilities: { alwaysMatch: { acceptInsecureCerts: false } } });
    return {
        async open(url) {
            await send('WebDriver:Navigate', { url });
        },
        async evaluate(source) {
            const { value } = await send('WebDriver:ExecuteScript', { script: `return (${source})();`, args: [] });
            return value;
        },
        async screenshot(file) {
            const { value } = await send('WebDriver:TakeScreenshot', { full: true });
            fs.writeFileSync(file, Buffer.from(value, 'base64'));
        },
    };
}

// A loopback port free a moment ago, for a server that must be told one.
function freePort() {
    return new Promise((resolve, reject) => {
        const probe = net.createServer();
        probe.on('error', reject);
        probe.listen(0, '127.0.0.1', () => {
            const { port } = probe.address();
            probe.close(() => resolve(port));
        });
    });
}

// WebKit's WebDriver over HTTP: it starts MiniBrowser in automation mode in
// the X server it runs in, one browser for the session.
async function startWebKit(window) {
    const port = await freePort();
    child = startBrowser(browser, profile, null, { webDriverPort: port, stdio: ['ignore', 'pipe', 'pipe'] });
    child.stdout.resume();
    let driverOutput = '';
    child.stderr.on('data', (chunk) => (driverOutput = (driverOutput + chunk).slice(-2000)));
    let ended = null;
    child.on('exit', (code, signal) => (ended = `it ended (${signal ?? `status ${code}`}): ${driverOutput.trim()}`));
    const call = async (method, url, body) => {
        const response = await fetch(`http://127.0.0.1:${port}${url}`, {
            method,
            headers: { 'content-type': 'application/json' },
            body: body === undefined ? undefined : JSON.stringify(body),
            signal: AbortSignal.timeout(280000),
        });
        const { value } = await response.json();
        if (!response.ok) {
            throw new Error(`${method} ${url.replace(/^\/session\/[^/]+/, '')}: ${value?.message ?? response.status}`);
        }
        return value;
    };
    for (let i = 0; ; ++i) {
        try {
            await call('GET', '/status');
            break;
        } catch (e) {
            if (ended || i >= 300) {
                throw new Error(`WebKit's WebDriver did not start: ${ended ?? e.message}`);
            }
            await sleep(100);
        }
    }
    const { sessionId } = await call('POST', '/session', {
        capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: miniBrowser() ?? 'MiniBrowser', args: ['--automation'] } } },
    });
    const session = `/session/${sessionId}`;
    // The page's own waits are longer than WebDriver's 30 s for a script.
    await call('POST', `${session}/timeouts`, { script: 270000 });
    await call('POST', `${session}/window/rect`, { width: window, height: 900 });
    const evaluate = (source) => call('POST', `${session}/execute/sync`, { script: `return (${source})();`, args: [] });
    return {
        async open(url) {
            await call('POST', `${session}/url`, { url });
        },
        evaluate,
        // The frame, grown to the page's height, in a window as tall:
        // WebDriver's screenshots show what the window shows.
        async screenshot(file) {
            const height = await evaluate("() => document.getElementById('page').offsetHeight");
            await call('POST', `${session}/window/rect`, { width: window, height: height + 100 });
            const value = await call('GET', `${session}/screenshot`);
            fs.writeFileSync(file, Buffer.from(value, 'base64'));
        },
    };
}

// A driver whose failed evaluations name the script they ran: the
// drivers' own messages do not say which one met them. 240 characters
// reach past inPage's wrapper to what the script does and with what.
function withScriptNamed(driver) {
    const { evaluate } = driver;
    return {
        ...driver,
        async evaluate(source) {
            try {
                return await evaluate(source);
            } catch (e) {
                throw new Error(`${e.message} (running ${source.replace(/\s+/g, ' ').slice(0, 240)})`);
            }
        },
    };
}

// ---- What the page shows

// A function's source, run with `document` the framed page's (once it has
// loaded: the frame's first document is an empty one).
const inPage = (source) => `async () => {
    const document = globalThis.document.getElementById('page').contentDocument;
    return (${source})();
}`;
// The frame as tall as the page in it, for a screenshot of the whole page.
const fitFrame = `() => {
    const frame = document.getElementById('page');
    frame.style.height = frame.contentDocument.documentElement.scrollHeight + 'px';
}`;

// Waits, in the page, until `condition` (a function's source) holds.
const until = (condition, seconds = 120) => `async () => {
    for (let i = 0; i < ${seconds * 10}; ++i) {
        try { if ((${condition})()) return true; } catch {}
        await new Promise((resolve) => setTimeout(resolve, 100));
    }
    return false;
}`;

const readPage = `() => {
    const text = (id) => document.getElementById(id)?.textContent ?? null;
    const rendered = (id) => document.getElementById(id)?.innerText ?? null;
    return {
        done: document.body.dataset.done ?? null,
        formula: text('formula'),
        explanation: text('what'),
        links: [...document.querySelectorAll('#what a')].map((a) => a.getAttribute('href')),
        engine: text('engine'),
        line: text('line'),
        lineRendered: rendered('line'),
        known: text('known'),
        bytes: rendered('bytes'),
        lineStatus: text('line-status'),
        verdict: text('verdict'),
        check: text('check'),
        checkStatus: text('check-status'),
        points: document.querySelectorAll('#path circle.point').length,
        pointsSaid: document.getElementById('path').dataset.points ?? null,
        bars: document.querySelectorAll('#sweeps rect.bar').length,
        scrollWidth: document.documentElement.scrollWidth,
        clientWidth: document.documentElement.clientWidth,
    };
}`;

// Enters `start` in the form, runs it, and reads what the page says.
const enterStart = (start) => `async () => {
    const before = Number(document.body.dataset.starts ?? 0);
    document.getElementById('start').value = ${JSON.stringify(start)};
    document.getElementById('start-form').requestSubmit();
    for (let i = 0; i < 1200 && Number(document.body.dataset.starts ?? 0) === before; ++i) {
        await new Promise((resolve) => setTimeout(resolve, 100));
    }
    const table = document.getElementById('formats');
    return {
        finished: Number(document.body.dataset.starts ?? 0) > before,
        error: document.getElementById('start-error').textContent,
        tableShown: !table.hidden && table.getClientRects().length > 0,
        rows: [...table.tBodies[0].rows].map((r) => [...r.cells].map((c) => c.textContent)),
        verdict: document.getElementById('start-verdict').textContent,
        points: document.querySelectorAll('#path circle.point').length,
        scrollWidth: document.documentElement.scrollWidth,
        clientWidth: document.documentElement.clientWidth,
    };
}`;

const linkStatus = `async () => {
    const links = [...document.querySelectorAll('#what a')].map((a) => a.href);
    return Promise.all(links.map(async (href) => [href, (await fetch(href)).status]));
}`;

try {
    fs.mkdirSync(shotsDir, { recursive: true });
    let driver = null;
    for (const width of [1280, 375]) {
        const at = `at ${width} px`;
        endThisBrowser();
        profile = fs.mkdtempSync(path.join(profiles, `${width}-`));
        const window = Math.max(width, 500) + 20;
        driver = withScriptNamed(await { chromium: startChromium, firefox: startFirefox, webkit: startWebKit }[browser](window));
        await driver.open(`${base}/frame.html?width=${width}`);
        expect(`the page finishes ${at}`, await driver.evaluate(until("() => document.getElementById('page').contentDocument.body.dataset.done === 'yes'")), true);
        const shown = await driver.evaluate(inPage(readPage));
        expect(`the formula ${at}`, shown.formula, (t) => /f\(x, y, z\)\s*=\s*x²\s*\+\s*y²\s*\+\s*2z²\s*−\s*xy/.test((t ?? '').replace(/\s+/g, ' ')));
        expect(`the explanation ${at}`, shown.explanation, (t) =>
            ['(−0.2, 0.3, 0.2)', 'coordinate search', 'probes one step', '1000 sweeps', '0.001 · (3 − √5)/2', 'long double'].every((w) => (t ?? '').replace(/\s+/g, ' ').includes(w)),
        );
        expect(`the links ${at}`, shown.links, (l) => ['README.md', 'docs/reproducibility.md', 'docs/check.md'].every((h) => l.includes(h)));
        expect(`the line ${at}`, shown.line, knownBox);
        expect(`the line as laid out ${at}`, shown.lineRendered, knownBox);
        expect(`the known answer ${at}`, shown.known, knownBox);
        expect(`its bytes as laid out ${at}`, shown.bytes, visibleBytes);
        expect(`the program's exit status ${at}`, shown.lineStatus, '0');
        expect(`the verdict ${at}`, shown.verdict, 'This is the known answer, byte for byte.');
        const engines = { chromium: /^Chromium \d+ \(V8\)$/, firefox: /^Firefox \d+ \(SpiderMonkey\)$/, webkit: /^WebKit [\d.]+ \(JavaScriptCore\)$/ };
        expect(`the engine ${at}`, shown.engine, (e) => engines[browser].test(e));
        expect(`the check's summary ${at}`, shown.check, (t) => /^find_minimum_check: .*, 0 disagree\n$/.test(t ?? ''));
        expect(`the check's exit status ${at}`, shown.checkStatus, '0');
        // The start and the eleven line searches that move x or y: sweep 1
        // to 5 move y and x, sweep 6 y alone; six sweeps move at all.
        expect(`the path's points ${at}`, [shown.points, shown.pointsSaid], (p) => p[0] === 12 && p[1] === '12');
        expect(`the sweeps' bars ${at}`, shown.bars, 6);
        // The page's width as laid out, less a scroll bar where there is one.
        expect(`the page's width ${at}`, shown.clientWidth, (w) => w <= width && w > width - 20);
        expect(`no horizontal scrolling ${at}`, shown.scrollWidth, (w) => w <= shown.clientWidth);
        if (width === 1280) {
            for (const [href, status] of await driver.evaluate(inPage(linkStatus))) {
                expect(`the link ${href}`, status, 200);
            }
        }

        // A start from the predictions table whose formats part: entered in
        // hexadecimal, as the table holds it.
        const tried = await driver.evaluate(inPage(enterStart(differing.start.join(' '))));
        expect(`a start's run finishes ${at}`, tried.finished, true);
        expect(`a start's error ${at}`, tried.error, '');
        expect(`a start's table ${at}`, tried.tableShown, true);
        const formatsShown = tried.rows.slice(1).map((r) => r[1]);
        expect(`each format's line ${at}`, formatsShown, (f) => JSON.stringify(f) === JSON.stringify(differing.numbers));
        // This engine's long double is binary128.
        expect(`the browser's own line ${at}`, tried.rows[0]?.[1], differing.numbers[3]);
        expect(`which formats differ ${at}`, tried.verdict, (v) => v.startsWith('binary64 (long double is double) prints another line than your browser.'));
        expect(`the path from that start ${at}`, tried.points, (n) => n > 1);
        expect(`no horizontal scrolling with the table ${at}`, tried.scrollWidth, (w) => w <= tried.clientWidth);
        await driver.evaluate(fitFrame);
        await driver.screenshot(path.join(shotsDir, `${browser}-${width}.png`));

        if (width === 375) {
            const bad = await driver.evaluate(inPage(enterStart('1 2')));
            expect('bad input', [bad.error, bad.tableShown], (b) => /^Give three numbers, x y z, .*\.$/.test(b[0]) && b[1] === false);
            const far = await driver.evaluate(inPage(enterStart('0 0 1000')));
            expect('a start too far', [far.error, far.tableShown], (b) => /takes more than 1000000 steps, the most the tools follow\.$/.test(b[0]) && b[1] === false);
            const nonsense = await driver.evaluate(inPage(enterStart('1e400 0 0')));
            expect('a start that overflows', nonsense.error, (e) => /^'1e400' overflows/.test(e));
        }
        if (browser === 'webkit') {
            consoleLines.push(...(await driver.evaluate(inPage("() => document.defaultView.pageTestConsole ?? ['the console recorder did not run']"))));
        }
    }
    // From a file, it says in one line what to run instead.
    await driver.open(pathToFileURL(path.join(pageDir, 'index.html')).href);
    await driver.evaluate(until("() => document.body.dataset.done === 'file'", 20));
    const fromFile = await driver.evaluate(`() => {
        const note = document.getElementById('file-note');
        return { shown: !note.hidden, text: note.textContent.replace(/\\s+/g, ' ').trim() };
    }`);
    expect('opened from a file', fromFile, (f) => f.shown && /serve its folder instead, for instance with python3 -m http.server/.test(f.text));
    // Console messages come out with a delay: give the browser a moment.
    await sleep(500);
    const messages = browser === 'firefox' ? firefoxConsole(consoleLines) : consoleLines;
    expect('console messages', messages, (l) => l.length === 0);
} catch (e) {
    failures.push(`the page could not be driven in ${browser}: ${e.message}`);
}
server.close();
if (failures.length > 0) {
    console.error(failures.map((f) => `FAIL: ${f}`).join('\n'));
    process.exit(1);
}
console.log(`ok: the page in ${browser} at 1280 and 375 px; screenshots in ${shotsDir}`);
process.exit(0);
