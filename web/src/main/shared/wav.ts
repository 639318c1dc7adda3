const headerBytes = 44;

/** Mono 16-bit PCM with the plain 44-byte header that every speech service reads. */
export function encodeWav(samples: Float32Array, sampleRate: number): Uint8Array {
  const bytes = new Uint8Array(headerBytes + samples.length * 2);
  const view = new DataView(bytes.buffer);
  const text = (offset: number, value: string) => {
    for (let i = 0; i < value.length; i++) view.setUint8(offset + i, value.charCodeAt(i));
  };
  text(0, "RIFF");
  view.setUint32(4, 36 + samples.length * 2, true);
  text(8, "WAVE");
  text(12, "fmt ");
  view.setUint32(16, 16, true);
  view.setUint16(20, 1, true);
  view.setUint16(22, 1, true);
  view.setUint32(24, sampleRate, true);
  view.setUint32(28, sampleRate * 2, true);
  view.setUint16(32, 2, true);
  view.setUint16(34, 16, true);
  text(36, "data");
  view.setUint32(40, samples.length * 2, true);
  for (let i = 0; i < samples.length; i++) {
    const sample = Math.max(-1, Math.min(1, samples[i] ?? 0));
    view.setInt16(headerBytes + i * 2, Math.trunc(sample < 0 ? sample * 32768 : sample * 32767), true);
  }
  return bytes;
}

/** Below this a recording holds nothing that a speech service could hear. */
export const silenceRms = 50;

/** The root mean square of a WAV's samples, in 16-bit units; 0 for a file without samples. */
export function wavRms(wav: Uint8Array): number {
  const count = Math.floor((wav.length - headerBytes) / 2);
  if (count <= 0) return 0;
  const view = new DataView(wav.buffer, wav.byteOffset, wav.byteLength);
  let sum = 0;
  for (let i = 0; i < count; i++) {
    const sample = view.getInt16(headerBytes + i * 2, true);
    sum += sample * sample;
  }
  return Math.sqrt(sum / count);
}
