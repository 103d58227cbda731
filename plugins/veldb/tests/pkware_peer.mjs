// The tests' peer for imploded data: node-pkware's streaming implode and
// explode, over files.
//   node pkware_peer.mjs implode <in> <out> <binary|ascii> <small|medium|large>
//   node pkware_peer.mjs explode <in> <out>
//   node pkware_peer.mjs roundtrips <in> <folder> <type>:<size>...: for each
//     mode, implode into <folder>/<type>-<size>.imp, then explode that into
//     <folder>/<type>-<size>.back (one start of node for all of them)
//   node pkware_peer.mjs time-explode <in> <runs> <out>: writes the best time
//     in seconds of the streaming explode of the file held in memory into one
//     buffer, and the decoded size (the one-shot form slows sharply on
//     megabytes)
import fs from 'node:fs';
import {pipeline} from 'node:stream/promises';
import {Compression, DictionarySize, explode, implode, stream} from 'node-pkware';
import {Readable} from 'node:stream';

const [cmd, input, output, type, size] = process.argv.slice(2);
let transform;
if (cmd === 'time-explode') {
  const bytes = fs.readFileSync(input);
  // Chunks as a file stream delivers them.
  const chunks = [];
  for (let at = 0; at < bytes.length; at += 65536) chunks.push(bytes.subarray(at, at + 65536));
  let best = Infinity;
  let decoded = 0;
  for (let i = 0; i < Number(output); ++i) {
    const t0 = process.hrtime.bigint();
    const out = await new Promise((resolve, reject) => {
      const parts = [];
      Readable.from(chunks)
        .pipe(stream.through(explode()))
        .on('error', reject)
        .on('data', (d) => parts.push(d))
        .on('end', () => resolve(Buffer.concat(parts)));
    });
    decoded = out.length;
    const t = Number(process.hrtime.bigint() - t0) / 1e9;
    if (t < best) best = t;
  }
  fs.writeFileSync(type, `${best} ${decoded}\n`);
  process.exit(0);
}
const types = {binary: Compression.Binary, ascii: Compression.Ascii};
const sizes = {small: DictionarySize.Small, medium: DictionarySize.Medium, large: DictionarySize.Large};
if (cmd === 'roundtrips') {
  const modes = process.argv.slice(5);
  if (modes.length === 0) {
    console.error('roundtrips needs at least one <binary|ascii>:<small|medium|large>');
    process.exit(2);
  }
  for (const mode of modes) {
    const [t, z] = mode.split(':');
    if (!(t in types) || !(z in sizes)) {
      console.error(`roundtrips: ${mode} is not <binary|ascii>:<small|medium|large>`);
      process.exit(2);
    }
    const stem = `${output}/${t}-${z}`;
    await pipeline(fs.createReadStream(input), stream.through(implode(types[t], sizes[z])),
        fs.createWriteStream(`${stem}.imp`));
    await pipeline(fs.createReadStream(`${stem}.imp`), stream.through(explode()),
        fs.createWriteStream(`${stem}.back`));
  }
  process.exit(0);
} else if (cmd === 'implode') {
  if (!(type in types) || !(size in sizes)) {
    console.error('implode needs binary|ascii and small|medium|large');
    process.exit(2);
  }
  transform = implode(types[type], sizes[size]);
} else if (cmd === 'explode') {
  transform = explode();
} else {
  console.error('usage: pkware_peer.mjs implode|explode|roundtrips <in> <out> ...');
  process.exit(2);
}
await pipeline(fs.createReadStream(input), stream.through(transform), fs.createWriteStream(output));
