// The browser build in headless chromium (software WebGL2). On the title: a
// loading bar, a first frame, every shader compiling in WebGL2, sound
// flowing, a saved setting and the level pictures kept in the browser's
// storage across a reload, devicePixelRatio and a resize. On the lighthouse:
// both views drawn, a touch tap that finds a difference, a touch drag that
// turns the model, a two-finger pinch that zooms, a mouse drag, the wheel
// and Escape. Usage: node check.mjs URL OUT_DIR
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

const [base, outDir] = process.argv.slice(2);
const width = 500, height = 1083;
// The gull on the rock, a difference of the upper view at this size (from `run --autoplay --record`).
const gull = { x: 349, y: 370 };

// RGB of one pixel of a PNG that chromium wrote (8-bit RGB or RGBA).
function pixel(image, x, y) {
  const png = Buffer.from(image);
  let at = 8, w = 0, channels = 4;
  const idat = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at), type = png.toString('ascii', at + 4, at + 8);
    if (type === 'IHDR') { w = png.readUInt32BE(at + 8); channels = png[at + 17] === 6 ? 4 : 3; }
    if (type === 'IDAT') idat.push(png.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat)), stride = w * channels;
  let prev = new Uint8Array(stride), line;
  for (let row = 0; row <= y; ++row, prev = line) {
    const filter = raw[row * (stride + 1)];
    line = Uint8Array.from(raw.subarray(row * (stride + 1) + 1, (row + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? line[i - channels] : 0, b = prev[i], c = i >= channels ? prev[i - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const add = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      line[i] = (line[i] + add) & 255;
    }
  }
  return Array.from(line.subarray(x * channels, x * channels + 3));
}

// How many of a grid of samples over the model differ between two screenshots.
function changed(a, b, box = { x0: 80, x1: 420, y0: 200, y1: 900 }) {
  let count = 0;
  for (let y = box.y0; y < box.y1; y += 20) for (let x = box.x0; x < box.x1; x += 20) {
    if (JSON.stringify(pixel(a, x, y)) !== JSON.stringify(pixel(b, x, y))) ++count;
  }
  return count;
}

const wait = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const profile = fs.mkdtempSync(path.join(outDir, 'profile-'));
const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--no-first-run', '--autoplay-policy=no-user-gesture-required',
  `--window-size=${width},${height}`];
if (process.getuid() === 0) args.push('--no-sandbox');  // chromium's sandbox refuses root
// One profile for the whole run: a reload keeps what the page stored.
const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, userDataDir: profile, args });
let failed = 0;
const check = (ok, what) => { console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`); if (!ok) failed = 1; };

async function open(query, { touch = false, scale = 1 } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width, height, hasTouch: touch, deviceScaleFactor: scale });
  const errors = [], log = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  page.on('console', (message) => log.push(message.text()));
  await page.goto(base + query);
  await page.waitForFunction(() => window.Module && Module.firstFrameAt !== undefined, { timeout: 60000, polling: 50 });
  return { page, errors, log };
}
const state = (page, button) => page.evaluate((name) => Module.state(name), button);
// Waits `seconds` of game time: a slow machine's frames are few and each is capped at 0.1 s.
async function settle(page, seconds) {
  const from = (await state(page)).time;
  await page.waitForFunction((until) => Module.state().time >= until, { timeout: 120000, polling: 50 }, from + seconds);
}
// A button's centre in CSS pixels, from its rectangle in canvas pixels from the bottom left.
async function buttonAt(page, name) {
  const s = await state(page, name);
  if (!s.button) return null;
  const ratio = await page.evaluate(() => Module.canvas.height / Module.canvas.clientHeight);
  const [x, y, w, h] = s.button;
  return { x: (x + w / 2) / ratio, y: (s.height - y - h / 2) / ratio };
}
async function click(page, at) {
  await page.mouse.move(at.x, at.y);
  await page.mouse.down();
  await wait(120);
  await page.mouse.up();
  await settle(page, 0.6);  // the button's answer, and a panel's animation
}
async function touch(cdp, points, steps) {
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: points(0) });
  for (let i = 1; i <= steps; ++i) {
    await wait(30);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: points(i / steps) });
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await settle(cdp.page, 0.5);
}
const until = (page, test, timeout = 30000) => page.waitForFunction(test, { timeout, polling: 100 }).then(() => true, () => false);

try {
  // The title, at a devicePixelRatio of 2.
  {
    const { page, errors, log } = await open('', { scale: 2 });
    const firstFrame = await page.evaluate(() => Math.round(Module.firstFrameAt));
    console.log(`first frame of the title at ${firstFrame} ms after navigation`);
    check(log.some((line) => /^duoscope: loading \d+ %$/.test(line)), 'a loading bar while the content downloads');
    const canvas = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
    check(canvas[0] === 2 * width && canvas[1] === 2 * height, `the canvas at devicePixelRatio 2 (${canvas.join('x')})`);
    check((await state(page)).screen === 'title', 'the title shows');

    // Every shader file of the content, as the device compiles it: both stages and the link.
    const shaders = await page.evaluate(() => {
      const gl = document.createElement('canvas').getContext('webgl2');
      const files = [];
      const walk = (dir) => {
        for (const name of FS.readdir(dir)) {
          if (name === '.' || name === '..') continue;
          const file = dir + '/' + name;
          if (FS.isDir(FS.stat(file).mode)) walk(file); else if (name.endsWith('.glsl')) files.push(file);
        }
      };
      walk('/content/shaders');
      return files.map((file) => {
        const source = FS.readFile(file, { encoding: 'utf8' });
        const program = gl.createProgram();
        let error = '';
        for (const [stage, define] of [[gl.VERTEX_SHADER, 'VERTEX'], [gl.FRAGMENT_SHADER, 'FRAGMENT']]) {
          const shader = gl.createShader(stage);
          gl.shaderSource(shader, `#version 300 es\n#define ${define} 1\n#line 1\n` + source);
          gl.compileShader(shader);
          if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS)) error += define + ': ' + gl.getShaderInfoLog(shader);
          gl.attachShader(program, shader);
        }
        if (!error) {
          gl.linkProgram(program);
          if (!gl.getProgramParameter(program, gl.LINK_STATUS)) error = 'link: ' + gl.getProgramInfoLog(program);
        }
        return { file, error };
      });
    });
    const broken = shaders.filter((s) => s.error);
    check(shaders.length >= 10 && broken.length === 0,
      `${shaders.length - broken.length} of ${shaders.length} shaders compile and link ${broken.map((s) => s.file + ' ' + s.error).join('; ')}`);

    // Sound: the page's AudioContext runs and the game's mix reaches it.
    const sound = await page.evaluate(async () => {
      const audio = Module.SDL2 && Module.SDL2.audio, context = Module.SDL2 && Module.SDL2.audioContext;
      if (!audio || !context || !audio.scriptProcessorNode) return { state: context ? context.state : 'none', loud: 0 };
      const node = audio.scriptProcessorNode, mix = node.onaudioprocess;
      let loud = 0;
      node.onaudioprocess = (event) => {
        mix(event);
        const samples = event.outputBuffer.getChannelData(0);
        if (samples.some((v) => v !== 0)) ++loud;
      };
      await new Promise((resolve) => setTimeout(resolve, 1500));
      node.onaudioprocess = mix;
      return { state: context.state, loud };
    });
    check(sound.state === 'running' && sound.loud > 0, `sound flows (AudioContext ${sound.state}, ${sound.loud} buffers with samples)`);

    // The pictures follow the first frame, and go to the browser's storage.
    check(await until(page, () => { try { return FS.readdir('/data/duoscope/pictures').length >= 22; } catch { return false; } }, 60000), 'the level pictures are drawn after the first frame');
    await page.screenshot({ path: path.join(outDir, 'title.png') });

    // A setting saved: the shape marker on.
    await click(page, await buttonAt(page, 'SettingsButton'));
    check((await state(page)).screen === 'settings', 'the settings open');
    await click(page, await buttonAt(page, 'MarkerSwitch'));
    await click(page, await buttonAt(page, 'DoneButton'));
    check(await until(page, () => { try { return FS.readFile('/data/duoscope/progress.json', { encoding: 'utf8' }).includes('"shapeMarker":true'); } catch { return false; } }, 30000),
      'the setting is written');
    check(await until(page, () => !Module.syncing, 30000), 'and synced to the browser storage');

    // A resize to landscape: the canvas follows and the title still draws.
    await page.setViewport({ width: 900, height: 500, deviceScaleFactor: 1 });
    check(await until(page, () => Module.canvas.width === 900 && Module.canvas.height === 500, 5000), 'the canvas follows a resize');
    const frames = await page.evaluate(() => Module.gameFrames);
    await wait(500);
    check(await page.evaluate((before) => Module.gameFrames > before, frames), 'frames go on after the resize');
    check(errors.length === 0, `no page errors ${errors.join('; ')}`);
    await page.close();
  }

  // After a reload: the setting and the pictures come back from the browser's storage.
  {
    const { page } = await open('');
    const kept = await page.evaluate(() => {
      const read = (fn, none) => { try { return fn(); } catch { return none; } };
      return {
        progress: read(() => FS.readFile('/data/duoscope/progress.json', { encoding: 'utf8' }), ''),
        pictures: read(() => FS.readdir('/data/duoscope/pictures').length - 2, 0),
      };
    });
    check(kept.progress.includes('"shapeMarker":true') && kept.pictures === 20,
      `progress and pictures kept across a reload (${kept.pictures} pictures)`);
    await page.close();
  }

  // The lighthouse by touch.
  {
    const { page, errors } = await open('?level=lighthouse', { touch: true });
    await settle(page, 1.5);  // the intro
    const before = await page.screenshot({ path: path.join(outDir, 'start.png') });
    const sky = [pixel(before, 20, 20), pixel(before, 20, height - 500)];
    check(sky.every((rgb) => rgb.some((v) => v > 40)), `both views drawn (sky ${JSON.stringify(sky)})`);
    const cdp = await page.target().createCDPSession();
    cdp.page = page;
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [gull] });
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    check(await until(page, () => document.body.dataset.state && JSON.parse(document.body.dataset.state).found === 1, 30000),
      `a touch tap finds the gull (${JSON.stringify(await state(page))})`);
    await settle(page, 1.5);
    const still = await page.screenshot();
    await touch(cdp, (t) => [{ x: 150 + 200 * t, y: 600 }], 10);
    const turned = await page.screenshot({ path: path.join(outDir, 'touch-dragged.png') });
    check(changed(still, turned) > 40, `a touch drag turns the model (${changed(still, turned)} samples changed)`);
    await settle(page, 1.0);
    const unpinched = await page.screenshot();
    await touch(cdp, (t) => [{ x: 250, y: 500 - 40 - 160 * t, id: 0 }, { x: 250, y: 700 + 40 + 160 * t, id: 1 }], 10);
    const pinched = await page.screenshot({ path: path.join(outDir, 'pinched.png') });
    check(changed(unpinched, pinched) > 40, `a two-finger pinch zooms (${changed(unpinched, pinched)} samples changed)`);
    check((await state(page)).found === 1, 'the drags and the pinch are no taps');
    check(errors.length === 0, `no page errors ${errors.join('; ')}`);
    await page.close();
  }

  // The lighthouse by mouse, wheel and keyboard.
  {
    const { page, errors } = await open('?level=lighthouse');
    await settle(page, 1.5);
    const still = await page.screenshot();
    await page.mouse.move(150, 250);
    await page.mouse.down();
    for (let i = 1; i <= 10; ++i) { await wait(30); await page.mouse.move(150 + 20 * i, 250); }
    await page.mouse.up();
    await settle(page, 0.5);
    const turned = await page.screenshot({ path: path.join(outDir, 'dragged.png') });
    check(changed(still, turned) > 40, `a mouse drag turns the model (${changed(still, turned)} samples changed)`);
    await settle(page, 1.0);
    const unzoomed = await page.screenshot();
    await page.mouse.move(250, 300);
    for (let i = 0; i < 5; ++i) { await page.mouse.wheel({ deltaY: -200 }); await wait(50); }
    await settle(page, 0.8);
    const zoomed = await page.screenshot({ path: path.join(outDir, 'wheel.png') });
    check(changed(unzoomed, zoomed) > 40, `the wheel zooms (${changed(unzoomed, zoomed)} samples changed)`);
    await page.keyboard.down('Escape');
    await wait(120);
    await page.keyboard.up('Escape');
    check(await until(page, () => JSON.parse(document.body.dataset.state || '{}').screen === 'paused', 30000),
      `Escape pauses (${JSON.stringify(await state(page))})`);
    check(errors.length === 0, `no page errors ${errors.join('; ')}`);
    await page.close();
  }
} finally {
  await browser.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
process.exit(failed);
