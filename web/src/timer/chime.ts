// The two-tone chime played when a timer period ends.

/** One tone of the chime: pitch, start and end in seconds from the chime's start. */
interface Tone {
  frequency: number;
  start: number;
  end: number;
}

/** The chime: a high tone entering just after the first one. */
export const CHIME_TONES: readonly Tone[] = [
  { frequency: 800, start: 0, end: 0.8 },
  { frequency: 1000, start: 0.15, end: 1.0 },
];

/** Starting loudness of each tone. */
const TONE_GAIN = 0.3;
/** Exponential ramps cannot reach 0; this is inaudible. */
const TONE_FLOOR = 0.001;

/** The audio context constructor of the platform, if any. */
type AudioContextCtor = new () => AudioContext;

function platformAudioContext(): AudioContextCtor | undefined {
  const w = globalThis as unknown as { AudioContext?: AudioContextCtor; webkitAudioContext?: AudioContextCtor };
  return w.AudioContext ?? w.webkitAudioContext;
}

/**
 * Plays the chime on a fresh audio context, closed once the last tone has
 * ended. Any failure (no audio, a blocked context) leaves the chime silent.
 */
export function playChime(Ctor: AudioContextCtor | undefined = platformAudioContext()): void {
  if (!Ctor) return;
  try {
    const ctx = new Ctor();
    const t0 = ctx.currentTime;
    let last: OscillatorNode | null = null;
    for (const tone of CHIME_TONES) {
      const osc = ctx.createOscillator();
      const gain = ctx.createGain();
      osc.type = "sine";
      osc.frequency.setValueAtTime(tone.frequency, t0 + tone.start);
      gain.gain.setValueAtTime(TONE_GAIN, t0 + tone.start);
      gain.gain.exponentialRampToValueAtTime(TONE_FLOOR, t0 + tone.end);
      osc.connect(gain);
      gain.connect(ctx.destination);
      osc.start(t0 + tone.start);
      osc.stop(t0 + tone.end);
      last = osc;
    }
    // Browsers cap the number of live audio contexts; release this one when done.
    // A context that cannot close or resume just stays silent; the chime is a courtesy.
    if (last) last.onended = () => void ctx.close().catch(() => {});
    void ctx.resume?.().catch(() => {});
  } catch {
    /* no audio: silent */
  }
}
