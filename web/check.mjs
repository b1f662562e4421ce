// The browser build in headless chromium (software WebGL2): it reaches a first
// frame, draws both views, a touch tap on a difference of the lighthouse finds
// it, and a mouse drag turns the model. Usage: node check.mjs URL OUT_DIR
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

const [base, outDir] = process.argv.slice(2);
// At most 500x1083: SwiftShader shows far fewer frames above that.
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

const wait = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const profile = fs.mkdtempSync(path.join(outDir, 'profile-'));
const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--no-first-run', `--window-size=${width},${height}`];
if (process.getuid() === 0) args.push('--no-sandbox');  // chromium's sandbox refuses root
const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, userDataDir: profile, args });
let failed = 0;
const check = (ok, what) => { console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`); if (!ok) failed = 1; };

async function open(touch) {
  const page = await browser.newPage();
  await page.setViewport({ width, height, hasTouch: touch });
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.goto(`${base}?level=lighthouse`);
  await page.waitForFunction(() => window.Module && Module.firstFrameAt !== undefined, { timeout: 60000 });
  await wait(1500);  // the intro settles
  return { page, errors };
}

try {
  const { page, errors } = await open(true);
  const firstFrame = await page.evaluate(() => Math.round(Module.firstFrameAt));
  console.log(`first frame at ${firstFrame} ms after navigation`);
  const before = await page.screenshot({ path: path.join(outDir, 'start.png') });
  const sky = [pixel(before, 20, 20), pixel(before, 20, height - 500)];
  check(sky.every((rgb) => rgb.some((v) => v > 40)), `both views drawn (sky ${JSON.stringify(sky)})`);
  const cdp = await page.target().createCDPSession();
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [gull] });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await wait(1500);
  const tapped = await page.screenshot({ path: path.join(outDir, 'tapped.png') });
  const was = pixel(before, gull.x, gull.y), now = pixel(tapped, gull.x, gull.y);
  check(JSON.stringify(was) !== JSON.stringify(now), `a touch tap finds the gull (${was} -> ${now})`);
  check(errors.length === 0, `no page errors ${errors.join('; ')}`);
  await page.close();

  const mouse = await open(false);
  const still = await mouse.page.screenshot();
  await mouse.page.mouse.move(150, 250);
  await mouse.page.mouse.down();
  for (let i = 1; i <= 10; ++i) { await wait(30); await mouse.page.mouse.move(150 + 20 * i, 250); }
  await mouse.page.mouse.up();
  await wait(300);
  const turned = await mouse.page.screenshot({ path: path.join(outDir, 'dragged.png') });
  // The rock's edge moves when the model turns.
  const diffs = [];
  for (let y = 380; y < 470; y += 10) for (let x = 80; x < 420; x += 20) {
    if (JSON.stringify(pixel(still, x, y)) !== JSON.stringify(pixel(turned, x, y))) diffs.push([x, y]);
  }
  check(diffs.length > 10, `a mouse drag turns the model (${diffs.length} of 170 samples changed)`);
} finally {
  await browser.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
process.exit(failed);
