// Frames per second the page shows and its time to first frame, in headless
// chromium (software WebGL2). Usage: node bench.mjs URL [WIDTHxHEIGHT] [SECONDS]
// Prints one line: size, first frame (ms from navigation; and when the
// download and compilation were done), frames per second
// (the game's own frames, and the browser's animation frames), and the mean
// time a game frame takes in the page's script.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const [url, size = '540x1170', seconds = '5'] = process.argv.slice(2);
const [width, height] = size.split('x').map(Number);
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'duoscope-bench-'));
const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--no-first-run', `--window-size=${width},${height}`];
if (process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, userDataDir: profile, args });
try {
  const page = await browser.newPage();
  await page.setViewport({ width, height });
  await page.evaluateOnNewDocument(() => {
    // Counts the browser's animation frames and the time of each game frame.
    window.benchFrames = 0;
    const count = () => { ++window.benchFrames; requestAnimationFrame(count); };
    requestAnimationFrame(count);
  });
  await page.goto(url);
  await page.waitForFunction(() => window.Module && Module.firstFrameAt !== undefined, { timeout: 120000, polling: 50 });
  const [ready, firstFrame] = await page.evaluate(() => [Module.readyAt, Module.firstFrameAt]);
  await new Promise((resolve) => setTimeout(resolve, 1500));  // the intro and the pictures settle
  const start = await page.evaluate(() => ({ at: performance.now(), game: Module.gameFrames, shown: window.benchFrames,
    busy: Module.busyMs }));
  await new Promise((resolve) => setTimeout(resolve, Number(seconds) * 1000));
  const end = await page.evaluate(() => ({ at: performance.now(), game: Module.gameFrames, shown: window.benchFrames,
    busy: Module.busyMs, canvas: [Module.canvas.width, Module.canvas.height] }));
  const span = (end.at - start.at) / 1000;
  const games = end.game - start.game;
  console.log(`${size} css px (canvas ${end.canvas.join('x')}): first frame ${Math.round(firstFrame)} ms (loaded at ${Math.round(ready)}), ` +
    `${(games / span).toFixed(1)} game frames/s, ${((end.shown - start.shown) / span).toFixed(1)} animation frames/s, ` +
    `${((end.busy - start.busy) / Math.max(games, 1)).toFixed(1)} ms of script per game frame`);
} finally {
  await browser.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
