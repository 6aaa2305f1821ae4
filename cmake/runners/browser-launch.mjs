// How the project starts a headless browser: the test runner's
// (browser-run.mjs) and the page's test's (tests/cli/page_test.mjs). Nothing
// of the browser's own (updates, telemetry, safe browsing) is started, so it
// reaches nothing but the loopback servers it is sent to; and it runs in a
// process group of its own, which is what is ended: Debian's
// chromium-headless-shell is a shell script that does not exec, and
// xvfb-run one that starts an X server beside the browser; ending the shell
// alone would leave them running.

import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

// WebKitGTK's own browser, MiniBrowser, which Debian keeps in the library's
// folder (libwebkit2gtk-4.1-0, which webkit2gtk-driver brings), or null.
export function miniBrowser() {
    for (const folder of fs.readdirSync('/usr/lib')) {
        const program = path.join('/usr/lib', folder, 'webkit2gtk-4.1', 'MiniBrowser');
        if (fs.existsSync(program)) {
            return program;
        }
    }
    return null;
}

// Starts BROWSER (chromium, firefox or webkit) on `url` with a new profile in
// the folder `profile`: `flags` are added to its command line, `firefoxPrefs`
// ([name, value] pairs) to Firefox's profile, and `options` go to spawn.
// For webkit, `webDriverPort` starts WebKit's WebDriver on that loopback
// port instead, in the same X server and with the same settings, and no
// url: the browser is then the one each of its sessions starts.
// Returns the child; endBrowser(child) ends it.
export function startBrowser(browser, profile, url, { flags = [], firefoxPrefs = [], webDriverPort = null, ...options } = {}) {
    let program;
    let args;
    let env = options.env ?? process.env;
    let scratch = null;
    if (browser === 'webkit') {
        // MiniBrowser has no headless mode: it gets an X server of its own,
        // which xvfb-run starts on a free display, in the browser's process
        // group, and ends with it. Private browsing, and its folders in the
        // profile, so that it keeps nothing of the run.
        program = 'xvfb-run';
        args = [
            '--auto-servernum',
            // Wider than the page test's widest window, 1300 pixels.
            '--server-args=-screen 0 1600x1024x24 -nolisten tcp',
            ...(webDriverPort === null ? [miniBrowser() ?? 'MiniBrowser', '--private'] : ['WebKitWebDriver', `--port=${webDriverPort}`]),
        ];
        env = {
            ...env,
            HOME: profile,
            XDG_CONFIG_HOME: path.join(profile, 'config'),
            XDG_CACHE_HOME: path.join(profile, 'cache'),
            XDG_DATA_HOME: path.join(profile, 'data'),
            // No GPU here: software rendering, without trying the others
            // first; and no compositing, but where WebDriver may take a
            // screenshot, which without it never comes back.
            LIBGL_ALWAYS_SOFTWARE: '1',
            ...(webDriverPort === null ? { WEBKIT_DISABLE_COMPOSITING_MODE: '1' } : {}),
            // With JavaScriptCore's fast memory (bounds checked by a fault
            // in a reserved region), a module's data was at times corrupt:
            // the margin tool's run from (1e4, 0, 0), six at a time, parted
            // from the library's in 2 of 42 runs, and a unit test's result
            // once held spaces. Bounds checked in the code instead: 60 of 60
            // agree. Of the settings tried, only this one did.
            JSC_useWasmFastMemory: '0',
            // And with its compilers working beside the running module, a
            // run at times parted from the library's: the plain search's
            // prediction test, two at a time on two loaded cores, failed in
            // 3 of 240 runs, and in 10 of 200 with the optimising tier off
            // (more of the run in the baseline tier). Compiled in turn
            // instead, 0 of 200 failed, each run about 0.5 s slower; with
            // loop OSR off, 3 of 200 still failed.
            JSC_useConcurrentJIT: '0',
        };
        // xvfb-run makes a folder for its X authority file in TMPDIR, and
        // removes it only where it is not killed, which is how a browser
        // ends here: so TMPDIR is a folder of the browser's own, in its
        // profile, which its owner removes. Debian 12's xvfb-run fails where
        // that path has a space in it: then in /tmp, named after the profile
        // so that whoever checks it is gone knows it from other runs', and
        // endBrowser removes it.
        scratch = fs.mkdtempSync(
            /\s/.test(profile) ? `/tmp/find_minimum-xvfb-${path.basename(profile)}-` : path.join(profile, 'tmp-'),
        );
        env.TMPDIR = scratch;
    } else if (browser === 'chromium') {
        program = 'chromium-headless-shell';
        args = [
            '--headless',
            '--disable-gpu',
            '--no-first-run',
            '--disable-background-networking',
            '--disable-component-update',
            '--disable-sync',
            '--disable-quic',
            `--user-data-dir=${profile}`,
        ];
        // Chromium will not start as root without it; a user keeps the sandbox.
        if (process.getuid?.() === 0) {
            args.push('--no-sandbox');
        }
    } else {
        program = 'firefox-esr';
        const off = [
            'app.update.enabled',
            'app.normandy.enabled',
            'browser.safebrowsing.malware.enabled',
            'browser.safebrowsing.phishing.enabled',
            'browser.shell.checkDefaultBrowser',
            'datareporting.policy.dataSubmissionEnabled',
            'datareporting.healthreport.uploadEnabled',
            'extensions.update.enabled',
            'network.captive-portal-service.enabled',
            'network.connectivity-service.enabled',
            'toolkit.telemetry.enabled',
        ].map((name) => [name, false]);
        fs.writeFileSync(
            path.join(profile, 'user.js'),
            [...off, ...firefoxPrefs].map(([name, value]) => `user_pref("${name}", ${JSON.stringify(value)});\n`).join(''),
        );
        args = ['--headless', '--no-remote', '--profile', profile];
    }
    const child = spawn(program, [...args, ...flags, ...(url === null ? [] : [url])], { ...options, env, detached: true });
    child.scratch = scratch;
    return child;
}

export function endBrowser(child, signal = 'SIGKILL') {
    try {
        process.kill(-child.pid, signal);
    } catch {}
    if (child.scratch) {
        fs.rmSync(child.scratch, { recursive: true, force: true });
    }
}
