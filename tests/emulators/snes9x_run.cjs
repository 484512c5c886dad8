// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The real Snes9x, under node: the Snes9x libretro core inside RetroArch,
// both compiled to WebAssembly for web browsers (npm's @emulatorjs/core-snes9x),
// run here with RetroArch's null video, sound and input drivers. The few
// browser objects RetroArch's web platform code touches are stood in for.
//
//   node snes9x_run.cjs CORE_DIR ROM [--frames=N] [--load=STATE] [--save=STATE]
//
// Runs N frames (default 10); loads STATE (a RetroArch state, or a bare
// Snes9x freeze, which RetroArch hands to the core whole) and waits until
// the core's work RAM is the file's; saves the state as RetroArch writes it.
// Exit status: 0 done, 1 failed, 2 bad command line, 3 the state was not loaded.
'use strict';

const fs = require('fs');
const path = require('path');

const kWaitMs = 60000;
// A Snes9x freeze names each block and its length: work RAM is this block.
const kRamBlock = Buffer.from('RAM:131072:');

function fail(message, status = 1) {
    process.stderr.write(`snes9x_run: ${message}\n`);
    process.exit(status);
}

function parse(argv) {
    const options = { frames: 10 };
    const positional = [];
    for (const argument of argv) {
        const match = /^--(frames|load|save)=(.+)$/.exec(argument);
        if (match)
            options[match[1]] = match[1] === 'frames' ? Number(match[2]) : match[2];
        else if (argument.startsWith('--'))
            fail(`unknown option ${argument}`, 2);
        else
            positional.push(argument);
    }
    if (positional.length !== 2 || !(options.frames >= 1))
        fail('usage: node snes9x_run.cjs CORE_DIR ROM [--frames=N] [--load=STATE] [--save=STATE]', 2);
    [options.core, options.rom] = positional;
    return options;
}

function wramOf(bytes) {
    const at = Buffer.from(bytes.buffer, bytes.byteOffset, bytes.length).indexOf(kRamBlock);
    return at < 0 ? null : Buffer.from(bytes.subarray(at + kRamBlock.length, at + kRamBlock.length + 131072));
}

// Resolves once `ready()` holds, polled every 10 ms; fails after kWaitMs.
function until(ready, what, status = 1) {
    return new Promise(resolve => {
        const started = Date.now();
        const timer = setInterval(() => {
            if (ready()) {
                clearInterval(timer);
                resolve();
            } else if (Date.now() - started > kWaitMs) {
                clearInterval(timer);
                fail(`${what} within ${kWaitMs / 1000} s`, status);
            }
        }, 10);
    });
}

async function main() {
    const options = parse(process.argv.slice(2));
    const log = [];
    globalThis.navigator = { userAgent: 'node', platform: 'Linux', hardwareConcurrency: 1, language: 'en' };
    const runtime = require(path.resolve(options.core, 'snes9x_libretro.js'));
    const Module = await runtime({
        noInitialRun: true,
        wasmBinary: fs.readFileSync(path.join(options.core, 'snes9x_libretro.wasm')),
        print: line => log.push(line),
        printErr: line => log.push(line),
        canvas: {
            width: 256, height: 224, style: {},
            addEventListener() {}, removeEventListener() {},
            getBoundingClientRect() { return { left: 0, top: 0, width: 256, height: 224 }; },
        },
    });
    // Set only now: the runtime decides at start whether it runs in a
    // browser, and it must keep thinking it does not.
    globalThis.ResizeObserver = class { observe() {} unobserve() {} disconnect() {} };
    globalThis.window = globalThis;
    globalThis.devicePixelRatio = 1;
    globalThis.addEventListener = () => {};
    globalThis.document = {
        addEventListener() {}, removeEventListener() {}, fullscreenElement: null, visibilityState: 'visible',
        hidden: false,
    };
    process.on('exit', status => {
        if (status !== 0)
            process.stderr.write(log.slice(-30).join('\n') + '\n');
    });

    const FS = Module.FS;
    FS.mkdirTree('/home/web_user/.config/retroarch');
    FS.writeFile('/home/web_user/.config/retroarch/retroarch.cfg',
                 'video_driver = "null"\naudio_driver = "null"\ninput_driver = "null"\nmenu_driver = "null"\n');
    FS.writeFile('/rom.sfc', fs.readFileSync(options.rom));
    Module.callMain(['-v', '/rom.sfc']);

    const frames = Module.cwrap('get_current_frame_count', 'number', []);
    const stateInfo = Module.cwrap('save_state_info', 'string', []);
    const loadState = Module.cwrap('load_state', 'number', ['string', 'number']);
    const serialize = () => {
        const [size, at, ok] = stateInfo().split('|');
        if (ok !== '1')
            fail(`RetroArch could not save the state: ${size}`);
        return Buffer.from(Module.HEAPU8.subarray(Number(at), Number(at) + Number(size)));
    };

    await until(() => frames() >= options.frames, `${options.frames} frames were not emulated`);
    if (options.load) {
        const file = fs.readFileSync(options.load);
        const wram = wramOf(file);
        if (!wram)
            fail(`${options.load} holds no Snes9x work RAM`, 3);
        FS.writeFile('/load.state', file);
        loadState('/load.state', 0);
        // RetroArch loads in the background; the load is done once the
        // core's work RAM is the file's (the test ROM changes none of it).
        await until(() => wramOf(serialize()).equals(wram), 'Snes9x did not load the state', 3);
        const loadedAt = frames();
        await until(() => frames() > loadedAt, "no frame ran after the load");
    }
    if (options.save)
        fs.writeFileSync(options.save, serialize());
    process.exit(0);
}

main().catch(error => fail(error.stack || String(error)));
