// Runs the program, the trace tool, the margin tool and the one-file check,
// each a WebAssembly module in a worker of its own, and shows what they
// wrote. When the first runs are done the body says so (data-done="yes"),
// and each run from the form adds one to data-starts, for whoever reads the
// page.

const svgNamespace = 'http://www.w3.org/2000/svg';

function run(module, args = []) {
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
        worker.postMessage({ module, args: [module, ...args] });
    });
}

const element = (id) => document.getElementById(id);
const show = (id, text) => (element(id).textContent = text);
const decode = (bytes) => new TextDecoder().decode(bytes);
const same = (a, b) => a.length === b.length && a.every((byte, i) => byte === b[i]);
// The line as a box shows it: without the line feed and carriage return that
// end it, which the bytes below name.
const withoutEnd = (line) => line.replace(/\n\r$/, '');

// The engine in a few words, from the user agent's own.
function engineName(agent) {
    let m;
    if ((m = agent.match(/Firefox\/(\d+)/))) {
        return `Firefox ${m[1]} (SpiderMonkey)`;
    }
    if ((m = agent.match(/Edg\/(\d+)/))) {
        return `Edge ${m[1]} (V8)`;
    }
    if ((m = agent.match(/(?:HeadlessChrome|Chromium|Chrome)\/(\d+)/))) {
        return `Chromium ${m[1]} (V8)`;
    }
    if ((m = agent.match(/AppleWebKit\/([\d.]+)/))) {
        const version = agent.match(/Version\/([\d.]+)/);
        return `WebKit ${version ? version[1] : m[1]} (JavaScriptCore)`;
    }
    return agent.split(' ').slice(-1)[0] || 'unknown';
}

// Each byte as itself, a space as a middle dot, and a line feed, a carriage
// return and any other control character as its name and code, each name
// kept whole on one line.
function showBytes(target, bytes) {
    const names = { 0x0a: 'LF (0a)', 0x0d: 'CR (0d)', 0x09: 'TAB (09)', 0x20: null };
    target.replaceChildren(`${bytes.length} bytes: `);
    let plain = '';
    for (const b of bytes) {
        if (b > 0x20 && b < 0x7f) {
            plain += String.fromCharCode(b);
            continue;
        }
        target.append(plain);
        plain = '';
        const token = document.createElement('span');
        token.className = 'token';
        token.textContent = b === 0x20 ? '·' : `[${names[b] ?? b.toString(16).padStart(2, '0')}]`;
        target.append(token);
    }
    target.append(plain);
}

// ---- The picture: the path in the (x, y) plane and the steps per sweep,
// from the trace tool's CSV (sweep, coordinate, signed steps, x, y, z after
// each line search).

function parseTrace(csv) {
    const rows = csv.trim().split('\n').slice(1);
    return rows.map((row) => {
        const [sweep, coordinate, steps, x, y, z] = row.split(',');
        return { sweep: Number(sweep), coordinate, steps: Number(steps), x: Number(x), y: Number(y), z: Number(z) };
    });
}

function svg(tag, attributes, text) {
    const node = document.createElementNS(svgNamespace, tag);
    for (const [name, value] of Object.entries(attributes)) {
        node.setAttribute(name, String(value));
    }
    if (text !== undefined) {
        node.textContent = text;
    }
    return node;
}

const short = (v) => (v === 0 ? '0' : Math.abs(v) >= 1e-3 && Math.abs(v) < 1e4 ? String(Number(v.toPrecision(3))) : v.toExponential(1));

function drawPath(trace) {
    // The start, then every line search that moved x or y: a move along z
    // leaves the point where it is in this plane.
    const points = trace.filter((r, i) => i === 0 || (r.steps !== 0 && r.coordinate !== 'z'));
    const xs = [0, ...points.map((p) => p.x)];
    const ys = [0, ...points.map((p) => p.y)];
    const [x0, x1, y0, y1] = [Math.min(...xs), Math.max(...xs), Math.min(...ys), Math.max(...ys)];
    const span = Math.max(x1 - x0, y1 - y0) || 1;
    const width = 400;
    const height = 300;
    const margin = 36;
    const scale = Math.min((width - 2 * margin) / (x1 - x0 || span), (height - 2 * margin) / (y1 - y0 || span));
    const px = (x) => margin + (x - x0) * scale;
    const py = (y) => height - margin - (y - y0) * scale;
    const plot = element('path');
    plot.replaceChildren();
    plot.setAttribute('viewBox', `0 0 ${width} ${height}`);
    plot.append(
        svg('line', { x1: px(x0), y1: py(0), x2: px(x1), y2: py(0), stroke: '#999' }),
        svg('line', { x1: px(0), y1: py(y0), x2: px(0), y2: py(y1), stroke: '#999' }),
        svg('text', { x: px(x1) + 4, y: py(0) + 4 }, 'x'),
        svg('text', { x: px(0) - 3, y: py(y1) - 6 }, 'y'),
        svg('text', { x: px(x0), y: height - 8 }, short(x0)),
        svg('text', { x: px(x1) - 20, y: height - 8 }, short(x1)),
        svg('text', { x: 2, y: py(y1) + 4 }, short(y1)),
        svg('text', { x: 2, y: py(y0) + 4 }, short(y0)),
        svg('polyline', {
            points: points.map((p) => `${px(p.x)},${py(p.y)}`).join(' '),
            fill: 'none',
            stroke: '#1f5fa8',
            'stroke-width': 1.5,
        }),
    );
    for (const p of points) {
        plot.append(svg('circle', { class: 'point', cx: px(p.x), cy: py(p.y), r: 3, fill: '#1f5fa8' }));
    }
    plot.append(svg('text', { x: px(points[0].x) + 6, y: py(points[0].y) + 4 }, 'start'));
    plot.append(svg('path', { class: 'minimum', d: `M${px(0) - 4},${py(0) - 4}l8,8m0,-8l-8,8`, stroke: '#a00' }));
    const moves = points.length - 1;
    show(
        'path-caption',
        `The search's path in the (x, y) plane from (${[points[0].x, points[0].y, trace[0].z].map(short).join(', ')}), ` +
            `drawn from the run your browser just made: ${points.length} points, ` +
            `the start and the ${moves} line search${moves === 1 ? '' : 'es'} that moved x or y; the cross is the minimum, the origin.`,
    );
    return points.length;
}

function drawSweeps(trace) {
    const totals = new Map();
    for (const r of trace.slice(1)) {
        totals.set(r.sweep, (totals.get(r.sweep) ?? 0) + Math.abs(r.steps));
    }
    const moving = [...totals].filter(([, steps]) => steps > 0).map(([sweep]) => sweep);
    const last = moving.length ? Math.max(...moving) : 0;
    const shown = Math.min(last, 40);
    const bars = [...totals].filter(([sweep]) => sweep <= shown);
    const most = Math.max(1, ...bars.map(([, steps]) => steps));
    const width = 400;
    const height = 160;
    const base = height - 20;
    const slot = (width - 20) / Math.max(shown, 1);
    const plot = element('sweeps');
    plot.replaceChildren();
    plot.setAttribute('viewBox', `0 0 ${width} ${height}`);
    plot.append(svg('line', { x1: 10, y1: base, x2: width - 10, y2: base, stroke: '#999' }));
    for (const [sweep, steps] of bars) {
        // On a logarithmic scale: the first sweep moves some thousand steps,
        // the sixth one.
        const h = steps > 0 ? 8 + ((base - 30) * Math.log10(steps)) / Math.log10(Math.max(most, 10)) : 0;
        const x = 10 + (sweep - 1) * slot;
        plot.append(svg('rect', { class: 'bar', x: x + slot * 0.15, y: base - h, width: slot * 0.7, height: h, fill: '#1f5fa8' }));
        plot.append(svg('text', { x: x + slot * 0.15, y: base - h - 4 }, String(steps)));
        plot.append(svg('text', { x: x + slot * 0.35, y: height - 5 }, String(sweep)));
    }
    const rest =
        last === 0
            ? 'No sweep moved the point: every step from the start raises f, and all 1000 sweeps ran all the same.'
            : `Steps taken in each sweep${shown < last ? `, the first ${shown} of ${last}` : ''} (on a logarithmic scale); ` +
              (last < 1000 ? `sweeps ${last + 1} to 1000 move nothing, and run all the same.` : 'every sweep moved.');
    show('sweeps-caption', rest);
    return bars.filter(([, steps]) => steps > 0).length;
}

async function drawRun(args) {
    const trace = await run('find_minimum_trace.wasm', args);
    if (trace.code !== 0) {
        throw new Error(decode(trace.stderr).trim() || `the trace tool exited ${trace.code}`);
    }
    const rows = parseTrace(decode(trace.stdout));
    const points = drawPath(rows);
    const bars = drawSweeps(rows);
    element('path').dataset.points = String(points);
    element('sweeps').dataset.bars = String(bars);
}

// ---- A start of the visitor's own

// A number as C's strtod reads it in decimal or hexadecimal floating point;
// the tools themselves refuse what does not fit a double.
const number = /^[+-]?(?:(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?|0[xX](?:[\da-fA-F]+\.?[\da-fA-F]*|\.[\da-fA-F]+)(?:[pP][+-]?\d+)?)$/;

// The tools' one-line refusal, as a sentence.
function sentence(text) {
    const reason = text
        .trim()
        .split('\n')[0]
        .replace(/^find_minimum_\w+: /, '')
        .replace(/ \(try --help\)$/, '');
    return `${reason.charAt(0).toUpperCase()}${reason.slice(1)}.`;
}

const formats = [
    ['binary64', 'binary64 (long double is double)'],
    ['x87', 'x87 80-bit extended'],
    ['double-double', 'IBM double-double'],
    ['binary128', 'IEEE binary128'],
];
const numbersOf = (line) => (line ?? '').replace(/^ The minimum is \( x , y , z \) = {2}\( /, '').replace(/ \)\n\r$/, '');

function clearStart() {
    show('start-error', '');
    show('start-status', '');
    show('start-verdict', '');
    element('formats').hidden = true;
    element('formats').tBodies[0].replaceChildren();
}

async function tryStart(text) {
    clearStart();
    const words = text.trim().split(/[\s,()]+/).filter(Boolean);
    if (words.length !== 3 || !words.every((w) => number.test(w))) {
        show(
            'start-error',
            'Give three numbers, x y z, in decimal (such as -0.2 or 1e-3) or hexadecimal floating point (such as 0x1.8p-2).',
        );
        return;
    }
    show('start-status', 'running…');
    const margins = await run('find_minimum_margins.wasm', ['--json', '--', ...words]);
    if (margins.code === 2) {
        show('start-status', '');
        show('start-error', sentence(decode(margins.stderr)));
        return;
    }
    if (margins.code !== 0) {
        show('start-status', '');
        show('start-error', `The margin tool could not report on this start: ${sentence(decode(margins.stderr))}`);
        return;
    }
    const report = JSON.parse(decode(margins.stdout));
    const body = element('formats').tBodies[0];
    const row = (who, numbers, note) => {
        const tr = document.createElement('tr');
        for (const text of [who, numbers, note]) {
            const td = document.createElement('td');
            td.textContent = text;
            tr.append(td);
        }
        body.append(tr);
    };
    const own = numbersOf(report.program_line);
    row('your browser', own, 'as it ran here');
    const differing = [];
    for (const [key, name] of formats) {
        const line = report.lines[key];
        const doubt = report.lines_not_certain_because[key];
        const numbers = line === null ? '—' : numbersOf(line);
        if (line !== null && numbers !== own) {
            differing.push(name);
        }
        row(name, numbers, doubt ? `not certain: ${doubt}` : numbers === own ? 'the same' : 'differs');
    }
    element('formats').hidden = false;
    show('start-status', `From (${words.join(', ')}):`);
    const which =
        differing.length === 0
            ? 'Every format prints the line your browser printed.'
            : `${differing.join(', ')} print${differing.length === 1 ? 's' : ''} another line than your browser.`;
    show('start-verdict', `${which} ${sentence(report.verdict)}`);
    await drawRun(['--', ...words]);
}

// ---- The first runs

show('engine', engineName(navigator.userAgent));
try {
    // The line every machine prints, as the tests know it.
    const known = new Uint8Array(await (await fetch('known_answer')).arrayBuffer());
    show('known', withoutEnd(decode(known)));
    const program = await run('find_minimum.wasm');
    show('line', withoutEnd(decode(program.stdout)));
    showBytes(element('bytes'), program.stdout);
    show('line-status', String(program.code));
    const right = program.code === 0 && same(program.stdout, known);
    const verdict = element('verdict');
    verdict.textContent = right ? 'This is the known answer, byte for byte.' : 'This is not the known answer.';
    verdict.className = right ? 'good' : 'bad';

    await drawRun([]);

    const check = await run('find_minimum_check.wasm');
    show('check', decode(check.stdout) + decode(check.stderr));
    show('check-status', String(check.code));
} catch (e) {
    show('verdict', `It could not run: ${e.message}`);
}
document.body.dataset.done = 'yes';

const form = element('start-form');
form.addEventListener('submit', async (event) => {
    event.preventDefault();
    element('start-run').disabled = true;
    try {
        await tryStart(element('start').value);
    } catch (e) {
        show('start-status', '');
        show('start-error', `It could not run: ${e.message}`);
    }
    element('start-run').disabled = false;
    document.body.dataset.starts = String(Number(document.body.dataset.starts ?? 0) + 1);
});
