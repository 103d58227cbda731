// The tests' peer for imploded data: node-pkware's streaming implode and
// explode, over files.
//   node pkware_peer.mjs implode <in> <out> <binary|ascii> <small|medium|large>
//   node pkware_peer.mjs explode <in> <out>
import fs from 'node:fs';
import {pipeline} from 'node:stream/promises';
import {Compression, DictionarySize, explode, implode, stream} from 'node-pkware';

const [cmd, input, output, type, size] = process.argv.slice(2);
let transform;
if (cmd === 'implode') {
  const types = {binary: Compression.Binary, ascii: Compression.Ascii};
  const sizes = {small: DictionarySize.Small, medium: DictionarySize.Medium, large: DictionarySize.Large};
  if (!(type in types) || !(size in sizes)) {
    console.error('implode needs binary|ascii and small|medium|large');
    process.exit(2);
  }
  transform = implode(types[type], sizes[size]);
} else if (cmd === 'explode') {
  transform = explode();
} else {
  console.error('usage: pkware_peer.mjs implode|explode <in> <out> ...');
  process.exit(2);
}
await pipeline(fs.createReadStream(input), stream.through(transform), fs.createWriteStream(output));
