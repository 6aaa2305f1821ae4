// How the project starts a headless browser: the test runner's
// (browser-run.mjs) and the page's test's (tests/cli/page_test.mjs). Nothing
// of the browser's own (updates, telemetry, safe browsing) is started, so it
// reaches nothing but the loopback servers it is sent to; and it runs in a
// process group of its own, which is what is ended: Debian's
// chromium-headless-shell is a shell script that does not exec, and ending
// the shell alone would leave the browser running.

import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

// Starts BROWSER (chromium or firefox) on `url` with a new profile in the
// folder `profile`: `flags` are added to its command line, `firefoxPrefs`
// ([name, value] pairs) to Firefox's profile, and `options` go to spawn.
// Returns the child; endBrowser(child) ends it.
export function startBrowser(browser, profile, url, { flags = [], firefoxPrefs = [], ...options } = {}) {
    let program;
    let args;
    if (browser === 'chromium') {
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
    return spawn(program, [...args, ...flags, url], { ...options, detached: true });
}

export function endBrowser(child, signal = 'SIGKILL') {
    try {
        process.kill(-child.pid, signal);
    } catch {}
}
